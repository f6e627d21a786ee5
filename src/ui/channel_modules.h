// The platform's other channels whose pipes a jam warning can be sent
// through: a fixed table, and the pipe-list texts of those in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "veldar/exports.h"

namespace veldar::ui {

// What a channel module's pipe-list export takes after its buffer.
enum class PipeListArgument { None, HostContext, Integer };

struct TChannelModule {
    std::int32_t ChannelCode;   // the platform's code of the channel
    const char* Library;        // base name of its library, beside the host executable; null: built in
    const char* PipeFunction;   // its pipe-list export
    PipeListArgument Argument;  // the export's further argument
    std::int32_t IntegerArgument;
    int Switch;  // its slot in TModuleSwitches.InUse
};

// In the order the pipe list shows them; this module's own channel is not among them.
const std::vector<TChannelModule>& ChannelModules();

// Pipe lists of other modules are read into a zeroed buffer far above the
// longest pipe list a module may write, and never past its end.
constexpr std::size_t kPipeListBufferSize = 8 * VELDAR_PIPE_LIST_SIZE;

struct TChannelPipeList {
    std::int32_t ChannelCode;
    std::string Text;  // "no,name;no,name", code page 936
};

// The pipe-list texts of the channels switched on in ctx->ModuleSwitches, in
// table order: the built-in channel's from the switches themselves, each
// module's from its export, its library loaded from `moduleFolder`. A library
// or export that cannot be found contributes nothing.
std::vector<TChannelPipeList> ReadChannelPipeLists(const THostContext* ctx, const std::string& moduleFolder);

}  // namespace veldar::ui
