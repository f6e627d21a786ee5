// The jam-warning settings dialog as one table for every toolkit, and what
// its controls do.
#pragma once

#include <vector>

#include "ui/control_table.h"
#include "ui/untWarnSet.h"

namespace veldar::ui {

class TWarnSetForm : public TTableForm {
  public:
    // The controls' ids, in tab order; the menu items of the content follow.
    enum Id : int {
        btn1 = 1,  // OK
        btn2 = 2,  // Cancel
        edtphone = 100,
        redtcontext,
        lbSendPipe,
        c1 = 200,
        N1,
    };

    // Shows the logic's list and record; OK writes the record into it.
    explicit TWarnSetForm(TWarnSetLogic& logic) : logic_(logic) {}

    static const std::vector<Row<TWarnFields>>& Rows();

    const FormTable& Table() const override;
    void Start(TFormView& view) override;
    void Act(TFormView& view, int id, int row) override;

  private:
    void ShowTicks(TFormView& view) const;

    TWarnSetLogic& logic_;
};

}  // namespace veldar::ui
