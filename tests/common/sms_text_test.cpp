// Carrier, ordinary parts, long messages and adverts on the host's rules record.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/sms_text.h"
#include "os/clock.h"
#include "os/text.h"
#include "support/test_clock.h"

namespace veldar {
namespace {

// The host's rules record with the storage its pointers refer to.
struct Rules {
    // The record holds bare pointers into these members, so a Rules object must outlive every use
    // of what Get returns.
    std::u16string pattern;
    std::string mobile, unicom, telecom;
    std::vector<std::u16string> advertTexts;
    std::vector<std::string> advertUntil;
    std::vector<TAdvertItem> items;
    TAdvertCollection adverts{};
    TSmsRules record{};

    Rules(int maxLength, bool cutAtLimit, bool numberParts = false, std::u16string partPattern = u"") {
        pattern = std::move(partPattern);
        record.MaxLength = maxLength;
        record.CutAtLimit = cutAtLimit;
        record.NumberParts = numberParts;
    }
    // Adding may move the stored strings, which leaves the pointers of an earlier Get dangling.
    // Call Get again after the last advert.
    void Advert(std::u16string text, std::string until) {
        advertTexts.push_back(std::move(text));
        advertUntil.push_back(std::move(until));
    }
    // Sets every pointer afresh on each call, so changes made to the members in between are picked
    // up. An empty pattern or end date becomes null, while an empty prefix list stays an empty
    // string.
    const TSmsRules* Get() {
        record.PartPattern = pattern.empty() ? nullptr : pattern.c_str();
        record.MobilePrefixes = mobile.c_str();
        record.UnicomPrefixes = unicom.c_str();
        record.TelecomPrefixes = telecom.c_str();
        items.assign(advertTexts.size(), TAdvertItem{});
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].Text = advertTexts[i].c_str();
            items[i].ValidUntil = advertUntil[i].empty() ? nullptr : advertUntil[i].c_str();
        }
        adverts.Items = items.data();
        adverts.Count = static_cast<int32_t>(items.size());
        record.Adverts = &adverts;
        return &record;
    }
};

// `n` copies of `c`.
std::u16string Chars(std::size_t n, char16_t c = u'\u6C49') {
    // The default character takes two bytes in code page 936 but counts as one, so code that
    // counts bytes would give visibly different lengths.
    return std::u16string(n, c);
}
std::string Gbk(const std::u16string& s) {
    return os::Utf16ToCp936(s);
}
// Counts characters, not bytes: 70 Chinese characters are 140 bytes and give 70.
int Len(const std::string& cp936) {
    return static_cast<int>(os::Cp936ToUtf16(cp936).size());
}

std::vector<int> Lengths(const std::vector<std::string>& parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.push_back(Len(p));
    return out;
}

// A text of `n` characters with `breakChar` at the 1-based `positions`.
std::u16string WithBreaks(std::size_t n, std::vector<std::size_t> positions, char16_t breakChar) {
    // Position 60 is index 59, so a cut after the break leaves a first part of 60 characters.
    std::u16string s = Chars(n);
    for (std::size_t p : positions) s[p - 1] = breakChar;
    return s;
}

class SmsText : public ::testing::Test {
  protected:
    void SetUp() override { os::SetClock(&clock_); }
    void TearDown() override { os::SetClock(nullptr); }
    // Adverts are judged against this day, 2012-06-28, which is why the end dates in the tests lie
    // around it.
    test::TestClock clock_{{2012, 6, 28, 14, 5, 9, 0}};
};

TEST_F(SmsText, ResetInfoClearsBoth) {
    TSMSInfo info{true, "x"};
    ResetInfo(info);
    EXPECT_FALSE(info.AddAdvert);
    EXPECT_TRUE(info.AdvertText.empty());
}

