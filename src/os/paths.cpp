/*
 * Joins a folder and a name, scanning forwards so that double-byte characters are told apart from
 * separators.
 */
#include "os/paths.h"

#include "os/text.h"

namespace veldar::os {

std::string JoinPath(const std::string& folder, const std::string& name) {
    bool separatorLast = false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const auto c = static_cast<unsigned char>(folder[i]);
        if (IsLeadByte(c) && i + 1 < folder.size()) {
            separatorLast = false;
            ++i;
        } else {
            separatorLast = c == '/' || c == kPathSeparator;
        }
    }
    // An empty folder adds no separator, so a relative name stays relative.
    if (folder.empty() || separatorLast) return folder + name;
    return folder + kPathSeparator + name;
}

}  // namespace veldar::os
