#include "host/module_state.h"

#include "send/untSendThreadQORN.h"

#include <memory>

namespace veldar::host {
namespace {

std::unique_ptr<TVELDARConfig> config;

}  // namespace

void ModuleLoad() {
    try {
        config = std::make_unique<TVELDARConfig>(TVELDARConfig::DefaultPath());
    } catch (...) {
        config.reset();
    }
}

void ModuleUnload() {
    // The host frees both sides before unloading; a side left running would
    // outlive the configuration its threads read.
    send::Shutdown();
    config.reset();
}

TVELDARConfig* Config() {
    return config.get();
}

TVELDAR& Pipes() {
    if (config) return config->Pipes();
    static TVELDAR none;
    return none;
}

}  // namespace veldar::host
