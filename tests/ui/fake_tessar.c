/* A channel module of the platform for the tests: it reports the pipe list
 * named by VELDAR_FAKE_TESSAR_PIPES, or, with VELDAR_FAKE_TESSAR_FILL set,
 * fills that many bytes without an end. */
#include "fake_export.h"

#include <stdlib.h>
#include <string.h>

FAKE_EXPORT void GetTESSARPipe(char* buffer) {
    const char* fill = getenv("VELDAR_FAKE_TESSAR_FILL");
    if (fill) {
        memset(buffer, '7', (size_t)strtoul(fill, NULL, 10));
        return;
    }
    const char* pipes = getenv("VELDAR_FAKE_TESSAR_PIPES");
    strcpy(buffer, pipes ? pipes : "");
}
