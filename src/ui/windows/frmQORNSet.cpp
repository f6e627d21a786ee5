/*
 * Joins the channel settings form to its two nested dialogs, each run modally over this window.
 */
#include "ui/windows/frmQORNSet.h"

#include "ui/windows/frmDataLink.h"
#include "ui/windows/frmWarnSet.h"

namespace veldar::ui::windows {

TfrmQORNSet::TfrmQORNSet(THostContext* ctx, TVELDARConfig& config)
    : Dialog(form_),
      form_(ctx, config,
            {[this](TWarnSetLogic& warn) { TWarnfrm(warn).Run(Handle()); },
             [this](std::string& connStr) {
                 TfrmDataLink prompt(connStr);
                 // A cancelled prompt returns before connStr is assigned, so the caller's string
                 // stays unchanged.
                 if (!prompt.Run(Handle())) return false;
                 connStr = prompt.ConnectionString();
                 return true;
             }}) {}

}  // namespace veldar::ui::windows
