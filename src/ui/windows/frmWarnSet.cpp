/*
 * Shows the jam-warning settings in a resizable native window and passes the user's changes to the
 * logic. Build makes the controls and fills them; afterwards Message handles ticks, the popup menu
 * and resizing, and Command handles the chosen marker and the OK button. Ticks reach the logic at
 * once, the two texts only with OK. The flag showing_ is set while code changes the list, so that
 * Message ignores the notifications this causes.
 */
#include "ui/windows/frmWarnSet.h"

#include <commctrl.h>

namespace veldar::ui::windows {
namespace {

// The client size that the positions in Build are drawn for; Layout measures growth from it.
constexpr int kWidth = 436;
constexpr int kHeight = 539;

}  // namespace

TWarnfrm::TWarnfrm(TWarnSetLogic& logic) : Dialog("堵塞提醒短信设置", kWidth, kHeight, true), logic_(logic) {}

void TWarnfrm::Build() {
    Label("手机号码：", 17, 12);
    Add(L"EDIT", edtphone, nullptr, WS_TABSTOP | ES_AUTOHSCROLL, 17, 32, 402, 21);
    Label("【提示：多个电话号码间用英文分号分隔，如：13012340001；13012340002】", 17, 66);
    Label("短信内容：", 17, 95);
    HWND content =
        Add(L"EDIT", redtcontext, nullptr,
            WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 17, 114, 402, 137);
    // the content in "宋体" 14 pixels high, as the form draws it
    contentFont_ =
        CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    // The control uses the font without owning it, so the handle is kept and freed on WM_DESTROY.
    SendMessageW(content, WM_SETFONT, reinterpret_cast<WPARAM>(contentFont_), FALSE);
    Label("选择发送通道：", 17, 269);
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    HWND list = Add(WC_LISTVIEWW, lbSendPipe, nullptr,
                    WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 19, 288,
                    398, 164);
    SetWindowLongW(list, GWL_EXSTYLE, GetWindowLongW(list, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Keeps the column clear of the vertical scroll bar: with a bar of 17 pixels it is 398 - 17 -
    // 4 = 377 wide.
    column.cx = 398 - GetSystemMetrics(SM_CXVSCROLL) - 4;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    Add(L"BUTTON", btn1, "确 定", WS_TABSTOP | BS_DEFPUSHBUTTON, 216, 496, 75, 26);
    Add(L"BUTTON", btn2, "取 消", WS_TABSTOP | BS_PUSHBUTTON, 336, 496, 77, 25);

    // A new row gets its empty check box through a state change, which Message would otherwise
    // take for the user's click.
    showing_ = true;
    for (std::size_t i = 0; i < logic_.Pipes().size(); ++i) {
        std::wstring name = Wide(logic_.Pipes()[i].PipeName);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = name.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    showing_ = false;
    SetText(edtphone, logic_.ShownPhones());
    // the multi-line field shows a line break only as CR LF
    std::string shown;
    for (char c : logic_.ShownContent()) {
        // A lone LF gets a CR before it, while an existing CR LF is left alone, so "a\nb" and
        // "a\r\nb" both show as two lines.
        if (c == '\n' && (shown.empty() || shown.back() != '\r')) shown += '\r';
        shown += c;
    }
    SetText(redtcontext, shown);
    // Comes last because the rows must exist before their ticks can be set.
    ShowTicks();
}

// Sets each row from the logic, row i for pipe i. The flag ends as false whatever it was before,
// so this must not be called inside another stretch that relies on it.
void TWarnfrm::ShowTicks() {
    showing_ = true;
    HWND list = GetDlgItem(Handle(), lbSendPipe);
    for (std::size_t i = 0; i < logic_.Pipes().size(); ++i)
        ListView_SetCheckState(list, static_cast<UINT>(i), logic_.Ticked(static_cast<int>(i)) ? TRUE : FALSE);
    showing_ = false;
}

void TWarnfrm::Command(int id, int) {
    const auto& captions = TWarnSetLogic::MarkerMenuCaptions();
    // Menu ids run on from pmtextFirst in the order of the captions: pmtextFirst + 1 is the second
    // caption, index 1.
    if (id >= pmtextFirst && id < pmtextFirst + static_cast<int>(captions.size())) {
        const std::wstring marker =
            Wide(TWarnSetLogic::MarkerOf(captions[static_cast<std::size_t>(id - pmtextFirst)]));
        SendDlgItemMessageW(Handle(), redtcontext, EM_REPLACESEL, TRUE,
                            reinterpret_cast<LPARAM>(marker.c_str()));
        return;
    }
    if (id == btn1) {
        Guarded([this] {
            // If Confirm throws, Close is not reached and the window stays open with its texts.
            logic_.Confirm(Text(edtphone), Text(redtcontext));
            Close(true);
        });
    }
}

// True means that the message is handled and result holds the answer; false leaves it to the
// default handling.
bool TWarnfrm::Message(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_NOTIFY: {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // The id and the code are checked first, because only then is lParam known to point to
            // the list view's larger structure.
            if (showing_ || change->hdr.idFrom != lbSendPipe || change->hdr.code != LVN_ITEMCHANGED ||
                !(change->uChanged & LVIF_STATE) ||
                !((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
                return false;
            // State image 2 is the ticked box and 1 the empty one.
            const bool ticked = (change->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
            Guarded([&] { logic_.Tick(change->iItem, ticked); });
            // The whole list is shown again from the logic, so it follows what the logic holds and
            // not just the click.
            ShowTicks();
            result = 0;
            return true;
        }
        case WM_CONTEXTMENU: {
            HWND content = GetDlgItem(Handle(), redtcontext);
            if (reinterpret_cast<HWND>(wParam) != content) return false;
            // The halves are signed, as a screen left of or above the main one has negative
            // coordinates.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // from the keyboard: at the field's corner
            if (lParam == -1) {
                at = POINT{0, 0};
                ClientToScreen(content, &at);
            }
            HMENU menu = CreatePopupMenu();
            const auto& captions = TWarnSetLogic::MarkerMenuCaptions();
            // The ids given here are the ones Command turns back into an index.
            for (std::size_t i = 0; i < captions.size(); ++i)
                AppendMenuW(menu, MF_STRING, pmtextFirst + i, Wide(captions[i]).c_str());
            // the chosen item arrives as a command
            TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
            DestroyMenu(menu);
            result = 0;
            return true;
        }
        case WM_SIZE:
            Layout(LOWORD(lParam), HIWORD(lParam));
            return false;
        case WM_DESTROY:
            if (contentFont_) DeleteObject(contentFont_);
            // Set to null so that the font cannot be freed twice.
            contentFont_ = nullptr;
            return false;
        default:
            return false;
    }
}

void TWarnfrm::Layout(int width, int height) {
    // the text and the list grow with the form, the buttons keep to its corner
    const int dw = width - kWidth, dh = height - kHeight;
    const auto place = [this](int id, int x, int y, int w, int h) {
        // A control that does not exist yet is passed over, so a WM_SIZE before Build does no
        // harm.
        if (HWND control = GetDlgItem(Handle(), id))
            SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(redtcontext, 17, 114, 402 + dw, 137);
    place(lbSendPipe, 19, 288, 398 + dw, 164 + dh);
    place(btn1, 216 + dw, 496 + dh, 75, 26);
    place(btn2, 336 + dw, 496 + dh, 77, 25);
}

}  // namespace veldar::ui::windows
