#include "ui/windows/dialog.h"

#include "os/text.h"

namespace veldar::ui::windows {
namespace {

// The module's own instance: the dialogs belong to the DLL, not to the host.
HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

}  // namespace

std::wstring Wide(const std::string& cp936) {
    const std::u16string text = os::Cp936ToUtf16(cp936);
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const std::wstring& text) {
    return os::Utf16ToCp936(std::u16string(text.begin(), text.end()));
}

Dialog::Dialog(const char* caption, int clientWidth, int clientHeight, bool resizable)
    : caption_(Wide(os::Utf8ToCp936(caption))),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight),
      resizable_(resizable) {}

Dialog::~Dialog() {
    if (font_) DeleteObject(font_);
}

bool Dialog::Run(HWND owner) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    // An empty template: no menu, the system's dialog class, no title (set
    // with the controls), sized when it opens.
    struct alignas(DWORD) {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } empty{};
    empty.header.style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (resizable_ ? WS_THICKFRAME : 0);
    const INT_PTR result = DialogBoxIndirectParamW(ModuleInstance(), &empty.header, owner, &Dialog::Procedure,
                                                   reinterpret_cast<LPARAM>(this));
    window_ = nullptr;
    return result == IDOK;
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
        SetWindowTextW(window, self->caption_.c_str());
        self->Place();
        Guarded([self] { self->Build(); });
        // the first control of the tab order has the focus
        SetFocus(GetNextDlgTabItem(window, nullptr, FALSE));
        return FALSE;
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        // Esc, the close box and the cancel button
        if (id == IDCANCEL) {
            self->Close(false);
            return TRUE;
        }
        self->Command(id, HIWORD(wParam));
        return TRUE;
    }
    if (message == WM_GETMINMAXINFO && self->resizable_) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{self->smallest_.cx, self->smallest_.cy};
        return TRUE;
    }
    INT_PTR result = 0;
    if (self->Message(message, wParam, lParam, result)) {
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    return FALSE;
}

bool Dialog::Message(UINT, WPARAM, LPARAM, INT_PTR&) {
    return false;
}

void Dialog::Place() {
    origins_.clear();
    // "宋体" 12 pixels high, as the forms are drawn
    if (!font_)
        font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    RECT frame{0, 0, clientWidth_, clientHeight_};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    smallest_ = SIZE{width, height};
    // centred on the screen's work area
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Dialog::Add(const wchar_t* windowClass, int id, const char* text, DWORD style, int x, int y, int width,
                 int height) {
    if (!origins_.empty()) {
        x += origins_.back().x;
        y += origins_.back().y;
    }
    const std::wstring caption = text ? Wide(os::Utf8ToCp936(text)) : std::wstring();
    const DWORD exStyle =
        wcscmp(windowClass, L"EDIT") == 0 || wcscmp(windowClass, L"LISTBOX") == 0 ? WS_EX_CLIENTEDGE : 0;
    HWND control = CreateWindowExW(exStyle, windowClass, caption.c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ModuleInstance(), nullptr);
    // each new control goes last in the tab order
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
}

void Dialog::Label(const char* text, int x, int y) {
    const std::wstring caption = Wide(os::Utf8ToCp936(text));
    SIZE size{};
    HDC dc = GetDC(window_);
    HGDIOBJ previous = SelectObject(dc, font_);
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    Add(L"STATIC", -1, text, SS_LEFT | SS_NOPREFIX, x, y, size.cx, size.cy);
}

void Dialog::Group(const char* text, int x, int y, int width, int height) {
    Add(L"BUTTON", -1, text, BS_GROUPBOX, x, y, width, height);
    POINT corner{x, y};
    if (!origins_.empty()) {
        corner.x += origins_.back().x;
        corner.y += origins_.back().y;
    }
    origins_.push_back(corner);
}

void Dialog::EndGroup() {
    origins_.pop_back();
}

std::string Dialog::Text(int id) const {
    HWND control = GetDlgItem(window_, id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void Dialog::SetText(int id, const std::string& cp936) {
    SetDlgItemTextW(window_, id, Wide(cp936).c_str());
}

bool Dialog::Checked(int id) const {
    return IsDlgButtonChecked(window_, id) == BST_CHECKED;
}

void Dialog::SetChecked(int id, bool on) {
    CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void Dialog::Enable(int id, bool on) {
    EnableWindow(GetDlgItem(window_, id), on ? TRUE : FALSE);
}

void Dialog::Close(bool ok) {
    EndDialog(window_, ok ? IDOK : IDCANCEL);
}

}  // namespace veldar::ui::windows
