// veldar-qorn: the channel's pipes in QORN.ini, for operators and scripts.
// It goes through the module's configuration store, so what it writes is
// what the module loads.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/untQORNConfig.h"
#include "os/ascii.h"
#include "os/paths.h"
#include "os/text.h"

namespace {

using veldar::TVELDARConfig;
using veldar::TVELDARItem;
namespace os = veldar::os;

const char* kUsage =
    "usage: veldar-qorn [--file PATH] COMMAND\n"
    "  list                 print every pipe (passwords in connection strings masked)\n"
    "  add KEY=VALUE ...    append a pipe; keys as in QORN.ini (PipeNO, PipeName, ConnStr,\n"
    "                       UseSend, UseReceive, ProcessFail, SendThreadCnt, UseLong,\n"
    "                       SendMobile, SendUnicome, SendTelecom, QueueLength, FetchCnt,\n"
    "                       FetchSep, Version, MonthMax, TimeOut, SubCnt, SendId, XTBS,\n"
    "                       UseWarn, JamWarnPhone, JamWarnContext, JamWarnPipe);\n"
    "                       texts in UTF-8; unnamed keys take the settings dialog's defaults\n"
    "  clear                remove every pipe (other sections stay)\n"
    "--file  the settings file (default: QORN.ini in VELDAR_CONFIG_DIR, else beside this program)\n";

// Base 0 lets the prefix choose the radix: "16", "0x10" and "020" all give 16. Text that is no
// number, or too big for long long, makes stoll throw, which ends in the same error as the checks
// below.
std::int64_t Integer(const std::string& key, const std::string& value) {
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(value, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // `used` is how many characters stoll consumed, so "12x" (2 of 3) is refused instead of being
    // read as 12. The range is that of a signed 32-bit integer, whatever the width of the field.
    if (used == 0 || used != value.size() || n < INT32_MIN || n > INT32_MAX)
        throw std::runtime_error(key + " wants an integer, not \"" + value + "\"");
    return n;
}

// The words match in lower case only; "TRUE" goes on to Integer and raises its error. Any nonzero
// number counts as true, so "2" sets the flag.
bool Flag(const std::string& key, const std::string& value) {
    if (value == "true" || value == "yes") return true;
    if (value == "false" || value == "no") return false;
    return Integer(key, value) != 0;
}

// One key of a pipe: how to set it from a command-line value and how to show it.
struct Key {
    // Matched exactly by FindKey and printed as it stands by List. It is a bare pointer, so it
    // must outlive the table; string literals do.
    const char* name;
    // Takes UTF-8 text and may raise std::runtime_error, which Add lets through to main before
    // anything is saved.
    std::function<void(TVELDARItem&, const std::string&)> set;
    std::function<std::string(const TVELDARItem&)> show;
};

// T follows from the member pointer, so one template serves integer fields of different widths.
// The lambdas copy the name and the member pointer and hold no pipe, so one Key works for every
// item.
template <class T>
Key IntKey(const char* name, T TVELDARItem::*field) {
    return {name,
            [=](TVELDARItem& p, const std::string& v) {
                // Raises before the field is touched. For a one-byte T the mask then turns 257
                // into 1 and 256 into 0; for wider fields the mask is -1 and changes nothing.
                std::int64_t n = Integer(name, v);
                // UseLong keeps its low byte, as the store does when reading
                p.*field = static_cast<T>(n & (sizeof(T) == 1 ? 0xFF : -1));
            },
            [=](const TVELDARItem& p) { return std::to_string(static_cast<std::int64_t>(p.*field)); }};
}
Key FlagKey(const char* name, bool TVELDARItem::*field) {
    return {name, [=](TVELDARItem& p, const std::string& v) { p.*field = Flag(name, v); },
            [=](const TVELDARItem& p) { return std::string(p.*field ? "1" : "0"); }};
}
// The item holds code page 936 while the command line and the output are UTF-8, so each direction
// converts. A text field set without the conversion would be garbled when shown.
Key TextKey(const char* name, std::string TVELDARItem::*field) {
    return {name, [=](TVELDARItem& p, const std::string& v) { p.*field = os::Utf8ToCp936(v); },
            [=](const TVELDARItem& p) { return os::Cp936ToUtf8(p.*field); }};
}

// Password values of a connection string shown as "***".
std::string MaskSecrets(const std::string& conn) {
    std::string out;
    size_t start = 0;
    // `<=` gives an empty string, or the empty piece after a final ';', one harmless last pass.
    // Separators are copied as found: "Server=a;pwd=x;" becomes "Server=a;pwd=***;".
    while (start <= conn.size()) {
        size_t end = conn.find(';', start);
        if (end == std::string::npos) end = conn.size();
        std::string entry = conn.substr(start, end - start);
        size_t eq = entry.find('=');
        // Without '=' `eq` is npos and the whole entry is taken as the name; the check below then
        // leaves it alone. `name` is a view into `entry`, so it must not be used once `entry` is
        // reassigned.
        const std::string_view name = os::TrimView(std::string_view(entry).substr(0, eq));
        if (eq != std::string::npos && (os::SameAscii(name, "password") || os::SameAscii(name, "pwd")))
            entry = entry.substr(0, eq + 1) + "***";
        out += entry;
        if (end < conn.size()) out += ';';
        start = end + 1;
    }
    return out;
}

// The one list behind both commands: Add finds its setters here and List prints in this order.
// ConnStr is spelled out because it shows a masked value, so its listed text cannot be fed back to
// add unchanged when it holds a password.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        IntKey("PipeNO", &TVELDARItem::PipeNo),
        TextKey("PipeName", &TVELDARItem::PipeName),
        {"ConnStr", [](TVELDARItem& p, const std::string& v) { p.ConnStr = os::Utf8ToCp936(v); },
         [](const TVELDARItem& p) { return MaskSecrets(os::Cp936ToUtf8(p.ConnStr)); }},
        FlagKey("UseSend", &TVELDARItem::UseSend),
        FlagKey("UseReceive", &TVELDARItem::UseReceive),
        FlagKey("ProcessFail", &TVELDARItem::ProcessFail),
        IntKey("SendThreadCnt", &TVELDARItem::SendThreadCnt),
        IntKey("UseLong", &TVELDARItem::UseLong),
        FlagKey("SendMobile", &TVELDARItem::SendMobile),
        FlagKey("SendUnicome", &TVELDARItem::SendUnicome),
        FlagKey("SendTelecom", &TVELDARItem::SendTelecom),
        IntKey("QueueLength", &TVELDARItem::QueueLength),
        IntKey("FetchCnt", &TVELDARItem::FetchCnt),
        IntKey("FetchSep", &TVELDARItem::FetchSep),
        IntKey("Version", &TVELDARItem::Version),
        IntKey("MonthMax", &TVELDARItem::MonthMax),
        IntKey("TimeOut", &TVELDARItem::TimeOut),
        IntKey("SubCnt", &TVELDARItem::SubCnt),
        TextKey("SendId", &TVELDARItem::SendId),
        TextKey("XTBS", &TVELDARItem::XTBS),
        FlagKey("UseWarn", &TVELDARItem::UseWarn),
        TextKey("JamWarnPhone", &TVELDARItem::JamWarnPhone),
        TextKey("JamWarnContext", &TVELDARItem::JamWarnContext),
        TextKey("JamWarnPipe", &TVELDARItem::JamWarnPipe),
    };
    return keys;
}

