// Whole files for the settings store: what tells one version of a file from the
// next, a whole read, and a replacement that no reader sees half-done.
#pragma once

#include <cstdint>
#include <string>

namespace veldar::os::file_store {

// Changes whenever the file is written, touched or replaced.
struct Identity {
    std::uint64_t volume = 0, file = 0, size = 0;
    std::int64_t modified = 0, changed = 0;
    bool operator==(const Identity&) const = default;
};

enum class State { Missing, Unreadable, Present };

struct Look {
    State state = State::Missing;
    Identity identity;
    std::string error;  // why it cannot be looked at (Unreadable)
};

Look LookAt(const std::string& path);

// The whole content; false, with the reason in `error`, when it cannot be read.
bool ReadAll(const std::string& path, std::string& data, std::string& error);

// Writes `data` into a new file in the same folder, readable and writable by
// its owner only, synced, then puts it in the place of `path`. Throws
// std::runtime_error when that fails; the old file then stays as it was.
void ReplaceAll(const std::string& path, const std::string& data);

}  // namespace veldar::os::file_store
