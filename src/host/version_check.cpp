#include "host/version_check.h"

namespace veldar::host {

// Placeholder until the database layer lands: no package is accepted.
bool CheckPackageVersions(std::int32_t, THostContext*) { return false; }

}  // namespace veldar::host
