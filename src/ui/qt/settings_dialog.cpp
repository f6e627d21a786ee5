/*
 * Opens the channel settings dialog modally over the host's window, centred on the primary screen,
 * provided there is a display.
 */
#include "ui/settings_dialog.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/log_writer.h"
#include "os/text.h"
#include "ui/qt/frmQORNSet.h"
#include "vcl/application.h"

namespace veldar::ui {

void ShowSettingsDialog(THostContext* ctx, TVELDARConfig& config) {
    // Must come before any Qt application is made, since QApplication aborts the process when it
    // cannot reach a display.
    if (!vcl::HasDisplay()) {
        LogError(ctx ? ctx->Log : DefaultLog(), GBK("岚禾汇讯通道配置：没有可用的显示（DISPLAY、WAYLAND_"
                                                    "DISPLAY 或 QT_QPA_PLATFORM），不能打开配置窗口"));
        return;
    }
    vcl::EnsureApplication();
    qt::TfrmQORNSet form(ctx, config);
    vcl::AttachToOwner(form);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.exec();
}

}  // namespace veldar::ui
