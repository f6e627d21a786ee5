/*
 * Converts between code page 936, UTF-16 and UTF-8 with iconv. Each public function picks the
 * converter of its direction for the calling thread, and Run does the work in pieces, putting a
 * replacement wherever iconv stops at bad input. UTF-16 travels through iconv as little-endian
 * bytes, which the two UTF-16 functions join or split themselves.
 */
#include "os/text.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace veldar::os {
namespace {

// One conversion descriptor per direction and thread: iconv_t is not thread-safe.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // A throw here leaves the thread's converter unmade, so the next use tries again.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + from);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an invalid or unmappable sequence emits `replacement`
    // and skips `skip` input bytes.
    std::string Run(const char* in, size_t inLen, std::string_view replacement, size_t skip) {
        std::string out;
        out.reserve(inLen * 2 + 8);
        // The descriptor is reused between calls, so any state left by an earlier text is reset
        // first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[4096];
        char* src = const_cast<char*>(in);
        size_t left = inLen;
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            size_t rc = iconv(cd_, &src, &left, &dst, &room);
            // Output made before a stop is valid and must be kept, whatever `rc` says.
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (rc != static_cast<size_t>(-1)) continue;
            // The buffer was merely full; it has been emptied, and iconv goes on from where `src`
            // now stands.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end)
            out.append(replacement);
            // Never step past the end: with `skip` 2 and one byte left, `step` is 1.
            size_t step = skip < left ? skip : left;
            src += step;
            left -= step;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t room = sizeof buffer;
        // A null input asks iconv to write out anything it still holds back.
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

  private:
    iconv_t cd_;
};

// Named arrays, because a string literal cannot be a template argument.
constexpr char kCp936[] = "CP936";
constexpr char kUtf16[] = "UTF-16LE";
constexpr char kUtf8[] = "UTF-8";

// This thread's converter from `From` to `To`, made at its first use.
template <const char* To, const char* From>
Converter& ThreadConverter() {
    thread_local Converter c(To, From);
    return c;
}

constexpr std::string_view kU16Replacement("\xFD\xFF", 2);  // U+FFFD, little endian
constexpr std::string_view kU8Replacement("\xEF\xBF\xBD", 3);

}  // namespace

std::u16string Cp936ToUtf16(std::string_view text) {
    std::string bytes = ThreadConverter<kUtf16, kCp936>().Run(text.data(), text.size(), kU16Replacement, 1);
    std::u16string result(bytes.size() / 2, u'\0');
    // Low byte first: 2D 4E becomes 0x4E2D. The unsigned casts stop bytes above 0x7F from being
    // sign-extended into the upper half.
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return result;
}

std::string Utf16ToCp936(std::u16string_view text) {
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    // The skip is 2 because one UTF-16 code unit fills two bytes; a skip of 1 would put all later
    // units out of step.
    return ThreadConverter<kCp936, kUtf16>().Run(bytes.data(), bytes.size(), "?", 2);
}

std::string Cp936ToUtf8(std::string_view text) {
    return ThreadConverter<kUtf8, kCp936>().Run(text.data(), text.size(), kU8Replacement, 1);
}

std::string Utf8ToCp936(std::string_view text) {
    return ThreadConverter<kCp936, kUtf8>().Run(text.data(), text.size(), "?", 1);
}

}  // namespace veldar::os
