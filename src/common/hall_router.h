// The first step of routing an uplink message: a sender who stands inside an
// interactive hall answers with one of the codes the position offers (the
// current node's children and siblings, the hall's exit and return codes).
// Only reads the hall tables, on the connection given at construction; each
// message sees the hall state of its own moment.
#pragma once

#include <string>

#include "ado/ado.h"
#include "common/lookup.h"
#include "common/route_trail.h"

namespace veldar {

class THallRouter {
  public:
    // `failures` hears of the errors its lookups meet.
    explicit THallRouter(ado::Connection& connection, TLookupFailures* failures = nullptr);

    // False when the sender has no alive hall state (or the text no word):
    // `text` and `hallType` stay as they are. True otherwise: `hallType` is
    // "0" for a hall code, a node's type, "2" for free input under a type-2
    // node (the node's code is put in front of the text), or "-2" when nothing
    // matched; a code glued to the text is cut off as a word of its own when
    // the hall allows it. A database error also answers true, with what was
    // set so far.
    bool RouteByHall(const std::string& mobile, std::string& text, std::string& hallType,
                     TRouteObserver* observer = nullptr);

  private:
    TLookup hallState_;
    TLookup hallCutFlag_;
    TLookup rootCandidates_;
    TLookup currentNode_;
    TLookup nodeCandidates_;
};

}  // namespace veldar
