// The connection-string prompt in Qt Widgets, built from its table.
#pragma once

#include <string>

#include "ui/data_link_form.h"
#include "ui/qt/table_dialog.h"

namespace veldar::ui::qt {

class TfrmDataLink : public TableDialog {
  public:
    // Starts from `connStr` (code page 936).
    explicit TfrmDataLink(const std::string& connStr, QWidget* parent = nullptr);

    // The edited text; after Cancel the text it started from.
    std::string ConnectionString() const { return form_.ConnectionString(); }

  private:
    TDataLinkForm form_;
};

}  // namespace veldar::ui::qt
