// The clock of the tests: it stands still unless moved, every pause moves it
// on at once (so loops that wait minutes run in milliseconds), and a step can
// move it on at every reading.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "os/clock.h"

namespace veldar::test {

class TestClock final : public os::Clock {
  public:
    explicit TestClock(const os::DateTime& start = {2012, 6, 28, 14, 5, 9, 0}) { Set(start); }

    TimePoint Now() override { return TimePoint(std::chrono::milliseconds(millis_.fetch_add(step_.load()))); }
    void SleepMs(int milliseconds) override {
        Advance(milliseconds);
        sleptMs_.fetch_add(milliseconds);
        // let the other threads run, as a real pause would
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    void Set(const os::DateTime& local) {
        millis_.store(
            std::chrono::duration_cast<std::chrono::milliseconds>(os::FromLocal(local).time_since_epoch())
                .count());
    }
    void Set(int y, int mo, int d, int h, int mi, int s, int ms) {
        Set(os::DateTime{y, mo, d, h, mi, s, ms});
    }
    void Advance(std::int64_t milliseconds) { millis_.fetch_add(milliseconds); }
    // Every reading moves the clock on by `milliseconds`.
    void SetStep(int milliseconds) { step_.store(milliseconds); }
    // Milliseconds spent in pauses so far.
    std::int64_t SleptMs() const { return sleptMs_.load(); }

  private:
    std::atomic<std::int64_t> millis_{0};
    std::atomic<int> step_{0};
    std::atomic<std::int64_t> sleptMs_{0};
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
