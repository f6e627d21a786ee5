/*
 * Breaks a time stamp into local calendar fields, all zero on failure.
 */
#include "os/calendar.h"

namespace veldar::os {

std::tm LocalCalendar(std::time_t t) {
    std::tm tm{};
    if (localtime_s(&tm, &t) != 0) return std::tm{};
    return tm;
}

}  // namespace veldar::os