// The first three characters of the number are searched as plain text in the mobile, unicom and
// telecom lists, in that order. 17001234567 gives "170", which is found inside "1700". An empty
// number is no carrier's, although an empty text occurs in any list.
TEST_F(SmsText, CarrierOfPrefixes) {
    Rules r(70, false);
    r.mobile = "134,135,136,1349";
    r.unicom = "130,131,132";
    r.telecom = "133,153,1700";
    struct Case {
        const char* number;
        Carrier carrier;
    } cases[] = {
        {"13512345678", Carrier::Mobile},
        {"13012345678", Carrier::Unicom},
        {"15312345678", Carrier::Telecom},
        {"17001234567", Carrier::Telecom},  // only the telecom list holds 170(0)
        {"18912345678", Carrier::Other},
        {"1", Carrier::Mobile},  // "1" alone occurs in every list, the mobile one first
        {"", Carrier::Other},
        {"13", Carrier::Mobile},    // shorter than 3: the whole number is looked up
        {"34,1", Carrier::Mobile},  // substring of the list text, separators included
        {"17101234567", Carrier::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(c.carrier, CarrierOf(r.Get(), c.number)) << c.number;
}

// Lists or numbers beyond ASCII are compared as characters, never as bytes.
TEST_F(SmsText, CarrierOfChineseListsAndNumbers) {
    Rules r(70, false);
    r.mobile = os::Utf8ToCp936("\u4E0213,134");            // code page 936: 0x81 0x40 "13": "@13" in bytes
    // In characters, "@13" occurs only here. A byte search would find it earlier, in the mobile
    // list, where 0x40 is the second half of a Chinese character.
    r.unicom = os::Utf8ToCp936("\uFF11\uFF13\uFF10,@13");  // full-width 130
    r.telecom = "133";
    EXPECT_EQ(Carrier::Unicom, CarrierOf(r.Get(), "@13"));  // not the mobile list's '@' byte
    EXPECT_EQ(Carrier::Mobile, CarrierOf(r.Get(), "13412345678"));
    // The first three characters are full-width digits of two bytes each; taking three bytes would
    // cut the second one in half.
    EXPECT_EQ(Carrier::Unicom, CarrierOf(r.Get(), os::Utf8ToCp936("\uFF11\uFF13\uFF1012345678")));
    EXPECT_EQ(Carrier::Mobile, CarrierOf(r.Get(), os::Utf8ToCp936("\u4E02")));
    EXPECT_EQ(Carrier::Telecom, CarrierOf(r.Get(), "13312345678"));
}

TEST_F(SmsText, CarrierOfWithoutRulesOrLists) {
    EXPECT_EQ(Carrier::Other, CarrierOf(nullptr, "13512345678"));
    // Null lists must be skipped, even for the empty number.
    TSmsRules empty{};  // every list null
    EXPECT_EQ(Carrier::Other, CarrierOf(&empty, "13512345678"));
    EXPECT_EQ(Carrier::Other, CarrierOf(&empty, ""));
}

// With the cut at the limit switched off, a part ends after the last break character within the
// limit. Here the break at 60 lies within 70, so 100 characters become 60 and 40.
TEST_F(SmsText, SplitAtBreakCharacters) {
    const char16_t breaks[] = {u',',      u'?',      u'!',      u':',      u';',     u'\uFF0C',
                               u'\u3002', u'\uFF1F', u'\uFF01', u'\uFF1A', u'\uFF1B'};
    for (char16_t b : breaks) {
        Rules r(70, false);
        std::vector<std::string> parts;
        TSMSInfo info;
        SplitMessage(r.Get(), parts, Gbk(WithBreaks(100, {60}, b)), info);
        ASSERT_EQ((std::vector<int>{60, 40}), Lengths(parts)) << static_cast<int>(b);
        EXPECT_EQ(b, os::Cp936ToUtf16(parts[0]).back()) << "the break stays in the first part";
    }
    // Look-alikes that are no break characters.
    for (char16_t b : {u'.', u'\u3001', u'\uFF0E', u' '}) {
        Rules r(70, false);
        std::vector<std::string> parts;
        TSMSInfo info;
        SplitMessage(r.Get(), parts, Gbk(WithBreaks(100, {60}, b)), info);
        // Without a usable break the cut falls back to the full limit.
        EXPECT_EQ((std::vector<int>{70, 30}), Lengths(parts)) << static_cast<int>(b);
    }
}

TEST_F(SmsText, SplitLengths) {
    // Each row gives the lengths expected for one text. A break at position 2 is taken, leaving 98
    // characters that split into 70 and 28, while one at position 1 is passed over. A break at 71
    // is outside the first 70 and has no effect. A limit of zero or less turns splitting off.
    struct Case {
        const char* name;
        int maxLength;
        bool cut;
        std::u16string text;
        std::vector<int> lengths;
    } cases[] = {
        {"break at 60, cut off", 70, false, WithBreaks(100, {60}, u'\u3002'), {60, 40}},
        {"break at 60, cut at limit", 70, true, WithBreaks(100, {60}, u'\u3002'), {70, 30}},
        {"only break at position 1", 70, false, WithBreaks(100, {1}, u','), {70, 30}},
        {"break at 2 is taken", 70, false, WithBreaks(100, {2}, u','), {2, 70, 28}},
        {"last of two breaks", 70, false, WithBreaks(100, {20, 50}, u';'), {50, 50}},
        {"break at the limit", 70, false, WithBreaks(100, {70}, u'!'), {70, 30}},
        {"break just past the limit", 70, false, WithBreaks(100, {71}, u'!'), {70, 30}},
        {"exactly the limit", 70, false, Chars(70), {70}},
        {"one past the limit", 70, false, Chars(71), {70, 1}},
        {"three full parts", 10, true, Chars(30), {10, 10, 10}},
        {"ASCII counts one each", 70, false, Chars(140, u'a'), {70, 70}},
        {"mixed ASCII and Chinese", 5, true, u"ab\u6C49cd\u6C49e", {5, 2}},
        {"empty text is one empty part", 70, false, u"", {0}},
        {"limit 0, text whole", 0, false, Chars(100), {100}},
        {"limit 0, empty text is one part", 0, false, u"", {0}},
        {"negative limit", -3, false, Chars(5), {5}},
    };
    for (const auto& c : cases) {
        Rules r(c.maxLength, c.cut);
        // The list starts with an old entry to show that SplitMessage replaces the content and
        // does not add to it.
        std::vector<std::string> parts{"stale"};
        TSMSInfo info;
        SplitMessage(r.Get(), parts, Gbk(c.text), info);
        EXPECT_EQ(c.lengths, Lengths(parts)) << c.name;
        // Lengths alone would not notice a changed or swapped character, so the parts are joined
        // and compared with the text.
        std::u16string joined;
        for (const auto& p : parts) joined += os::Cp936ToUtf16(p);
        EXPECT_EQ(c.text, joined) << c.name << ": nothing lost, nothing added";
    }
}

TEST_F(SmsText, ChineseCountsOneUnitEach) {
    Rules r(70, false);
    std::vector<std::string> parts;
    TSMSInfo info;
    const std::string seventy = Gbk(Chars(70));
    // Confirms the two bytes per character on which the byte sizes below rest.
    ASSERT_EQ(140u, seventy.size());
    SplitMessage(r.Get(), parts, seventy, info);
    EXPECT_EQ((std::vector<std::string>{seventy}), parts);
    SplitMessage(r.Get(), parts, Gbk(Chars(71)), info);
    // The same list is used again: 71 characters give a full part of 140 bytes and one character
    // of 2 bytes.
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(140u, parts[0].size());
    EXPECT_EQ(2u, parts[1].size());
}

TEST_F(SmsText, NullRulesGiveTheTextWhole) {
    std::vector<std::string> parts;
    TSMSInfo info{true, ""};
    SplitMessage(nullptr, parts, "abc", info);
    EXPECT_EQ((std::vector<std::string>{"abc"}), parts);
    // Counting the parts of a long message works without a rules record, as the limits do not come
    // from it.
    EXPECT_EQ(1, LongPartCount(nullptr, "abc"));
    EXPECT_EQ("abc", AppendLongAdvert(nullptr, "abc", info, 0));  // room, but no adverts
    EXPECT_TRUE(info.AdvertText.empty());
}

TEST_F(SmsText, OnePartKeepsTheBytesAsGiven) {
    // A byte of no character in code page 936 (0x80 alone, a lead without trail)
    // still reaches the gateway when the message needs no cut.
    Rules r(70, false);
    std::vector<std::string> parts;
    TSMSInfo info;
    // The literal is split because a c right after \xFF would be read as another hex digit.
    const std::string odd = std::string("ab\xFF") + "c";
    SplitMessage(r.Get(), parts, odd, info);
    // The comparison is on bytes: a round trip through UTF-16 could replace the odd byte.
    EXPECT_EQ((std::vector<std::string>{odd}), parts);
}

// Numbering takes the length of the pattern off each part. With "(m/n)" 5 of the 70 characters go
// to the number, so 150 become 65, 65 and 20. Either case of m gives the part and of n the total,
// at each place they occur; a pattern without them is put in front as it stands.
TEST_F(SmsText, NumberedParts) {
    struct Case {
        const char* name;
        std::u16string pattern;
        std::size_t length;
        std::vector<std::u16string> prefixes;
        std::vector<int> bodies;
    } cases[] = {
        {"(m/n)", u"(m/n)", 150, {u"(1/3)", u"(2/3)", u"(3/3)"}, {65, 65, 20}},
        {"upper case", u"(M/N)", 150, {u"(1/3)", u"(2/3)", u"(3/3)"}, {65, 65, 20}},
        {"mixed case, Chinese",
         u"\u7B2Cm/N\u6761",
         140,
         {u"\u7B2C1/3\u6761", u"\u7B2C2/3\u6761", u"\u7B2C3/3\u6761"},
         {65, 65, 10}},
        {"letters repeated", u"mnMN:", 71, {u"1212:", u"2222:"}, {65, 6}},
        {"no letters", u"**", 71, {u"**", u"**"}, {68, 3}},
        {"ten and more parts", u"m/n", 700, {}, {}},
    };
    for (const auto& c : cases) {
        Rules r(70, true, true, c.pattern);
        std::vector<std::string> parts;
        TSMSInfo info;
        SplitMessage(r.Get(), parts, Gbk(Chars(c.length)), info);
        // The row for ten and more parts has no prefixes listed and is checked here for its
        // two-digit numbers only.
        if (c.prefixes.empty()) {  // 700 / 67 -> 11 parts
            ASSERT_EQ(11u, parts.size()) << c.name;
            EXPECT_EQ(u"10/11", os::Cp936ToUtf16(parts[9]).substr(0, 5));
            EXPECT_EQ(u"11/11", os::Cp936ToUtf16(parts[10]).substr(0, 5));
            continue;
        }
        ASSERT_EQ(c.prefixes.size(), parts.size()) << c.name;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::u16string part = os::Cp936ToUtf16(parts[i]);
            EXPECT_EQ(c.prefixes[i], part.substr(0, c.prefixes[i].size())) << c.name << " part " << i + 1;
            // What remains after the prefix is the share of the text in this part.
            EXPECT_EQ(static_cast<std::size_t>(c.bodies[i]), part.size() - c.prefixes[i].size()) << c.name;
        }
    }
}

// A text that fits into one part gets no number, and with numbering off or no pattern the full 70
// are available. A pattern of 10 with a limit of 10 leaves no room for text, so all 11 characters
// stay in one part.
TEST_F(SmsText, NumberingOnlyWhenItApplies) {
    struct Case {
        const char* name;
        int maxLength;
        bool numberParts;
        std::u16string pattern;
        std::size_t length;
        std::vector<int> lengths;
    } cases[] = {
        {"exactly the limit: one part, no number", 70, true, u"(m/n)", 70, {70}},
        {"numbering off: full limit", 70, false, u"(m/n)", 150, {70, 70, 10}},
        {"empty pattern: full limit", 70, true, u"", 150, {70, 70, 10}},
        {"pattern as long as the limit: text whole", 10, true, u"1234567890", 11, {11}},
    };
    for (const auto& c : cases) {
        Rules r(c.maxLength, true, c.numberParts, c.pattern);
        std::vector<std::string> parts;
        TSMSInfo info;
        SplitMessage(r.Get(), parts, Gbk(Chars(c.length)), info);
        EXPECT_EQ(c.lengths, Lengths(parts)) << c.name;
    }
}

// The first advert that has not expired and fits the room wins, in list order. The end date itself
// still counts as valid: 2012-06-28 is taken on that day and 2012-06-27 is not.
TEST_F(SmsText, PickAdvertByDateAndRoom) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, std::string>> adverts;
        int room;
        std::u16string picked;
    } cases[] = {
        {"yesterday skipped, today taken", {{u"old", "2012-06-27"}, {u"new", "2012-06-28"}}, 10, u"new"},
        {"no end date", {{u"always", ""}}, 10, u"always"},
        {"later date", {{u"later", "2013-01-01"}}, 10, u"later"},
        {"first that qualifies", {{u"one", ""}, {u"two", ""}}, 10, u"one"},
        {"too long even if alone", {{u"\u5E7F\u544A\u8BCD", ""}}, 2, u""},
        {"exact room", {{u"\u5E7F\u544A\u8BCD", ""}}, 3, u"\u5E7F\u544A\u8BCD"},
        {"long one skipped for a shorter", {{u"longer", ""}, {u"short", ""}}, 5, u"short"},
        {"room 0", {{u"", ""}, {u"a", ""}}, 0, u""},
        {"negative room", {{u"a", ""}}, -1, u""},
        {"all expired", {{u"a", "2012-06-27"}, {u"b", "2011-12-31"}}, 10, u""},
    };
    for (const auto& c : cases) {
        Rules r(70, false);
        // All adverts go in before Get, which builds the array that the record points to.
        for (const auto& [text, until] : c.adverts) r.Advert(text, until);
        const TSmsRules* rec = r.Get();
        EXPECT_EQ(c.picked, PickAdvert(rec->Adverts, c.room)) << c.name;
    }
    // A missing collection gives an empty text, the same answer as when nothing fits.
    EXPECT_EQ(u"", PickAdvert(nullptr, 10));
}

