// Text utilities shared by every unit. Texts are code-page-936 bytes; positions
// count bytes from 1 (0: not found). Every search steps over double-byte
// characters, so a match never begins on a trail byte, which may look like an
// ASCII letter, "\\", "@" or "[". None of them raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"

namespace veldar {

class TStringMgr {
  public:
    TStringMgr() = delete;

    // First occurrence of sub in s starting at or after position from (>= 1);
    // 0 when sub is empty, from lies past the end, or there is none.
    static int PosFrom(const std::string& sub, const std::string& s, int from);
    // Items between separators; runs of separators give no empty items, except
    // that a text ending in two or more separators gives one empty last item.
    // An empty separator gives the text whole (nothing for an empty text).
    static std::vector<std::string> SplitText(const std::string& text, const std::string& separator);
    // SplitText's items as views of the text, into a vector the caller keeps.
    static void SplitViews(std::string_view text, std::string_view separator,
                           std::vector<std::string_view>& items);
    // SplitText's first item without the others; empty for an empty text.
    static std::string FirstItem(const std::string& text, const std::string& separator);
    static int CountItems(const std::string& separator, const std::string& list);
    static int ItemStart(const std::string& separator, const std::string& s, int index);
    static std::string GetItem(const std::string& separator, const std::string& list, int index, bool trim);

    // This machine's IPv4 address in dotted form; empty when it cannot be found.
    static std::string LocalAddress();
    // Kind of database a connection string reaches, read from its provider.
    static GatewayKind ProviderKind(const std::string& connStr);

    // Every occurrence of from, left to right, without overlaps; an empty from
    // changes nothing.
    static std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
    static bool StartsWith(const std::string& text, const std::string& prefix);
    static bool EndsWith(const std::string& text, const std::string& suffix);
    // 0-based index of the first occurrence of sub at or after fromIndex that
    // starts on a character boundary; npos when none or sub is empty.
    static std::size_t Find(const std::string& text, const std::string& sub, std::size_t fromIndex = 0);
    // Characters, a double-byte character counting one.
    static std::size_t CharCount(const std::string& text);
    // The first `count` characters of text, or all of it.
    static std::string LeftChars(const std::string& text, std::size_t count);
};

}  // namespace veldar
