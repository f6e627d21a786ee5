/*
 * Passes the settings request on to the Qt dialog.
 */
#include "host/settings.h"
#include "ui/qt/settings_dialog.h"

namespace veldar::host {

void ShowSettings(THostContext* ctx, TVELDARConfig& config) {
    ui::qt::ShowSettingsDialog(ctx, config);
}

}  // namespace veldar::host
