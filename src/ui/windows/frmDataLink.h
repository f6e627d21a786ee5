// The connection-string prompt as a native Windows dialog: it edits an
// ADO-style connection string entry by entry and tests it on request.
#pragma once

#include <string>

#include "ui/data_link.h"
#include "ui/windows/dialog.h"

namespace veldar::ui::windows {

class TfrmDataLink : public Dialog {
  public:
    // The controls' ids, in tab order; OK and Cancel are the system's.
    enum Id : int {
        cbProvider = 100,
        edtDataSource,
        edtDriver,
        edtDatabase,
        edtUser,
        edtPassword,
        edtOthers,
        btnTest,
        btnOK = IDOK,
        btnCancel = IDCANCEL,
    };

    // Starts from `connStr` (code page 936).
    explicit TfrmDataLink(const std::string& connStr);

    // The edited text; after Cancel the text it started from.
    std::string ConnectionString() const;

  protected:
    void Build() override;
    void Command(int id, int code) override;

  private:
    TDataLinkFields Fields() const;

    TDataLink link_;
    TDataLinkFields edited_;  // as they stood when OK was pressed
    bool accepted_ = false;
};

}  // namespace veldar::ui::windows
