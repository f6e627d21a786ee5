/*
 * Lays out the channel settings dialog as a table and ties its controls to the settings logic.
 * Apart from Cancel and the connection prompt, an action goes through one cycle: Act reads the
 * bound controls into the logic's fields, runs the operation that belongs to the control's id, and
 * Refresh shows the logic's state again. The list entries last shown are remembered between
 * refreshes. Other dialogs are opened through the prompts given to the constructor, so nothing
 * here depends on a toolkit.
 */
#include "ui/qorn_set_form.h"

#include <utility>

#include "ui/guarded.h"

namespace veldar::ui {
namespace {

using F = TPipeFields;
using K = ControlKind;
constexpr KeyFilter kNumber = KeyFilter::Number;

// x and y count from the frame given by `group`; 0 stands for the dialog itself.
Row<F> Caption(int group, const char* text, int x, int y) {
    return {{0, nullptr, K::Label, group, text, nullptr, {x, y, 0, 0}}};
}

}  // namespace

const std::vector<Row<F>>& TQORNSetForm::Rows() {
    // A frame stands before the controls inside it, because the view makes widgets in table order
    // and looks up the parent by its group id. Positions are relative to that parent: edtDBStr at
    // (87, 20) in grpBasic at (12, 96) lands near (99, 116) in the dialog. Radio buttons that
    // exclude each other share a frame of their own. chkSCommM and chkSLongM also share one flag,
    // told apart by FlagOf's second argument, while the version buttons have a flag each.
    static const std::vector<Row<F>> rows = {
        Caption(0, "通道列表", 12, 8),
        {{lbPipe, "lbPipe", K::List, 0, nullptr, nullptr, {12, 24, 345, 68}}},
        {{btnAdd, "btnAdd", K::Button, 0, "新建通道", nullptr, {358, 24, 75, 25}}},
        {{btnDel, "btnDel", K::Button, 0, "删除通道", nullptr, {358, 54, 75, 25}}},

        {{grpBasic, nullptr, K::Group, 0, "基本信息", nullptr, {12, 96, 421, 177}}},
        Caption(grpBasic, "数据库连接", 10, 24),
        {{edtDBStr, "edtDBStr", K::Edit, grpBasic, nullptr, nullptr, {87, 20, 292, 20}}, TextOf(&F::ConnStr)},
        {{btnDBSet, "btnDBSet", K::Browse, grpBasic, "...", nullptr, {383, 17, 25, 25}}},
        Caption(grpBasic, "通道名称", 10, 49),
        {{edtPipeName, "edtPipeName", K::Edit, grpBasic, nullptr, nullptr, {87, 45, 292, 20}},
         TextOf(&F::PipeName)},
        Caption(grpBasic, "通道编号", 10, 75),
        {{edtPipeNO, "edtPipeNO", K::ReadOnly, grpBasic, nullptr, nullptr, {87, 70, 85, 20}},
         TextOf(&F::PipeNo)},
        Caption(grpBasic, "版本号", 176, 75),
        {{grpVersion, nullptr, K::Group, grpBasic, nullptr, nullptr, {226, 65, 154, 27}}},
        {{rbVersion10, "rbVersion10", K::Radio, grpVersion, "1.0版本", nullptr, {7, 7, 70, 17}},
         FlagOf(&F::Version10)},
        {{rbVersion13, "rbVersion13", K::Radio, grpVersion, "1.3版本", nullptr, {85, 7, 65, 17}},
         FlagOf(&F::Version13)},
        Caption(grpBasic, "发送队列峰值", 10, 100),
        {{edtQueueMax, "edtQueueMax", K::Edit, grpBasic, nullptr, nullptr, {87, 96, 85, 20}, kNumber},
         TextOf(&F::QueueMax)},
        Caption(grpBasic, "一次取待发短信数量", 176, 100),
        {{edtFetchCnt, "edtFetchCnt", K::Edit, grpBasic, nullptr, nullptr, {294, 96, 85, 20}, kNumber},
         TextOf(&F::FetchCnt)},
        Caption(grpBasic, "发送线程数量", 10, 126),
        {{edtThreadCnt, "edtThreadCnt", K::Edit, grpBasic, nullptr, nullptr, {87, 122, 85, 20}, kNumber},
         TextOf(&F::ThreadCnt)},
        Caption(grpBasic, "发送扫描间隔", 176, 126),
        {{edtFetchSep, "edtFetchSep", K::Edit, grpBasic, nullptr, nullptr, {294, 122, 85, 20}, kNumber},
         TextOf(&F::FetchSep)},
        Caption(grpBasic, "秒", 384, 126),
        Caption(grpBasic, "发送者账号", 10, 152),
        {{edtSendId, "edtSendId", K::Edit, grpBasic, nullptr, nullptr, {87, 148, 85, 20}},
         TextOf(&F::SendId)},
        Caption(grpBasic, "系统标识", 178, 152),
        {{edtXTBS, "edtXTBS", K::Edit, grpBasic, nullptr, nullptr, {294, 148, 85, 20}}, TextOf(&F::XTBS)},

        {{grpLimits, nullptr, K::Group, 0, "发送限制", nullptr, {12, 281, 422, 106}}},
        Caption(grpLimits, "每月发送最大数量", 10, 29),
        {{edtMonthMax, "edtMonthMax", K::Edit, grpLimits, nullptr, nullptr, {128, 25, 72, 20}, kNumber},
         TextOf(&F::MonthMax)},
        Caption(grpLimits, "条", 202, 29),
        Caption(grpLimits, "预计每条短信拆分条数", 9, 54),
        {{edtSubCnt, "edtSubCnt", K::Edit, grpLimits, nullptr, nullptr, {129, 49, 71, 20}, kNumber},
         TextOf(&F::SubCnt)},
        Caption(grpLimits, "条", 202, 55),
        Caption(grpLimits, "线程异常超时时间", 12, 79),
        {{edtTimeOut, "edtTimeOut", K::Edit, grpLimits, nullptr, nullptr, {129, 74, 71, 20}, kNumber},
         TextOf(&F::TimeOut)},
        Caption(grpLimits, "分钟", 202, 77),
        {{btn1, "btn1", K::Button, grpLimits, "查 询", "查看当月所发短信条数", {299, 24, 83, 26}}},
        {{btn2, "btn2", K::Button, grpLimits, "更 新", "根据归档表校正已发短信数量数据", {300, 64, 82, 26}}},

        {{grpJam, nullptr, K::Group, 0, "堵塞提醒", nullptr, {13, 392, 421, 51}}},
        {{sknchckbxUseWarn, "sknchckbxUseWarn", K::Check, grpJam, "启用堵塞提醒", nullptr, {63, 19, 100, 20}},
         FlagOf(&F::UseWarn)},
        {{btnsetwarn, "btnsetwarn", K::Button, grpJam, "提醒短信设置", nullptr, {260, 17, 82, 26}}},

        {{grpKinds, nullptr, K::Group, 0, "发送手机号码类型", nullptr, {13, 448, 421, 51}}},
        {{chkSendMobile, "chkSendMobile", K::Check, grpKinds, "移动", nullptr, {40, 18, 97, 17}},
         FlagOf(&F::SendMobile)},
        {{chkSendUnicome, "chkSendUnicome", K::Check, grpKinds, "联通", nullptr, {184, 18, 97, 17}},
         FlagOf(&F::SendUnicome)},
        {{chkSendTelecom, "chkSendTelecom", K::Check, grpKinds, "电信", nullptr, {312, 18, 97, 17}},
         FlagOf(&F::SendTelecom)},

        {{grpMobile, nullptr, K::Group, 0, "移动", nullptr, {13, 511, 120, 65}}},
        {{chkSCommM, "chkSCommM", K::Radio, grpMobile, "普通短信", nullptr, {16, 16, 97, 17}},
         FlagOf(&F::LongMobile, true)},
        {{chkSLongM, "chkSLongM", K::Radio, grpMobile, "长短信", nullptr, {16, 40, 97, 17}},
         FlagOf(&F::LongMobile)},
        {{grpUnicom, nullptr, K::Group, 0, "联通", nullptr, {162, 511, 120, 65}}},
        {{chkSCommU, "chkSCommU", K::Radio, grpUnicom, "普通短信", nullptr, {16, 16, 97, 17}},
         FlagOf(&F::LongUnicom, true)},
        {{chkSLongU, "chkSLongU", K::Radio, grpUnicom, "长短信", nullptr, {16, 40, 97, 17}},
         FlagOf(&F::LongUnicom)},
        {{grpTelecom, nullptr, K::Group, 0, "电信", nullptr, {314, 511, 120, 65}}},
        {{chkSCommT, "chkSCommT", K::Radio, grpTelecom, "普通短信", nullptr, {16, 16, 97, 17}},
         FlagOf(&F::LongTelecom, true)},
        {{chkSLongT, "chkSLongT", K::Radio, grpTelecom, "长短信", nullptr, {16, 40, 97, 17}},
         FlagOf(&F::LongTelecom)},

        {{grpUse, nullptr, K::Group, 0, "启用选项", nullptr, {13, 584, 421, 50}}},
        {{chkUseSend, "chkUseSend", K::Check, grpUse, "发送短信", nullptr, {40, 19, 97, 17}},
         FlagOf(&F::UseSend)},
        {{chkUseReceive, "chkUseReceive", K::Check, grpUse, "接收短信", nullptr, {168, 19, 97, 17}},
         FlagOf(&F::UseReceive)},
        {{chkProcessFail, "chkProcessFail", K::Check, grpUse, "处理失败短信", nullptr, {296, 19, 110, 17}},
         FlagOf(&F::ProcessFail)},

        {{btnOK, "btnOK", K::Button, 0, "确定", nullptr, {279, 642, 75, 25}, KeyFilter::Any, true}},
        {{btnCancel, "btnCancel", K::Button, 0, "取消", nullptr, {359, 642, 75, 25}}},
    };
    return rows;
}

const FormTable& TQORNSetForm::Table() const {
    // The size is fixed, so it must hold the lowest row: OK and Cancel end at 642 + 25 = 667 of
    // 672. A control added below them needs a larger height here.
    static const FormTable table{"frmQORNSet", "岚禾汇讯通道配置", 449, 672, false, ControlsOf(Rows())};
    return table;
}

// Both prompts must be set before their buttons are used, as calling an empty std::function
// throws.
TQORNSetForm::TQORNSetForm(THostContext* ctx, TVELDARConfig& config, Prompts prompts)
    : logic_(ctx, config), prompts_(std::move(prompts)) {}

void TQORNSetForm::Start(TFormView& view) {
    Refresh(view);
}

void TQORNSetForm::Act(TFormView& view, int id, int) {
    // Cancel leaves before ReadFields, so what was typed since the last action does not reach the
    // logic.
    if (id == btnCancel) {
        view.Close(false);
        return;
    }
    // The prompt works on the edit control's text alone. Neither ReadFields nor Refresh runs here;
    // the new string reaches the logic's fields with the next action that reads the controls.
    if (id == btnDBSet) {
        Guarded([&] {
            std::string connStr = view.Text(edtDBStr);
            if (prompts_.connection(connStr)) view.SetText(edtDBStr, connStr);
        });
        return;
    }
    // Declared outside the handler, so it is still false after Confirm throws, and the dialog
    // stays open.
    bool close = false;
    Guarded([&] {
        // Reading comes before the operation: after Select, the texts still on screen would be
        // written into the fields of the newly selected channel.
        ReadFields(view, Rows(), logic_.Fields());
        switch (id) {
            case lbPipe:
                // The view already reports the row just clicked, while the fields read above still
                // belong to the one selected before.
                logic_.Select(view.CurrentRow(lbPipe));
                break;
            case btnAdd:
                logic_.Add();
                break;
            case btnDel:
                logic_.Delete();
                break;
            case btn1:
                logic_.QueryMonthCount();
                break;
            case btn2:
                logic_.CorrectMonthCount();
                break;
            case btnsetwarn:
                logic_.EditWarning(prompts_.warning);
                break;
            case btnOK:
                close = logic_.Confirm();
                break;
            // Check boxes and radio buttons end up here. ReadFields has stored their state, and
            // Refresh then asks the logic anew whether btnsetwarn is enabled.
            default:
                break;
        }
    });
    // Runs after an error too, so the controls show what the logic holds even when an operation
    // stopped halfway.
    Refresh(view);
    if (close) view.Close(true);
}

void TQORNSetForm::Refresh(TFormView& view) {
    std::vector<std::string> entries;
    for (int i = 0; i < logic_.Count(); ++i) entries.push_back(logic_.EntryText(i));
    // the list is made anew only when its entries changed, so it keeps its scroll position
    if (entries != shownEntries_) {
        view.SetRows(lbPipe, entries);
        shownEntries_ = std::move(entries);
    }
    // Refilling the list loses its current row, so the logic's selection is put back here. The Qt
    // view does this with signals blocked; otherwise it would come back as another lbPipe action.
    if (view.CurrentRow(lbPipe) != logic_.Selected()) view.SetCurrentRow(lbPipe, logic_.Selected());
    ShowFields(view, Rows(), logic_.Fields());
    view.Enable(btnsetwarn, logic_.WarnButtonEnabled());
}

}  // namespace veldar::ui
