// What the Qt forms of the settings dialogs share: texts in and out of the
// module's code page, the dialogs' font and the host's icon.
#pragma once

#include <QFont>
#include <QString>

#include <string>

#include "ui/guarded.h"

class QDialog;
class QWidget;

namespace veldar::ui::qt {

QString ToQt(const std::string& cp936);
std::string FromQt(const QString& text);

// "宋体" at the given size, or the nearest font that has its characters.
QFont SongTi(int pixelSize);
// A fixed-size dialog with only the close and system-menu buttons.
void MakeFixedDialog(QDialog& dialog, int clientWidth, int clientHeight);
// "vqico.ico" beside the host executable, when there is one.
void LoadHostIcon(QWidget& widget);

}  // namespace veldar::ui::qt
