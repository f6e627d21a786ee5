// The host's display of logged lines: takes what the module queued, prints it
// in the line's colour and frees it.
#pragma once

#include <cstdio>

#include "veldar/host_records.h"

namespace veldar::host_tool {

// Prints every queued entry to `out` (UTF-8; red for errors, green for
// information when `colours` is set) and frees it. Returns how many it showed.
int ShowLogged(TDisplayList* list, std::FILE* out, bool colours);

}  // namespace veldar::host_tool
