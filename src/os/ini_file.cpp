/*
 * Keeps an ini file in memory as raw lines beside their parsed form and edits it line by line.
 * Reads and writes of IniFile obtain the content through Current, which compares the file's
 * identity on disk and reads it again only when that differs; writes then alter lines and let
 * Store replace the file. A living Update sets holding_, so Current hands out the held lines
 * without looking at the disk and Store returns at once, until Commit. Lookups compare folded
 * names, while comments and original spellings survive because the raw text is what gets written.
 */
#include "os/ini_file.h"

#include <limits>
#include <stdexcept>

#include "os/ascii.h"
#include "os/file_store.h"
#include "os/text.h"

namespace veldar::os {

namespace {

// Other covers blank lines, comments and text without "="; lookups pass over them, but they keep
// their place in the file.
enum class Kind { Other, Section, Entry };

struct Line {
    Kind kind = Kind::Other;
    std::string name;  // folded section name or key
    std::string key;   // key as written
    std::string value;
};

// Narrower than IsAsciiBlank: other control bytes stay, since an enciphered
// value may begin or end with one.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string TrimBlanks(const std::string& s, std::size_t from = 0, std::size_t to = std::string::npos) {
    // The default npos, also what a missing close bracket yields, becomes the end of the text
    // here; from must not lie beyond that end.
    if (to > s.size()) to = s.size();
    while (from < to && IsBlank(s[from])) ++from;
    while (to > from && IsBlank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

// Position of the last ']' that is a character of its own, not a trail byte.
std::size_t LastCloseBracket(const std::string& s, std::size_t from) {
    std::size_t found = std::string::npos;
    // The scan has to run forwards, since only the bytes before it tell whether a byte is a trail
    // byte. In "[a]b]" the last bracket counts, so the name is "a]b".
    for (std::size_t i = from; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c) && i + 1 < s.size()) {
            ++i;
        } else if (c == ']') {
            found = i;
        }
    }
    return found;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// One pair of enclosing quotes, single or double, is no part of the value.
std::string Unquote(std::string value) {
    // The length test keeps a lone quote character from serving as both the opening and the
    // closing one.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// What is written for `value`: itself, or, when reading would take its
// enclosing quotes or blanks away, inside one more pair of quotes.
std::string Stored(const std::string& value) {
    if (value.empty()) return value;
    // The value 'a' is stored as ''a'', and Unquote takes off only the outer pair, which gives 'a'
    // back.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.front() + value + value.front();
    if (IsBlank(value.front()) || IsBlank(value.back())) return '"' + value + '"';
    return value;
}

// Classifies one line, given without its line break. Content runs each raw line through this, new
// ones included, so a value just written reads the same from memory as it will from disk.
Line Parse(const std::string& text) {
    Line line;
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size() || text[start] == ';') return line;
    if (text[start] == '[') {
        // Without a closing bracket the name runs to the end of the line; text after the last
        // bracket is ignored.
        const std::size_t close = LastCloseBracket(text, start + 1);
        line.kind = Kind::Section;
        line.key = TrimBlanks(text, start + 1, close);
        line.name = UpperAscii(line.key);
        return line;
    }
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
    const std::size_t eq = text.find('=', start);
    if (eq == std::string::npos) return line;
    line.kind = Kind::Entry;
    line.key = TrimBlanks(text, start, eq);
    line.name = UpperAscii(line.key);
    // Trimming comes before unquoting, so blanks inside the quotes survive: = " a " yields a value
    // with a blank at either end.
    line.value = Unquote(TrimBlanks(text, eq + 1));
    return line;
}

// Accepts blanks around the number but nothing else beside it, and sets out only on success, which
// lets callers fall back to their default.
bool ParseInteger(const std::string& text, std::int32_t& out) {
    std::string s = TrimBlanks(text);
    // A bare "0x" fails the length test and is then refused by the decimal branch at the "x"; a
    // sign before "0x" is refused there too.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        std::uint64_t v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            v = v * 16 + digit;
            // Testing after each digit keeps v below 2^36 at its highest, so no length of input
            // overflows 64 bits, and leading zeros do no harm.
            if (v > 0xFFFFFFFFu) return false;
        }
        // Eight hexadecimal digits cover the whole 32-bit word, sign included.
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Refuses empty text and a sign with no digits.
    if (i == s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // The limit is one above the largest int32, because 2147483648 is valid after a minus
        // sign; the test after the loop refuses it without one.
        if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// A line break inside a name or value would come back as two separate lines at the next read.
void CheckText(const std::string& s, const char* what) {
    if (s.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument(std::string("ini ") + what + " holds a line break");
}

void CheckName(const std::string& section) {
    CheckText(section, "section name");
    if (TrimBlanks(section).find(']') != std::string::npos)
        throw std::invalid_argument("ini section name cannot be stored: " + section);
}

void CheckEntry(const std::string& key, const std::string& value) {
    CheckText(key, "key");
    CheckText(value, "value");
    const std::string keyName = TrimBlanks(key);
    // Each of these would parse differently when read back: "=" would end the key early, a leading
    // "[" would make a section header and a leading ";" a comment.
    if (keyName.empty() || keyName.find('=') != std::string::npos || keyName[0] == '[' || keyName[0] == ';')
        throw std::invalid_argument("ini key cannot be stored: " + key);
}

}  // namespace

// The file as last read, plus edits. raw[i] and lines[i] describe the same line, so both vectors
// must change together. A default-constructed Content has loaded false, which makes the next
// Current go to the disk unless an Update is holding.
struct IniFile::Content {
    std::vector<std::string> raw;
    std::vector<Line> lines;
    bool crlf = false;
    bool loaded = false;
    file_store::Identity identity;
    bool exists = false;

    void Set(std::size_t i, std::string text) {
        // Parsing comes first, since the move on the next line leaves text without its content.
        lines[i] = Parse(text);
        raw[i] = std::move(text);
    }
    void Insert(std::size_t i, std::string text) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), Parse(text));
        raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(i), std::move(text));
    }
    void Erase(std::size_t from, std::size_t to) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from),
                    lines.begin() + static_cast<std::ptrdiff_t>(to));
        raw.erase(raw.begin() + static_cast<std::ptrdiff_t>(from),
                  raw.begin() + static_cast<std::ptrdiff_t>(to));
    }
    // Header line of the first section of that name, or npos.
    std::size_t FindSection(const std::string& folded) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Kind::Section && lines[i].name == folded) return i;
        return std::string::npos;
    }
    // Index of the next header, or the line count for the last section; the section's own lines
    // are header + 1 up to but not including it.
    std::size_t SectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Kind::Section) ++i;
        return i;
    }
    std::size_t FindKey(std::size_t header, const std::string& folded) const {
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == Kind::Entry && lines[i].name == folded) return i;
        return std::string::npos;
    }
};

