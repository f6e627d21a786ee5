#pragma once

#include "config/untQORNConfig.h"
#include "veldar/host_records.h"

namespace veldar::host {

// The settings dialog behind VELDARSet: the Qt dialog here, a line in the
// host's log in the Windows DLL, which has no dialog yet.
void ShowSettings(THostContext* ctx, TVELDARConfig& config);

}  // namespace veldar::host
