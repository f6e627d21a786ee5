/*
 * Finds out whether the process can show windows, and switches the cursor through Win32 only if it
 * can.
 */
#include <windows.h>

#include "vcl/application.h"

namespace veldar::vcl {

bool HasDisplay() {
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, &needed))
        return false;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void EnsureApplication() {}

WaitCursor::WaitCursor() {
    if (!HasDisplay()) return;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    shown_ = true;
}

WaitCursor::~WaitCursor() {
    Restore();
}

void WaitCursor::Restore() {
    // After an explicit Restore the destructor finds shown_ false and leaves the cursor alone.
    if (!shown_) return;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    shown_ = false;
}

}  // namespace veldar::vcl