// The room is what the last part leaves free. 150 characters split into 70, 70 and 10, so an
// advert of 60 just fits; 140 leave the last part full and even one character is refused.
TEST_F(SmsText, SplitAppendsAdvertToTheLastPartOnly) {
    struct Case {
        const char* name;
        bool asks;
        std::size_t length;
        std::u16string advert;
        std::vector<int> lengths;
        bool appended;
    } cases[] = {
        {"fits the room", true, 60, Chars(10, u'A'), {70}, true},
        {"one too long", true, 60, Chars(11, u'A'), {60}, false},
        {"not asked for", false, 60, Chars(5, u'A'), {60}, false},
        {"last part of three", true, 150, Chars(60, u'A'), {70, 70, 70}, true},
        {"no room on a full last part", true, 140, Chars(1, u'A'), {70, 70}, false},
    };
    for (const auto& c : cases) {
        Rules r(70, true);
        r.Advert(c.advert, "");
        std::vector<std::string> parts;
        // AddAdvert goes in as the wish for an advert and comes out as whether one was added.
        TSMSInfo info{c.asks, ""};
        SplitMessage(r.Get(), parts, Gbk(Chars(c.length)), info);
        EXPECT_EQ(c.lengths, Lengths(parts)) << c.name;
        EXPECT_EQ(c.appended ? Gbk(c.advert) : "", info.AdvertText) << c.name;
        EXPECT_EQ(c.appended, info.AddAdvert) << c.name << ": cleared when nothing fitted";
        if (c.appended) {
            const std::u16string last = os::Cp936ToUtf16(parts.back());
            EXPECT_EQ(c.advert, last.substr(last.size() - c.advert.size())) << c.name;
            // The text itself holds no A, so finding one in an earlier part would mean that the
            // advert went to the wrong place.
            for (std::size_t i = 0; i + 1 < parts.size(); ++i)
                EXPECT_EQ(std::u16string::npos, os::Cp936ToUtf16(parts[i]).find(u'A')) << c.name;
        }
    }
}

