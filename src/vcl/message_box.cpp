/*
 * Passes a box request to the first that can answer it: the installed hook, else standard error
 * without a display, else the native box.
 */
#include "vcl/message_box.h"

#include <cstdio>
#include <mutex>

#include "os/text.h"
#include "vcl/application.h"
#include "vcl/native_box.h"

namespace veldar::vcl {
namespace {

std::mutex hookMutex;
BoxHook hook;

BoxResult ShowOnConsole(const BoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", os::Cp936ToUtf8(request.caption).c_str(),
                 os::Cp936ToUtf8(request.text).c_str());
    return request.buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
}

}  // namespace

BoxResult ShowMessageBox(const BoxRequest& request) {
    // Copied under the lock and called after its release, so a hook may call SetMessageBoxHook
    // without deadlocking.
    BoxHook current;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        current = hook;
    }
    if (current) return current(request);
    if (!HasDisplay()) return ShowOnConsole(request);
    return ShowNativeBox(request);
}

BoxHook SetMessageBoxHook(BoxHook newHook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    BoxHook previous = std::move(hook);
    hook = std::move(newHook);
    return previous;
}

}  // namespace veldar::vcl
