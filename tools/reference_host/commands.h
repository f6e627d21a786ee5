// The host's commands. Each one drives the module through its exports only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host_record_builder.h"
#include "host_settings.h"
#include "module_loader.h"

namespace veldar::host_tool {

struct CommandContext {
    const HostSettings& settings;
    HostRecords& records;
    const ModuleExports& module;
    std::vector<std::string> args;  // what follows the command's name
    std::FILE* out;                 // logged lines, answers, the summary
    std::FILE* err;                 // errors and the live status line
    bool colours;
};

struct Command {
    const char* name;
    const char* summary;
    int (*run)(CommandContext&);
};

// Every command, in the order the usage text lists them.
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// Opens the platform connection for a command that needs the database; false
// after telling why on `err`.
bool OpenPlatform(CommandContext& c);

// run [--seconds N]: what an operator runs (run_command.cpp).
int Run(CommandContext& c);

}  // namespace veldar::host_tool
