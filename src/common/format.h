// Filling of the module's message and statement patterns ("%s", "%d", "%%"),
// and the date-time patterns (yyyy, mm, dd, hh, nn or mm after hh, ss, zzz).
// Works on code-page-936 bytes: no trail byte of that code page is a '%'.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "os/clock.h"

namespace veldar {

class FormatArg {
  public:
    FormatArg(std::string_view text) : text_(text), isText_(true) {}
    FormatArg(const std::string& text) : text_(text), isText_(true) {}
    FormatArg(const char* text) : text_(text ? text : ""), isText_(true) {}
    template <class I, class = std::enable_if_t<std::is_integral_v<I>>>
    FormatArg(I number) : number_(static_cast<std::int64_t>(number)) {}

    void AppendTo(std::string& out) const;

  private:
    std::string_view text_;
    std::int64_t number_ = 0;
    bool isText_ = false;
};

// Each placeholder takes the next argument, whatever its kind; a placeholder
// without an argument stands for nothing.
std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatList(pattern, {FormatArg(args)...});
}

std::string FormatDateTime(std::string_view pattern, const os::DateTime& t);
inline std::string FormatNow(std::string_view pattern) {
    return FormatDateTime(pattern, os::LocalNow());
}

// The local time now in a pattern without milliseconds, formatted anew only
// when the clock's second changed: the receive side stamps every report.
class TNowText {
  public:
    explicit TNowText(std::string pattern);
    const std::string& Text();

  private:
    std::string pattern_;
    std::string text_;
    std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds> second_;  // of text_
    bool formatted_ = false;
};

}  // namespace veldar
