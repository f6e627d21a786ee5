// What the Windows side of the os layer shares: paths and texts handed to the
// wide system calls, and the system's own text for an error code.
#pragma once

#include <windows.h>

#include <string>

#include "os/text.h"

namespace veldar::os::windows {

// The module's code-page-936 text for the wide calls, so that Chinese names
// work whatever the system's ANSI code page.
inline std::wstring Wide(const std::string& gbk) {
    const std::u16string text = Cp936ToUtf16(gbk);
    return std::wstring(text.begin(), text.end());
}

inline std::string Narrow(const std::wstring& wide) {
    return Utf16ToCp936(std::u16string(wide.begin(), wide.end()));
}

// "<what> <path>: <system message>" for the error code `code`.
inline std::string SystemError(const std::string& what, const std::string& path, DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return what + " " + path + ": " + Narrow(message);
}

}  // namespace veldar::os::windows
