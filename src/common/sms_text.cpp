#include "common/sms_text.h"

#include <string>

#include "common/format.h"
#include "os/ascii.h"
#include "os/clock.h"
#include "os/text.h"

namespace veldar {
namespace {

// A long message is billed as one message up to 70 characters; beyond that the
// gateway sends segments of 67, the rest of each carrying the joining header.
constexpr int kLongSingle = 70;
constexpr int kLongChunk = 67;

std::u16string Wide(const TWideChar* text) {
    return text ? std::u16string(text) : std::u16string();
}

std::string_view Narrow(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

int Length(const std::u16string& text) {
    return static_cast<int>(text.size());
}

bool IsBreak(char16_t c) {
    switch (c) {
        case u',':
        case u'?':
        case u'!':
        case u':':
        case u';':
        case u'\uFF0C':  // full-width comma
        case u'\u3002':  // ideographic full stop
        case u'\uFF1F':  // full-width question mark
        case u'\uFF01':  // full-width exclamation mark
        case u'\uFF1A':  // full-width colon
        case u'\uFF1B':  // full-width semicolon
            return true;
        default:
            return false;
    }
}

const TAdvertCollection* AdvertsOf(const TSmsRules* rules) {
    return rules ? rules->Adverts : nullptr;
}

// Both letters of the pattern, either case, stand for numbers.
std::u16string ReplaceLetter(const std::u16string& pattern, char16_t letter, const std::u16string& by) {
    const char16_t upper = static_cast<char16_t>(letter - u'a' + u'A');
    std::u16string out;
    out.reserve(pattern.size() + by.size());
    for (char16_t c : pattern) {
        if (c == letter || c == upper)
            out += by;
        else
            out += c;
    }
    return out;
}

std::u16string Decimal(std::size_t n) {
    std::u16string out;
    for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
    return out;
}

// The advert of at most `room` characters for a message that asks for one;
// records what goes on.
std::u16string AdvertFor(const TSmsRules* rules, TSMSInfo& info, int room) {
    if (!info.AddAdvert) return {};
    std::u16string advert = PickAdvert(AdvertsOf(rules), room);
    info.AdvertText = os::Utf16ToCp936(advert);
    if (advert.empty()) info.AddAdvert = false;
    return advert;
}

}  // namespace

void ResetInfo(TSMSInfo& info) {
    info.AddAdvert = false;
    info.AdvertText.clear();
}

Carrier CarrierOf(const TSmsRules* rules, std::string_view number) {
    // Every send looks a number up: plain ASCII on both sides is matched as
    // it stands, since code page 936 leaves ASCII as it is.
    if (rules && os::IsAscii(number)) {
        const std::string_view lists[3] = {Narrow(rules->MobilePrefixes), Narrow(rules->UnicomPrefixes),
                                           Narrow(rules->TelecomPrefixes)};
        if (os::IsAscii(lists[0]) && os::IsAscii(lists[1]) && os::IsAscii(lists[2])) {
            if (number.empty()) return Carrier::Other;
            for (std::size_t width : {std::size_t{3}, std::size_t{4}}) {
                const std::string_view head = number.substr(0, width);
                for (std::uint8_t carrier = 0; carrier < 3; ++carrier)
                    if (lists[carrier].find(head) != std::string_view::npos)
                        return static_cast<Carrier>(carrier);
            }
            return Carrier::Other;
        }
    }
    const std::u16string wide = os::Cp936ToUtf16(number);
    if (wide.empty() || !rules) return Carrier::Other;
    const std::u16string lists[3] = {os::Cp936ToUtf16(Narrow(rules->MobilePrefixes)),
                                     os::Cp936ToUtf16(Narrow(rules->UnicomPrefixes)),
                                     os::Cp936ToUtf16(Narrow(rules->TelecomPrefixes))};
    for (std::size_t width : {std::size_t{3}, std::size_t{4}}) {
        const std::u16string head = wide.substr(0, width);
        for (std::uint8_t carrier = 0; carrier < 3; ++carrier)
            if (lists[carrier].find(head) != std::u16string::npos) return static_cast<Carrier>(carrier);
    }
    return Carrier::Other;
}

std::u16string PickAdvert(const TAdvertCollection* adverts, int room) {
    if (room <= 0 || !adverts || !adverts->Items) return {};
    const std::string today = FormatDateTime("yyyy-mm-dd", os::LocalNow());
    for (int32_t i = 0; i < adverts->Count; ++i) {
        const TAdvertItem& item = adverts->Items[i];
        std::u16string text = Wide(item.Text);
        if (Length(text) > room) continue;
        const std::string_view until = Narrow(item.ValidUntil);
        if (!until.empty() && until < std::string_view(today)) continue;
        return text;
    }
    return {};
}

void SplitMessage(const TSmsRules* rules, std::vector<std::string>& parts, std::string_view text,
                  TSMSInfo& info) {
    parts.clear();
    std::u16string rest = os::Cp936ToUtf16(text);
    const int maxLength = rules ? rules->MaxLength : 0;
    const std::u16string pattern = rules ? Wide(rules->PartPattern) : std::u16string();
    const bool numbered = rules && rules->NumberParts && !pattern.empty();
    const bool cutAtLimit = rules && rules->CutAtLimit;

    int limit = maxLength;
    if (numbered && Length(rest) > maxLength) limit = maxLength - Length(pattern);
    if (limit <= 0) {
        parts.emplace_back(text);
        return;
    }

    std::vector<std::u16string> wide;
    std::size_t start = 0;
    const auto ulimit = static_cast<std::size_t>(limit);
    while (rest.size() - start > ulimit) {
        std::size_t cut = ulimit;
        if (!cutAtLimit) {
            // The last break character of the chunk ends it, but never the first one.
            for (std::size_t p = ulimit; p >= 2; --p) {
                if (IsBreak(rest[start + p - 1])) {
                    cut = p;
                    break;
                }
            }
        }
        wide.push_back(rest.substr(start, cut));
        start += cut;
    }
    if (start == 0) {
        // One part: the platform's bytes go on unchanged, even ones without a
        // character. An empty text is one empty part, so that its message is
        // sent and archived like any other rather than left claimed.
        std::u16string advert = AdvertFor(rules, info, limit - Length(rest));
        parts.push_back(std::string(text) + os::Utf16ToCp936(advert));
        return;
    }
    if (start < rest.size()) {
        std::u16string last = rest.substr(start);
        last += AdvertFor(rules, info, limit - Length(last));
        wide.push_back(std::move(last));
    }

    if (numbered && wide.size() > 1) {
        const std::u16string total = Decimal(wide.size());
        for (std::size_t i = 0; i < wide.size(); ++i) {
            std::u16string prefix = ReplaceLetter(pattern, u'm', Decimal(i + 1));
            prefix = ReplaceLetter(prefix, u'n', total);
            wide[i].insert(0, prefix);
        }
    }
    parts.reserve(wide.size());
    for (const std::u16string& part : wide) parts.push_back(os::Utf16ToCp936(part));
}

int LongPartCount(const TSmsRules*, std::string_view text) {
    const int length = Length(os::Cp936ToUtf16(text));
    if (length <= kLongSingle) return 1;
    return (length + kLongChunk - 1) / kLongChunk;
}

std::string AppendLongAdvert(const TSmsRules* rules, std::string_view text, TSMSInfo& info, int signLength) {
    const int length = Length(os::Cp936ToUtf16(text));
    int room = length > kLongSingle - signLength ? kLongChunk - length % kLongChunk : kLongSingle - length;
    room -= signLength;
    if (room <= 0) return std::string(text);
    return std::string(text) + os::Utf16ToCp936(AdvertFor(rules, info, room));
}

}  // namespace veldar