IniFile::IniFile(std::string path) : path_(std::move(path)), content_(std::make_unique<Content>()) {}

IniFile::~IniFile() = default;

// Returns the content that the caller may search or, with forWrite, change. A missing file gives
// empty content in both cases, whereas an unreadable one throws only for writes. The reference is
// always to the same object, but a later call may refill it.
IniFile::Content& IniFile::Current(bool forWrite) const {
    Content& c = *content_;
    // Looking at the disk here could replace edits that an Update has not yet committed.
    if (holding_) return c;
    const file_store::Look look = file_store::LookAt(path_);
    if (look.state != file_store::State::Present) {
        // A file that cannot be looked at reads as empty; writing over it would lose it.
        if (look.state == file_store::State::Unreadable && forWrite) throw std::runtime_error(look.error);
        c = Content{};
        c.loaded = true;
        return c;
    }
    // Content taken from a missing or unreadable file has exists false, so it is never reused once
    // the file can be looked at.
    if (c.loaded && c.exists && c.identity == look.identity) return c;
    std::string data, error;
    if (!file_store::ReadAll(path_, data, error)) {
        if (forWrite) throw std::runtime_error(error);
        c = Content{};
        c.loaded = true;
        return c;
    }
    Content fresh;
    std::size_t start = 0;
    const std::size_t firstLf = data.find('\n');
    // The first line break decides the ending for the whole file, and Store writes that one after
    // every line, even a last line that had none.
    fresh.crlf = firstLf != std::string::npos && firstLf > 0 && data[firstLf - 1] == '\r';
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::size_t stop = end;
        // Removes one "\r" only; a further one stays in the raw text.
        if (stop > start && data[stop - 1] == '\r') --stop;
        fresh.Insert(fresh.raw.size(), data.substr(start, stop - start));
        start = end + 1;
    }
    fresh.loaded = true;
    fresh.exists = true;
    // This identity was taken before the read. If the file was replaced in between, the next look
    // differs and the file is read again.
    fresh.identity = look.identity;
    c = std::move(fresh);
    return c;
}

