/*
 * Runs a fixed statement again and again on one query object: both Run overloads only supply the
 * binding step, while Open clears, binds, executes and notes a failure before passing it on.
 */
#include "common/lookup.h"

#include "common/db_mgr.h"

namespace veldar {

void TLookupFailures::Note(const ado::AdoError& error) {
    any_ = true;
    if (lost_.empty() && TDBErrorType::IsConnectionLost(error)) lost_ = error.what();
}

TLookup::TLookup(ado::Connection& connection, std::string name, std::string sql, TLookupFailures* failures)
    : name_(std::move(name)), query_(connection), failures_(failures) {
    query_.SetSql(sql);
    // its callers read the rows before the next lookup runs
    query_.SetKeepRows(false);
}

template <class Bind>
ado::Query& TLookup::Open(Bind bind) {
    // Binding stands inside the try too, so an AdoError raised there is noted like one from the
    // execution.
    try {
        // Values bound for the previous message must go before this one's are added.
        query_.ClearParams();
        bind();
        query_.Open();
    } catch (const ado::AdoError& e) {
        if (failures_) failures_->Note(e);
        throw;
    }
    return query_;
}

ado::Query& TLookup::Run(std::initializer_list<ado::BoundValue> values) {
    return Open([&] {
        for (const ado::BoundValue& v : values) query_.AddParam(v);
    });
}

ado::Query& TLookup::Run(std::string_view text) {
    return Open([&] { query_.AddParam(text); });
}

}  // namespace veldar
