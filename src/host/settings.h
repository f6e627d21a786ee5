#pragma once

#include "config/untQORNConfig.h"
#include "veldar/host_records.h"

namespace veldar::host {

// The settings dialog behind VELDARSet: the Qt dialog here, a native dialog
// in the Windows DLL.
void ShowSettings(THostContext* ctx, TVELDARConfig& config);

}  // namespace veldar::host
