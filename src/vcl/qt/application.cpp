#include "vcl/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace veldar::vcl {
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Where the window system named in the environment cannot be reached, Qt
// falls back to this platform, which shows nothing, instead of aborting.
constexpr const char* kNoWindowSystem = "minimal";

}  // namespace

bool HasDisplay() {
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
    EnsureApplication();
    return Set("QT_QPA_PLATFORM") || QGuiApplication::platformName() != QLatin1String(kNoWindowSystem);
}

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // Qt keeps references to argc and argv for the application's whole life.
    static char name[] = "VELDAR";
    static char platformOption[] = "-platform";
    static char platforms[] = "xcb;wayland;minimal";
    static char* argv[] = {name, platformOption, platforms, nullptr};
    // a platform the operator named is taken as named
    static int argc = Set("QT_QPA_PLATFORM") ? 1 : 3;
    new QApplication(argc, argv);  // lives until the process ends, as the host's own would
    // Qt's own texts (the boxes' buttons) in Chinese, as on the operator's system
    auto* chinese = new QTranslator(QCoreApplication::instance());
    if (chinese->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(chinese);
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
