// The channel settings dialog as a native Windows dialog, built from its table.
#pragma once

#include "ui/qorn_set_form.h"
#include "ui/windows/dialog.h"

namespace veldar::ui::windows {

class TfrmQORNSet : public Dialog {
  public:
    using Id = TQORNSetForm::Id;

    TfrmQORNSet(THostContext* ctx, TVELDARConfig& config);

    TQORNSetLogic& Logic() { return form_.Logic(); }

  private:
    TQORNSetForm form_;
};

}  // namespace veldar::ui::windows
