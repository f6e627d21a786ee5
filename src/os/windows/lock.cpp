#include <windows.h>

#include "os/lock.h"

namespace veldar::os {
namespace {

static_assert(sizeof(TRTLCriticalSection) == sizeof(CRITICAL_SECTION) &&
                  alignof(TRTLCriticalSection) == alignof(CRITICAL_SECTION),
              "the host record's critical section is not the system's");

CRITICAL_SECTION* System(TCriticalSection* lock) {
    return reinterpret_cast<CRITICAL_SECTION*>(&lock->Section);
}

}  // namespace

// Windows critical sections may be entered again by the thread that holds them.
void InitLock(TCriticalSection* lock) {
    InitializeCriticalSection(System(lock));
}
void DestroyLock(TCriticalSection* lock) {
    DeleteCriticalSection(System(lock));
}
void EnterLock(TCriticalSection* lock) {
    EnterCriticalSection(System(lock));
}
void LeaveLock(TCriticalSection* lock) {
    LeaveCriticalSection(System(lock));
}

}  // namespace veldar::os
