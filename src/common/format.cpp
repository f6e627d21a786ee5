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
            if (next != args.end()) (next++)->AppendTo(out);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

namespace {

// As "%0*d" prints it; the receive side formats two times a row, so the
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
    if (digits < width) out.append(static_cast<size_t>(width - digits), '0');
    out.append(buffer, end);
}

bool StartsWith(std::string_view s, size_t at, std::string_view token) {
    return s.substr(at, token.size()) == token;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, const os::DateTime& t) {
    std::string out;
    bool afterHour = false;
    for (size_t i = 0; i < pattern.size();) {
        if (StartsWith(pattern, i, "yyyy")) {
            AppendNumber(out, t.year, 4), i += 4, afterHour = false;
        } else if (StartsWith(pattern, i, "zzz")) {
            AppendNumber(out, t.millisecond, 3), i += 3, afterHour = false;
        } else if (StartsWith(pattern, i, "mm")) {
            AppendNumber(out, afterHour ? t.minute : t.month, 2), i += 2, afterHour = false;
        } else if (StartsWith(pattern, i, "nn")) {
            AppendNumber(out, t.minute, 2), i += 2, afterHour = false;
        } else if (StartsWith(pattern, i, "dd")) {
            AppendNumber(out, t.day, 2), i += 2, afterHour = false;
        } else if (StartsWith(pattern, i, "hh")) {
            AppendNumber(out, t.hour, 2), i += 2, afterHour = true;
        } else if (StartsWith(pattern, i, "ss")) {
            AppendNumber(out, t.second, 2), i += 2, afterHour = false;
        } else {
            out.push_back(pattern[i++]);
        }
    }
    return out;
}

}  // namespace veldar
