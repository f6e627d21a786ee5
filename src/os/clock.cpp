/*
 * Supplies the wall clock and converts between time points and local calendar fields. TheClock
 * hands out whichever clock the shared atomic pointer names, and SetClock swaps it; the
 * conversions work only on the values passed in.
 */
#include "os/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

#include "os/calendar.h"

namespace veldar::os {
namespace {

class RealClock final : public Clock {
  public:
    TimePoint Now() override { return std::chrono::system_clock::now(); }
    void SleepMs(int milliseconds) override {
        if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

RealClock realClock;
// Release on store and acquire on load let a thread that sees a newly installed clock also see its
// finished construction.
std::atomic<Clock*> current{&realClock};

}  // namespace

Clock& TheClock() {
    return *current.load(std::memory_order_acquire);
}

void SetClock(Clock* clock) {
    current.store(clock ? clock : &realClock, std::memory_order_release);
}

DateTime ToLocal(Clock::TimePoint t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    int millis = static_cast<int>(ms % 1000);
    // Division cuts towards zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1 ms,
    // which becomes -1 s and 999 ms.
    if (millis < 0) {
        millis += 1000;
        --secs;
    }
    const std::tm tm = LocalCalendar(secs);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis};
}

Clock::TimePoint FromLocal(const DateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative flag leaves mktime to work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    std::time_t secs = std::mktime(&tm);
    return std::chrono::system_clock::from_time_t(secs) + std::chrono::milliseconds(local.millisecond);
}

std::int64_t SecondsBetween(Clock::TimePoint from, Clock::TimePoint to) {
    return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

}  // namespace veldar::os
