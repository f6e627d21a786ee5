// The channel settings dialog in Qt Widgets, built from its table.
#pragma once

#include "ui/qorn_set_form.h"
#include "ui/qt/table_dialog.h"

namespace veldar::ui::qt {

class TfrmQORNSet : public TableDialog {
  public:
    TfrmQORNSet(THostContext* ctx, TVELDARConfig& config, QWidget* parent = nullptr);

    TQORNSetLogic& Logic() { return form_.Logic(); }

  private:
    TQORNSetForm form_;
};

}  // namespace veldar::ui::qt
