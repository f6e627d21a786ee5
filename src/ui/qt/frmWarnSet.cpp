#include "ui/qt/frmWarnSet.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>

#include "ui/qt/widgets.h"
#include "ui/untWarnSet.h"

namespace veldar::ui::qt {
namespace {

constexpr int kWidth = 436;
constexpr int kHeight = 539;

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(x, y, w, h);
    return label;
}

}  // namespace

TWarnfrm::TWarnfrm(TWarnSetLogic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
    setObjectName(QStringLiteral("Warnfrm"));
    setWindowTitle(QStringLiteral("堵塞提醒短信设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    QFont font = SongTi(12);  // 9 points at 96 dots per inch
    setFont(font);
    LoadHostIcon(*this);

    Label(this, "sknlbl1", "手机号码：", 17, 12, 60, 12);
    edtphone_ = new QLineEdit(this);
    edtphone_->setObjectName(QStringLiteral("edtphone"));
    edtphone_->setGeometry(17, 32, 402, 21);
    Label(this, "sknlbl2", "【提示：多个电话号码间用英文分号分隔，如：13012340001；13012340002】", 17, 66,
          408, 12);
    Label(this, "sknlbl3", "短信内容：", 17, 95, 60, 12);
    redtcontext_ = new QTextEdit(this);
    redtcontext_->setObjectName(QStringLiteral("redtcontext"));
    redtcontext_->setAcceptRichText(false);
    redtcontext_->setFont(SongTi(14));
    redtcontext_->setGeometry(17, 114, 402, 137);
    redtcontext_->setContextMenuPolicy(Qt::CustomContextMenu);
    Label(this, "sknlbl4", "选择发送通道：", 17, 269, 84, 12);
    lbSendPipe_ = new QListWidget(this);
    lbSendPipe_->setObjectName(QStringLiteral("lbSendPipe"));
    lbSendPipe_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSendPipe_->setGeometry(19, 288, 398, 164);
    btn1_ = new QPushButton(QStringLiteral("确 定"), this);
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setGeometry(216, 496, 75, 26);
    btn1_->setDefault(true);
    btn2_ = new QPushButton(QStringLiteral("取 消"), this);
    btn2_->setObjectName(QStringLiteral("btn2"));
    btn2_->setGeometry(336, 496, 77, 25);

    pmtext_ = new QMenu(this);
    pmtext_->setObjectName(QStringLiteral("pmtext"));
    const char* const itemNames[] = {"c1", "N1"};
    for (std::size_t i = 0; i < TWarnSetLogic::MarkerMenuCaptions().size(); ++i) {
        QAction* item = pmtext_->addAction(ToQt(TWarnSetLogic::MarkerMenuCaptions()[i]));
        item->setObjectName(QString::fromUtf8(itemNames[i]));
        connect(item, &QAction::triggered, this, [this, item] { InsertMarker(item->text()); });
    }
    connect(redtcontext_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmtext_->exec(redtcontext_->mapToGlobal(at)); });

    for (const TPipe& pipe : logic_.Pipes()) {
        auto* item = new QListWidgetItem(ToQt(pipe.PipeName), lbSendPipe_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setSizeHint(QSize(0, 16));
    }
    edtphone_->setText(ToQt(logic_.ShownPhones()));
    redtcontext_->setPlainText(ToQt(logic_.ShownContent()));
    ShowTicks();

    connect(lbSendPipe_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (showing_) return;
        Guarded([&] {
            logic_.Tick(lbSendPipe_->row(item), item->checkState() == Qt::Checked);
            ShowTicks();
        });
    });
    connect(btn1_, &QPushButton::clicked, this, [this] { Guarded([this] { Confirm(); }); });
    connect(btn2_, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(edtphone_, redtcontext_);
    setTabOrder(redtcontext_, lbSendPipe_);
    setTabOrder(lbSendPipe_, btn1_);
    setTabOrder(btn1_, btn2_);
}

void TWarnfrm::ShowTicks() {
    showing_ = true;
    for (int i = 0; i < lbSendPipe_->count(); ++i)
        lbSendPipe_->item(i)->setCheckState(logic_.Ticked(i) ? Qt::Checked : Qt::Unchecked);
    showing_ = false;
}

void TWarnfrm::InsertMarker(const QString& caption) {
    redtcontext_->textCursor().insertText(ToQt(TWarnSetLogic::MarkerOf(FromQt(caption))));
}

void TWarnfrm::Confirm() {
    logic_.Confirm(FromQt(edtphone_->text()), FromQt(redtcontext_->toPlainText()));
    accept();
}

void TWarnfrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // the text and the list grow with the form, the buttons keep to its corner
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    redtcontext_->setGeometry(17, 114, 402 + dw, 137);
    lbSendPipe_->setGeometry(19, 288, 398 + dw, 164 + dh);
    btn1_->move(216 + dw, 496 + dh);
    btn2_->move(336 + dw, 496 + dh);
}

}  // namespace veldar::ui::qt
