// The module's named codes. Their numbers are what the host, the settings
// file and the platform's tables see, so they never change.
#pragma once

#include <cstdint>

namespace veldar {

// The kind of database a connection string's provider names; it picks the
// SQL dialect of the gateway statements.
enum class GatewayKind : std::uint8_t { Oracle = 0, SqlServer = 1, Odbc = 2, Db2 = 3, Other = 4 };

// A pipe's Version setting: 1 names gateway interface 1.3, any other value 1.0.
inline constexpr std::int32_t kInterface13Version = 1;
constexpr bool IsInterface13(std::int32_t version) {
    return version == kInterface13Version;
}

// The worker loops' fixed pauses.
namespace pause {
// after a failed statement, before the connection is looked at
inline constexpr int kAfterErrorMs = 2000;
// the receive loop: after the uplink pass, and after the failure reports
inline constexpr int kAfterUplinksMs = 2000;
inline constexpr int kAfterReportsMs = 3000;
// between gateway checks while a received row waits to be deleted
inline constexpr int kGatewayRetryMs = 3000;
// the send loop's step while it waits, and after a failed end of a claim
inline constexpr int kSendStepMs = 1200;
// a send cycle that failed: the next one begins no sooner after its start
inline constexpr int kFailedSendCycleSeconds = 60;
// between the send threads a pipe builds at start-up
inline constexpr int kThreadStartGapMs = 200;
}  // namespace pause

// The carrier a mobile number belongs to; also the bit of a pipe's UseLong
// setting (1 << carrier) and the segment code a send thread fetches.
enum class Carrier : std::uint8_t { Mobile = 0, Unicom = 1, Telecom = 2, Other = 3 };

// A worker thread's state, as the is-run exports report it.
enum class WorkerState : std::uint8_t { Created = 0, Running = 1, Finished = 2 };

}  // namespace veldar
