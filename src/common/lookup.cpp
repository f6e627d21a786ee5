#include "common/lookup.h"

#include "common/db_mgr.h"

namespace veldar {

void TLookupLoss::Note(const ado::AdoError& error) {
    if (error_.empty() && TDBErrorType::IsConnectionLost(error)) error_ = error.what();
}

TLookup::TLookup(ado::Connection& connection, std::string name, std::string sql, TLookupLoss* loss)
    : name_(std::move(name)), query_(connection), loss_(loss) {
    query_.SetSql(std::move(sql));
}

ado::Query& TLookup::Run(std::initializer_list<ado::BoundValue> values) {
    try {
        query_.ClearParams();
        for (const ado::BoundValue& v : values) query_.AddParam(v);
        query_.Open();
    } catch (const ado::AdoError& e) {
        if (loss_) loss_->Note(e);
        throw;
    }
    return query_;
}

}  // namespace veldar
