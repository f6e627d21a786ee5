// What the module holds for as long as it is loaded: the channel configuration.
#pragma once

#include "config/untQORNConfig.h"

namespace veldar::host {

// Creates the configuration from its default file and loads it. A file that
// cannot be read leaves the module without configuration (no pipes): the host
// must never be brought down by its channel module's settings.
void ModuleLoad();
// Frees the configuration.
void ModuleUnload();

// The configuration, or null when loading failed or the module is unloaded.
TVELDARConfig* Config();
// The configured pipes; empty without configuration.
TVELDAR& Pipes();

}  // namespace veldar::host
