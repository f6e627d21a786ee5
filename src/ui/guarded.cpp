/*
 * Runs a handler and shows whatever it throws in an error box, instead of letting it pass up into
 * the toolkit.
 */
#include "ui/guarded.h"

#include <exception>

#include "os/text.h"
#include "vcl/message_box.h"

namespace veldar::ui {

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        vcl::ShowMessageBox(e.what(), "VELDAR", vcl::BoxIcon::Error, vcl::BoxButtons::Ok);
    } catch (...) {
        vcl::ShowMessageBox(os::Utf8ToCp936("未知错误"), "VELDAR", vcl::BoxIcon::Error, vcl::BoxButtons::Ok);
    }
}

}  // namespace veldar::ui
