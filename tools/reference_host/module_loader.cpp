/*
 * Opens the channel module and fills a table of typed function pointers with its exports. Loading
 * works on a local handle and a local table, and the object takes them over only when every export
 * was found, so a failed load leaves an earlier module in use. The pointers are valid only until
 * the object is destroyed or loads again.
 */
#include "module_loader.h"

#include <dlfcn.h>

#include <filesystem>

#include "os/paths.h"

namespace veldar::host_tool {
namespace {

// F is deduced from the field being filled. dlsym looks up a name and knows no signature, so the
// declarations in the header must match the library.
template <class F>
bool Resolve(void* handle, const char* name, F& target, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        error = std::string("the module does not export ") + name;
        return false;
    }
    target = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

Module::~Module() {
    if (handle_) dlclose(handle_);
}

bool Module::Load(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    void* handle = dlopen(os::SystemPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : ("cannot load " + path);
        return false;
    }
    ModuleExports e;
// One word serves as symbol name and field name, so both must be spelled alike. The && chain stops
// at the first missing export, which error then names.
#define VELDAR_RESOLVE(name) Resolve(handle, #name, e.name, error)
    bool ok = VELDAR_RESOLVE(StartVELDARSendThread) && VELDAR_RESOLVE(VELDARSendThreadIsStarting) &&
              VELDAR_RESOLVE(FreeVELDARSendThreadStartingThread) && VELDAR_RESOLVE(VELDARSendThreadIsRun) &&
              VELDAR_RESOLVE(GetVELDARSendCount) && VELDAR_RESOLVE(StopVELDARSendThread) &&
              VELDAR_RESOLVE(FreeVELDARSendThread) && VELDAR_RESOLVE(StartVELDARReceiveThread) &&
              VELDAR_RESOLVE(VELDARReceiveThreadIsRun) && VELDAR_RESOLVE(GetVELDARUpCount) &&
              VELDAR_RESOLVE(GetVELDARFailCount) && VELDAR_RESOLVE(EndVELDARReceiveThread) &&
              VELDAR_RESOLVE(FreeVELDARReceiveThread) && VELDAR_RESOLVE(VELDARUseSend) &&
              VELDAR_RESOLVE(VELDARUseReceive) && VELDAR_RESOLVE(VELDARProcessFail) &&
              VELDAR_RESOLVE(GetVELDARPipe) && VELDAR_RESOLVE(CheckVELDARVersion) &&
              VELDAR_RESOLVE(GetVELDARVersion) && VELDAR_RESOLVE(VELDARSet);
#undef VELDAR_RESOLVE
    if (!ok) {
        dlclose(handle);
        return false;
    }
    if (handle_) dlclose(handle_);
    handle_ = handle;
    exports_ = e;
    return true;
}

std::string DefaultModulePath() {
    const std::string dir = os::HostExecutableDir();
    std::string beside = dir + "libVELDAR.so";
    if (os::FileExists(beside)) return beside;
    // Not checked for existence; a missing file is reported by Load.
    return (std::filesystem::path(dir) / VELDAR_BUILT_MODULE).lexically_normal().string();
}

}  // namespace veldar::host_tool
