/* Compiled as C and as C++ for a 32-bit target: the host records' offset checks
 * in the header are active only there, and this file makes sure they were. */
#include "veldar/exports.h"
#include "veldar/host_records.h"

VELDAR_STATIC_ASSERT(sizeof(void*) == 4, "not a 32-bit target");
VELDAR_STATIC_ASSERT(UINTPTR_MAX == 0xFFFFFFFFu, "the header's offset checks were skipped");
VELDAR_STATIC_ASSERT(sizeof(TByteBool) == 1 && sizeof(TWideChar) == 2, "boolean or wide character size");
