// What the Qt forms of the settings dialogs share: texts in and out of the
// module's code page and the dialogs' font.
#pragma once

#include <QFont>
#include <QString>

#include <string>

namespace veldar::ui::qt {

QString ToQt(const std::string& cp936);
std::string FromQt(const QString& text);

// "宋体" at the given size, or the nearest font that has its characters.
QFont SongTi(int pixelSize);

}  // namespace veldar::ui::qt
