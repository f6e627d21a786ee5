// veldar-host: plays the host SMS service for the VELDAR channel module.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "host_record_builder.h"
#include "host_settings.h"
#include "module_loader.h"

namespace {

using namespace veldar::host_tool;

void Usage(std::FILE* out) {
    std::fprintf(out, "usage: veldar-host [--module PATH] [--settings PATH] COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : Commands()) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out,
                 "\n--module    the channel module to load (default: %s)\n"
                 "--settings  the host settings file (default: %s)\n"
                 "\ncheck and run open the platform database named in the settings\n"
                 "([Platform] ConnectionString); run stops cleanly on Ctrl-C or SIGTERM.\n",
                 DefaultModulePath().c_str(), DefaultSettingsPath().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = DefaultModulePath();
    std::string settingsPath = DefaultSettingsPath();
    // --module and --settings may stand anywhere; other options belong to the command
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--module" || a == "--settings") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "veldar-host: %s needs a value\n\n", a.c_str());
                Usage(stderr);
                return 2;
            }
            (a == "--module" ? modulePath : settingsPath) = argv[++i];
        } else if (rest.empty() && (a == "--help" || a == "-h")) {
            Usage(stdout);
            return 0;
        } else if (rest.empty() && a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "veldar-host: unknown option %s\n\n", a.c_str());
            Usage(stderr);
            return 2;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.empty()) {
        Usage(stderr);
        return 2;
    }
    const Command* command = FindCommand(rest.front());
    if (!command) {
        std::fprintf(stderr, "veldar-host: unknown command %s\n\n", rest.front().c_str());
        Usage(stderr);
        return 2;
    }

    const HostSettings settings = LoadSettings(settingsPath);
    HostRecords records(settings);
    if (records.LogFile().OpenFailed)
        std::fprintf(stderr, "veldar-host: cannot open a log file in %s\n", records.LogDirectory().c_str());
    Module module;
    std::string error;
    if (!module.Load(modulePath, error)) {
        std::fprintf(stderr, "veldar-host: %s\n", error.c_str());
        return 1;
    }
    const bool colours = isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr;
    CommandContext context{settings, records, module.Exports(), {rest.begin() + 1, rest.end()},
                           stdout,   stderr,  colours};
    return command->run(context);
}
