// A statement with '?' parameters, prepared once for as long as its text
// stays the same.
#include "ado/internal.h"

namespace veldar::ado {

struct Query::Impl {
    detail::StatementText sql;
    detail::Binder binder;
};

Query::Query(Connection& connection) : DataSet(connection), impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the whole type to delete it.
Query::~Query() = default;

// Rows of the old text are closed before it changes; the parameters stay until ClearParams.
void Query::SetSql(std::string_view sql) {
    Close();
    impl_->sql.Set(sql);
}
const std::string& Query::Sql() const {
    return impl_->sql.text;
}
void Query::ClearParams() {
    impl_->binder.Clear();
}
void Query::AddParam(BoundValue value) {
    impl_->binder.Put({}, Direction::Input, 0, [&](detail::Slot& s) { s.Assign(value, value.type); });
}
void Query::AddParam(std::string_view text) {
    impl_->binder.Put({}, Direction::Input, 0,
                      [&](detail::Slot& s) { s.AssignText(text, DataType::String, DataType::String); });
}

void Query::Open() {
    detail::Statement& st = rows_->statement;
    st.Execute(impl_->sql, impl_->binder);
    st.Walk(rows_->cursor, st.FirstResultSet());  // no columns: opens empty
}

std::int64_t Query::ExecSQL() {
    return Exec(true);
}

void Query::ExecSQLNoCount() {
    Exec(false);
}

std::int64_t Query::Exec(bool count) {
    detail::Statement& st = rows_->statement;
    const SQLRETURN rc = st.Execute(impl_->sql, impl_->binder);
    SQLLEN affected = 0;
    try {
        // SQL_NO_DATA means that no row was touched, so the count stays 0 unasked. The count is
        // read before the drain, since SQLMoreResults moves on to the next result.
        if (count && rc != SQL_NO_DATA && !detail::Ok(SQLRowCount(st.handle, &affected)))
            st.Fail("SQLRowCount");
        st.DrainResults();
    } catch (const AdoError&) {
        st.Free();
        throw;
    }
    // A driver that has no count answers -1, which callers get as 0.
    return affected < 0 ? 0 : affected;
}

// Inputs 7 and x add " [7, 'x']" to the text; without parameters nothing is added.
std::string Query::Describe() const {
    return impl_->sql.text + impl_->binder.Describe();
}

}  // namespace veldar::ado
