#include "common/string_mgr.h"

#include <string_view>

#include "os/ascii.h"
#include "os/net.h"
#include "os/text.h"

namespace veldar {

namespace {

// Length of the character starting at i: two for a lead byte with a byte after it.
std::size_t CharLength(const std::string& s, std::size_t i) {
    return os::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

bool IsBoundary(const std::string& s, std::size_t index) {
    std::size_t i = 0;
    while (i < index) i += CharLength(s, i);
    return i == index;
}

// Whether `i` starts a character, `start` being a character's start at or
// before it. A byte that is no lead byte ends a character wherever it stands,
// so only the run of lead bytes right before `i` decides: they pair up.
// `start` moves to a start at or after `i` that is no further than i + 1.
bool StartsCharacter(std::string_view s, std::size_t i, std::size_t& start) {
    std::size_t run = i;
    while (run > start && os::IsLeadByte(static_cast<unsigned char>(s[run - 1]))) --run;
    const bool starts = (i - run) % 2 == 0;
    start = starts ? i : i + 1;
    return starts;
}

// Find, the characters' starts counted from `boundary`, a start at or before
// `fromIndex` (0 always is one), so that a caller going through a text match
// by match looks at each byte a bounded number of times.
std::size_t FindFrom(std::string_view text, std::string_view sub, std::size_t fromIndex, std::size_t boundary) {
    if (sub.empty()) return std::string::npos;
    for (std::size_t i = fromIndex;; ++i) {
        // a separator is mostly one byte, which memchr finds fastest
        i = sub.size() == 1 ? text.find(sub[0], i) : text.find(sub, i);
        if (i == std::string::npos || StartsCharacter(text, i, boundary)) return i;
    }
}

bool StandsAt(std::string_view text, std::size_t i, std::string_view sub) {
    return sub.size() == 1 ? i < text.size() && text[i] == sub[0] : text.substr(i).starts_with(sub);
}

}  // namespace

std::size_t TStringMgr::Find(const std::string& text, const std::string& sub, std::size_t fromIndex) {
    return FindFrom(text, sub, fromIndex, 0);
}

std::size_t TStringMgr::CharCount(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) ++n;
    return n;
}

std::string TStringMgr::LeftChars(const std::string& text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) i += CharLength(text, i);
    return text.substr(0, i);
}

bool TStringMgr::StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
           IsBoundary(text, prefix.size());
}

bool TStringMgr::EndsWith(const std::string& text, const std::string& suffix) {
    if (suffix.size() > text.size()) return false;
    const std::size_t at = text.size() - suffix.size();
    return text.compare(at, suffix.size(), suffix) == 0 && IsBoundary(text, at);
}

int TStringMgr::PosFrom(const std::string& sub, const std::string& s, int from) {
    if (from < 1) from = 1;
    if (sub.empty() || static_cast<std::size_t>(from) > s.size()) return 0;
    const std::size_t at = Find(s, sub, static_cast<std::size_t>(from - 1));
    return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

namespace {

// The item at `start`, the separators before it skipped; `start` moves to
// where the rest begins. `boundary` is a character's start at or before
// `start`, and moves to the separator found.
std::string_view NextItem(std::string_view text, std::string_view separator, std::size_t& start,
                          std::size_t& boundary) {
    const std::size_t n = separator.size();
    std::size_t from = start;
    while (StandsAt(text, from, separator)) from += n;
    std::size_t end = from < text.size() ? FindFrom(text, separator, from, boundary) : std::string::npos;
    if (end == std::string::npos) end = text.size();
    boundary = end;
    start = end + n;
    return text.substr(from, end - from);
}

}  // namespace

void TStringMgr::SplitViews(std::string_view text, std::string_view separator,
                            std::vector<std::string_view>& items) {
    items.clear();
    if (text.empty()) return;
    if (separator.empty()) {
        items.push_back(text);
        return;
    }
    std::size_t start = 0, boundary = 0;  // 0-based start of the rest
    while (start < text.size()) items.push_back(NextItem(text, separator, start, boundary));
}

std::vector<std::string> TStringMgr::SplitText(const std::string& text, const std::string& separator) {
    std::vector<std::string_view> views;
    SplitViews(text, separator, views);
    return {views.begin(), views.end()};
}

std::string TStringMgr::FirstItem(const std::string& text, const std::string& separator) {
    if (text.empty() || separator.empty()) return text;
    std::size_t start = 0, boundary = 0;
    return std::string(NextItem(text, separator, start, boundary));
}

int TStringMgr::CountItems(const std::string& separator, const std::string& list) {
    std::string t = os::Trim(list);
    if (t.empty()) return 0;
    if (separator.empty()) return 1;
    if (!EndsWith(t, separator)) t += separator;
    int count = 0;
    for (std::size_t at = Find(t, separator, 0); at != std::string::npos;
         at = Find(t, separator, at + separator.size()))
        ++count;
    return count;
}

int TStringMgr::ItemStart(const std::string& separator, const std::string& s, int index) {
    int position = 1;
    for (int k = 1; k < index; ++k) {
        position = PosFrom(separator, s, position);
        if (position == 0) return 0;
        position += static_cast<int>(separator.size());
    }
    return position;
}

std::string TStringMgr::GetItem(const std::string& separator, const std::string& list, int index, bool trim) {
    std::string t = trim ? os::Trim(list) : list;
    if (separator.empty()) return index <= 1 ? t : std::string();
    if (!EndsWith(t, separator)) t += separator;
    const int start = ItemStart(separator, t, index);
    if (start == 0) return {};
    const int end = PosFrom(separator, t, start);
    if (end == 0 || end == start) return {};
    return t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start));
}

std::string TStringMgr::LocalAddress() {
    return os::LocalIPv4Address();
}

GatewayKind TStringMgr::ProviderKind(const std::string& connStr) {
    const std::string t = os::UpperAscii(os::Trim(connStr));
    const int p = PosFrom("PROVIDER", t, 1);
    const int a = PosFrom("=", t, p + 1);
    const int b = PosFrom(";", t, a + 1);
    std::string provider;
    if (b != 0 && b > a + 1)
        provider = t.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a - 1));
    auto has = [&](const char* name) { return Find(provider, name) != std::string::npos; };
    if (provider == "MSDAORA.1" || provider == "ORAOLEDB.ORACLE.1" || has("MSDAORA") || has("ORAOLEDB"))
        return GatewayKind::Oracle;
    if (provider == "SQLOLEDB.1" || has("SQLOLEDB")) return GatewayKind::SqlServer;
    if (provider == "MSDASQL.1" || has("MSDASQL")) return GatewayKind::Odbc;
    if (provider == "IBMDADB2.1" || has("IBMDADB")) return GatewayKind::Db2;
    return GatewayKind::Other;
}

std::string TStringMgr::ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else {
            const std::size_t len = CharLength(text, i);
            out.append(text, i, len);
            i += len;
        }
    }
    return out;
}

}  // namespace veldar