TEST_F(SmsText, AdvertRoomOnNumberedPartsLeavesRoomForTheNumber) {
    Rules r(70, true, true, u"(m/n)");
    r.Advert(Chars(46, u'A'), "");  // 150 -> 65 + 65 + 20: room 45 on the last part
    r.Advert(Chars(45, u'B'), "");
    std::vector<std::string> parts;
    TSMSInfo info{true, ""};
    SplitMessage(r.Get(), parts, Gbk(Chars(150)), info);
    EXPECT_EQ((std::vector<int>{70, 70, 70}), Lengths(parts));
    // The last part holds 5 characters of number and 20 of text, leaving 45. The advert of 46
    // would fit only if the number were forgotten, so the second must be picked.
    EXPECT_EQ(Gbk(Chars(45, u'B')), info.AdvertText);
}

TEST_F(SmsText, LongPartCount) {
    struct Case {
        std::size_t length;
        int count;
    } cases[] = {{0, 1}, {1, 1}, {70, 1}, {71, 2}, {134, 2}, {135, 3}, {201, 3}, {202, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.count, LongPartCount(nullptr, Gbk(Chars(c.length)))) << c.length << " Chinese";
        // ASCII text gives the same counts, as the limit goes by characters and not by bytes.
        EXPECT_EQ(c.count, LongPartCount(nullptr, std::string(c.length, 'a'))) << c.length << " ASCII";
    }
}

