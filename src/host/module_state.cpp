#include "host/module_state.h"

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
