/* A channel module of the platform for the tests whose pipe-list export also
 * takes the host record: its pipe names carry the operator's code, and it
 * reports a buffer that did not arrive zeroed. */
#include "fake_export.h"
#include "veldar/host_records.h"

#include <stdio.h>

#define CONTRACT_SIZE 1001

FAKE_EXPORT void GetMORAVAPipe(char* buffer, THostContext* ctx) {
    for (int i = 0; i < CONTRACT_SIZE; ++i) {
        if (buffer[i] != 0) {
            snprintf(buffer, CONTRACT_SIZE, "0,not zeroed");
            return;
        }
    }
    const char* op =
        ctx && ctx->OperatorInfo && ctx->OperatorInfo->OperatorCode ? ctx->OperatorInfo->OperatorCode : "?";
    snprintf(buffer, CONTRACT_SIZE, "4,%s-four;6,six;", op);
}
