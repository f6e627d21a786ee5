/*
 * Passes the settings request on to the native Windows dialog.
 */
#include "host/settings.h"
#include "ui/windows/settings_dialog.h"

namespace veldar::host {

void ShowSettings(THostContext* ctx, TVELDARConfig& config) {
    ui::windows::ShowSettingsDialog(ctx, config);
}

}  // namespace veldar::host
