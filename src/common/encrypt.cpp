/*
 * Enciphers and deciphers connection strings for the settings file, and turns a password into a
 * fixed-length code. EncipherConnStr and DecipherConnStr both go through XorText and add the
 * handling of the first byte, which XorText leaves alone. The key is read from the environment on
 * every CipherKey call, so it must not change between writing and reading a value. EncodePassword
 * does not use that key; it depends only on the tables here.
 */
#include "common/encrypt.h"

#include <cstdlib>
#include <string_view>

namespace veldar {

namespace {

// The fixed values of both transforms. Changing any of them makes existing
// settings files and stored password codes unreadable.
constexpr std::uint8_t kBuiltInKey = 0x1F;
constexpr char kKeyByteLetter = 'K';
constexpr unsigned char kEndSubstitute = 0x80;
constexpr std::string_view kFiller = "q7#Lm2x!R9vK";
constexpr std::string_view kDigitTable[13] = {
    "954255503491065491210350344663795630945", "463382606058651675019920453805803355860",
    "821440974992135577601432796224908075165", "614053235269159564190697844368214483266",
    "536703015925953876809098172900840643074", "224602910524185755453269529407561366444",
    "278779558940911020860469284412017015239", "759217416788587177578199790537455885227",
    "783756237224032809970701343067145871323", "186459836591285281542375180783752346320",
    "268749651007906880860506600707305390250", "374060955691136108677054614419801253825",
    "515671150664753208856732416880530525030",
};
// Row by the parity of the byte sum, entry by position in the code. Entries are places counted
// from 1; 0 means no swap.
constexpr std::uint8_t kSwapTable[2][19] = {
    {31, 34, 8, 19, 18, 29, 32, 15, 35, 0, 20, 10, 0, 30, 15, 31, 22, 17, 13},
    {28, 8, 32, 0, 13, 0, 0, 21, 18, 0, 33, 31, 15, 22, 0, 0, 0, 34, 2},
};

// One length digit and 12 filler bytes make the 13 characters EncodePassword needs even for an
// empty password.
static_assert(kFiller.size() == 12);

std::uint8_t KeyFromSetting() {
    const char* text = std::getenv("VELDAR_CIPHER_KEY");
    if (text == nullptr || *text == '\0') return kBuiltInKey;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    // strtol's base 0 would also take octal: only plain decimal and 0x-hex count.
    const bool octal = text[0] == '0' && text[1] != '\0' && text[1] != 'x' && text[1] != 'X';
    // "0x10" gives key 16; "12a", "010", "0" and "32" all fall back to the built-in key.
    if (*end != '\0' || octal || value < 1 || value > 0x1F) return kBuiltInKey;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint8_t TEncrypt::CipherKey() {
    return KeyFromSetting();
}

std::string TEncrypt::XorText(const std::string& text) {
    const auto key = static_cast<unsigned char>(CipherKey());
    const auto toBlank = static_cast<unsigned char>(key ^ 0x20);
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // XOR with itself would give a zero byte, so a letter is written instead; this byte is not
        // recovered on the way back.
        if (c == key) {
            out[i] = kKeyByteLetter;
        } else if (i + 1 == out.size() && c == toBlank) {
            // With key 0x1F a final "?" (0x3F) would become a blank (0x20); it is stored as 0x80,
            // and the next branch turns a final 0x80 back into "?".
            out[i] = static_cast<char>(kEndSubstitute);
        } else if (i + 1 == out.size() && c == kEndSubstitute) {
            out[i] = static_cast<char>(toBlank);
        } else {
            out[i] = static_cast<char>(c ^ key);
        }
    }
    return out;
}

std::string TEncrypt::EncipherConnStr(const std::string& plain) {
    const std::size_t end = plain.find_last_not_of(" \t");
    const std::string text = end == std::string::npos ? std::string() : plain.substr(0, end + 1);
    std::string out = XorText(text);
    const auto toBlank = static_cast<char>(CipherKey() ^ 0x20);
    // A single byte is both first and last, and XorText has already replaced it; hence the size
    // test here and in DecipherConnStr.
    if (text.size() > 1 && text[0] == toBlank) out[0] = static_cast<char>(kEndSubstitute);
    return out;
}

std::string TEncrypt::DecipherConnStr(const std::string& stored) {
    std::string out = XorText(stored);
    if (stored.size() > 1 && static_cast<unsigned char>(stored[0]) == kEndSubstitute)
        out[0] = static_cast<char>(CipherKey() ^ 0x20);
    return out;
}

std::string TEncrypt::EncodePassword(const std::string& password) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr char kBase34[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWX";

    std::string lengthHex;
    std::size_t n = password.size();
    do {
        lengthHex.insert(lengthHex.begin(), kHex[n % 16]);
        n /= 16;
    } while (n > 0);
    // Password "a1" gives "2a1q7#Lm2x!R9": length in hex, password, filler, cut to 13. Of a longer
    // password only the length and the leading characters count.
    const std::string v = (lengthHex + password + std::string(kFiller)).substr(0, 13);

    unsigned sum = 0;
    for (char c : v) sum += static_cast<unsigned char>(c);
    const unsigned r = sum % 13;
    const unsigned q = sum % 2;

    std::string body;
    body.reserve(39);
    for (char c : v) {
        const auto b = static_cast<unsigned>(static_cast<unsigned char>(c));
        // 65025 is 255 squared, so the difference cannot fall below zero. For "0" (48) it is
        // 62721, in base 34 "1K8P"; the leading digit is dropped and "K8P" is kept.
        unsigned x = 65025 - b * b;
        char digits[4];
        for (int d = 3; d >= 0; --d) {
            digits[d] = kBase34[x % 34];
            x /= 34;
        }
        body.append(digits + 1, 3);
    }
    for (std::size_t k = 0; k < 39; ++k) body[k] = static_cast<char>(body[k] + (kDigitTable[r][k] - '0'));
    // The swaps must run in this order, since a later one can move a character that an earlier one
    // has placed.
    for (std::size_t k = 0; k < 19; ++k) {
        const std::size_t j = kSwapTable[q][k];
        if (j > 0) std::swap(body[k], body[j - 1]);
    }
    // With r from 0 to 12 and q 0 or 1 the letter runs from A to Z: a sum of 1000 gives r 12, q 0
    // and "M".
    return std::string(1, static_cast<char>(65 + 13 * q + r)) + body;
}

}  // namespace veldar
