// The platform's own message box, behind ShowMessageBox: Qt here, the Windows
// message box in the DLL. Called only when a window system can be reached.
#pragma once

#include "vcl/message_box.h"

namespace veldar::vcl {

BoxResult ShowNativeBox(const BoxRequest& request);

}  // namespace veldar::vcl
