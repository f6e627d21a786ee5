// The module's application object: the Qt application that its dialogs and
// message boxes need, and the host window that owns them.
#pragma once

#include <cstdint>

namespace veldar::vcl {

// Makes the host's window the owner of the module's boxes and dialogs.
void SetOwnerWindow(std::int32_t window);
std::int32_t OwnerWindow();

// True when a window system can be reached (or Qt was told a platform).
bool HasDisplay();

// Creates the Qt application on the calling thread when none exists yet.
void EnsureApplication();

}  // namespace veldar::vcl
