// Fields and the rows of a result set, and what queries and stored
// procedures share.
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "ado/internal.h"
#include "os/ascii.h"

namespace veldar::ado {

std::int64_t Field::AsInt64() const {
    if (!value_) throw AdoError("22002", "the field is null");
    std::string_view s = os::TrimView(*value_);
    // a whole number that the server wrote as a decimal ("12.000")
    size_t dot = s.find('.');
    if (dot != std::string_view::npos && s.substr(dot + 1).find_first_not_of('0') == std::string_view::npos)
        s = s.substr(0, dot);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw AdoError("22018", "\"" + *value_ + "\" is not an integer");
    return v;
}

std::int32_t Field::AsInteger() const {
    std::int64_t v = AsInt64();
    if (v < INT32_MIN || v > INT32_MAX) throw AdoError("22003", "\"" + *value_ + "\" is out of range");
    return static_cast<std::int32_t>(v);
}

os::DateTime Field::AsDateTime() const {
    if (!value_) throw AdoError("22002", "the field is null");
    os::DateTime t;
    const std::string& s = *value_;
    int frac = 0;
    char fracText[16] = {0};
    int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%9s", &t.year, &t.month, &t.day, &t.hour,
                        &t.minute, &t.second, fracText);
    if (n != 3 && n < 6) throw AdoError("22007", "\"" + s + "\" is not a date and time");
    if (n == 7) {
        std::string f(fracText);
        f = (f + "000").substr(0, 3);
        frac = std::atoi(f.c_str());
    }
    t.millisecond = frac;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 60)
        throw AdoError("22007", "\"" + s + "\" is not a date and time");
    return t;
}

namespace detail {

void Cursor::Reset() {
    names.clear();
    rows.clear();
    position = 0;
    active = false;
    eof = empty = true;
}

void Cursor::Load(Statement& st, const std::vector<std::string>& columnNames) {
    names = columnNames;
    rows.clear();
    char chunk[4096];
    for (;;) {
        SQLRETURN rc = SQLFetch(st.handle);
        if (rc == SQL_NO_DATA) break;
        if (!Ok(rc)) st.Fail("SQLFetch");
        std::vector<std::optional<std::string>>& row = rows.emplace_back(names.size());
        for (SQLUSMALLINT i = 1; i <= names.size(); ++i) {
            for (;;) {
                SQLLEN ind = 0;
                rc = SQLGetData(st.handle, i, SQL_C_CHAR, chunk, sizeof chunk, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!Ok(rc)) st.Fail("SQLGetData");
                if (ind == SQL_NULL_DATA) break;
                const bool more = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof chunk);
                std::optional<std::string>& value = row[i - 1];
                if (!value) value.emplace();
                value->append(chunk, more ? sizeof chunk - 1 : static_cast<size_t>(ind));
                if (!more) break;
            }
        }
    }
    active = true;
    position = 0;
    eof = empty = rows.empty();
}

void Cursor::Next() {
    if (!active || eof) return;
    ++position;
    eof = position >= rows.size();
}

Field Cursor::ByIndex(int index) const {
    if (!active) throw AdoError("HY010", "the result set is not open");
    if (index < 0 || static_cast<size_t>(index) >= names.size())
        throw AdoError("07009", "no column " + std::to_string(index));
    if (eof) throw AdoError("24000", "the result set is at its end");
    return Field(rows[position][static_cast<size_t>(index)]);
}

Field Cursor::ByName(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (os::SameAscii(names[i], name)) return ByIndex(static_cast<int>(i));
    throw AdoError("42S22", "field \"" + name + "\" not found");
}

}  // namespace detail

DataSet::DataSet(Connection& connection) : rows_(std::make_unique<Rows>(connection.core_)) {}
DataSet::~DataSet() = default;

void DataSet::Close() {
    rows_->cursor.Reset();
    rows_->statement.CloseCursor();
}
bool DataSet::Active() const {
    return rows_->cursor.active;
}
bool DataSet::Eof() const {
    return rows_->cursor.eof;
}
bool DataSet::IsEmpty() const {
    return rows_->cursor.empty;
}
void DataSet::Next() {
    rows_->cursor.Next();
}
Field DataSet::FieldByName(const std::string& name) const {
    return rows_->cursor.ByName(name);
}
Field DataSet::FieldByIndex(int index) const {
    return rows_->cursor.ByIndex(index);
}

}  // namespace veldar::ado
