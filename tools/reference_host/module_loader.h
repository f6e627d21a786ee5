// The module as the host reaches it: one shared library and its twenty exports.
#pragma once

#include <string>

#include "veldar/exports.h"

namespace veldar::host_tool {

struct ModuleExports {
    decltype(&::StartVELDARSendThread) StartVELDARSendThread = nullptr;
    decltype(&::VELDARSendThreadIsStarting) VELDARSendThreadIsStarting = nullptr;
    decltype(&::FreeVELDARSendThreadStartingThread) FreeVELDARSendThreadStartingThread = nullptr;
    decltype(&::VELDARSendThreadIsRun) VELDARSendThreadIsRun = nullptr;
    decltype(&::GetVELDARSendCount) GetVELDARSendCount = nullptr;
    decltype(&::StopVELDARSendThread) StopVELDARSendThread = nullptr;
    decltype(&::FreeVELDARSendThread) FreeVELDARSendThread = nullptr;
    decltype(&::StartVELDARReceiveThread) StartVELDARReceiveThread = nullptr;
    decltype(&::VELDARReceiveThreadIsRun) VELDARReceiveThreadIsRun = nullptr;
    decltype(&::GetVELDARUpCount) GetVELDARUpCount = nullptr;
    decltype(&::GetVELDARFailCount) GetVELDARFailCount = nullptr;
    decltype(&::EndVELDARReceiveThread) EndVELDARReceiveThread = nullptr;
    decltype(&::FreeVELDARReceiveThread) FreeVELDARReceiveThread = nullptr;
    decltype(&::VELDARUseSend) VELDARUseSend = nullptr;
    decltype(&::VELDARUseReceive) VELDARUseReceive = nullptr;
    decltype(&::VELDARProcessFail) VELDARProcessFail = nullptr;
    decltype(&::GetVELDARPipe) GetVELDARPipe = nullptr;
    decltype(&::CheckVELDARVersion) CheckVELDARVersion = nullptr;
    decltype(&::GetVELDARVersion) GetVELDARVersion = nullptr;
    decltype(&::VELDARSet) VELDARSet = nullptr;
};

class Module {
  public:
    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the library and resolves every export; false with `error` set when
    // the library or one export is missing (nothing stays loaded then).
    bool Load(const std::string& path, std::string& error);
    const ModuleExports& Exports() const { return exports_; }

  private:
    void* handle_ = nullptr;
    ModuleExports exports_;
};

// libVELDAR.so beside the executable when there is one, else the build tree's
// (by its path relative to the executable's folder).
std::string DefaultModulePath();

}  // namespace veldar::host_tool
