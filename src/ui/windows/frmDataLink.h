// The connection-string prompt as a native Windows dialog, built from its table.
#pragma once

#include <string>

#include "ui/data_link_form.h"
#include "ui/windows/dialog.h"

namespace veldar::ui::windows {

class TfrmDataLink : public Dialog {
  public:
    using Id = TDataLinkForm::Id;

    // Starts from `connStr` (code page 936).
    explicit TfrmDataLink(const std::string& connStr) : Dialog(form_), form_(connStr) {}

    // The edited text; after Cancel the text it started from.
    std::string ConnectionString() const { return form_.ConnectionString(); }

  private:
    TDataLinkForm form_;
};

}  // namespace veldar::ui::windows
