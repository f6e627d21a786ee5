/*
 * Checks the conversions between UTF-8, UTF-16 and code page 936 on whole texts, and on broken or
 * unmappable input, which gets a replacement character instead of an error.
 */
#include "os/text.h"

#include <gtest/gtest.h>

namespace veldar::os {
namespace {

TEST(Text, ChineseRoundTripsThroughAllForms) {
    const std::string utf8 = "岚禾汇讯通道阻塞！";
    std::string gbk = Utf8ToCp936(utf8);
    EXPECT_EQ(gbk.size(), 18u);  // nine double-byte characters
    std::u16string wide = Cp936ToUtf16(gbk);
    EXPECT_EQ(wide.size(), 9u);
    EXPECT_EQ(Utf16ToCp936(wide), gbk);
    EXPECT_EQ(Cp936ToUtf8(gbk), utf8);
}

TEST(Text, TrailByteThatLooksLikeABackslashStaysInsideItsCharacter) {
    const std::string gbk = "\xD5\x5C";  // one double-byte character whose trail byte is '\'
    std::u16string wide = Cp936ToUtf16(gbk);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NE(wide[0], u'\\');
    EXPECT_EQ(Utf16ToCp936(wide), gbk);
}

TEST(Text, InvalidInputIsReplacedNotFatal) {
    // The literal is split because a hex escape would take the b as another digit.
    EXPECT_EQ(Cp936ToUtf16("a\xFF"
                           "b"),
              std::u16string(u"a\uFFFDb"));
    EXPECT_EQ(Cp936ToUtf16("ab\x81"), std::u16string(u"ab\uFFFD"));  // cut in the middle of a character
    EXPECT_EQ(Utf8ToCp936("x\xC3"), "x?");
    // The emoji is a surrogate pair, and each of its two units becomes a question mark.
    EXPECT_EQ(Utf16ToCp936(u"\U0001F600"), "??");  // no code-page-936 form
    EXPECT_EQ(Cp936ToUtf16(""), u"");
}

TEST(Text, GbkLiteralIsConvertedOnce) {
    const std::string& a = GBK("通道");
    EXPECT_EQ(a, Utf8ToCp936("通道"));
}

}  // namespace
}  // namespace veldar::os
