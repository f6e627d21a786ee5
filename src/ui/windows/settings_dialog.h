// VELDARSet's dialog in the Windows DLL: the channel settings, owned by the
// host's window.
#pragma once

#include "config/untQORNConfig.h"
#include "veldar/host_records.h"

namespace veldar::ui::windows {

void ShowSettingsDialog(THostContext* ctx, TVELDARConfig& config);

}  // namespace veldar::ui::windows
