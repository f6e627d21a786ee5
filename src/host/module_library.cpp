// The shared library's own unit. Its code lives in the layers linked into it:
// the exports in veldar_host, the load and unload hooks in veldar_module_entry.
#include "veldar/exports.h"
