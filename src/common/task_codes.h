// What the first word of an uplink message names when the sender is not
// inside a hall: a task code, a dummy code standing for a task, a pattern of
// dummy codes, a hall task, or such a code glued to the text after it. Only
// reads the platform database, on the connection given at construction; every
// lookup reads afresh, nothing is kept between messages.
#pragma once

#include <string>

#include "ado/ado.h"
#include "common/lookup.h"
#include "common/route_trail.h"

namespace veldar {

// What ResolveTask found behind a code.
struct TTaskResolution {
    bool NeedsAccount = false;  // account words follow the code
    bool DummyFound = false;
    std::string DummyTask;   // the dummy code's task, as the platform stores it
    std::string DummyCode;   // the matched dummy code, upper case (cut to its pattern for workflow tasks)
    std::string DummyParam;  // parameters the dummy code puts in front of the message's own
};

class TTaskCodes {
  public:
    // `failures` hears of the errors its lookups meet.
    explicit TTaskCodes(ado::Connection& connection, TLookupFailures* failures = nullptr);

    // A task code, a plain dummy code of a task, or an active hall task's
    // code. A database error answers false.
    bool IsKnownCode(const std::string& word, TRouteObserver* observer = nullptr);
    // The text with a known code cut off the front of its first word as a
    // word of its own (upper case), when the first word is not itself a known
    // code; otherwise, and after a database error, the text unchanged.
    std::string SplitLeadingCode(const std::string& text, TRouteObserver* observer = nullptr);
    // The task behind `code` and whether account words follow it. `hallType`
    // becomes "-3" for an active hall task that is no ordinary task and is
    // left alone otherwise. A database error ends the lookup with what was
    // found so far.
    TTaskResolution ResolveTask(const std::string& mobile, const std::string& code, std::string& hallType,
                                TRouteObserver* observer = nullptr);

    // 1 when code fits the pattern: subtype 1 an identity number (15 digits,
    // or 17 digits and the right check character), any other subtype a
    // pattern as long as the code ("0" a digit, "1" no digit, else any); 0
    // otherwise. Only digits, ASCII letters, "#", "*" and "-" ever fit.
    static int MatchCodePattern(const std::string& pattern, const std::string& code, int subtype);
    // The 18th character is the check character of the first 17 (ISO 7064
    // MOD 11-2, "X" in upper case only).
    static bool CheckIdNumber(const std::string& text);

  private:
    bool AccountWordsFollow(const std::string& validate, const std::string& mobile, TRouteObserver* observer);

    TLookup taskByCode_;
    TLookup taskValidation_;
    TLookup taskValidationAnyType_;
    TLookup hallTask_;
    TLookup plainDummy_;
    TLookup patternDummies_;
    TLookup accountCount_;
    TLookup splitCandidates_;
};

}  // namespace veldar
