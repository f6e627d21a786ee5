#include "ui/windows/settings_dialog.h"

#include "common/log_writer.h"
#include "os/text.h"
#include "ui/windows/frmQORNSet.h"
#include "vcl/application.h"

namespace veldar::ui::windows {

void ShowSettingsDialog(THostContext* ctx, TVELDARConfig& config) {
    // a service's hidden desktop would keep the dialog waiting unseen
    if (!vcl::HasDisplay()) {
        LogError(ctx ? ctx->Log : DefaultLog(),
                 GBK("岚禾汇讯通道配置：进程不在可见的桌面上，不能打开配置窗口"));
        return;
    }
    TfrmQORNSet form(ctx, config);
    form.Run(reinterpret_cast<HWND>(static_cast<INT_PTR>(vcl::OwnerWindow())));
}

}  // namespace veldar::ui::windows
