#include "os/module_hold.h"

namespace veldar::os {

// Nothing to hold here: dlclose runs the module's unload hook, which stops
// its threads and waits for their end before the code goes.
ModuleHold::ModuleHold() = default;
ModuleHold::~ModuleHold() = default;

}  // namespace veldar::os
