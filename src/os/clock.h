// The clock seam: every reading of the wall clock and every pause of the module
// goes through Clock, so that tests can run loops without waiting real time.
#pragma once

#include <chrono>
#include <cstdint>

namespace veldar::os {

// Local calendar time, milliseconds included.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepMs(int milliseconds) = 0;
};

// The clock in force: the real one unless a test installed its own.
Clock& TheClock();
// Installs `clock` (nullptr restores the real clock). The caller keeps ownership.
void SetClock(Clock* clock);

inline Clock::TimePoint Now() {
    return TheClock().Now();
}
inline void SleepMs(int milliseconds) {
    TheClock().SleepMs(milliseconds);
}

DateTime ToLocal(Clock::TimePoint t);
Clock::TimePoint FromLocal(const DateTime& local);
inline DateTime LocalNow() {
    return ToLocal(Now());
}

// Whole seconds from `from` to `to`, cut towards zero.
std::int64_t SecondsBetween(Clock::TimePoint from, Clock::TimePoint to);

}  // namespace veldar::os
