/*
 * Parses typed integers strictly: after trimming, the digits must reach the end of the text.
 */
#include "ui/ui_text.h"

#include <charconv>

#include "os/ascii.h"

namespace veldar::ui {

std::optional<std::int32_t> ReadInteger(const std::string& text) {
    const std::string t = os::Trim(text);
    const char* begin = t.data();
    // from_chars accepts a minus but no plus; "+" alone leaves nothing to parse.
    if (!t.empty() && t.front() == '+') ++begin;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || begin == end) return std::nullopt;
    return value;
}

}  // namespace veldar::ui
