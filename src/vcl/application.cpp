#include "vcl/application.h"

#include <atomic>

namespace veldar::vcl {
namespace {

std::atomic<std::int32_t> ownerWindow{0};

}  // namespace

void SetOwnerWindow(std::int32_t window) {
    ownerWindow.store(window);
}
std::int32_t OwnerWindow() {
    return ownerWindow.load();
}

}  // namespace veldar::vcl