// While text and sign fit into 70, the room is what is left of 70: 60 with a sign of 5 leaves 5.
// Beyond that it runs to the end of the current segment of 67: 100 with no sign leaves 134 - 100 =
// 34. A text that ends exactly on a segment, such as 134, gets a whole new one of 67.
TEST_F(SmsText, AppendLongAdvertRooms) {
    struct Case {
        std::size_t length;
        int sign;
        int room;  // <= 0: nothing may go on
    } cases[] = {
        {100, 0, 34}, {60, 5, 5},   {0, 0, 70},    {70, 0, 0},
        {69, 0, 1},   {65, 5, 0},   {66, 5, -4},  // past 70 - sign: the next 67-character segment counts
        {134, 0, 67}, {135, 3, 63}, {10, 80, -23},
    };
    for (const auto& c : cases) {
        Rules r(70, false);
        // The first advert is one character longer than the room and must be refused; the second
        // fills it exactly. When there is no room, a single character is offered and must not go
        // on.
        r.Advert(Chars(static_cast<std::size_t>(c.room > 0 ? c.room + 1 : 1), u'A'), "");
        if (c.room > 0) r.Advert(Chars(static_cast<std::size_t>(c.room), u'B'), "");
        TSMSInfo info{true, ""};
        const std::string text = Gbk(Chars(c.length));
        const std::string out = AppendLongAdvert(r.Get(), text, info, c.sign);
        if (c.room > 0) {
            const std::string advert = Gbk(Chars(static_cast<std::size_t>(c.room), u'B'));
            EXPECT_EQ(text + advert, out) << c.length << "/" << c.sign;
            EXPECT_EQ(advert, info.AdvertText);
            EXPECT_TRUE(info.AddAdvert);
        } else {
            EXPECT_EQ(text, out) << c.length << "/" << c.sign;
            EXPECT_TRUE(info.AdvertText.empty());
        }
    }
}

TEST_F(SmsText, AppendLongAdvertWhenNoneFitsOrNoneAsked) {
    Rules r(70, false);
    r.Advert(u"expired", "2012-06-27");
    TSMSInfo info{true, ""};
    EXPECT_EQ("abc", AppendLongAdvert(r.Get(), "abc", info, 0));
    // The wish is cleared when no advert could be added, so the caller can tell the outcome from
    // the flag.
    EXPECT_FALSE(info.AddAdvert);

    // From here on an advert would fit, so only the missing wish can keep it off the text.
    r.Advert(u"ok", "");
    TSMSInfo notAsked{false, ""};
    EXPECT_EQ("abc", AppendLongAdvert(r.Get(), "abc", notAsked, 0));
    EXPECT_TRUE(notAsked.AdvertText.empty());
}

}  // namespace
}  // namespace veldar
