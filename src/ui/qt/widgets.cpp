#include "ui/qt/widgets.h"

#include <QDialog>
#include <QFile>
#include <QIcon>

#include "os/paths.h"
#include "os/text.h"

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
    if (os::FileExists(path)) widget.setWindowIcon(QIcon(QFile::decodeName(os::SystemPath(path).c_str())));
}

}  // namespace veldar::ui::qt