void IniFile::Store() {
    if (holding_) return;
    Content& c = *content_;
    const std::string eol = c.crlf ? "\r\n" : "\n";
    std::string data;
    for (const std::string& line : c.raw) {
        data += line;
        data += eol;
    }
    file_store::ReplaceAll(path_, data);
    // The replacement has a new identity; recording it spares the next call from reading back what
    // was just written.
    const file_store::Look look = file_store::LookAt(path_);
    if (look.state == file_store::State::Present) {
        c.identity = look.identity;
        c.exists = true;
        c.loaded = true;
    } else {
        // Without an identity to compare, the next call must not rely on this content.
        c.loaded = false;
    }
}

std::string IniSection::ReadString(const std::string& key, const std::string& def) const {
    const auto at = values_.find(UpperAscii(TrimBlanks(key)));
    return at == values_.end() ? def : at->second;
}

std::int32_t IniSection::ReadInteger(const std::string& key, std::int32_t def) const {
    const auto at = values_.find(UpperAscii(TrimBlanks(key)));
    std::int32_t value = 0;
    if (at == values_.end() || !ParseInteger(at->second, value)) return def;
    return value;
}

bool IniSection::ReadBool(const std::string& key, bool def) const {
    return ReadInteger(key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSections() const {
    const Content& c = Current(false);
    std::vector<std::string> names;
    for (const Line& line : c.lines)
        if (line.kind == Kind::Section) names.push_back(line.key);
    return names;
}

bool IniFile::SectionExists(const std::string& section) const {
    return Current(false).FindSection(UpperAscii(TrimBlanks(section))) != std::string::npos;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    const Content& c = Current(false);
    const std::size_t header = c.FindSection(UpperAscii(TrimBlanks(section)));
    // Only the first section of that name is searched; a key that stands only in a later duplicate
    // gives def.
    if (header == std::string::npos) return def;
    const std::size_t at = c.FindKey(header, UpperAscii(TrimBlanks(key)));
    return at == std::string::npos ? def : c.lines[at].value;
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t def) const {
    const Content& c = Current(false);
    const std::size_t header = c.FindSection(UpperAscii(TrimBlanks(section)));
    if (header == std::string::npos) return def;
    const std::size_t at = c.FindKey(header, UpperAscii(TrimBlanks(key)));
    std::int32_t value = 0;
    if (at == std::string::npos || !ParseInteger(c.lines[at].value, value)) return def;
    return value;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // Both checks run before the file is looked at, so a refused name or value changes nothing.
    CheckName(section);
    CheckEntry(key, value);
    const std::string sectionName = TrimBlanks(section);
    const std::string keyName = TrimBlanks(key);
    Content& c = Current(true);
    const std::string foldedKey = UpperAscii(keyName);
    std::size_t header = c.FindSection(UpperAscii(sectionName));
    if (header == std::string::npos) {
        // Sets the new section off with an empty line unless the file is empty or already ends in
        // a blank one.
        if (!c.raw.empty() && !TrimBlanks(c.raw.back()).empty()) c.Insert(c.raw.size(), "");
        c.Insert(c.raw.size(), "[" + sectionName + "]");
        c.Insert(c.raw.size(), keyName + "=" + Stored(value));
    } else if (const std::size_t at = c.FindKey(header, foldedKey); at != std::string::npos) {
        // An existing key keeps its spelling and its line: writing "NAME" over "Name=x" leaves
        // "Name=" in front of the new value.
        c.Set(at, c.lines[at].key + "=" + Stored(value));
    } else {
        // After the section's last line that is not blank, so the gap before the next one stays.
        std::size_t end = c.SectionEnd(header);
        while (end > header + 1 && TrimBlanks(c.raw[end - 1]).empty()) --end;
        c.Insert(end, keyName + "=" + Stored(value));
    }
    Store();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(const std::string& section) {
    Content& c = Current(true);
    const std::string folded = UpperAscii(TrimBlanks(section));
    bool changed = false;
    // Erasing shifts the indices behind it, so each round searches afresh; the loop ends when no
    // duplicate is left.
    for (std::size_t header = c.FindSection(folded); header != std::string::npos;
         header = c.FindSection(folded)) {
        c.Erase(header, c.SectionEnd(header));
        changed = true;
    }
    // When nothing matched, the file is not rewritten.
    if (changed) Store();
}

std::vector<IniSection> IniFile::ReadAllSections() const {
    const Content& c = Current(false);
    std::vector<IniSection> sections;
    for (const Line& line : c.lines) {
        if (line.kind == Kind::Section) {
            sections.emplace_back();
            sections.back().name_ = line.key;
        } else if (line.kind == Kind::Entry && !sections.empty()) {
            // try_emplace leaves an existing key alone, which makes the first duplicate win as in
            // FindKey.
            sections.back().values_.try_emplace(line.name, line.value);
        }
    }
    return sections;
}

// Builds the new content beside the old one in a single pass instead of erasing in place, where
// each removal would shift all later lines. Every new section is checked first, so an invalid one
// throws before anything is moved.
void IniFile::ReplaceSections(const std::function<bool(const std::string&)>& drop,
                              const std::vector<IniSectionText>& sections) {
    for (const IniSectionText& section : sections) {
        CheckName(section.name);
        for (const auto& [key, value] : section.entries) CheckEntry(key, value);
    }
    Content& c = Current(true);
    Content kept;
    kept.crlf = c.crlf;
    bool dropping = false;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // The decision holds until the next header, so a section goes with its comments and blank
        // lines; lines before the first header are kept.
        if (c.lines[i].kind == Kind::Section) dropping = drop(c.lines[i].key);
        if (!dropping) {
            kept.lines.push_back(std::move(c.lines[i]));
            kept.raw.push_back(std::move(c.raw[i]));
        }
    }
    auto append = [&kept](std::string text) {
        kept.lines.push_back(Parse(text));
        kept.raw.push_back(std::move(text));
    };
    for (const IniSectionText& section : sections) {
        if (!kept.raw.empty() && !TrimBlanks(kept.raw.back()).empty()) append("");
        append("[" + TrimBlanks(section.name) + "]");
        for (const auto& [key, value] : section.entries) append(TrimBlanks(key) + "=" + Stored(value));
    }
    kept.loaded = c.loaded;
    kept.exists = c.exists;
    kept.identity = c.identity;
    c = std::move(kept);
    Store();
}

IniFile::Update::Update(IniFile& file) : file_(file) {
    // Loads the file before holding begins; if that throws, holding_ is still false and the
    // IniFile remains usable.
    file_.Current(true);
    file_.holding_ = true;
}

IniFile::Update::~Update() {
    if (done_) return;
    file_.holding_ = false;
    *file_.content_ = Content{};  // drop what was held; the next call reads the disk
}

void IniFile::Update::Commit() {
    if (done_) return;
    // Must be cleared before Store, which does nothing while holding_ is set.
    file_.holding_ = false;
    done_ = true;
    try {
        file_.Store();
    } catch (...) {
        *file_.content_ = Content{};
        // The held edits have just been discarded, so later reads show the file on disk and not
        // values that failed to reach it.
        throw;
    }
}

}  // namespace veldar::os
