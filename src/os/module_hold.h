// Keeps the module whose code a thread runs loaded for as long as the thread
// lives. A host that unloads the module while one of its threads still runs
// must not take the code away beneath it; on Windows the unload cannot wait
// for the thread either, as a thread's end needs the loader lock that the
// unload holds.
#pragma once

namespace veldar::os {

class ModuleHold {
  public:
    ModuleHold();
    ~ModuleHold();
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;

  private:
    void* module_ = nullptr;
};

}  // namespace veldar::os
