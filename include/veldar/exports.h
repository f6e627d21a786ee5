/*
 * The twenty functions that the VELDAR channel module exports to its host.
 * Booleans are one byte (0 or 1), integers signed 32-bit, window handles the
 * host's main window as a 32-bit integer. Text buffers are provided by the
 * caller, who must leave room for the longest answer.
 */
#ifndef VELDAR_EXPORTS_H
#define VELDAR_EXPORTS_H

#include "veldar/host_records.h"

#if defined(_WIN32) && defined(__i386__)
#define VELDAR_CALL __cdecl
#else
#define VELDAR_CALL
#endif

#if defined(VELDAR_BUILDING_MODULE)
#if defined(_WIN32)
#define VELDAR_EXPORT __declspec(dllexport)
#else
#define VELDAR_EXPORT __attribute__((visibility("default")))
#endif
#else
#define VELDAR_EXPORT
#endif

/* Size of the buffer that GetVELDARPipe fills, its terminating NUL included:
 * the module never writes more. A list that would be longer keeps its leading
 * whole "number,name" items and leaves the rest out. Whoever reads the pipe
 * list of another channel module gives it a buffer of at least this size. */
#define VELDAR_PIPE_LIST_SIZE 8192

#ifdef __cplusplus
extern "C" {
#endif

/* send side */
VELDAR_EXPORT void VELDAR_CALL StartVELDARSendThread(THostContext* ctx);
VELDAR_EXPORT TByteBool VELDAR_CALL VELDARSendThreadIsStarting(void);
VELDAR_EXPORT void VELDAR_CALL FreeVELDARSendThreadStartingThread(void);
VELDAR_EXPORT TByteBool VELDAR_CALL VELDARSendThreadIsRun(void);
VELDAR_EXPORT int32_t VELDAR_CALL GetVELDARSendCount(void);
VELDAR_EXPORT void VELDAR_CALL StopVELDARSendThread(void);
VELDAR_EXPORT void VELDAR_CALL FreeVELDARSendThread(void);

/* receive side */
VELDAR_EXPORT void VELDAR_CALL StartVELDARReceiveThread(THostContext* ctx);
VELDAR_EXPORT TByteBool VELDAR_CALL VELDARReceiveThreadIsRun(void);
VELDAR_EXPORT int32_t VELDAR_CALL GetVELDARUpCount(void);
VELDAR_EXPORT int32_t VELDAR_CALL GetVELDARFailCount(void);
VELDAR_EXPORT void VELDAR_CALL EndVELDARReceiveThread(void);
VELDAR_EXPORT void VELDAR_CALL FreeVELDARReceiveThread(void);

/* capabilities and version */
VELDAR_EXPORT TByteBool VELDAR_CALL VELDARUseSend(void);
VELDAR_EXPORT TByteBool VELDAR_CALL VELDARUseReceive(void);
VELDAR_EXPORT TByteBool VELDAR_CALL VELDARProcessFail(void);
VELDAR_EXPORT void VELDAR_CALL GetVELDARPipe(char* buffer);
VELDAR_EXPORT TByteBool VELDAR_CALL CheckVELDARVersion(int32_t window, THostContext* ctx);
VELDAR_EXPORT void VELDAR_CALL GetVELDARVersion(char* buffer);

/* settings */
VELDAR_EXPORT void VELDAR_CALL VELDARSet(int32_t window, THostContext* ctx);

#ifdef __cplusplus
}
#endif

#endif /* VELDAR_EXPORTS_H */
