// One statement of the uplink router: a fixed text on a query object of its
// own, run with fresh bound values for every message, so the database layer
// can keep it prepared while nothing of its result is kept.
#pragma once

#include <initializer_list>
#include <string>

#include "ado/ado.h"

namespace veldar {

// The first lost connection that the lookups of one message met: after it
// every neutral answer of the router says nothing about the message.
class TLookupLoss {
  public:
    void Reset() { error_.clear(); }
    void Note(const ado::AdoError& error);
    // The error's text; empty when no lookup lost the connection.
    const std::string& Error() const { return error_; }

  private:
    std::string error_;
};

class TLookup {
  public:
    // `loss`, when given, hears of every lost connection this lookup meets.
    TLookup(ado::Connection& connection, std::string name, std::string sql, TLookupLoss* loss = nullptr);

    const std::string& Name() const { return name_; }
    // Runs the statement with `values` bound in order and answers its rows,
    // positioned on the first. Raises ado::AdoError.
    ado::Query& Run(std::initializer_list<ado::BoundValue> values = {});

  private:
    std::string name_;
    ado::Query query_;
    TLookupLoss* loss_;
};

}  // namespace veldar
