#include "host/module_state.h"

#include "ado/ado.h"

#include "receive/untReceiveThreadQORN.h"
#include "send/untSendThreadQORN.h"

namespace veldar::host {
namespace {

// A plain pointer: the unload hook runs after the library's static
// destructors, so the state it frees must not have a destructor of its own.
TVELDARConfig* config = nullptr;

}  // namespace

void ModuleLoad() {
    delete config;
    config = nullptr;
    try {
        config = new TVELDARConfig(TVELDARConfig::DefaultPath());
        ado::SetDriverOverrides(config->Drivers());
    } catch (...) {
        config = nullptr;
    }
}

void ModuleUnload() {
    // The host frees both sides before unloading; a side left running would
    // outlive the configuration its threads read.
    send::Shutdown();
    receive::Shutdown();
    delete config;
    config = nullptr;
}

TVELDARConfig* Config() {
    return config;
}

TVELDAR& Pipes() {
    if (config) return config->Pipes();
    static TVELDAR& none = *new TVELDAR;  // outlives the unload hook
    return none;
}

}  // namespace veldar::host
