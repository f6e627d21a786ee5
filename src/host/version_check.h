#pragma once

#include <cstdint>

#include "veldar/host_records.h"

namespace veldar::host {

// The package version check behind CheckVELDARVersion.
bool CheckPackageVersions(std::int32_t window, THostContext* ctx);

}  // namespace veldar::host
