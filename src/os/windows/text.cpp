/*
 * Converts between code page 936, UTF-16 and UTF-8 with the Windows conversion calls. UTF-16 is
 * the middle form: Decode brings either byte encoding into it and Encode leads out of it, so the
 * UTF-8 functions chain the two. Decode tries the whole text strictly and goes character by
 * character just when that fails, using the length function of the encoding to find where each one
 * should end.
 */
#include <windows.h>

#include "os/text.h"

namespace veldar::os {
namespace {

constexpr UINT kCp936 = 936;
constexpr char16_t kReplacement = u'\uFFFD';

// Bytes of the character that starts at `text[i]`, as far as its first byte tells.
using CharLength = std::size_t (*)(std::string_view text, std::size_t i);

std::size_t Cp936Length(std::string_view text, std::size_t i) {
    return IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
}

std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0 && c <= 0xF4) return 4;
    // Bytes from 0xF5 up start no UTF-8 character and count as 1, as do 0x80 to 0xC1 below; the
    // strict conversion then rejects them.
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

// Appends the conversion of `bytes`; false when they hold an invalid sequence.
bool AppendStrict(UINT codePage, std::string_view bytes, std::u16string& out) {
    const int inLength = static_cast<int>(bytes.size());
    // The first call measures, and fails on invalid input before `out` has been touched.
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
    if (n <= 0) return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    // wchar_t has 16 bits on Windows, so the char16_t storage can be filled directly.
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength,
                        reinterpret_cast<wchar_t*>(out.data() + at), n);
    return true;
}

// The whole text at once; where it holds an invalid sequence, character by
// character, each offending byte becoming U+FFFD.
std::u16string Decode(UINT codePage, std::string_view text, CharLength length) {
    std::u16string out;
    if (text.empty() || AppendStrict(codePage, text, out)) return out;
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = length(text, i);
        // The length check catches a character cut off by the end of the text.
        if (n > 1 && i + n <= text.size() && AppendStrict(codePage, text.substr(i, n), out)) {
            i += n;
        } else if (n == 1 && AppendStrict(codePage, text.substr(i, 1), out)) {
            ++i;
        } else {
            // Only one byte is given up, so the next may start a character of its own: E4 41 in
            // UTF-8 becomes U+FFFD and "A".
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

// Unmappable code units become '?'; no best-fit look-alikes.
std::string Encode(UINT codePage, std::u16string_view text) {
    // The system call treats a length of zero as an error.
    if (text.empty()) return {};
    const auto* in = reinterpret_cast<const wchar_t*>(text.data());
    const int inLength = static_cast<int>(text.size());
    // For UTF-8 the system accepts neither this flag nor a default character.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* defaultChar = codePage == CP_UTF8 ? nullptr : "?";
    const int n = WideCharToMultiByte(codePage, flags, in, inLength, nullptr, 0, defaultChar, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, in, inLength, out.data(), n, defaultChar, nullptr);
    return out;
}

}  // namespace

std::u16string Cp936ToUtf16(std::string_view text) {
    return Decode(kCp936, text, Cp936Length);
}

std::string Utf16ToCp936(std::u16string_view text) {
    return Encode(kCp936, text);
}

std::string Cp936ToUtf8(std::string_view text) {
    return Encode(CP_UTF8, Cp936ToUtf16(text));
}

std::string Utf8ToCp936(std::string_view text) {
    return Encode(kCp936, Decode(CP_UTF8, text, Utf8Length));
}

}  // namespace veldar::os
