// Conversions between the module's code-page-936 text and UTF-16 / UTF-8.
// Invalid or unmappable input never fails: it becomes U+FFFD on the way in and
// '?' on the way out, one replacement per offending byte or code unit.
#pragma once

#include <string>
#include <string_view>

namespace veldar::os {

std::u16string Cp936ToUtf16(std::string_view text);
std::string Utf16ToCp936(std::u16string_view text);
std::string Cp936ToUtf8(std::string_view text);
std::string Utf8ToCp936(std::string_view text);

// A double-byte lead byte of code page 936: the byte after it belongs to the
// same character, whatever it looks like (an ASCII letter or a backslash too).
constexpr bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace veldar::os

// A UTF-8 literal as code-page-936 bytes, converted once per use site. The
// text is never freed: threads still log while the library unloads.
#define GBK(utf8_literal)                                                                               \
    ([]() -> const std::string& {                                                                       \
        static const std::string* converted = new std::string(::veldar::os::Utf8ToCp936(utf8_literal)); \
        return *converted;                                                                              \
    }())