// The case must match: "pipeno" gives null, which Add reports as an unknown key. The pointer stays
// valid because the table is static and const.
const Key* FindKey(const std::string& name) {
    for (const Key& k : Keys())
        if (name == k.name) return &k;
    return nullptr;
}

// The section number is the position in the list, not the pipe's PipeNO, so the two can differ.
int List(TVELDARConfig& config) {
    std::printf("# %s: %d pipe(s)\n", config.Path().c_str(), config.Pipes().Count());
    for (int i = 0; i < config.Pipes().Count(); ++i) {
        std::printf("[PipeSet%d]\n", i);
        for (const Key& k : Keys()) std::printf("%s=%s\n", k.name, k.show(config.Pipes().Items(i)).c_str());
    }
    return 0;
}

int Add(TVELDARConfig& config, const std::vector<std::string>& assignments) {
    // check every assignment before the file is touched
    TVELDARItem pipe;
    // One above the highest number in use: pipes 0, 1 and 5 give 6, and gaps are not filled. An
    // empty list gives 0.
    int next = 0;
    for (int i = 0; i < config.Pipes().Count(); ++i)
        next = std::max(next, config.Pipes().Items(i).PipeNo + 1);
    // the settings dialog's new pipe
    pipe.PipeNo = next;
    pipe.PipeName = os::Utf8ToCp936("岚禾汇讯通道[" + std::to_string(next) + "]");
    pipe.SendThreadCnt = 1;
    pipe.SendMobile = pipe.SendUnicome = pipe.SendTelecom = true;
    pipe.FetchCnt = 500;
    pipe.FetchSep = 60;
    pipe.TimeOut = 10;
    pipe.SubCnt = 5;
    pipe.JamWarnContext = os::Utf8ToCp936("提醒：岚禾汇讯通道堵塞！");
    bool namedName = false;
    for (const std::string& a : assignments) {
        // Splits at the first '=' only, so a value may hold more of them, as in
        // "ConnStr=Server=a;Database=b".
        const size_t eq = a.find('=');
        const Key* key = eq == std::string::npos ? nullptr : FindKey(a.substr(0, eq));
        if (!key) throw std::runtime_error("not a KEY=VALUE with a known key: \"" + a + "\"");
        // Assignments apply from left to right on the local pipe, so a repeated key takes its last
        // value.
        key->set(pipe, a.substr(eq + 1));
        namedName = namedName || a.substr(0, eq) == "PipeName";
    }
    // Done after the loop because PipeNO may have been assigned: "PipeNO=7" alone puts 7 into the
    // name. A PipeName given by the user, even an empty one, is kept.
    if (!namedName) pipe.PipeName = os::Utf8ToCp936("岚禾汇讯通道[" + std::to_string(pipe.PipeNo) + "]");
    // Reached only when every assignment was accepted; a bad one raises above and leaves the
    // configuration as loaded.
    config.Pipes().Add().Assign(pipe);
    config.Save();
    std::printf("added pipe %d to %s\n", pipe.PipeNo, config.Path().c_str());
    return 0;
}

}  // namespace

