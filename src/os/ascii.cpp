/*
 * Upper-casing and comparison step through the text by character, taking a lead byte and its
 * follower as a pair, because the second byte can have the value of an ASCII letter. KeyValue
 * scans its text once from the left and relies on TrimView and SameAscii to match the key.
 */
#include "os/ascii.h"

#include <cstdint>
#include <cstring>

#include "os/text.h"

namespace veldar::os {
namespace {

char UpperOf(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsAscii(std::string_view text) {
    // eight bytes at a time: every send looks at the carriers' prefix lists
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, as the text may start at any address.
        // For 20 bytes this loop takes 16 and the next one the last 4.
        std::memcpy(&word, text.data() + i, 8);
        if (word & kHighBits) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

void MakeUpperAscii(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lead byte that ends the text has no partner; it goes to the other branch, where
        // UpperOf leaves it alone.
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
        } else {
            text[i] = UpperOf(text[i]);
        }
    }
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    MakeUpperAscii(out);
    return out;
}

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // the usual case: a name written as the server writes it
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            // Pairs must match exactly: second bytes 0x41 and 0x61 make different characters,
            // though as letters they would be equal.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (UpperOf(a[i]) != UpperOf(b[i])) {
            return false;
        }
    }
    return true;
}

std::string KeyValue(std::string_view text, std::string_view key) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos) break;
        // an entry without '=' ends at its ';' and names no key
        if (const std::size_t semi = text.find(';', pos); semi < eq) {
            // In "a;b=1" the '=' found first belongs to b, so the scan restarts at b instead of
            // taking "a;b" as the name.
            pos = semi + 1;
            continue;
        }
        const std::string_view name = TrimView(text.substr(pos, eq - pos));
        std::string value;
        std::size_t end;
        if (eq + 1 < text.size() && text[eq + 1] == '{') {
            std::size_t i = eq + 2;
            for (; i < text.size(); ++i) {
                if (text[i] != '}') {
                    value += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '}') {
                    value += '}';
                    ++i;
                } else {
                    break;
                }
            }
            // Searching from the closing brace skips any ';' inside the value: in "A={x;y};B=2"
            // the entry ends at index 7 and B is read from 8. Without a closing brace the value
            // runs to the end of the text.
            end = text.find(';', i);
        } else {
            end = text.find(';', eq + 1);
            // Unlike the name, the value keeps its blanks: "k= v ;" gives " v ".
            value = std::string(
                text.substr(eq + 1, (end == std::string_view::npos ? text.size() : end) - eq - 1));
        }
        if (SameAscii(name, key)) return value;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return {};
}

}  // namespace veldar::os
