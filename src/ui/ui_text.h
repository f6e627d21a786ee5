// Small readings of what an operator typed, shared by the dialogs' logic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veldar::ui {

// The trimmed text as a decimal integer; nothing when it is not one (empty,
// "2.5", letters, out of range).
std::optional<std::int32_t> ReadInteger(const std::string& text);
inline std::int32_t IntegerOr(const std::string& text, std::int32_t fallback) {
    return ReadInteger(text).value_or(fallback);
}

}  // namespace veldar::ui
