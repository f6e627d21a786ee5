// Load and unload of the shared library. This unit is linked behind every other
// one, so the configuration is created after, and freed before, the statics of
// the layers it uses.
#include "host/module_state.h"

namespace {

__attribute__((constructor)) void VeldarModuleLoad() {
    veldar::host::ModuleLoad();
}
__attribute__((destructor)) void VeldarModuleUnload() {
    veldar::host::ModuleUnload();
}

}  // namespace
