#include "ui/windows/frmQORNSet.h"

#include <commctrl.h>

#include "ui/windows/frmDataLink.h"
#include "ui/windows/frmWarnSet.h"

namespace veldar::ui::windows {
namespace {

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEdit = WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;

// The number fields let through what the logic accepts; keys without a
// character never arrive here.
LRESULT CALLBACK NumberKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR && wParam != 0x7F &&
        !TQORNSetLogic::NumberKeyAccepted(static_cast<char32_t>(wParam)))
        return 0;
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

TfrmQORNSet::TfrmQORNSet(THostContext* ctx, TVELDARConfig& config)
    : Dialog("岚禾汇讯通道配置", 449, 672), logic_(ctx, config) {}

void TfrmQORNSet::Build() {
    Label("通道列表", 12, 8);
    Add(L"LISTBOX", lbPipe, nullptr, kTab | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 12, 24, 345, 68);
    Add(L"BUTTON", btnAdd, "新建通道", kButton, 358, 24, 75, 25);
    Add(L"BUTTON", btnDel, "删除通道", kButton, 358, 54, 75, 25);

    Group("基本信息", 12, 96, 421, 177);
    Label("数据库连接", 10, 24);
    Label("通道名称", 10, 49);
    Label("通道编号", 10, 75);
    Label("版本号", 176, 75);
    Label("发送队列峰值", 10, 100);
    Label("一次取待发短信数量", 176, 100);
    Label("发送线程数量", 10, 126);
    Label("发送扫描间隔", 176, 126);
    Label("秒", 384, 126);
    Label("发送者账号", 10, 152);
    Label("系统标识", 178, 152);
    Add(L"EDIT", edtDBStr, nullptr, kEdit, 87, 20, 292, 20);
    Add(L"BUTTON", btnDBSet, "...", kButton, 383, 17, 25, 25);
    Add(L"EDIT", edtPipeName, nullptr, kEdit, 87, 45, 292, 20);
    Add(L"EDIT", edtPipeNO, nullptr, ES_AUTOHSCROLL | ES_READONLY | WS_DISABLED, 87, 70, 85, 20);
    Group(nullptr, 226, 65, 154, 27);
    Add(L"BUTTON", rbVersion10, "1.0版本", WS_GROUP | kTab | BS_AUTORADIOBUTTON, 7, 7, 70, 17);
    Add(L"BUTTON", rbVersion13, "1.3版本", kTab | BS_AUTORADIOBUTTON, 85, 7, 65, 17);
    EndGroup();
    Add(L"EDIT", edtQueueMax, nullptr, WS_GROUP | kEdit, 87, 96, 85, 20);
    Add(L"EDIT", edtFetchCnt, nullptr, kEdit, 294, 96, 85, 20);
    Add(L"EDIT", edtThreadCnt, nullptr, kEdit, 87, 122, 85, 20);
    Add(L"EDIT", edtFetchSep, nullptr, kEdit, 294, 122, 85, 20);
    Add(L"EDIT", edtSendId, nullptr, kEdit, 87, 148, 85, 20);
    Add(L"EDIT", edtXTBS, nullptr, kEdit, 294, 148, 85, 20);
    EndGroup();

    Group("发送限制", 12, 281, 422, 106);
    Label("每月发送最大数量", 10, 29);
    Label("预计每条短信拆分条数", 9, 54);
    Label("线程异常超时时间", 12, 79);
    Label("条", 202, 29);
    Label("条", 202, 55);
    Label("分钟", 202, 77);
    Add(L"EDIT", edtMonthMax, nullptr, kEdit, 128, 25, 72, 20);
    Add(L"EDIT", edtSubCnt, nullptr, kEdit, 129, 49, 71, 20);
    Add(L"EDIT", edtTimeOut, nullptr, kEdit, 129, 74, 71, 20);
    Add(L"BUTTON", btn1, "查 询", kButton, 299, 24, 83, 26);
    Add(L"BUTTON", btn2, "更 新", kButton, 300, 64, 82, 26);
    EndGroup();

    Group("堵塞提醒", 13, 392, 421, 51);
    Add(L"BUTTON", sknchckbxUseWarn, "启用堵塞提醒", kCheck, 63, 19, 100, 20);
    Add(L"BUTTON", btnsetwarn, "提醒短信设置", kButton, 260, 17, 82, 26);
    EndGroup();

    Group("发送手机号码类型", 13, 448, 421, 51);
    Add(L"BUTTON", chkSendMobile, "移动", kCheck, 40, 18, 97, 17);
    Add(L"BUTTON", chkSendUnicome, "联通", kCheck, 184, 18, 97, 17);
    Add(L"BUTTON", chkSendTelecom, "电信", kCheck, 312, 18, 97, 17);
    EndGroup();

    const struct {
        const char* title;
        int x, common, longId;
    } pairs[] = {{"移动", 13, chkSCommM, chkSLongM},
                 {"联通", 162, chkSCommU, chkSLongU},
                 {"电信", 314, chkSCommT, chkSLongT}};
    for (const auto& p : pairs) {
        Group(p.title, p.x, 511, 120, 65);
        Add(L"BUTTON", p.common, "普通短信", WS_GROUP | kTab | BS_AUTORADIOBUTTON, 16, 16, 97, 17);
        Add(L"BUTTON", p.longId, "长短信", kTab | BS_AUTORADIOBUTTON, 16, 40, 97, 17);
        EndGroup();
    }

    Group("启用选项", 13, 584, 421, 50);
    Add(L"BUTTON", chkUseSend, "发送短信", WS_GROUP | kCheck, 40, 19, 97, 17);
    Add(L"BUTTON", chkUseReceive, "接收短信", kCheck, 168, 19, 97, 17);
    Add(L"BUTTON", chkProcessFail, "处理失败短信", kCheck, 296, 19, 110, 17);
    EndGroup();

    Add(L"BUTTON", btnOK, "确定", WS_TABSTOP | BS_DEFPUSHBUTTON, 279, 642, 75, 25);
    Add(L"BUTTON", btnCancel, "取消", kButton, 359, 642, 75, 25);

    for (int id : {edtQueueMax, edtFetchCnt, edtThreadCnt, edtFetchSep, edtMonthMax, edtSubCnt, edtTimeOut})
        SetWindowSubclass(GetDlgItem(Handle(), id), &NumberKeys, 0, 0);
    Refresh();
}

void TfrmQORNSet::Command(int id, int code) {
    if (refreshing_) return;
    switch (id) {
        case lbPipe:
            // every click selects, the entry already shown included: it is shown again
            if (code == LBN_SELCHANGE) {
                const int row = static_cast<int>(SendDlgItemMessageW(Handle(), lbPipe, LB_GETCURSEL, 0, 0));
                Act([this, row] { logic_.Select(row); });
            }
            break;
        case btnAdd:
            Act([this] { logic_.Add(); });
            break;
        case btnDel:
            Act([this] { logic_.Delete(); });
            break;
        case btn1:
            Act([this] { logic_.QueryMonthCount(); });
            break;
        case btn2:
            Act([this] { logic_.CorrectMonthCount(); });
            break;
        case sknchckbxUseWarn:
            if (code == BN_CLICKED) Act([] {});
            break;
        case btnsetwarn:
            Act([this] {
                logic_.EditWarning([this](TWarnSetLogic& warn) {
                    TWarnfrm form(warn);
                    form.Run(Handle());
                });
            });
            break;
        case btnDBSet:
            Guarded([this] {
                TfrmDataLink prompt(Text(edtDBStr));
                if (prompt.Run(Handle())) SetText(edtDBStr, prompt.ConnectionString());
            });
            break;
        case btnOK: {
            bool close = false;
            Act([&] { close = logic_.Confirm(); });
            if (close) Close(true);
            break;
        }
        default:
            break;
    }
}

void TfrmQORNSet::Collect() {
    TPipeFields& f = logic_.Fields();
    f.PipeName = Text(edtPipeName);
    f.ConnStr = Text(edtDBStr);
    f.QueueMax = Text(edtQueueMax);
    f.FetchCnt = Text(edtFetchCnt);
    f.ThreadCnt = Text(edtThreadCnt);
    f.FetchSep = Text(edtFetchSep);
    f.Version10 = Checked(rbVersion10);
    f.Version13 = Checked(rbVersion13);
    f.SendId = Text(edtSendId);
    f.XTBS = Text(edtXTBS);
    f.MonthMax = Text(edtMonthMax);
    f.TimeOut = Text(edtTimeOut);
    f.SubCnt = Text(edtSubCnt);
    f.UseWarn = Checked(sknchckbxUseWarn);
    f.SendMobile = Checked(chkSendMobile);
    f.SendUnicome = Checked(chkSendUnicome);
    f.SendTelecom = Checked(chkSendTelecom);
    f.LongMobile = Checked(chkSLongM);
    f.LongUnicom = Checked(chkSLongU);
    f.LongTelecom = Checked(chkSLongT);
    f.UseSend = Checked(chkUseSend);
    f.UseReceive = Checked(chkUseReceive);
    f.ProcessFail = Checked(chkProcessFail);
}

void TfrmQORNSet::Tick(int first, int second, bool firstOn, bool secondOn) {
    SetChecked(first, firstOn);
    SetChecked(second, secondOn);
}

void TfrmQORNSet::Refresh() {
    refreshing_ = true;
    HWND list = GetDlgItem(Handle(), lbPipe);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < logic_.Count(); ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(logic_.EntryText(i)).c_str()));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(logic_.Selected()), 0);

    const TPipeFields& f = logic_.Fields();
    SetText(edtPipeNO, f.PipeNo);
    SetText(edtPipeName, f.PipeName);
    SetText(edtDBStr, f.ConnStr);
    SetText(edtQueueMax, f.QueueMax);
    SetText(edtFetchCnt, f.FetchCnt);
    SetText(edtThreadCnt, f.ThreadCnt);
    SetText(edtFetchSep, f.FetchSep);
    Tick(rbVersion10, rbVersion13, f.Version10, f.Version13);
    SetText(edtSendId, f.SendId);
    SetText(edtXTBS, f.XTBS);
    SetText(edtMonthMax, f.MonthMax);
    SetText(edtTimeOut, f.TimeOut);
    SetText(edtSubCnt, f.SubCnt);
    SetChecked(sknchckbxUseWarn, f.UseWarn);
    SetChecked(chkSendMobile, f.SendMobile);
    SetChecked(chkSendUnicome, f.SendUnicome);
    SetChecked(chkSendTelecom, f.SendTelecom);
    Tick(chkSCommM, chkSLongM, !f.LongMobile, f.LongMobile);
    Tick(chkSCommU, chkSLongU, !f.LongUnicom, f.LongUnicom);
    Tick(chkSCommT, chkSLongT, !f.LongTelecom, f.LongTelecom);
    SetChecked(chkUseSend, f.UseSend);
    SetChecked(chkUseReceive, f.UseReceive);
    SetChecked(chkProcessFail, f.ProcessFail);
    Enable(btnsetwarn, logic_.WarnButtonEnabled());
    refreshing_ = false;
}

void TfrmQORNSet::Act(const std::function<void()>& action) {
    Guarded([&] {
        Collect();
        action();
    });
    Refresh();
}

}  // namespace veldar::ui::windows
