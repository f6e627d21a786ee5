// The states of a worker thread that the host tests through the is-run exports.
#pragma once

#include <cstdint>

namespace veldar {

enum : std::uint8_t { kStateCreated = 0, kStateRunning = 1, kStateFinished = 2 };

}  // namespace veldar
