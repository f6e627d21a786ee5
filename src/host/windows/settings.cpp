#include "host/settings.h"
#include "common/log_writer.h"
#include "os/text.h"

namespace veldar::host {

// The dialogs are Qt Widgets, and Qt here targets Linux only: the DLL says so
// in the host's log instead of showing nothing without a word.
void ShowSettings(THostContext* ctx, TVELDARConfig&) {
    LogError(ctx ? ctx->Log : DefaultLog(), GBK("Windows版VELDAR.dll暂不含通道设置对话框，通道配置未作修改"));
}

}  // namespace veldar::host
