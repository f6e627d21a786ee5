// A dialog described once for every toolkit: its controls in tab order, each
// with its place, caption, hint, key filter and the field it shows. A toolkit
// builds its widgets by walking the table and hands every action back to the
// dialog's form (TTableForm), which reads and fills the widgets through
// TFormView.
#pragma once

#include <string>
#include <vector>

namespace veldar::ui {

enum class ControlKind {
    Label,      // sized to its caption when no size is given
    Group,      // a framed group; the controls naming it are placed from its corner
    Edit,       // one line
    Password,   // one line, hidden
    Memo,       // several lines
    ReadOnly,   // one line, greyed, never typed into
    List,       // a list of texts, one selected
    CheckList,  // a list of texts, each with a tick
    Combo,      // a line with a list of choices
    Button,
    Browse,  // the small button beside a field that opens a prompt
    Check,
    Radio,     // a radio button; the radios of one group exclude each other
    MenuItem,  // an item of the popup menu of the control `group` names
};

// Which typed characters a field lets through; keys without a character
// (Tab, Escape, Enter, arrows) always pass.
enum class KeyFilter { Any, Number };
bool CharacterAccepted(KeyFilter filter, char32_t typed);

// How a control follows a resizable dialog's growth.
enum class Grow { None, Width, WidthAndHeight, Corner };

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Control {
    int id;            // also the Win32 control id; 0 for labels and frames nothing refers to
    const char* name;  // the widget's name, or null
    ControlKind kind;
    int group;            // id of the enclosing group, 0 for the dialog
    const char* caption;  // UTF-8, or null
    const char* hint;     // UTF-8 tool tip, or null
    Rect at;              // in the enclosing group
    KeyFilter keys = KeyFilter::Any;
    bool isDefault = false;  // the button Enter presses wherever the focus is
    Grow grow = Grow::None;
};

// Where a control of a resizable dialog stands after the dialog grew by
// (dw, dh) from its designed size.
Rect Placed(const Control& control, int dw, int dh);

// The field of a dialog's record that a control shows: a text or a tick
// (`negated`: the tick shows the flag's opposite and is never read back).
template <class Fields>
struct Field {
    std::string Fields::*text = nullptr;
    bool Fields::*flag = nullptr;
    bool negated = false;
};
template <class Fields>
Field<Fields> TextOf(std::string Fields::*text) {
    return {text, nullptr, false};
}
template <class Fields>
Field<Fields> FlagOf(bool Fields::*flag, bool negated = false) {
    return {nullptr, flag, negated};
}

template <class Fields>
struct Row {
    Control control;
    Field<Fields> field{};
};

struct FormTable {
    const char* name;     // the dialog's widget name
    const char* caption;  // UTF-8
    int width, height;    // client area in pixels
    bool resizable;
    std::vector<Control> controls;
};

template <class Fields>
std::vector<Control> ControlsOf(const std::vector<Row<Fields>>& rows) {
    std::vector<Control> out;
    out.reserve(rows.size());
    for (const Row<Fields>& row : rows) out.push_back(row.control);
    return out;
}

// What a toolkit's dialog offers the form that drives it; ids are the table's.
class TFormView {
  public:
    virtual std::string Text(int id) const = 0;  // code page 936
    virtual void SetText(int id, const std::string& cp936) = 0;
    // At the caret, in place of the selection.
    virtual void InsertText(int id, const std::string& cp936) = 0;
    virtual bool Checked(int id) const = 0;
    virtual void SetChecked(int id, bool on) = 0;
    virtual void Enable(int id, bool on) = 0;
    // The entries of a list, check list or combo.
    virtual void SetRows(int id, const std::vector<std::string>& cp936) = 0;
    virtual int CurrentRow(int id) const = 0;  // -1: none
    virtual void SetCurrentRow(int id, int row) = 0;
    virtual bool RowTicked(int id, int row) const = 0;
    virtual void SetRowTicked(int id, int row, bool on) = 0;
    // Ends the dialog; the toolkit's modal call answers `ok`.
    virtual void Close(bool ok) = 0;

  protected:
    ~TFormView() = default;
};

// A dialog's behaviour over its table, the same for every toolkit.
class TTableForm {
  public:
    virtual ~TTableForm() = default;
    virtual const FormTable& Table() const = 0;
    // The widgets exist: show the state.
    virtual void Start(TFormView& view) = 0;
    // The operator clicked control `id`, moved the selection of a list, or
    // ticked or unticked entry `row` of a check list.
    virtual void Act(TFormView& view, int id, int row = -1) = 0;
};

// The record's fields into the controls, and back.
template <class Fields>
void ShowFields(TFormView& view, const std::vector<Row<Fields>>& rows, const Fields& fields) {
    for (const Row<Fields>& row : rows) {
        if (row.field.text) view.SetText(row.control.id, fields.*row.field.text);
        if (row.field.flag) view.SetChecked(row.control.id, (fields.*row.field.flag) != row.field.negated);
    }
}
template <class Fields>
void ReadFields(const TFormView& view, const std::vector<Row<Fields>>& rows, Fields& fields) {
    for (const Row<Fields>& row : rows) {
        if (row.field.text) fields.*row.field.text = view.Text(row.control.id);
        if (row.field.flag && !row.field.negated) fields.*row.field.flag = view.Checked(row.control.id);
    }
}

// "vqico.ico" beside the host executable; empty when there is none.
std::string HostIconPath();

}  // namespace veldar::ui
