// What VELDARSet shows: the channel settings dialog, modally, on the calling
// thread, in the toolkit of the build (Qt here, native dialogs in the DLL).
#pragma once

#include "config/untQORNConfig.h"
#include "veldar/host_records.h"

namespace veldar::ui {

// Shows the dialog over the host's window and returns when it is closed.
// Where no dialog can be shown (no display, a hidden desktop, a dialog the
// system refused) it logs one line through ctx->Log and shows nothing.
void ShowSettingsDialog(THostContext* ctx, TVELDARConfig& config);

}  // namespace veldar::ui
