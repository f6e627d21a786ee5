// Load and unload of the DLL. DllMain runs after the statics of every layer
// are made and before they go, so the configuration lives inside their life.
#include <windows.h>

#include "host/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        veldar::host::ModuleLoad();
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Unloaded by FreeLibrary. When the process ends instead, its other
        // threads are gone already, perhaps holding locks: nothing is freed.
        veldar::host::ModuleUnload();
    }
    return TRUE;
}
