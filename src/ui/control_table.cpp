/*
 * Holds the dialog rules shared by the toolkits: which typed characters a field accepts, where a
 * control stands after a resize, and which icon file to use.
 */
#include "ui/control_table.h"

#include "os/paths.h"

namespace veldar::ui {

bool CharacterAccepted(KeyFilter filter, char32_t typed) {
    // control characters are keys (Backspace, Tab, Enter, Escape), not text
    if (filter == KeyFilter::Any || typed < 0x20 || typed == 0x7F) return true;
    // Each character is judged alone, so "1.2.3" passes and '-' does not.
    return typed == U'.' || (typed >= U'0' && typed <= U'9');
}

Rect Placed(const Control& control, int dw, int dh) {
    // Starts from the designed place, so dw is the total growth: a Corner control at x 300 moves
    // to 350 for dw 50.
    Rect r = control.at;
    switch (control.grow) {
        case Grow::None:
            break;
        case Grow::Width:
            r.width += dw;
            break;
        case Grow::WidthAndHeight:
            r.width += dw;
            r.height += dh;
            break;
        case Grow::Corner:
            r.x += dw;
            r.y += dh;
            break;
    }
    return r;
}

std::string HostIconPath() {
    const std::string path = os::HostExecutableDir() + "vqico.ico";
    return os::FileExists(path) ? path : std::string();
}

}  // namespace veldar::ui
