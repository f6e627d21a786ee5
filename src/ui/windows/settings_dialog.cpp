/*
 * Opens the channel settings dialog over the owner window once a display is found. A missing
 * display or a runtime_error from the run ends in the log, not at the caller.
 */
#include "ui/settings_dialog.h"

#include <stdexcept>

#include "common/log_writer.h"
#include "os/text.h"
#include "ui/windows/frmQORNSet.h"
#include "vcl/application.h"

namespace veldar::ui {

void ShowSettingsDialog(THostContext* ctx, TVELDARConfig& config) {
    // Null ctx is allowed.
    TLogWriter* log = ctx ? ctx->Log : DefaultLog();
    // a service's hidden desktop would keep the dialog waiting unseen
    if (!vcl::HasDisplay()) {
        LogError(log, GBK("岚禾汇讯通道配置：进程不在可见的桌面上，不能打开配置窗口"));
        return;
    }
    windows::TfrmQORNSet form(ctx, config);
    try {
        form.Run(reinterpret_cast<HWND>(static_cast<INT_PTR>(vcl::OwnerWindow())));
    } catch (const std::runtime_error& e) {
        LogError(log, e.what());
    }
}

}  // namespace veldar::ui
