// What the native dialogs share: a modal dialog over an empty in-memory
// template whose controls are made in code, in tab order, at the pixel
// positions of the forms; texts through UTF-16 from the module's code page;
// and the dialogs' font.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/guarded.h"

namespace veldar::ui::windows {

std::wstring Wide(const std::string& cp936);
std::string Narrow(const std::wstring& text);

class Dialog {
  public:
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Shows the dialog modally, owned by `owner` (none when it names no
    // window); true when it was closed with OK.
    bool Run(HWND owner);
    HWND Handle() const { return window_; }
    HFONT Font() const { return font_; }

  protected:
    // `caption` in UTF-8; the client area in pixels; a resizable dialog has
    // a sizing frame and that size as its smallest.
    Dialog(const char* caption, int clientWidth, int clientHeight, bool resizable = false);

    // Makes the controls (Add) and shows the logic's state.
    virtual void Build() = 0;
    // A control's notification (WM_COMMAND).
    virtual void Command(int id, int code) = 0;
    // Any other message; true when handled, with the answer in `result`.
    virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    // A control at a client position: created in tab order, in the dialog's
    // font. `text` in UTF-8.
    HWND Add(const wchar_t* windowClass, int id, const char* text, DWORD style, int x, int y, int width,
             int height);
    // A caption sized to its text, as a label takes its text's size.
    void Label(const char* text, int x, int y);
    // A group box; the controls added until EndGroup are placed from its corner.
    void Group(const char* text, int x, int y, int width, int height);
    void EndGroup();

    std::string Text(int id) const;
    void SetText(int id, const std::string& cp936);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    void Enable(int id, bool on);
    // Ends the modal loop; Run answers `ok`.
    void Close(bool ok);

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Place();

    std::wstring caption_;
    std::vector<POINT> origins_;
    int clientWidth_, clientHeight_;
    bool resizable_;
    SIZE smallest_{};
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace veldar::ui::windows
