#include "ui/qt/frmQORNSet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <type_traits>

#include "ui/qt/frmDataLink.h"
#include "ui/qt/frmWarnSet.h"
#include "ui/qt/widgets.h"
#include "ui/untWarnSet.h"

namespace veldar::ui::qt {
namespace {

template <class W>
W* Make(QWidget* parent, const char* name, int x, int y, int w, int h, const char* text = nullptr) {
    W* widget = nullptr;
    if constexpr (std::is_constructible_v<W, QString, QWidget*>) {
        widget = text ? new W(QString::fromUtf8(text), parent) : new W(parent);
    } else {
        widget = new W(parent);
    }
    if (name) widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

void Caption(QWidget* parent, const char* text, int x, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(x, y);
    label->adjustSize();
}

void Check(QCheckBox* box, bool on) {
    box->setChecked(on);
}

// One of a pair of radio buttons ticked, or (for an unknown value) neither.
void Tick(QRadioButton* first, QRadioButton* second, bool firstOn, bool secondOn) {
    first->setAutoExclusive(false);
    second->setAutoExclusive(false);
    first->setChecked(firstOn);
    second->setChecked(secondOn);
    first->setAutoExclusive(true);
    second->setAutoExclusive(true);
}

}  // namespace

TfrmQORNSet::TfrmQORNSet(THostContext* ctx, TVELDARConfig& config, QWidget* parent)
    : QDialog(parent), logic_(ctx, config) {
    setObjectName(QStringLiteral("frmQORNSet"));
    setWindowTitle(QStringLiteral("岚禾汇讯通道配置"));
    MakeFixedDialog(*this, 449, 672);
    setFont(SongTi(12));
    LoadHostIcon(*this);
    Build();
    Refresh();
}

void TfrmQORNSet::Build() {
    Caption(this, "通道列表", 12, 8);
    lbPipe_ = Make<QListWidget>(this, "lbPipe", 12, 24, 345, 68);
    lbPipe_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* btnAdd = Make<QPushButton>(this, "btnAdd", 358, 24, 75, 25, "新建通道");
    auto* btnDel = Make<QPushButton>(this, "btnDel", 358, 54, 75, 25, "删除通道");

    auto* basic = Make<QGroupBox>(this, nullptr, 12, 96, 421, 177, "基本信息");
    Caption(basic, "数据库连接", 10, 24);
    Caption(basic, "通道名称", 10, 49);
    Caption(basic, "通道编号", 10, 75);
    Caption(basic, "版本号", 176, 75);
    Caption(basic, "发送队列峰值", 10, 100);
    Caption(basic, "一次取待发短信数量", 176, 100);
    Caption(basic, "发送线程数量", 10, 126);
    Caption(basic, "发送扫描间隔", 176, 126);
    Caption(basic, "秒", 384, 126);
    Caption(basic, "发送者账号", 10, 152);
    Caption(basic, "系统标识", 178, 152);
    edtDBStr_ = Make<QLineEdit>(basic, "edtDBStr", 87, 20, 292, 20);
    btnDBSet_ = Make<QToolButton>(basic, "btnDBSet", 383, 17, 25, 25);
    btnDBSet_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    edtPipeName_ = Make<QLineEdit>(basic, "edtPipeName", 87, 45, 292, 20);
    edtPipeNO_ = Make<QLineEdit>(basic, "edtPipeNO", 87, 70, 85, 20);
    edtPipeNO_->setReadOnly(true);
    edtPipeNO_->setEnabled(false);
    auto* versions = Make<QGroupBox>(basic, nullptr, 226, 65, 154, 27);
    rbVersion10_ = Make<QRadioButton>(versions, "rbVersion10", 7, 7, 70, 17, "1.0版本");
    rbVersion13_ = Make<QRadioButton>(versions, "rbVersion13", 85, 7, 65, 17, "1.3版本");
    edtQueueMax_ = Make<QLineEdit>(basic, "edtQueueMax", 87, 96, 85, 20);
    edtFetchCnt_ = Make<QLineEdit>(basic, "edtFetchCnt", 294, 96, 85, 20);
    edtThreadCnt_ = Make<QLineEdit>(basic, "edtThreadCnt", 87, 122, 85, 20);
    edtFetchSep_ = Make<QLineEdit>(basic, "edtFetchSep", 294, 122, 85, 20);
    edtSendId_ = Make<QLineEdit>(basic, "edtSendId", 87, 148, 85, 20);
    edtXTBS_ = Make<QLineEdit>(basic, "edtXTBS", 294, 148, 85, 20);

    auto* limits = Make<QGroupBox>(this, nullptr, 12, 281, 422, 106, "发送限制");
    Caption(limits, "每月发送最大数量", 10, 29);
    Caption(limits, "预计每条短信拆分条数", 9, 54);
    Caption(limits, "线程异常超时时间", 12, 79);
    Caption(limits, "条", 202, 29);
    Caption(limits, "条", 202, 55);
    Caption(limits, "分钟", 202, 77);
    edtMonthMax_ = Make<QLineEdit>(limits, "edtMonthMax", 128, 25, 72, 20);
    edtSubCnt_ = Make<QLineEdit>(limits, "edtSubCnt", 129, 49, 71, 20);
    edtTimeOut_ = Make<QLineEdit>(limits, "edtTimeOut", 129, 74, 71, 20);
    auto* btn1 = Make<QPushButton>(limits, "btn1", 299, 24, 83, 26, "查 询");
    btn1->setToolTip(QStringLiteral("查看当月所发短信条数"));
    auto* btn2 = Make<QPushButton>(limits, "btn2", 300, 64, 82, 26, "更 新");
    btn2->setToolTip(QStringLiteral("根据归档表校正已发短信数量数据"));

    auto* jam = Make<QGroupBox>(this, nullptr, 13, 392, 421, 51, "堵塞提醒");
    sknchckbxUseWarn_ = Make<QCheckBox>(jam, "sknchckbxUseWarn", 63, 19, 100, 20, "启用堵塞提醒");
    btnsetwarn_ = Make<QPushButton>(jam, "btnsetwarn", 260, 17, 82, 26, "提醒短信设置");

    auto* kinds = Make<QGroupBox>(this, nullptr, 13, 448, 421, 51, "发送手机号码类型");
    chkSendMobile_ = Make<QCheckBox>(kinds, "chkSendMobile", 40, 18, 97, 17, "移动");
    chkSendUnicome_ = Make<QCheckBox>(kinds, "chkSendUnicome", 184, 18, 97, 17, "联通");
    chkSendTelecom_ = Make<QCheckBox>(kinds, "chkSendTelecom", 312, 18, 97, 17, "电信");

    auto pair = [this](const char* title, int x, const char* common, const char* longName, QRadioButton*& c,
                       QRadioButton*& l) {
        auto* group = Make<QGroupBox>(this, nullptr, x, 511, 120, 65, title);
        c = Make<QRadioButton>(group, common, 16, 16, 97, 17, "普通短信");
        l = Make<QRadioButton>(group, longName, 16, 40, 97, 17, "长短信");
    };
    pair("移动", 13, "chkSCommM", "chkSLongM", chkSCommM_, chkSLongM_);
    pair("联通", 162, "chkSCommU", "chkSLongU", chkSCommU_, chkSLongU_);
    pair("电信", 314, "chkSCommT", "chkSLongT", chkSCommT_, chkSLongT_);

    auto* use = Make<QGroupBox>(this, nullptr, 13, 584, 421, 50, "启用选项");
    chkUseSend_ = Make<QCheckBox>(use, "chkUseSend", 40, 19, 97, 17, "发送短信");
    chkUseReceive_ = Make<QCheckBox>(use, "chkUseReceive", 168, 19, 97, 17, "接收短信");
    chkProcessFail_ = Make<QCheckBox>(use, "chkProcessFail", 296, 19, 110, 17, "处理失败短信");

    auto* btnOK = Make<QPushButton>(this, "btnOK", 279, 642, 75, 25, "确定");
    auto* btnCancel = Make<QPushButton>(this, "btnCancel", 359, 642, 75, 25, "取消");

    for (QLineEdit* e :
         {edtQueueMax_, edtFetchCnt_, edtThreadCnt_, edtFetchSep_, edtMonthMax_, edtSubCnt_, edtTimeOut_})
        e->installEventFilter(this);

    connect(lbPipe_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_) Act([this, row] { logic_.Select(row); });
    });
    connect(lbPipe_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // a click on the entry already shown shows it again
        const int row = lbPipe_->row(item);
        if (row == logic_.Selected()) Act([this, row] { logic_.Select(row); });
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Act([this] { logic_.Add(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { Act([this] { logic_.Delete(); }); });
    connect(btn1, &QPushButton::clicked, this, [this] { Act([this] { logic_.QueryMonthCount(); }); });
    connect(btn2, &QPushButton::clicked, this, [this] { Act([this] { logic_.CorrectMonthCount(); }); });
    connect(sknchckbxUseWarn_, &QCheckBox::clicked, this, [this] { Act([] {}); });
    connect(btnsetwarn_, &QPushButton::clicked, this, [this] {
        Act([this] {
            logic_.EditWarning([this](TWarnSetLogic& warn) {
                TWarnfrm form(warn, this);
                form.exec();
            });
        });
    });
    connect(btnDBSet_, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            TfrmDataLink prompt(FromQt(edtDBStr_->text()), this);
            if (prompt.exec() == QDialog::Accepted) edtDBStr_->setText(ToQt(prompt.ConnectionString()));
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        bool close = false;
        Act([&] { close = logic_.Confirm(); });
        if (close) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* order[] = {lbPipe_,
                        btnAdd,
                        btnDel,
                        edtDBStr_,
                        btnDBSet_,
                        edtPipeName_,
                        rbVersion10_,
                        rbVersion13_,
                        edtQueueMax_,
                        edtFetchCnt_,
                        edtThreadCnt_,
                        edtFetchSep_,
                        edtSendId_,
                        edtXTBS_,
                        edtMonthMax_,
                        edtSubCnt_,
                        edtTimeOut_,
                        btn1,
                        btn2,
                        sknchckbxUseWarn_,
                        btnsetwarn_,
                        chkSendMobile_,
                        chkSendUnicome_,
                        chkSendTelecom_,
                        chkSCommM_,
                        chkSLongM_,
                        chkSCommU_,
                        chkSLongU_,
                        chkSCommT_,
                        chkSLongT_,
                        chkUseSend_,
                        chkUseReceive_,
                        chkProcessFail_,
                        btnOK,
                        btnCancel};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

bool TfrmQORNSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // keys without a character (arrows, Delete) are not filtered
        if (!text.isEmpty() && text.front() != QChar(0x7F) &&
            !TQORNSetLogic::NumberKeyAccepted(text.front().unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmQORNSet::Collect() {
    TPipeFields& f = logic_.Fields();
    f.PipeName = FromQt(edtPipeName_->text());
    f.ConnStr = FromQt(edtDBStr_->text());
    f.QueueMax = FromQt(edtQueueMax_->text());
    f.FetchCnt = FromQt(edtFetchCnt_->text());
    f.ThreadCnt = FromQt(edtThreadCnt_->text());
    f.FetchSep = FromQt(edtFetchSep_->text());
    f.Version10 = rbVersion10_->isChecked();
    f.Version13 = rbVersion13_->isChecked();
    f.SendId = FromQt(edtSendId_->text());
    f.XTBS = FromQt(edtXTBS_->text());
    f.MonthMax = FromQt(edtMonthMax_->text());
    f.TimeOut = FromQt(edtTimeOut_->text());
    f.SubCnt = FromQt(edtSubCnt_->text());
    f.UseWarn = sknchckbxUseWarn_->isChecked();
    f.SendMobile = chkSendMobile_->isChecked();
    f.SendUnicome = chkSendUnicome_->isChecked();
    f.SendTelecom = chkSendTelecom_->isChecked();
    f.LongMobile = chkSLongM_->isChecked();
    f.LongUnicom = chkSLongU_->isChecked();
    f.LongTelecom = chkSLongT_->isChecked();
    f.UseSend = chkUseSend_->isChecked();
    f.UseReceive = chkUseReceive_->isChecked();
    f.ProcessFail = chkProcessFail_->isChecked();
}

void TfrmQORNSet::Refresh() {
    refreshing_ = true;
    if (lbPipe_->count() != logic_.Count()) {
        lbPipe_->clear();
        for (int i = 0; i < logic_.Count(); ++i) {
            auto* item = new QListWidgetItem(ToQt(logic_.EntryText(i)), lbPipe_);
            item->setSizeHint(QSize(0, 16));
        }
    } else {
        for (int i = 0; i < logic_.Count(); ++i) lbPipe_->item(i)->setText(ToQt(logic_.EntryText(i)));
    }
    lbPipe_->setCurrentRow(logic_.Selected());
    if (logic_.Selected() < 0) lbPipe_->clearSelection();

    const TPipeFields& f = logic_.Fields();
    edtPipeNO_->setText(ToQt(f.PipeNo));
    edtPipeName_->setText(ToQt(f.PipeName));
    edtDBStr_->setText(ToQt(f.ConnStr));
    edtQueueMax_->setText(ToQt(f.QueueMax));
    edtFetchCnt_->setText(ToQt(f.FetchCnt));
    edtThreadCnt_->setText(ToQt(f.ThreadCnt));
    edtFetchSep_->setText(ToQt(f.FetchSep));
    Tick(rbVersion10_, rbVersion13_, f.Version10, f.Version13);
    edtSendId_->setText(ToQt(f.SendId));
    edtXTBS_->setText(ToQt(f.XTBS));
    edtMonthMax_->setText(ToQt(f.MonthMax));
    edtTimeOut_->setText(ToQt(f.TimeOut));
    edtSubCnt_->setText(ToQt(f.SubCnt));
    Check(sknchckbxUseWarn_, f.UseWarn);
    Check(chkSendMobile_, f.SendMobile);
    Check(chkSendUnicome_, f.SendUnicome);
    Check(chkSendTelecom_, f.SendTelecom);
    Tick(chkSCommM_, chkSLongM_, !f.LongMobile, f.LongMobile);
    Tick(chkSCommU_, chkSLongU_, !f.LongUnicom, f.LongUnicom);
    Tick(chkSCommT_, chkSLongT_, !f.LongTelecom, f.LongTelecom);
    Check(chkUseSend_, f.UseSend);
    Check(chkUseReceive_, f.UseReceive);
    Check(chkProcessFail_, f.ProcessFail);
    btnsetwarn_->setEnabled(logic_.WarnButtonEnabled());
    refreshing_ = false;
}

void TfrmQORNSet::Act(const std::function<void()>& action) {
    Guarded([&] {
        Collect();
        action();
    });
    Refresh();
}

}  // namespace veldar::ui::qt
