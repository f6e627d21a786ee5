/*
 * Converts text between code page 936 and QString, with UTF-8 as the step between, and builds the
 * font.
 */
#include "ui/qt/widgets.h"

#include <QStringList>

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
    // Qt tries the families in order, so the later names serve where SimSun is missing.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace veldar::ui::qt
