// The dialogs' handlers run guarded: an error one raises is shown in a box,
// as the framework shows an error no handler caught, and the dialog goes on.
#pragma once

#include <functional>

namespace veldar::ui {

void Guarded(const std::function<void()>& handler);

}  // namespace veldar::ui
