// The connection-string prompt as one table for every toolkit, and what its
// controls do.
#pragma once

#include <string>
#include <vector>

#include "ui/control_table.h"
#include "ui/data_link.h"

namespace veldar::ui {

class TDataLinkForm : public TTableForm {
  public:
    // The controls' ids, in tab order.
    enum Id : int {
        btnOK = 1,
        btnCancel = 2,
        cbProvider = 100,
        edtDataSource,
        edtDriver,
        edtDatabase,
        edtUser,
        edtPassword,
        edtOthers,
        btnTest,
    };

    // Starts from `connStr` (code page 936).
    explicit TDataLinkForm(const std::string& connStr) : link_(connStr) {}

    // The edited text; after Cancel the text it started from.
    std::string ConnectionString() const;

    static const std::vector<Row<TDataLinkFields>>& Rows();

    const FormTable& Table() const override;
    void Start(TFormView& view) override;
    void Act(TFormView& view, int id, int row) override;

  private:
    TDataLinkFields Typed(const TFormView& view) const;

    TDataLink link_;
    TDataLinkFields edited_;  // as they stood when OK was pressed
    bool accepted_ = false;
};

}  // namespace veldar::ui
