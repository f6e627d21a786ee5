// A Qt dialog built by walking a form's control table; it reads and fills its
// widgets for the form and hands every click, selection and tick to it.
#pragma once

#include <QDialog>
#include <QHash>

#include "ui/control_table.h"

class QMenu;

namespace veldar::ui::qt {

class TableDialog : public QDialog, public TFormView {
  public:
    explicit TableDialog(QWidget* parent);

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
    // Makes the widgets of the form's table and shows its state; once, from
    // the constructor of the dialog that owns the form.
    void Build(TTableForm& form);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* Make(const Control& c);
    void Wire(const Control& c, QWidget* widget);
    QWidget* Widget(int id) const;

    TTableForm* form_ = nullptr;
    QHash<int, QWidget*> widgets_;
    QHash<int, QMenu*> menus_;
};

}  // namespace veldar::ui::qt
