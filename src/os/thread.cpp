#include "os/thread.h"

namespace veldar::os {

Thread::~Thread() {
    Terminate();
    WaitFor();
}

void Thread::Resume() {
    bool expected = false;
    if (!started_.compare_exchange_strong(expected, true)) return;
    hold_ = std::make_unique<ModuleHold>();
    thread_ = std::thread([this] { Run(); });
}

void Thread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thread::Run() noexcept {
    try {
        Execute();
    } catch (...) {
        // a body reports its own errors; nothing may leave the thread
    }
    finished_.store(true, std::memory_order_release);
}

}  // namespace veldar::os
