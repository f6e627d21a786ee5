// What VELDARSet shows: the channel settings dialog, modally, on the calling
// thread.
#pragma once

#include "config/untQORNConfig.h"
#include "veldar/host_records.h"

namespace veldar::ui::qt {

// Shows the dialog over the host's window and returns when it is closed.
// Without a display it shows nothing and logs one line through ctx->Log.
void ShowSettingsDialog(THostContext* ctx, TVELDARConfig& config);

}  // namespace veldar::ui::qt
