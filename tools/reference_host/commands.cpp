#include "commands.h"

#include <cstring>

#include "ado/ado.h"
#include "log_display.h"
#include "os/text.h"

namespace veldar::host_tool {
namespace {

// The module's longest answer is its pipe list.
constexpr size_t kAnswerBuffer = VELDAR_PIPE_LIST_SIZE;

std::string Answer(void (*fill)(char*)) {
    std::vector<char> buffer(kAnswerBuffer, '\0');
    fill(buffer.data());
    buffer.back() = '\0';
    return os::Cp936ToUtf8(buffer.data());
}

int Version(CommandContext& c) {
    std::fprintf(c.out, "%s\n", Answer(c.module.GetVELDARVersion).c_str());
    ShowLogged(c.records.Display(), c.out, c.colours);
    return 0;
}

int Pipes(CommandContext& c) {
    std::fprintf(c.out, "%s\n", Answer(c.module.GetVELDARPipe).c_str());
    ShowLogged(c.records.Display(), c.out, c.colours);
    return 0;
}

int Check(CommandContext& c) {
    if (!c.args.empty()) {
        std::fprintf(c.err, "veldar-host check: unexpected argument %s\n", c.args.front().c_str());
        return 2;
    }
    if (!OpenPlatform(c)) return 1;
    const bool passed = c.module.CheckVELDARVersion(0, c.records.Context()) != 0;
    ShowLogged(c.records.Display(), c.out, c.colours);
    std::fprintf(c.out, "CheckVELDARVersion: %s\n", passed ? "true" : "false");
    return passed ? 0 : 1;
}

// The module's settings dialog, as the host opens it; --service-running marks
// the service as running, so that the dialog's refusals can be seen.
int Settings(CommandContext& c) {
    bool running = false;
    for (const std::string& a : c.args) {
        if (a != "--service-running") {
            std::fprintf(c.err, "veldar-host settings: unexpected argument %s\n", a.c_str());
            return 2;
        }
        running = true;
    }
    // without the platform the dialog still opens; its statements then fail in their boxes
    OpenPlatform(c);
    c.records.Context()->ServiceRunning = running ? 1 : 0;
    c.module.VELDARSet(0, c.records.Context());
    ShowLogged(c.records.Display(), c.out, c.colours);
    return 0;
}

}  // namespace

bool OpenPlatform(CommandContext& c) {
    try {
        c.records.OpenPlatform();
        return true;
    } catch (const std::exception& e) {
        // the error names the driver and the server's answer, never the connection string
        std::fprintf(c.err, "veldar-host: cannot connect to the platform database: %s\n",
                     os::Cp936ToUtf8(e.what()).c_str());
        return false;
    }
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"version", "print the module's version and build date", Version},
        {"pipes", "print the module's pipe list (number,name;...)", Pipes},
        {"check", "run the module's package version check on the platform database", Check},
        {"run", "run the channel: [--seconds N] (default: until Ctrl-C or SIGTERM)", Run},
        {"settings", "open the module's settings dialog: [--service-running]", Settings},
    };
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace veldar::host_tool
