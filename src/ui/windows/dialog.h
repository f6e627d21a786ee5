// The native dialogs: a modal dialog over an empty in-memory template whose
// controls are made by walking the form's table, in tab order, at the
// table's pixel positions, in "宋体"; texts through UTF-16 from the module's
// code page.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "ui/control_table.h"
#include "vcl/application.h"

namespace veldar::ui::windows {

class Dialog : public TFormView {
  public:
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Shows the dialog modally, owned by `owner` (none when it names no
    // window); true when it was closed with OK. Raises std::runtime_error
    // when the system cannot make the dialog.
    bool Run(HWND owner);
    HWND Handle() const { return window_; }

    std::string Text(int id) const override;
    void SetText(int id, const std::string& cp936) override;
    void InsertText(int id, const std::string& cp936) override;
    bool Checked(int id) const override;
    void SetChecked(int id, bool on) override;
    void Enable(int id, bool on) override;
    void SetRows(int id, const std::vector<std::string>& cp936) override;
    int CurrentRow(int id) const override;
    void SetCurrentRow(int id, int row) override;
    bool RowTicked(int id, int row) const override;
    void SetRowTicked(int id, int row, bool on) override;
    void Close(bool ok) override;

  protected:
    // `form` is only kept here: the dialog that owns it may still be making it.
    explicit Dialog(TTableForm& form);

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlKeys(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Place();
    void Make(const Control& c, const Control* previous);
    void ShowMenu(const Control& owner, LPARAM at);
    void Layout(int width, int height);
    const Control* Find(int id) const;
    HWND Item(int id) const { return GetDlgItem(window_, id); }

    TTableForm& form_;
    std::map<int, POINT> origins_;  // the client corner of each group
    HWND window_ = nullptr;
    HWND tips_ = nullptr;
    std::optional<vcl::OpenDialog> open_;  // while shown
    HFONT font_ = nullptr;
    HFONT memoFont_ = nullptr;
    HICON icon_ = nullptr;
    // while the form fills the controls, their notifications are its own doing
    int quiet_ = 0;
};

}  // namespace veldar::ui::windows
