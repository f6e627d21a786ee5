/*
 * Looks a command up by its exact name in a table built on first use. Both commands let the module
 * fill a text buffer, print it as UTF-8 and then show the display list of the host records.
 */
#include "commands.h"

#include <cstring>

#include "log_display.h"
#include "os/text.h"

namespace veldar::host_tool {
namespace {

// Larger than any answer: the module writes without a bound.
constexpr size_t kAnswerBuffer = 64 * 1024;

std::string Answer(void (*fill)(char*)) {
    std::vector<char> buffer(kAnswerBuffer, '\0');
    fill(buffer.data());
    // Forces an end of string on the last byte, so the conversion stops inside the buffer even if
    // `fill` left no zero.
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

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"version", "print the module's version and build date", Version},
        {"pipes", "print the module's pipe list (number,name;...)", Pipes},
    };
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace veldar::host_tool
