// Message boxes of the module. Every box goes through ShowMessageBox, so a test
// can answer it through the hook and record what was asked; no test ever waits
// on a modal window.
#pragma once

#include <functional>
#include <string>

namespace veldar::vcl {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxResult { Ok, Yes, No };

struct BoxRequest {
    std::string text;     // code page 936
    std::string caption;  // code page 936
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
};

using BoxHook = std::function<BoxResult(const BoxRequest&)>;

// Shows the box modally and answers the button pressed. With a hook installed
// the hook answers instead. Without a display the box is written to standard
// error and answered with its first button (Ok, or Yes).
BoxResult ShowMessageBox(const BoxRequest& request);
inline BoxResult ShowMessageBox(const std::string& text, const std::string& caption,
                                BoxIcon icon = BoxIcon::None, BoxButtons buttons = BoxButtons::Ok) {
    return ShowMessageBox(BoxRequest{text, caption, icon, buttons});
}

// Installs a hook (an empty one removes it). Returns the previous hook.
BoxHook SetMessageBoxHook(BoxHook hook);

}  // namespace veldar::vcl
