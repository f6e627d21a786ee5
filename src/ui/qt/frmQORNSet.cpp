/*
 * Joins the channel settings form to a Qt dialog and supplies the two prompts it opens, both modal
 * children of this dialog.
 */
#include "ui/qt/frmQORNSet.h"

#include "ui/qt/frmDataLink.h"
#include "ui/qt/frmWarnSet.h"

namespace veldar::ui::qt {

TfrmQORNSet::TfrmQORNSet(THostContext* ctx, TVELDARConfig& config, QWidget* parent)
    : TableDialog(parent),
      form_(ctx, config,
            {[this](TWarnSetLogic& warn) { TWarnfrm(warn, this).exec(); },
             [this](std::string& connStr) {
                 TfrmDataLink prompt(connStr, this);
                 // On Cancel `connStr` is left as the caller passed it.
                 if (prompt.exec() != QDialog::Accepted) return false;
                 connStr = prompt.ConnectionString();
                 return true;
             }}) {
    Build(form_);
}

}  // namespace veldar::ui::qt
