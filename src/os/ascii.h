// ASCII rules on code-page-936 bytes: trimming, upper case, case-free
// comparison and the value of a key in a `key=value;` text. The byte after a
// double-byte lead byte belongs to its character, whatever it looks like.
#pragma once

#include <string>
#include <string_view>

namespace veldar::os {

// No byte of a double-byte character: every byte below 0x80.
bool IsAscii(std::string_view text);

// Blanks and control characters: every byte up to 0x20.
constexpr bool IsAsciiBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Without the leading and trailing bytes up to 0x20.
inline std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsAsciiBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiBlank(text.back())) text.remove_suffix(1);
    return text;
}
inline std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}
inline void TrimInPlace(std::string& text) {
    const std::string_view kept = TrimView(text);
    text.erase(static_cast<std::size_t>(kept.data() - text.data()) + kept.size());
    text.erase(0, static_cast<std::size_t>(kept.data() - text.data()));
}

// ASCII letters to upper case; both bytes of a double-byte character stay.
std::string UpperAscii(std::string_view text);
void MakeUpperAscii(std::string& text);  // the same in place

// Equal but for the case of ASCII letters.
bool SameAscii(std::string_view a, std::string_view b);

// The value of `key` in entries `key=value` separated by ';', keys trimmed
// and compared without case, a braced value ("{a;b}}c}" is "a;b}c") undone;
// the first entry of that key counts. Empty when no entry has the key.
std::string KeyValue(std::string_view text, std::string_view key);

}  // namespace veldar::os
