// A clock for tests: time starts at a fixed local moment and every pause
// advances it at once, so loops that wait minutes run in milliseconds.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "os/clock.h"

namespace veldar::test {

class FastClock final : public os::Clock {
  public:
    explicit FastClock(os::DateTime start = {2012, 6, 28, 14, 5, 9, 0}) : now_(os::FromLocal(start)) {}

    TimePoint Now() override { return now_.load(); }
    void SleepMs(int milliseconds) override {
        Advance(std::chrono::milliseconds(milliseconds));
        // let the other threads run, as a real pause would
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void Advance(std::chrono::milliseconds by) {
        TimePoint t = now_.load();
        while (!now_.compare_exchange_weak(t, t + by)) {
        }
        sleptMs_.fetch_add(by.count());
    }
    void Set(const os::DateTime& local) { now_.store(os::FromLocal(local)); }
    long long SleptMs() const { return sleptMs_.load(); }

  private:
    std::atomic<TimePoint> now_;
    std::atomic<long long> sleptMs_{0};
};

// Installs a clock for one scope.
class ScopedClock {
  public:
    explicit ScopedClock(os::Clock& clock) { os::SetClock(&clock); }
    ~ScopedClock() { os::SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace veldar::test
