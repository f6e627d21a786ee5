// What one run did, as the platform database saw it: the host counts its own
// run's rows over its own connection, from a baseline taken before the start.
// The columns used beyond the platform contract (the archive's l_id, the
// claim time d_claim) are those of the test stand's platform database; on a
// platform without them a figure stays unknown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veldar::ado {
class Connection;
}

namespace veldar::host_tool {

struct PlatformBaseline {
    std::optional<std::string> since;           // the server's time at the start, "yyyy-mm-dd hh:mm:ss"
    std::optional<std::int64_t> lastArchiveId;  // highest archive row before the start
};

struct PlatformFigures {
    std::optional<std::int64_t> taken;         // messages claimed by this run
    std::optional<std::int64_t> archived;      // parts archived since the start
    std::optional<std::int64_t> handedBack;    // messages of this run waiting again
    std::optional<std::int64_t> stillClaimed;  // messages of this run neither archived nor handed back
};

// Never raises: what cannot be read stays empty.
PlatformBaseline TakeBaseline(ado::Connection& platform);
PlatformFigures CountSince(ado::Connection& platform, const PlatformBaseline& baseline);

}  // namespace veldar::host_tool
