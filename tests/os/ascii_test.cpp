#include "os/ascii.h"

#include <gtest/gtest.h>

namespace veldar::os {
namespace {

// "\x81\x61" and "\x81\x41" are double-byte characters whose trail bytes look
// like 'a' and 'A'.
TEST(Ascii, TrimAndUpperCaseLeaveDoubleByteCharactersWhole) {
    const struct {
        const char* text;
        const char* trimmed;
        const char* upper;
    } cases[] = {
        {"", "", ""},
        {" \t\r\n ", "", " \t\r\n "},
        {"  key = Value\t\r\n", "key = Value", "  KEY = VALUE\t\r\n"},
        {"\x01x\x1F", "x", "\x01X\x1F"},
        {"\xA1\xA1"
         "ab\xA1\xA1",
         "\xA1\xA1"
         "ab\xA1\xA1",
         "\xA1\xA1"
         "AB\xA1\xA1"},  // full-width blanks stay
        {"\x81\x61"
         "b",
         "\x81\x61"
         "b",
         "\x81\x61"
         "B"},
        {"a\x81", "a\x81", "A\x81"},  // a lead byte at the end stands alone
        {"\t\r\n  a b \x01\x1F ", "a b", "\t\r\n  A B \x01\x1F "},
        {" \x01 ", "", " \x01 "},
        {"\xB0\xA1", "\xB0\xA1", "\xB0\xA1"},
        // trail bytes 'a', 'z' and a lone lead byte at the end stay; the letters around them rise
        {"ab\x81"
         "ac\\\x81"
         "z\xFE",
         "ab\x81"
         "ac\\\x81"
         "z\xFE",
         "AB\x81"
         "aC\\\x81"
         "z\xFE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimView(c.text), c.trimmed);
        EXPECT_EQ(Trim(c.text), c.trimmed);
        std::string inPlace = c.text;
        TrimInPlace(inPlace);
        EXPECT_EQ(inPlace, c.trimmed);
        EXPECT_EQ(UpperAscii(c.text), c.upper);
        std::string upper = c.text;
        MakeUpperAscii(upper);
        EXPECT_EQ(upper, c.upper);
    }
}

TEST(Ascii, SameAsciiIgnoresOnlyTheCaseOfAsciiLetters) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"", "", true},
        {"Driver", "DRIVER", true},
        {"user id", "User ID", true},
        {"pwd", "pwd ", false},
        {"a", "ab", false},
        {"[a]", "{A}", false},
        {"\x81\x61", "\x81\x41", false},  // trail bytes are no letters
        {"\x81\x61z", "\x81\x61Z", true},
    };
    for (const auto& c : cases) EXPECT_EQ(SameAscii(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// A byte of 0x80 or above anywhere, in the words read eight at a time or in
// the bytes after them.
TEST(Ascii, IsAsciiFindsAHighByteAtAnyPlace) {
    EXPECT_TRUE(IsAscii(""));
    const std::string plain = "0123456789abcdefghijklmnopq\x7F";
    EXPECT_TRUE(IsAscii(plain));
    for (std::size_t at = 0; at < plain.size(); ++at) {
        for (const char high : {'\x80', '\xFF'}) {
            std::string text = plain;
            text[at] = high;
            EXPECT_FALSE(IsAscii(text)) << "at " << at;
            EXPECT_TRUE(IsAscii(std::string_view(text).substr(at + 1))) << "after " << at;
        }
    }
}

TEST(Ascii, KeyValueReadsPlainAndBracedValues) {
    const struct {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"Driver=/lib/x.so;DSN=d", "driver", "/lib/x.so"},
        {"DSN=d;Driver={My;Drv}};x};UID=u", "DRIVER", "My;Drv};x"},
        {"DSN=d;Driver={My;Drv}};x};UID=u", "UID", "u"},
        {" uid = u ;PWD=p", "UID", " u "},  // the key is trimmed, the value as it stands
        {"a=1;a=2", "a", "1"},
        {"bare;b=2", "b", "2"},  // an entry without '=' does not swallow the next key
        {"Driver=", "Driver", ""},
        {"Driver", "Driver", ""},
        {"DSN=d", "Driver", ""},
        {"", "Driver", ""},
        {"Driver={unclosed", "Driver", "unclosed"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyValue(c.text, c.key), c.value) << c.text << " / " << c.key;
}

}  // namespace
}  // namespace veldar::os
