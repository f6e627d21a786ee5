// One statement of the uplink router: a fixed text on a query object of its
// own, run with fresh bound values for every message, so the database layer
// can keep it prepared while nothing of its result is kept.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ado/ado.h"

namespace veldar {

// What the lookups of one message met: after a failed lookup the router's
// neutral answers may leave a password in the text unmasked, and after a
// lost connection they say nothing about the message at all.
class TLookupFailures {
  public:
    void Reset() {
        any_ = false;
        lost_.clear();
    }
    void Note(const ado::AdoError& error);
    bool Any() const { return any_; }
    // The first lost connection's error text; empty when there was none.
    const std::string& Lost() const { return lost_; }

  private:
    bool any_ = false;
    std::string lost_;
};

class TLookup {
  public:
    // `failures`, when given, hears of every error this lookup meets.
    TLookup(ado::Connection& connection, std::string name, std::string sql,
            TLookupFailures* failures = nullptr);

    const std::string& Name() const { return name_; }
    // Runs the statement with `values` bound in order and answers its rows,
    // positioned on the first. Raises ado::AdoError.
    ado::Query& Run(std::initializer_list<ado::BoundValue> values = {});
    // The same with one text bound, taken where it stands.
    ado::Query& Run(std::string_view text);

  private:
    template <class Bind>
    ado::Query& Open(Bind bind);

    std::string name_;
    ado::Query query_;
    TLookupFailures* failures_;
};

}  // namespace veldar
