// A fault seam for tests (built with VELDAR_FAULT_SEAM only): the next
// execution of a statement whose text matches a pattern fails with the
// diagnostic chosen, before it reaches the server. Faults a running server
// cannot be made to show on cue (a lost connection at one given statement).
//
//   ado::fault::FailNextExecution({"sendArchive", "08S01", "Communication link failure", 2013});
#pragma once

#ifdef VELDAR_FAULT_SEAM

#include <cstdint>
#include <string>

namespace veldar::ado::fault {

struct Fault {
    std::string pattern;  // ECMAScript regular expression, searched in the text, case-free
    std::string sqlState;
    std::string message;
    std::int32_t nativeCode = 0;
};

// Arms one fault; several armed faults each fire once, in the order armed.
void FailNextExecution(Fault fault);
// Disarms every fault not fired yet; answers how many there were.
int ClearFaults();
// Faults fired since the process began.
int FiredFaults();

}  // namespace veldar::ado::fault

#endif
