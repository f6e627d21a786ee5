#include "common/encrypt.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/platform.h"

namespace veldar {
namespace {

// Sets VELDAR_CIPHER_KEY for one test and restores the absence afterwards.
class KeySetting {
  public:
    explicit KeySetting(const char* value) { test::SetEnv("VELDAR_CIPHER_KEY", value); }
    ~KeySetting() { test::UnsetEnv("VELDAR_CIPHER_KEY"); }
};

std::string ToBlankByte() {
    return std::string(1, static_cast<char>(TEncrypt::CipherKey() ^ 0x20));
}

TEST(TEncrypt, XorTextRoundTrip) {
    const std::string texts[] = {
        "",
        "Provider=SQLOLEDB.1;Data Source=gw;Initial Catalog=sms",
        "Provider=MSDAORA.1;Password=p@ss w0rd!;User ID=sms;Data Source=orcl",
        "Driver={MariaDB};Server=localhost;Database=\xCD\xF8\xB9\xD8;Charset=gbk",
        "x",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        const std::string stored = TEncrypt::XorText(t);
        EXPECT_EQ(stored.size(), t.size());
        if (!t.empty()) {
            EXPECT_NE(stored, t);
        }
        EXPECT_EQ(stored.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
        EXPECT_EQ(TEncrypt::XorText(stored), t);
    }
}

TEST(TEncrypt, LastByteNeverBecomesBlank) {
    const std::string t = "Data Source=gw" + ToBlankByte();
    const std::string stored = TEncrypt::XorText(t);
    EXPECT_EQ(static_cast<unsigned char>(stored.back()), 0x80u);  // the end substitute
    EXPECT_NE(stored.back(), ' ');
    EXPECT_EQ(TEncrypt::XorText(stored), t);
    // Elsewhere the same byte does become a blank.
    EXPECT_EQ(TEncrypt::XorText(ToBlankByte() + "a")[0], ' ');
    // The key byte itself is written as a letter, never as a zero byte.
    const std::string withKey(1, static_cast<char>(TEncrypt::CipherKey()));
    EXPECT_EQ(TEncrypt::XorText(withKey + "a")[0], 'K');
}

TEST(TEncrypt, KeyIsASetting) {
    const std::string t = "Provider=SQLOLEDB.1;Data Source=gw";
    const std::string builtIn = TEncrypt::XorText(t);
    {
        KeySetting key("0x05");
        EXPECT_EQ(TEncrypt::CipherKey(), 5);
        EXPECT_NE(TEncrypt::XorText(t), builtIn);
        EXPECT_EQ(TEncrypt::XorText(TEncrypt::XorText(t)), t);
    }
    {
        KeySetting key("7");
        EXPECT_EQ(TEncrypt::CipherKey(), 7);
    }
    const std::uint8_t defaultKey = TEncrypt::CipherKey();
    for (const char* bad : {"0", "32", "0x41", "300", "-1", "abc", "5x", "010", ""}) {
        SCOPED_TRACE(bad);
        KeySetting key(bad);
        EXPECT_EQ(TEncrypt::CipherKey(), defaultKey);
    }
}

TEST(TEncrypt, EncodePasswordShape) {
    for (const std::string& p : {std::string(), std::string("a"), std::string("secret"),
                                 std::string(300, 'z'), std::string("\xC3\xDC\xC2\xEB\xFF")}) {
        SCOPED_TRACE(p.size());
        const std::string code = TEncrypt::EncodePassword(p);
        ASSERT_EQ(code.size(), 40u);
        EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z');
        for (std::size_t i = 1; i < code.size(); ++i) EXPECT_TRUE(code[i] >= '0' && code[i] <= 'a') << i;
        EXPECT_EQ(TEncrypt::EncodePassword(p), code);
    }
    EXPECT_NE(TEncrypt::EncodePassword("secret"), TEncrypt::EncodePassword("secreu"));
    EXPECT_NE(TEncrypt::EncodePassword(""), TEncrypt::EncodePassword("0"));
}

TEST(TEncrypt, EncodePasswordUsesThirteenBytes) {
    // The length in hexadecimal takes one, two or three of the 13 bytes.
    struct Case {
        std::size_t length, decisive;
    };
    for (const Case c :
         {Case{13, 12}, Case{15, 12}, Case{16, 11}, Case{255, 11}, Case{256, 10}, Case{4095, 10}}) {
        SCOPED_TRACE(c.length);
        const std::string a(c.length, 'a');
        std::string b = a;
        b.back() = 'b';  // differs only after the decisive bytes
        EXPECT_EQ(TEncrypt::EncodePassword(a), TEncrypt::EncodePassword(b));
        std::string d = a;
        d[c.decisive - 1] = 'b';  // differs in the last decisive byte
        EXPECT_NE(TEncrypt::EncodePassword(a), TEncrypt::EncodePassword(d));
    }
    // Same length, shorter than 12: every byte counts.
    EXPECT_NE(TEncrypt::EncodePassword("abcdefghijk"), TEncrypt::EncodePassword("abcdefghijl"));
    // Different lengths never share the hexadecimal length digits.
    EXPECT_NE(TEncrypt::EncodePassword(std::string(12, 'a')), TEncrypt::EncodePassword(std::string(13, 'a')));
}

TEST(TEncrypt, HeadFollowsTheByteSum) {
    // "ab" and "ba" have the same 13-byte sum; "ac" one more.
    EXPECT_EQ(TEncrypt::EncodePassword("ab")[0], TEncrypt::EncodePassword("ba")[0]);
    EXPECT_NE(TEncrypt::EncodePassword("ab").substr(1), TEncrypt::EncodePassword("ba").substr(1));
    EXPECT_NE(TEncrypt::EncodePassword("ab")[0], TEncrypt::EncodePassword("ac")[0]);
    std::set<char> heads;
    for (char c = 'A'; c <= 'z'; ++c) heads.insert(TEncrypt::EncodePassword(std::string(1, c))[0]);
    EXPECT_EQ(heads.size(), 26u);  // 58 consecutive sums reach every head letter
}

}  // namespace
}  // namespace veldar
