#pragma once

#include <string>

namespace veldar::os {

// The machine's IPv4 address in dotted form: its host name resolved, first IPv4
// address of the answer. Empty text when the name does not resolve.
std::string LocalIPv4Address();

}  // namespace veldar::os
