// The jam-warning settings dialog in Qt Widgets, built from its table.
#pragma once

#include "ui/qt/table_dialog.h"
#include "ui/warn_set_form.h"

namespace veldar::ui::qt {

class TWarnfrm : public TableDialog {
  public:
    // Shows the logic's list and record; OK writes the record into it.
    explicit TWarnfrm(TWarnSetLogic& logic, QWidget* parent = nullptr);

  private:
    TWarnSetForm form_;
};

}  // namespace veldar::ui::qt
