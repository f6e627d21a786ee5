// A statement with '?' parameters, prepared once for as long as its text
// stays the same.
#include "ado/internal.h"

namespace veldar::ado {

struct Query::Impl {
    std::string sql;
    detail::Binder binder;
};

Query::Query(Connection& connection) : DataSet(connection), impl_(std::make_unique<Impl>()) {}
Query::~Query() = default;

void Query::SetSql(std::string sql) {
    Close();
    impl_->sql = std::move(sql);
}
const std::string& Query::Sql() const {
    return impl_->sql;
}
void Query::ClearParams() {
    impl_->binder.Clear();
}
void Query::AddParam(BoundValue value) {
    impl_->binder.Add().Assign(value, value.type);
}

void Query::Open() {
    detail::Statement& st = rows_->statement;
    SQLSMALLINT columns = st.Execute(impl_->sql, impl_->binder);
    st.OpenInto(rows_->cursor, columns);  // no columns: opens empty
}

std::int64_t Query::ExecSQL() {
    detail::Statement& st = rows_->statement;
    std::int64_t affected = 0;
    st.Execute(impl_->sql, impl_->binder, &affected);
    st.OpenInto(rows_->cursor, 0);
    rows_->cursor.Reset();
    return affected;
}

std::string Query::Describe() const {
    return impl_->sql + impl_->binder.Describe();
}

}  // namespace veldar::ado
