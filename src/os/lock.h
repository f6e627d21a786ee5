// The host's critical sections (the log file lock, the display list lock).
#pragma once

#include "veldar/host_records.h"

namespace veldar::os {

void InitLock(TCriticalSection* lock);
void DestroyLock(TCriticalSection* lock);
void EnterLock(TCriticalSection* lock);
void LeaveLock(TCriticalSection* lock);

// Holds a host critical section for one scope; a null lock holds nothing.
class LockGuard {
  public:
    explicit LockGuard(TCriticalSection* lock) : lock_(lock) {
        if (lock_) EnterLock(lock_);
    }
    ~LockGuard() {
        if (lock_) LeaveLock(lock_);
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    TCriticalSection* lock_;
};

}  // namespace veldar::os
