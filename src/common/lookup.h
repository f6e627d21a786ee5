// One statement of the uplink router: a fixed text on a query object of its
// own, run with fresh bound values for every message, so the database layer
// can keep it prepared while nothing of its result is kept.
#pragma once

#include <initializer_list>
#include <string>

#include "ado/ado.h"

namespace veldar {

class TLookup {
  public:
    TLookup(ado::Connection& connection, std::string name, std::string sql);

    const std::string& Name() const { return name_; }
    // Runs the statement with `values` bound in order and answers its rows,
    // positioned on the first. Raises ado::AdoError.
    ado::Query& Run(std::initializer_list<ado::BoundValue> values = {});

  private:
    std::string name_;
    ado::Query query_;
};

}  // namespace veldar
