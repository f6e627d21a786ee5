#include <windows.h>

#include "os/module_hold.h"

namespace veldar::os {
namespace {

const char anchor = 0;  // an address inside this module

}  // namespace

ModuleHold::ModuleHold() {
    HMODULE module = nullptr;
    // One more reference to the module that holds this very function.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&anchor),
                           &module))
        module_ = module;
}

ModuleHold::~ModuleHold() {
    // Released by the host's own calls (the free exports): the host's
    // reference outlives this one, so the module never unloads here.
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

}  // namespace veldar::os
