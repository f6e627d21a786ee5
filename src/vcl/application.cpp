/*
 * Keeps the host's window and a mutex-guarded stack of open dialogs, from which BoxOwner picks the
 * owner of the next box.
 */
#include "vcl/application.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <vector>

namespace veldar::vcl {
namespace {

std::atomic<std::int32_t> ownerWindow{0};
std::mutex dialogsMutex;
std::vector<std::intptr_t> openDialogs;

}  // namespace

void SetOwnerWindow(std::int32_t window) {
    ownerWindow.store(window);
}
std::int32_t OwnerWindow() {
    return ownerWindow.load();
}

OpenDialog::OpenDialog(std::intptr_t window) : window_(window) {
    std::lock_guard<std::mutex> lock(dialogsMutex);
    openDialogs.push_back(window_);
}

OpenDialog::~OpenDialog() {
    std::lock_guard<std::mutex> lock(dialogsMutex);
    // a dialog may close before one opened after it
    const auto at = std::find(openDialogs.rbegin(), openDialogs.rend(), window_);
    // std::next(at).base() turns the reverse iterator into the forward one for the same element:
    // in {5, 9, 5}, closing window 5 erases the last 5 and leaves {5, 9}.
    if (at != openDialogs.rend()) openDialogs.erase(std::next(at).base());
}

std::intptr_t BoxOwner() {
    {
        std::lock_guard<std::mutex> lock(dialogsMutex);
        if (!openDialogs.empty()) return openDialogs.back();
    }
    return OwnerWindow();
}

}  // namespace veldar::vcl
