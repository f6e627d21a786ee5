/*
 * Fills message patterns with arguments and date patterns with the parts of a time. Both
 * formatters scan the pattern once from left to right and copy whatever they do not recognize.
 * TNowText builds on FormatDateTime and keeps its last result for as long as the clock stays
 * within the same second.
 */
#include "common/format.h"

#include <charconv>
#include <cstdio>

namespace veldar {

void FormatArg::AppendTo(std::string& out) const {
    if (isText_) {
        out.append(text_);
    } else {
        out.append(std::to_string(number_));
    }
}

std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out.push_back(c);
            continue;
        }
        char kind = pattern[i + 1];
        if (kind == '%') {
            out.push_back('%');
            ++i;
        } else if (kind == 's' || kind == 'd') {
            // Arguments left over at the end are ignored; "%s-%d" with only "a" gives "a-".
            if (next != args.end()) (next++)->AppendTo(out);
            ++i;
        } else {
            // An unknown letter after the percent sign is not consumed: the sign is copied here
            // and the letter on the next pass.
            out.push_back(c);
        }
    }
    return out;
}

namespace {

// As "%0*d" prints it; the receive side formats a send time every row, so the
// usual non-negative field goes without the printf machinery.
void AppendNumber(std::string& out, int value, int width) {
    char buffer[16];
    if (value < 0) {
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        out.append(buffer);
        return;
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const int digits = static_cast<int>(end - buffer);
    // Pads but does not cut: 7 at width 3 gives "007", and a year of five digits is written whole.
    if (digits < width) out.append(static_cast<size_t>(width - digits), '0');
    out.append(buffer, end);
}

// The letter `c` `count` times from `at`.
bool Repeats(std::string_view s, size_t at, char c, size_t count) {
    if (at + count > s.size()) return false;
    for (size_t k = at; k < at + count; ++k)
        if (s[k] != c) return false;
    return true;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, const os::DateTime& t) {
    std::string out;
    out.reserve(pattern.size());
    bool afterHour = false;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == 'y' && Repeats(pattern, i, c, 4)) {
            AppendNumber(out, t.year, 4), i += 4, afterHour = false;
        } else if (c == 'z' && Repeats(pattern, i, c, 3)) {
            AppendNumber(out, t.millisecond, 3), i += 3, afterHour = false;
        } else if (c == 'm' && Repeats(pattern, i, c, 2)) {
            // "mm" means minutes once an hour has been written, and the flag outlasts plain
            // characters such as ":". In "yyyy-mm-dd hh:mm:ss" the first "mm" is therefore the
            // month and the second the minute.
            AppendNumber(out, afterHour ? t.minute : t.month, 2), i += 2, afterHour = false;
        } else if (c == 'n' && Repeats(pattern, i, c, 2)) {
            AppendNumber(out, t.minute, 2), i += 2, afterHour = false;
        } else if (c == 'd' && Repeats(pattern, i, c, 2)) {
            AppendNumber(out, t.day, 2), i += 2, afterHour = false;
        } else if (c == 'h' && Repeats(pattern, i, c, 2)) {
            AppendNumber(out, t.hour, 2), i += 2, afterHour = true;
        } else if (c == 's' && Repeats(pattern, i, c, 2)) {
            AppendNumber(out, t.second, 2), i += 2, afterHour = false;
        } else {
            // Runs that are too short land here as well, so "yy" comes out as the letters "yy".
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

TNowText::TNowText(std::string pattern) : pattern_(std::move(pattern)) {}

// The returned reference points at the member that a later call rewrites, and nothing here locks,
// so an object belongs to one thread at a time.
const std::string& TNowText::Text() {
    const os::Clock::TimePoint now = os::Now();
    const auto second = std::chrono::floor<std::chrono::seconds>(now);
    // formatted_ forces the first call to format, whatever second_ holds by default.
    if (!formatted_ || second != second_) {
        text_ = FormatDateTime(pattern_, os::ToLocal(now));
        second_ = second;
        formatted_ = true;
    }
    return text_;
}

}  // namespace veldar
