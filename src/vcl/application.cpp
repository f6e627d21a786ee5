#include "vcl/application.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cstdlib>

namespace veldar::vcl {
namespace {

std::atomic<std::int32_t> ownerWindow{0};

}  // namespace

void SetOwnerWindow(std::int32_t window) {
    ownerWindow.store(window);
}
std::int32_t OwnerWindow() {
    return ownerWindow.load();
}

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // Qt keeps references to argc and argv for the application's whole life.
    static int argc = 1;
    static char name[] = "VELDAR";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends, as the host's own would
}

void AttachToOwner(QWidget& widget) {
    const std::int32_t owner = OwnerWindow();
    if (owner == 0) return;
    widget.winId();
    QWindow* parent = QWindow::fromWinId(static_cast<WId>(static_cast<std::uint32_t>(owner)));
    if (parent && widget.windowHandle()) widget.windowHandle()->setTransientParent(parent);
}

WaitCursor::WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
}

WaitCursor::~WaitCursor() {
    Restore();
}

void WaitCursor::Restore() {
    if (!shown_) return;
    QApplication::restoreOverrideCursor();
    shown_ = false;
}

}  // namespace veldar::vcl
