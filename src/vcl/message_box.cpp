#include "vcl/message_box.h"

#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <mutex>

#include "os/text.h"
#include "vcl/application.h"

namespace veldar::vcl {
namespace {

std::mutex hookMutex;
BoxHook hook;

QString ToQt(const std::string& gbk) {
    return QString::fromStdString(os::Cp936ToUtf8(gbk));
}

BoxResult ShowOnConsole(const BoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", os::Cp936ToUtf8(request.caption).c_str(),
                 os::Cp936ToUtf8(request.text).c_str());
    return request.buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
}

BoxResult ShowWithQt(const BoxRequest& request) {
    EnsureApplication();
    QMessageBox box;
    box.setWindowTitle(ToQt(request.caption));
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
    AttachToOwner(box);
    int pressed = box.exec();
    if (request.buttons == BoxButtons::YesNo)
        return pressed == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
    return BoxResult::Ok;
}

}  // namespace

BoxResult ShowMessageBox(const BoxRequest& request) {
    BoxHook current;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        current = hook;
    }
    if (current) return current(request);
    if (!HasDisplay()) return ShowOnConsole(request);
    return ShowWithQt(request);
}

BoxHook SetMessageBoxHook(BoxHook newHook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    BoxHook previous = std::move(hook);
    hook = std::move(newHook);
    return previous;
}

}  // namespace veldar::vcl
