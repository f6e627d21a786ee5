// A worker thread in the image of the framework thread the module is written
// against: created suspended, configured, resumed; a terminate request that the
// body polls; a wait for the end. It is never freed on its own: its owner
// deletes it, and a derived class calls WaitFor() in its own destructor before
// its members go away.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "os/module_hold.h"

namespace veldar::os {

class Thread {
  public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body; later calls do nothing.
    void Resume();
    void Terminate() { terminated_.store(true, std::memory_order_release); }
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    // True once the body has returned (or escaped with an exception).
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Waits until the body has ended; without a start it returns at once.
    void WaitFor();

  protected:
    virtual void Execute() = 0;

  private:
    void Run() noexcept;

    std::unique_ptr<ModuleHold> hold_;  // taken at the start, given back once the thread has ended
    std::thread thread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace veldar::os
