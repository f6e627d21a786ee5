#include "common/lookup.h"

namespace veldar {

TLookup::TLookup(ado::Connection& connection, std::string name, std::string sql)
    : name_(std::move(name)), query_(connection) {
    query_.SetSql(std::move(sql));
}

ado::Query& TLookup::Run(std::initializer_list<ado::BoundValue> values) {
    query_.ClearParams();
    for (const ado::BoundValue& v : values) query_.AddParam(v);
    query_.Open();
    return query_;
}

}  // namespace veldar
