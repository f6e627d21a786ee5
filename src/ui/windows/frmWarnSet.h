// The jam-warning settings dialog as a native Windows dialog, built from its table.
#pragma once

#include "ui/warn_set_form.h"
#include "ui/windows/dialog.h"

namespace veldar::ui::windows {

class TWarnfrm : public Dialog {
  public:
    using Id = TWarnSetForm::Id;

    // Shows the logic's list and record; OK writes the record into it.
    explicit TWarnfrm(TWarnSetLogic& logic) : Dialog(form_), form_(logic) {}

  private:
    TWarnSetForm form_;
};

}  // namespace veldar::ui::windows
