/*
 * Shows a request as a modal Qt box: the code page 936 texts are converted, the icon and buttons
 * mapped, the owner attached, and the pressed button translated back.
 */
#include "vcl/native_box.h"

#include <QMessageBox>
#include <QString>

#include "os/text.h"
#include "vcl/application.h"

namespace veldar::vcl {
namespace {

QString ToQt(const std::string& gbk) {
    return QString::fromStdString(os::Cp936ToUtf8(gbk));
}

}  // namespace

BoxResult ShowNativeBox(const BoxRequest& request) {
    // A QMessageBox can't be built before the QApplication exists.
    EnsureApplication();
    QMessageBox box;
    box.setWindowTitle(ToQt(request.caption));
    // a pipe's name or a server's error is text, never markup
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQt(request.text));
    switch (request.icon) {
        case BoxIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case BoxIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case BoxIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case BoxIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    if (request.buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Before exec, so that the owner is known when the window appears.
    AttachToOwner(box);
    int pressed = box.exec();
    // Closing a question without pressing Yes, with Escape for example, counts as No.
    if (request.buttons == BoxButtons::YesNo)
        return pressed == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
    return BoxResult::Ok;
}

}  // namespace veldar::vcl
