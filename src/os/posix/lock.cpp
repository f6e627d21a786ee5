#include "os/lock.h"

namespace veldar::os {

void InitLock(TCriticalSection* lock) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // a critical section may be entered again by the thread that holds it
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lock->Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

void DestroyLock(TCriticalSection* lock) {
    pthread_mutex_destroy(&lock->Mutex);
}
void EnterLock(TCriticalSection* lock) {
    pthread_mutex_lock(&lock->Mutex);
}
void LeaveLock(TCriticalSection* lock) {
    pthread_mutex_unlock(&lock->Mutex);
}

}  // namespace veldar::os