// Exit codes for scripts: 0 for success or help, 1 for an error raised while working, 2 for a
// wrong command line.
int main(int argc, char** argv) {
    std::string path;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // As the last argument "--file" has no path and falls through to `rest`, where it is
        // handled as an ordinary word. When the option is repeated, the last path wins.
        if (a == "--file" && i + 1 < argc) {
            path = os::PathFromSystem(argv[++i]);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            rest.emplace_back(a);
        }
    }
    // Runs before any path is touched. Only add takes further words.
    if (rest.empty() || (rest[0] != "list" && rest[0] != "add" && rest[0] != "clear") ||
        (rest[0] != "add" && rest.size() > 1)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (path.empty()) path = TVELDARConfig::DefaultPath();
        // The folder must exist before the configuration is opened. "QORN.ini" has no slash and
        // "/QORN.ini" has it at position 0, so neither has a folder to create.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0 && !os::ForceDirectories(path.substr(0, slash)))
            throw std::runtime_error("cannot create the folder of " + path);
        TVELDARConfig config(path);
        if (rest[0] == "list") return List(config);
        // Passes the words after "add"; with none, a pipe made wholly of defaults is appended.
        if (rest[0] == "add") return Add(config, {rest.begin() + 1, rest.end()});
        config.Pipes().Clear();
        config.Save();
        std::printf("removed every pipe from %s\n", config.Path().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veldar-qorn: %s\n", os::Cp936ToUtf8(e.what()).c_str());
        return 1;
    }
}
