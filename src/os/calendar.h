// The one calendar call that differs between the platforms.
#pragma once

#include <ctime>

namespace veldar::os {

// Local calendar time of `t`, or a zeroed record when it has none.
std::tm LocalCalendar(std::time_t t);

}  // namespace veldar::os
