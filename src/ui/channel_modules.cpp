/*
 * Collects the pipe-list texts of the platform's other channels by walking a fixed table and
 * skipping the modules that are switched off. The built-in channel's text comes straight from the
 * switches; for the others a library is loaded, its export is looked up by name and called with
 * the kind of argument the table gives. Each text is copied into the result before its library
 * goes out of scope.
 */
#include "ui/channel_modules.h"

#include <algorithm>

#include "os/library.h"
#include "veldar/exports.h"

namespace veldar::ui {
namespace {

using PlainPipeList = void(VELDAR_CALL*)(char*);
using ContextPipeList = void(VELDAR_CALL*)(char*, THostContext*);
using IntegerPipeList = void(VELDAR_CALL*)(char*, std::int32_t);

// Argument decides the signature the untyped pointer is cast to, so a table row has to match what
// its export really takes; a mismatch is undefined behaviour.
std::string CallPipeList(const TChannelModule& module, void* function, const THostContext* ctx) {
    std::vector<char> buffer(kPipeListBufferSize, '\0');
    switch (module.Argument) {
        case PipeListArgument::None:
            reinterpret_cast<PlainPipeList>(function)(buffer.data());
            break;
        case PipeListArgument::HostContext:
            reinterpret_cast<ContextPipeList>(function)(buffer.data(), const_cast<THostContext*>(ctx));
            break;
        case PipeListArgument::Integer:
            reinterpret_cast<IntegerPipeList>(function)(buffer.data(), module.IntegerArgument);
            break;
    }
    // Keeps the text up to the first zero byte; a buffer left untouched gives an empty string.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

}  // namespace

const std::vector<TChannelModule>& ChannelModules() {
    static const std::vector<TChannelModule> modules = {
        {1, nullptr, nullptr, PipeListArgument::None, 0, VELDAR_SWITCH_OWN_CHANNEL},
        {3, "TESSAR", "GetTESSARPipe", PipeListArgument::None, 0, VELDAR_SWITCH_TESSAR},
        {5, "MORAVA", "GetMORAVAPipe", PipeListArgument::HostContext, 0, VELDAR_SWITCH_MORAVA},
        {9, "KELPIN", "GetKELPINPipe", PipeListArgument::Integer, 1, VELDAR_SWITCH_KELPIN},
        {12, "OSTRAL", "GetOSTRALPipe", PipeListArgument::None, 0, VELDAR_SWITCH_OSTRAL},
    };
    return modules;
}

std::vector<TChannelPipeList> ReadChannelPipeLists(const THostContext* ctx, const std::string& moduleFolder) {
    std::vector<TChannelPipeList> lists;
    const TModuleSwitches* switches = ctx ? ctx->ModuleSwitches : nullptr;
    if (!switches) return lists;
    for (const TChannelModule& module : ChannelModules()) {
        if (!switches->InUse[module.Switch]) continue;
        if (!module.Library) {
            // A null text still adds an entry, with an empty text, so the channel stays in the
            // list.
            lists.push_back({module.ChannelCode, switches->OwnChannelPipes ? switches->OwnChannelPipes : ""});
            continue;
        }
        const os::Library library(moduleFolder + os::LibraryFileName(module.Library));
        void* function = library.Symbol(module.PipeFunction);
        if (!function) continue;
        lists.push_back({module.ChannelCode, CallPipeList(module, function, ctx)});
    }
    return lists;
}

}  // namespace veldar::ui
