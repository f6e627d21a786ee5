#include "ui/qt/widgets.h"

#include <QDialog>
#include <QIcon>

#include <exception>

#include "os/paths.h"
#include "os/text.h"
#include "vcl/message_box.h"

namespace veldar::ui::qt {

QString ToQt(const std::string& cp936) {
    return QString::fromStdString(os::Cp936ToUtf8(cp936));
}

std::string FromQt(const QString& text) {
    return os::Utf8ToCp936(text.toStdString());
}

QFont SongTi(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

void MakeFixedDialog(QDialog& dialog, int clientWidth, int clientHeight) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(clientWidth, clientHeight);
}

void LoadHostIcon(QWidget& widget) {
    const std::string path = os::HostExecutableDir() + "vqico.ico";
    if (os::FileExists(path)) widget.setWindowIcon(QIcon(QString::fromStdString(path)));
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        vcl::ShowMessageBox(e.what(), "VELDAR", vcl::BoxIcon::Error, vcl::BoxButtons::Ok);
    } catch (...) {
        vcl::ShowMessageBox(os::Utf8ToCp936("未知错误"), "VELDAR", vcl::BoxIcon::Error, vcl::BoxButtons::Ok);
    }
}

}  // namespace veldar::ui::qt
