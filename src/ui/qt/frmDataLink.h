// The connection-string prompt: a small dialog that edits an ADO-style
// connection string entry by entry and tests it on request.
#pragma once

#include <QDialog>

#include <string>

#include "ui/data_link.h"

class QComboBox;
class QLineEdit;

namespace veldar::ui::qt {

class TfrmDataLink : public QDialog {
  public:
    // Starts from `connStr` (code page 936).
    explicit TfrmDataLink(const std::string& connStr, QWidget* parent = nullptr);

    // The edited text; after Cancel the text it started from.
    std::string ConnectionString() const;

  private:
    TDataLinkFields Fields() const;

    TDataLink link_;
    bool accepted_ = false;
    QComboBox* cbProvider_;
    QLineEdit *edtDataSource_, *edtDriver_, *edtDatabase_, *edtUser_, *edtPassword_, *edtOthers_;
};

}  // namespace veldar::ui::qt
