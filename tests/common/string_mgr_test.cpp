/*
 * Checks how the string helpers cut, count, search and replace text in which a character takes one
 * byte or two, along with provider detection, the local address and the carrier bits. Tables of
 * cases feed static calls, so a new rule for splitting, counting or provider detection is a new
 * row. The byte-level search is also compared with a plain walk over generated texts. The tests
 * share no state and can run in any order; what they have in common is the helper that builds
 * double-byte characters.
 */
#include "common/string_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mobile_mgr.h"

namespace veldar {
namespace {

using Items = std::vector<std::string>;

// A double-byte character whose trail byte is the ASCII byte given.
std::string Gbk(char trail) {
    // The lead byte stays a literal of its own because a hex escape takes in every hex digit after
    // it: "\x81A" would be one escape, not 0x81 followed by "A".
    return std::string("\x81") + trail;
}

TEST(TStringMgr, SplitTextAndFirstItem) {
    struct Case {
        std::string text, separator;
        Items items;
    };
    // A run of separators counts as one and leading ones give no item, yet a text of separators
    // alone gives one empty item. One separator at the end adds nothing, so "a;" gives one item,
    // while "a;;" gives "a" and an empty item.
    const Case cases[] = {
        {"a;;b;", ";", {"a", "b"}},
        {"a;;", ";", {"a", ""}},
        {";", ";", {""}},
        {";;;", ";", {""}},
        {"", ";", {}},
        {"a;", ";", {"a"}},
        {";a", ";", {"a"}},
        {"  1234   ABCD", " ", {"1234", "ABCD"}},
        {" x ", " ", {"x"}},
        {"a<>b<><>c", "<>", {"a", "b", "c"}},
        {"a,b", ";", {"a,b"}},
        {"a;b", "", {"a;b"}},
        // "\\" inside a double-byte character is no separator.
        {Gbk('\\') + "\\x", "\\", {Gbk('\\'), "x"}},
        // and none in the items after the first either
        {"a\\" + Gbk('\\') + "\\" + Gbk('\\') + "b\\\\" + Gbk('\\'),
         "\\",
         {"a", Gbk('\\'), Gbk('\\') + "b", Gbk('\\')}},
        {"t " + Gbk(' ') + "  x" + Gbk(' ') + " y", " ", {"t", Gbk(' '), "x" + Gbk(' '), "y"}},
        // lead bytes in a row pair up, whatever byte follows them
        {"\xd6\xd0" + Gbk(' ') + " z", " ", {"\xd6\xd0" + Gbk(' '), "z"}},
        {"\x81\x81\x81 x", " ", {"\x81\x81\x81 x"}},
        {"\x81\x81 x", " ", {"\x81\x81", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' at '" + c.separator + "'");
        EXPECT_EQ(TStringMgr::SplitText(c.text, c.separator), c.items);
        // FirstItem must agree with the front of SplitText. It returns "" both for no items and
        // for an empty first item, so a caller can't tell "" from ";" by it.
        EXPECT_EQ(TStringMgr::FirstItem(c.text, c.separator), c.items.empty() ? "" : c.items.front());
    }
}

TEST(TStringMgr, CountItems) {
    struct Case {
        std::string list, separator;
        int count;
    };
    // Counting differs from splitting: "a;;b" counts 3 because the empty middle item is included,
    // where SplitText returns 2 items. A blank list counts 0, but a lone separator counts 1.
    const Case cases[] = {
        {"a;b", ";", 2},    {"a;b;", ";", 2},          {"a;;b", ";", 3}, {"   \t ", ";", 0},
        {"", ";", 0},       {" a ; b ", ";", 2},       {";", ";", 1},    {"a", ";", 1},
        {Gbk('@'), "@", 1}, {Gbk('@') + "@x", "@", 2}, {"a;b", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.list + "'");
        // The separator comes first here and second in SplitText; both are strings, so swapped
        // arguments still compile.
        EXPECT_EQ(TStringMgr::CountItems(c.separator, c.list), c.count);
    }
}

TEST(TStringMgr, ItemsAndPositions) {
    const std::string list = "10,first;11,second";
    // Item numbers start at 1, and anything below that means the first item. A number past the end
    // gives an empty string, the same answer as for an item that is really empty. The last
    // argument trims blanks around the item.
    EXPECT_EQ(TStringMgr::GetItem(";", list, 2, true), "11,second");
    EXPECT_EQ(TStringMgr::GetItem(";", list, 3, true), "");
    EXPECT_EQ(TStringMgr::GetItem(";", list, 0, true), "10,first");
    EXPECT_EQ(TStringMgr::GetItem(";", list, 1, true), "10,first");
    EXPECT_EQ(TStringMgr::GetItem(",", "11,second", 1, true), "11");
    EXPECT_EQ(TStringMgr::GetItem(";", "  a;b  ", 2, true), "b");
    EXPECT_EQ(TStringMgr::GetItem(";", "  a;b  ", 2, false), "b  ");
    EXPECT_EQ(TStringMgr::GetItem(";", "a;;b", 2, true), "");
    EXPECT_EQ(TStringMgr::GetItem("Z", Gbk('Z') + "Zq", 1, false), Gbk('Z'));

    // Positions are 1-based byte positions, so 0 is free to mean "no such item": in "a;bc;d" the
    // third item starts at byte 6.
    EXPECT_EQ(TStringMgr::ItemStart(";", "a;bc;d", 3), 6);
    EXPECT_EQ(TStringMgr::ItemStart(";", "a;bc;d", 4), 0);
    EXPECT_EQ(TStringMgr::ItemStart(";", "a;bc;d", -1), 1);

    struct Case {
        std::string sub, s;
        int from, pos;
    };
    // PosFrom is 1-based too and returns 0 for no match, with a start of 0 treated as 1. In the
    // last row the start, byte 2, lies inside the double-byte character, so the match is the
    // single "A" at byte 3.
    const Case cases[] = {
        {"=", "x=y=z", 3, 4}, {"=", "x=y", 4, 0},          {"=", "x=y", 1, 2},
        {"", "x=y", 1, 0},    {"=", "x=y", 0, 2},          {"y", "x=y", 3, 3},
        {"yz", "x=y", 3, 0},  {"A", Gbk('A') + "A", 1, 3}, {"A", Gbk('A') + "A", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.sub + "' in '" + c.s + "' from " + std::to_string(c.from));
        EXPECT_EQ(TStringMgr::PosFrom(c.sub, c.s, c.from), c.pos);
    }
}

// Every short text over bytes that can be single, lead or trail bytes:
// Find agrees with a walk from the first character over every start.
TEST(TStringMgr, FindMatchesOnlyAtCharacterStarts) {
    const std::string alphabet = " a\x81\xd6\\@";
    // The reference walk steps two bytes after a lead byte that has a successor, otherwise one,
    // and accepts a match just at those stops. The casts matter because plain char may be signed,
    // which would make bytes from 0x81 up negative.
    auto walkFind = [](const std::string& text, const std::string& sub, std::size_t from) {
        for (std::size_t i = 0; i + sub.size() <= text.size();
             i += (static_cast<unsigned char>(text[i]) >= 0x81 && static_cast<unsigned char>(text[i]) <= 0xfe &&
                   i + 1 < text.size())
                      ? 2
                      : 1)
            if (i >= from && text.compare(i, sub.size(), sub) == 0) return i;
        return std::string::npos;
    };
    // Spells n in base 6 with the lowest digit first: n = 8 at length 2 gives digits 2 and 1, the
    // bytes 0x81 and "a".
    auto spell = [&](std::size_t n, std::size_t length) {
        std::string s;
        for (; length > 0; --length, n /= alphabet.size()) s += alphabet[n % alphabet.size()];
        return s;
    };
    std::size_t texts = 1;
    for (std::size_t length = 0; length <= 5; ++length, texts *= alphabet.size()) {
        for (std::size_t t = 0; t < texts; ++t) {
            const std::string text = spell(t, length);
            // The 42 values cover 6 one-byte and 36 two-byte search strings. From 36 to 41 the
            // second digit wraps round to 0, which supplies the pairs ending in a space. The empty
            // string is left out because Find returns npos for it, while the walk would match at
            // once.
            for (std::size_t k = 0; k < alphabet.size() * (alphabet.size() + 1); ++k) {
                const std::string sub = spell(k, k < alphabet.size() ? 1 : 2);
                for (std::size_t from = 0; from <= length; ++from)
                    ASSERT_EQ(TStringMgr::Find(text, sub, from), walkFind(text, sub, from))
                        << "text of " << length << " bytes, no. " << t << ", sub no. " << k << ", from " << from;
            }
        }
    }
}

TEST(TStringMgr, ProviderKind) {
    struct Case {
        std::string connStr;
        GatewayKind kind;
    };
    // Just the first item of the connection string counts, without regard to case, blanks or a
    // suffix such as ".1". A provider named later gives Other, and the first item's value decides
    // even under another key, as "Data Source=SQLOLEDB" shows.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=db;Initial Catalog=sms", GatewayKind::SqlServer},
        {"provider=oraoledb.oracle.1;data source=orcl", GatewayKind::Oracle},
        {"Provider=MSDAORA.1;Password=x;User ID=u;Data Source=orcl", GatewayKind::Oracle},
        {"Provider=MSDASQL.1;DSN=x;", GatewayKind::Odbc},
        {"Provider = SQLOLEDB.1;", GatewayKind::SqlServer},
        {"Provider=IBMDADB2.1;Database=d", GatewayKind::Db2},
        {"Provider=IBMDADB2.DB2COPY1;Database=d", GatewayKind::Db2},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x", GatewayKind::Other},
        {"Data Source=orcl;Provider=MSDAORA", GatewayKind::Other},
        {"Data Source=SQLOLEDB;User ID=a", GatewayKind::SqlServer},
        {"  Provider=MSDAORA.1;  ", GatewayKind::Oracle},
        {"", GatewayKind::Other},
        {"Provider=;x=1", GatewayKind::Other},
        {"\xB0\xA1\xC0\xEE", GatewayKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connStr);
        EXPECT_EQ(TStringMgr::ProviderKind(c.connStr), c.kind);
    }
}

TEST(TStringMgr, SharedHelpers) {
    // Replacement is one pass from left to right that does not look at its own output: "aaa"
    // becomes "ba", and "x" to "xx" ends after one step. An empty search string changes nothing.
    EXPECT_EQ(TStringMgr::ReplaceAll("<t> and <t>", "<t>", "12:00"), "12:00 and 12:00");
    EXPECT_EQ(TStringMgr::ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(TStringMgr::ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(TStringMgr::ReplaceAll("x", "x", "xx"), "xx");
    EXPECT_EQ(TStringMgr::ReplaceAll(Gbk('\\') + "\\", "\\", "/"), Gbk('\\') + "/");
    EXPECT_EQ(TStringMgr::ReplaceAll(Gbk('A') + "A", Gbk('A'), "-"), "-A");

    EXPECT_TRUE(TStringMgr::StartsWith("PipeSet3", "PipeSet"));
    EXPECT_FALSE(TStringMgr::StartsWith("Pipe", "PipeSet"));
    EXPECT_FALSE(TStringMgr::StartsWith(Gbk('A'), "\x81"));  // half a character is no prefix
    EXPECT_TRUE(TStringMgr::EndsWith("a;", ";"));
    EXPECT_FALSE(TStringMgr::EndsWith(Gbk(';'), ";"));

    EXPECT_EQ(TStringMgr::Find("abcabc", "bc", 0), 1u);
    EXPECT_EQ(TStringMgr::Find("abcabc", "bc", 2), 4u);
    EXPECT_EQ(TStringMgr::Find("abc", "", 0), std::string::npos);
    EXPECT_EQ(TStringMgr::Find(Gbk('[') + "[", "[", 0), 2u);
    EXPECT_EQ(TStringMgr::Find("ab", "abc", 0), std::string::npos);

    // Lengths are in characters, not bytes: three characters of the mixed text are four bytes.
    EXPECT_EQ(TStringMgr::LeftChars("abcdef", 3), "abc");
    EXPECT_EQ(TStringMgr::LeftChars("ab", 3), "ab");
    EXPECT_EQ(TStringMgr::LeftChars("ab" + Gbk('A') + "c", 3), "ab" + Gbk('A'));  // a whole character
    EXPECT_EQ(TStringMgr::LeftChars("abc", 0), "");
    EXPECT_EQ(TStringMgr::LeftChars("a\x81", 5), "a\x81");  // a lead byte at the end stands alone
    EXPECT_EQ(TStringMgr::CharCount("ab" + Gbk('A') + "c"), 4u);
    EXPECT_EQ(TStringMgr::CharCount(""), 0u);
}

TEST(TStringMgr, LocalAddressIsDottedOrEmpty) {
    const std::string address = TStringMgr::LocalAddress();
    if (address.empty()) GTEST_SKIP() << "this machine's name does not resolve";
    int parts[4];
    char tail;
    ASSERT_EQ(
        std::sscanf(address.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail), 4);
    for (int p : parts) EXPECT_TRUE(p >= 0 && p <= 255) << address;
}

TEST(TMobileMgr, LongBits) {
    // The three flags are worth 1, 2 and 4 in argument order, so the first and third give 5.
    // Unicom is the 2, which is why 5 lacks it, and Other is the separate bit 8.
    EXPECT_EQ(TMobileMgr::LongBits(true, false, true), 5);
    EXPECT_EQ(TMobileMgr::LongBits(false, true, false), 2);
    EXPECT_EQ(TMobileMgr::LongBits(false, false, false), 0);
    EXPECT_FALSE(TMobileMgr::HasLongBit(5, Carrier::Unicom));
    EXPECT_TRUE(TMobileMgr::HasLongBit(5, Carrier::Telecom));
    EXPECT_TRUE(TMobileMgr::HasLongBit(5, Carrier::Mobile));
    EXPECT_TRUE(TMobileMgr::HasLongBit(8, Carrier::Other));
    EXPECT_FALSE(TMobileMgr::HasLongBit(7, Carrier::Other));
    EXPECT_FALSE(TMobileMgr::HasLongBit(0xFF, static_cast<Carrier>(4)));  // outside the carrier codes
}

}  // namespace
}  // namespace veldar
