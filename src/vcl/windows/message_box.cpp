#include <windows.h>

#include <string>

#include "os/windows/wide.h"
#include "vcl/application.h"
#include "vcl/native_box.h"

namespace veldar::vcl {
namespace {

using os::windows::Wide;

UINT IconStyle(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return MB_ICONINFORMATION;
        case BoxIcon::Warning:
            return MB_ICONWARNING;
        case BoxIcon::Error:
            return MB_ICONERROR;
        case BoxIcon::Question:
            return MB_ICONQUESTION;
        case BoxIcon::None:
            break;
    }
    return 0;
}

}  // namespace

BoxResult ShowNativeBox(const BoxRequest& request) {
    const bool yesNo = request.buttons == BoxButtons::YesNo;
    const UINT style = (yesNo ? MB_YESNO : MB_OK) | IconStyle(request.icon);
    // Owned by the dialog that asks (else the host's window), which it keeps
    // disabled until answered; a handle that names no window leaves it unowned.
    HWND owner = reinterpret_cast<HWND>(BoxOwner());
    if (owner && !IsWindow(owner)) owner = nullptr;
    const int pressed = MessageBoxW(owner, Wide(request.text).c_str(), Wide(request.caption).c_str(), style);
    if (!yesNo) return BoxResult::Ok;
    // A box that could not be shown at all answers its first button, as on a console.
    if (pressed <= 0) return BoxResult::Yes;
    return pressed == IDYES ? BoxResult::Yes : BoxResult::No;
}

}  // namespace veldar::vcl
