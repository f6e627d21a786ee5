/*
 * Runs a form's control table as a modal Win32 dialog. Run opens an empty template, WM_INITDIALOG
 * makes Place create the controls and start the form, and from then on Dispatch turns window
 * messages into calls of the form's Act. The form answers through the view methods, which find
 * controls by their table id. The counter quiet_ is raised while controls are made and while
 * texts, rows and row ticks are set by code, so that Dispatch does not take the resulting
 * notifications for the user's. Texts are code page 936 on the form's side and UTF-16 on the
 * window's.
 */
#include "ui/windows/dialog.h"

#include <commctrl.h>

#include <stdexcept>

#include "common/format.h"
#include "os/text.h"
#include "os/windows/wide.h"

namespace veldar::ui::windows {
namespace {

using os::windows::Narrow;
using os::windows::Wide;

constexpr int kFontPixels = 12;
constexpr int kMemoFontPixels = 14;   // the warning text is drawn larger
constexpr int kUnnamed = -1;          // the id of a static nothing refers to
constexpr int kDropDownHeight = 180;  // a combo box's window holds its list as well

// The module's own instance: the dialogs belong to the DLL, not to the host.
HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    // The address of this very function identifies the module that contains it. The reference
    // count stays as it was, so there is nothing to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

// Table literals are UTF-8 and take the same way through code page 936 as the texts of the form. A
// null caption gives an empty string.
std::wstring FromUtf8(const char* text) {
    return text ? Wide(os::Utf8ToCp936(text)) : std::wstring();
}

HFONT SongTi(int pixels) {
    // A negative height asks for the height of the characters rather than of the whole cell, so 12
    // means characters 12 pixels high.
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

// What CreateWindowExW needs for one kind of control. A null windowClass means that the kind has
// no window.
struct Made {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

Made Shape(ControlKind kind) {
    constexpr DWORD tab = WS_TABSTOP, edit = WS_TABSTOP | ES_AUTOHSCROLL;
    switch (kind) {
        case ControlKind::Label:
            // SS_NOPREFIX keeps an ampersand in a label as plain text instead of underlining the
            // next letter.
            return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::Group:
            return {L"BUTTON", BS_GROUPBOX, 0};
        case ControlKind::Edit:
            return {L"EDIT", edit, WS_EX_CLIENTEDGE};
        case ControlKind::Password:
            return {L"EDIT", edit | ES_PASSWORD, WS_EX_CLIENTEDGE};
        case ControlKind::ReadOnly:
            return {L"EDIT", ES_AUTOHSCROLL | ES_READONLY | WS_DISABLED, WS_EX_CLIENTEDGE};
        case ControlKind::Memo:
            return {L"EDIT", tab | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                    WS_EX_CLIENTEDGE};
        case ControlKind::List:
            return {L"LISTBOX", tab | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
        case ControlKind::CheckList:
            return {WC_LISTVIEWW, tab | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Combo:
            return {L"COMBOBOX", tab | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case ControlKind::Button:
        case ControlKind::Browse:
            return {L"BUTTON", tab | BS_PUSHBUTTON, 0};
        case ControlKind::Check:
            return {L"BUTTON", tab | BS_AUTOCHECKBOX, 0};
        case ControlKind::Radio:
            return {L"BUTTON", tab | BS_AUTORADIOBUTTON, 0};
        // Menu items have no window; ShowMenu adds them to a popup menu when it is asked for.
        case ControlKind::MenuItem:
            break;
    }
    return {nullptr, 0, 0};
}

// The kinds whose BN_CLICKED Dispatch passes on to the form.
bool Clickable(ControlKind kind) {
    return kind == ControlKind::Button || kind == ControlKind::Browse || kind == ControlKind::Check ||
           kind == ControlKind::Radio;
}

}  // namespace

Dialog::Dialog(TTableForm& form) : form_(form) {}

Dialog::~Dialog() {
    // Controls use a font without owning it, so the fonts are kept for the life of the object,
    // also across several runs, and are freed here.
    if (font_) DeleteObject(font_);
    if (memoFont_) DeleteObject(memoFont_);
}

bool Dialog::Run(HWND owner) {
    // A handle that names no window would make the call fail, so the dialog then opens without an
    // owner.
    if (owner && !IsWindow(owner)) owner = nullptr;
    // An empty template: no menu, the system's dialog class, no title (set
    // with the controls), sized when it opens.
    struct alignas(DWORD) {
        DLGTEMPLATE header;
        // These words must follow the header directly, since the system reads menu, class and
        // title from there in this order.
        WORD menu, windowClass, title;
    } empty{};
    // Without DS_SETFONT the system expects no font data after the title; Place sets the font
    // itself.
    empty.header.style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (form_.Table().resizable ? WS_THICKFRAME : 0);
    SetLastError(0);
    // The object travels as the init parameter, which Procedure stores with the window. The call
    // returns only when the dialog has ended or could not be made.
    const INT_PTR result = DialogBoxIndirectParamW(ModuleInstance(), &empty.header, owner, &Dialog::Procedure,
                                                   reinterpret_cast<LPARAM>(this));
    open_.reset();
    window_ = nullptr;
    // Close ends the dialog with IDOK (1) or IDCANCEL (2), so -1 and 0 can only mean that it was
    // not opened.
    if (result == -1 || result == 0)
        throw std::runtime_error(Format(GBK("窗口“%s”未能打开：系统错误 %d"),
                                        os::Utf8ToCp936(form_.Table().caption),
                                        static_cast<int>(GetLastError())));
    return result == IDOK;
}

// Bridges the system's callback to the object. Messages that arrive before WM_INITDIALOG find no
// stored object and get the default handling.
INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Dialog*>(lParam);
        // Stored before Place runs, because creating and filling controls sends messages that come
        // back here and need the object.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
        self->open_.emplace(reinterpret_cast<std::intptr_t>(window));
        self->Place();
        // the first control of the tab order has the focus
        SetFocus(GetNextDlgTabItem(window, nullptr, FALSE));
        // FALSE tells the system that the focus is already set; with TRUE it would set the focus
        // itself.
        return FALSE;
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return self && self->Dispatch(message, wParam, lParam);
}

// True means that the message is dealt with, false leaves it to the default dialog handling as
// well.
bool Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            const Control* c = Find(id);
            // A command whose id is not in the table ends here. Escape therefore closes the dialog
            // only through a table row with the id IDCANCEL whose action calls Close.
            if (quiet_ || !c) return true;
            // Enter comes as IDOK and Escape and the close box as IDCANCEL, both as clicks
            if ((Clickable(c->kind) && code == BN_CLICKED) ||
                (c->kind == ControlKind::List && code == LBN_SELCHANGE) || c->kind == ControlKind::MenuItem)
                form_.Act(*this, id);
            return true;
        }
        case WM_NOTIFY: {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Only a change of the check box counts. The state image is 1 for unticked and 2 for
            // ticked, held from bit 12 up: a tick turns 0x1000 into 0x2000, and the XOR gives
            // 0x3000. Selecting a row changes only lower bits, so the masked XOR is 0 and the form
            // is not called.
            if (quiet_ || change->hdr.code != LVN_ITEMCHANGED || !(change->uChanged & LVIF_STATE) ||
                !((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
                return false;
            form_.Act(*this, static_cast<int>(change->hdr.idFrom), change->iItem);
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
            return true;
        }
        case WM_CONTEXTMENU:
            // wParam holds the window that was clicked, or the control that ControlKeys put there.
            // Controls with id 0 cannot be looked up and are passed over.
            for (const Control& c : form_.Table().controls)
                if (c.id && Item(c.id) == reinterpret_cast<HWND>(wParam)) {
                    ShowMenu(c, lParam);
                    return true;
                }
            return false;
        case WM_GETMINMAXINFO: {
            if (!form_.Table().resizable) return false;
            // The table gives the client size, while the tracking limit counts the frame too,
            // hence the conversion. The user cannot drag the form below its table size.
            RECT frame{0, 0, form_.Table().width, form_.Table().height};
            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)));
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize =
                POINT{frame.right - frame.left, frame.bottom - frame.top};
            return true;
        }
        case WM_SIZE:
            Layout(LOWORD(lParam), HIWORD(lParam));
            return false;
        case WM_DESTROY:
            // The icon goes with the window. Setting it to null makes Place load it again on the
            // next run.
            if (icon_) DestroyIcon(icon_);
            icon_ = nullptr;
            return false;
        default:
            return false;
    }
}

// Works in a fixed order: the font must exist before Make measures labels with it, the tooltip
// window before Make adds hints to it, and all controls before the form's Start fills them.
void Dialog::Place() {
    const FormTable& table = form_.Table();
    SetWindowTextW(window_, FromUtf8(table.caption).c_str());
    if (!font_) font_ = SongTi(kFontPixels);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    const std::string iconPath = HostIconPath();
    if (!iconPath.empty() && !icon_)
        icon_ = static_cast<HICON>(
            LoadImageW(nullptr, Wide(iconPath).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (icon_) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    RECT frame{0, 0, table.width, table.height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The rectangle's left and top come back negative. With borders of 3 pixels, a client width of
    // 436 becomes -3 to 439, which is 442 in all.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // centred on the screen's work area
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The work area need not begin at 0, for instance with the taskbar on the left, so its corner
    // is added to the centred offset.
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    // The list view and tooltip classes must be registered before windows of them are created.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    tips_ =
        CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, ModuleInstance(), nullptr);
    origins_.clear();
    ++quiet_;
    const Control* previous = nullptr;
    for (const Control& c : table.controls) {
        Make(c, previous);
        // Only controls with a window count as the neighbour that Make compares radio buttons
        // with.
        if (c.kind != ControlKind::MenuItem) previous = &c;
    }
    // Start runs with the counter back at its old value; SetText, SetRows and SetRowTicked raise
    // it for themselves.
    --quiet_;
    form_.Start(*this);
}

// Creates the window for one table entry and gives it its place, font, tick boxes, key filter and
// hint as the entry asks.
void Dialog::Make(const Control& c, const Control* previous) {
    const Made shape = Shape(c.kind);
    if (!shape.windowClass) return;
    POINT at{c.at.x, c.at.y};
    // Positions inside a group count from the group's corner: a group at (10, 20) puts its child
    // at (5, 15) on (15, 35). The group must come earlier in the table, or the map yields (0, 0)
    // for it.
    if (c.group) {
        at.x += origins_[c.group].x;
        at.y += origins_[c.group].y;
    }
    if (c.kind == ControlKind::Group) origins_[c.id] = at;
    const std::wstring caption = FromUtf8(c.caption);
    SIZE size{c.at.width, c.at.height};
    if (size.cx == 0) {
        // a label takes its text's size
        HDC dc = GetDC(window_);
        // Measured with the font that the label will get. The old object must be selected again
        // before the device context is released.
        HGDIOBJ old = SelectObject(dc, font_);
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
    }
    // A field of 21 pixels is created 201 high; the extra 180 is room for the opened list.
    if (c.kind == ControlKind::Combo) size.cy += kDropDownHeight;
    DWORD style = WS_CHILD | WS_VISIBLE | shape.style;
    // each control is a group of its own, but for the radio buttons of one frame
    const bool sameRadios = c.kind == ControlKind::Radio && previous &&
                            previous->kind == ControlKind::Radio && previous->group == c.group;
    // Arrow keys and the automatic unticking of radio buttons stay within a WS_GROUP run. The
    // first radio button of a frame opens the run, and those directly after it in the same frame
    // join it.
    if (!sameRadios) style |= WS_GROUP;
    if (c.isDefault) style = (style & ~BS_PUSHBUTTON) | BS_DEFPUSHBUTTON;
    const int id = c.id ? c.id : kUnnamed;
    HWND control = CreateWindowExW(
        shape.exStyle, shape.windowClass, caption.c_str(), style, at.x, at.y, size.cx, size.cy, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
    // each new control goes last in the tab order
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (c.kind == ControlKind::Memo && !memoFont_) memoFont_ = SongTi(kMemoFontPixels);
    SendMessageW(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(c.kind == ControlKind::Memo ? memoFont_ : font_), FALSE);
    // Enter sends the id registered here; the button style alone only changes how the button is
    // drawn.
    if (c.isDefault) SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(id), 0);
    if (c.kind == ControlKind::CheckList) {
        ListView_SetExtendedListViewStyle(control, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        // Leaves room for a vertical scroll bar and 4 pixels more: a list 398 wide with a 17-pixel
        // bar gets a column of 377.
        column.cx = size.cx - GetSystemMetrics(SM_CXVSCROLL) - 4;
        SendMessageW(control, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    // typed characters filtered, and the dialog's own popup menu in place of the edit's
    if (c.keys != KeyFilter::Any || c.kind == ControlKind::Memo)
        SetWindowSubclass(control, &Dialog::ControlKeys, 0, reinterpret_cast<DWORD_PTR>(&c));
    if (c.hint && tips_) {
        std::wstring hint = FromUtf8(c.hint);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tooltip watch
        // that control's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = hint.data();
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

LRESULT CALLBACK Dialog::ControlKeys(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
    const auto* c = reinterpret_cast<const Control*>(data);
    // Returning 0 drops the character before the edit control sees it.
    if (message == WM_CHAR && !CharacterAccepted(c->keys, static_cast<char32_t>(wParam))) return 0;
    // the edit would show its own menu before the dialog saw the request
    if (message == WM_CONTEXTMENU) {
        // The control's own handle goes along as wParam, by which Dispatch finds the table entry.
        SendMessageW(GetParent(control), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), lParam);
        return 0;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// Builds the popup from the menu items whose group is the owner's id. An owner without such items
// shows nothing.
void Dialog::ShowMenu(const Control& owner, LPARAM lParam) {
    HMENU menu = CreatePopupMenu();
    for (const Control& c : form_.Table().controls)
        if (c.kind == ControlKind::MenuItem && c.group == owner.id)
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(c.id), FromUtf8(c.caption).c_str());
    if (GetMenuItemCount(menu) > 0) {
        // Screen coordinates are signed: 10 pixels left of the main screen arrives as 0xFFF6,
        // which must become -10 and not 65526.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // from the keyboard (Shift+F10, the menu key): at the field's corner
        if (lParam == -1) {
            at = POINT{0, 0};
            ClientToScreen(Item(owner.id), &at);
        }
        // the chosen item arrives as a command
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
    }
    DestroyMenu(menu);
}

void Dialog::Layout(int width, int height) {
    // the controls that grow with the form, or keep to its corner
    const FormTable& table = form_.Table();
    if (!table.resizable) return;
    for (const Control& c : table.controls) {
        if (c.grow == Grow::None) continue;
        // The growth is measured from the table's size, not from the last one, so repeated
        // resizing adds up no error. A client area of 536 by 589 over a table of 436 by 539 gives
        // 100 and 50.
        const Rect r = Placed(c, width - table.width, height - table.height);
        if (HWND control = Item(c.id))
            SetWindowPos(control, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

const Control* Dialog::Find(int id) const {
    for (const Control& c : form_.Table().controls)
        if (c.id == id) return &c;
    return nullptr;
}

std::string Dialog::Text(int id) const {
    HWND control = Item(id);
    // One place more for the terminator that GetWindowTextW writes. The second resize cuts the
    // string to the length really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

// Shows a text without the form being told of it. In a combo box a text found in the list is
// selected there, so that CurrentRow reports its row; any other text goes into the edit part.
void Dialog::SetText(int id, const std::string& cp936) {
    ++quiet_;
    HWND control = Item(id);
    std::wstring text = Wide(cp936);
    if (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) {
        // a multi-line field shows a line break only as CR LF
        std::wstring shown;
        for (wchar_t ch : text) {
            // "a\nb" becomes "a\r\nb", and a text that already has CR LF stays as it is.
            if (ch == L'\n' && (shown.empty() || shown.back() != L'\r')) shown += L'\r';
            shown += ch;
        }
        text = shown;
    }
    const Control* c = Find(id);
    const LRESULT listed = c && c->kind == ControlKind::Combo
                               ? SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text.c_str()))
                               : CB_ERR;
    if (listed != CB_ERR) {
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(listed), 0);
    } else {
        SetWindowTextW(control, text.c_str());
    }
    --quiet_;
}

void Dialog::InsertText(int id, const std::string& cp936) {
    // Replaces the selection, or inserts at the caret when nothing is selected. TRUE lets the user
    // undo it.
    SendMessageW(Item(id), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(cp936).c_str()));
}

bool Dialog::Checked(int id) const {
    return IsDlgButtonChecked(window_, id) == BST_CHECKED;
}

void Dialog::SetChecked(int id, bool on) {
    CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
    const Control* c = Find(id);
    if (!c || c->kind != ControlKind::Radio) return;
    // Ticking takes the Tab stop to the ticked radio button; with none of
    // its frame ticked the first one keeps it, so the frame stays reachable.
    const Control* first = nullptr;
    for (const Control& other : form_.Table().controls) {
        if (other.kind != ControlKind::Radio || other.group != c->group) continue;
        if (!first) first = &other;
        if (GetWindowLongW(Item(other.id), GWL_STYLE) & WS_TABSTOP) return;
    }
    // The loop also passes the control that was asked for, so at least one radio button matched
    // and first is not null here.
    HWND control = Item(first->id);
    SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) | WS_TABSTOP);
}

void Dialog::Enable(int id, bool on) {
    EnableWindow(Item(id), on ? TRUE : FALSE);
}

// Replaces all rows, so that row i shows element i; the list styles in Shape do not sort. The id
// must belong to a control of the table.
void Dialog::SetRows(int id, const std::vector<std::string>& cp936) {
    ++quiet_;
    HWND control = Item(id);
    const Control* c = Find(id);
    if (c->kind == ControlKind::CheckList) {
        ListView_DeleteAllItems(control);
        for (std::size_t i = 0; i < cp936.size(); ++i) {
            std::wstring name = Wide(cp936[i]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(i);
            item.pszText = name.data();
            SendMessageW(control, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    } else {
        const bool combo = c->kind == ControlKind::Combo;
        SendMessageW(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
        for (const std::string& text : cp936)
            SendMessageW(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Wide(text).c_str()));
    }
    --quiet_;
}

int Dialog::CurrentRow(int id) const {
    const Control* c = Find(id);
    const LRESULT row =
        SendMessageW(Item(id), c && c->kind == ControlKind::Combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // Both messages answer -1 for no selection, which is also what a combo box gives for a typed
    // text outside its list.
    return row < 0 ? -1 : static_cast<int>(row);
}

void Dialog::SetCurrentRow(int id, int row) {
    // For list boxes only. LB_SETCURSEL sends no LBN_SELCHANGE, so the form is not called back.
    SendMessageW(Item(id), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

bool Dialog::RowTicked(int id, int row) const {
    return ListView_GetCheckState(Item(id), static_cast<UINT>(row)) != 0;
}

void Dialog::SetRowTicked(int id, int row, bool on) {
    // Setting a tick sends the same notification as a click. TWarnSetForm::Act sets ticks itself,
    // so without the counter it would be entered again from within.
    ++quiet_;
    ListView_SetCheckState(Item(id), static_cast<UINT>(row), on ? TRUE : FALSE);
    --quiet_;
}

void Dialog::Close(bool ok) {
    // EndDialog only marks the dialog as ended. The window goes after the current message is
    // handled, so a form may still read its controls after this call.
    EndDialog(window_, ok ? IDOK : IDCANCEL);
}

}  // namespace veldar::ui::windows
