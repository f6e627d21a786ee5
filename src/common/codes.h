// The module's named codes. Their numbers are what the host, the settings
// file and the platform's tables see, so they never change.
#pragma once

#include <cstdint>

namespace veldar {

// The kind of database a connection string's provider names; it picks the
// SQL dialect of the gateway statements.
enum class GatewayKind : std::uint8_t { Oracle = 0, SqlServer = 1, Odbc = 2, Db2 = 3, Other = 4 };

// The carrier a mobile number belongs to; also the bit of a pipe's UseLong
// setting (1 << carrier) and the segment code a send thread fetches.
enum class Carrier : std::uint8_t { Mobile = 0, Unicom = 1, Telecom = 2, Other = 3 };

// A worker thread's state, as the is-run exports report it.
enum class WorkerState : std::uint8_t { Created = 0, Running = 1, Finished = 2 };

}  // namespace veldar
