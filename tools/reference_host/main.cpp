// veldar-host: plays the host SMS service for the VELDAR channel module.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "host_record_builder.h"
#include "host_settings.h"
#include "module_loader.h"
#include "os/paths.h"

namespace {

using namespace veldar::host_tool;

void Usage(std::FILE* out) {
    std::fprintf(out, "usage: veldar-host [--module PATH] [--settings PATH] COMMAND [ARGS]\n\ncommands:\n");
    // The list comes from the command table, so a command added there shows up here by itself.
    for (const Command& c : Commands()) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out,
                 "\n--module    the channel module to load (default: %s)\n"
                 "--settings  the host settings file (default: %s)\n"
                 "\ncheck and run open the platform database named in the settings\n"
                 "([Platform] ConnectionString); run stops cleanly on Ctrl-C or SIGTERM.\n"
                 "route --mobile NUMBER TEXT is the dry run of the uplink router (veldar-route).\n",
                 DefaultModulePath().c_str(), DefaultSettingsPath().c_str());
}

// The uplink router is a unit of the module, not one of its exports, so its
// dry run is the program beside this one, on the same settings file.
int RunRouteProgram(const std::string& settingsPath, const std::vector<std::string>& rest) {
    const std::string program = veldar::os::SystemPath(veldar::os::HostExecutableDir() + "veldar-route");
    std::vector<std::string> args{program, "--settings", veldar::os::SystemPath(settingsPath)};
    // rest[0] is the word route itself and is skipped: "route --mobile 123 hi" passes on --mobile,
    // 123 and hi after the settings path.
    args.insert(args.end(), rest.begin() + 1, rest.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change between this loop and
    // execv. The array has to end in a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // execv returns only when it fails; on success the other program has replaced this process and
    // its exit code is the one the caller sees.
    std::fprintf(stderr, "veldar-host: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

// Sorts the options from the command, loads settings and module, and hands over to the command.
// Exit code 2 means a wrong command line, 1 that the module did not load or the route program
// could not be run; otherwise the command's own result is returned.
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
            (a == "--module" ? modulePath : settingsPath) = veldar::os::PathFromSystem(argv[++i]);
        } else if (rest.empty() && (a == "--help" || a == "-h")) {
            Usage(stdout);
            return 0;
        } else if (rest.empty() && a.rfind("--", 0) == 0) {
            // Applies only before the command word. "run --seconds 5" keeps --seconds for run,
            // because rest already holds a word, while "--seconds 5 run" ends here.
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
    // Handled before the settings are read and the module is loaded, so route works without a
    // loadable module.
    if (rest.front() == "route") return RunRouteProgram(settingsPath, rest);
    const Command* command = FindCommand(rest.front());
    if (!command) {
        std::fprintf(stderr, "veldar-host: unknown command %s\n\n", rest.front().c_str());
        Usage(stderr);
        return 2;
    }

    const HostSettings settings = LoadSettings(settingsPath);
    HostRecords records(settings);
    // Only a warning: the command still runs without its log file.
    if (records.LogFile().OpenFailed)
        std::fprintf(stderr, "veldar-host: cannot open a log file in %s\n", records.LogDirectory().c_str());
    // Declared after records and so destroyed before it: the library is closed while the host's
    // records still exist.
    Module module;
    std::string error;
    if (!module.Load(modulePath, error)) {
        std::fprintf(stderr, "veldar-host: %s\n", error.c_str());
        return 1;
    }
    // Only the presence of NO_COLOR counts, so setting it to an empty value also turns colours
    // off.
    const bool colours = isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr;
    // The command gets its arguments without its own name: "run --seconds 30" leaves --seconds and
    // 30.
    CommandContext context{settings, records, module.Exports(), {rest.begin() + 1, rest.end()},
                           stdout,   stderr,  colours};
    return command->run(context);
}
