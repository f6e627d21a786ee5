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
    // Only a fraction of nothing but zeros is cut: "12.000" gives 12, while "12.5" keeps its dot
    // and is refused below.
    if (dot != std::string_view::npos && s.substr(dot + 1).find_first_not_of('0') == std::string_view::npos)
        s = s.substr(0, dot);
    // from_chars takes a minus sign but no plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "12abc" fails; a number too large for 64 bits ends here
    // too, as 22018.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw AdoError("22018", "\"" + *value_ + "\" is not an integer");
    return v;
}

std::int32_t Field::AsInteger() const {
    std::int64_t v = AsInt64();
    if (v < INT32_MIN || v > INT32_MAX) throw AdoError("22003", "\"" + *value_ + "\" is out of range");
    return static_cast<std::int32_t>(v);
}

namespace {

// The shape a server writes, "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or that with
// a fraction of up to nine digits, read by hand; false for any other text.
bool ReadServerDateTime(std::string_view s, os::DateTime& t) {
    auto digits = [&s](size_t at, size_t count, int& out) {
        if (at + count > s.size()) return false;
        out = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    auto is = [&s](size_t at, char c) { return at < s.size() && s[at] == c; };
    if (!digits(0, 4, t.year) || !is(4, '-') || !digits(5, 2, t.month) || !is(7, '-') || !digits(8, 2, t.day))
        return false;
    if (s.size() == 10) return true;
    if (!is(10, ' ') || !digits(11, 2, t.hour) || !is(13, ':') || !digits(14, 2, t.minute) || !is(16, ':') ||
        !digits(17, 2, t.second))
        return false;
    if (s.size() == 19) return true;
    // At least 20 characters are certain here, as the seconds end at 19 and that length has
    // returned, so the subtraction cannot wrap.
    const size_t fraction = s.size() - 20;
    if (!is(19, '.') || fraction < 1 || fraction > 9) return false;
    int ms = 0;
    // the first three digits are the milliseconds, as "12" is 120
    for (size_t i = 0; i < 3; ++i) {
        int d = 0;
        if (i < fraction && !digits(20 + i, 1, d)) return false;
        ms = ms * 10 + d;
    }
    // Digits past the milliseconds are dropped, but each must still be a digit.
    for (size_t i = 3; i < fraction; ++i) {
        int d = 0;
        if (!digits(20 + i, 1, d)) return false;
    }
    t.millisecond = ms;
    return true;
}

}  // namespace

os::DateTime Field::AsDateTime() const {
    if (!value_) throw AdoError("22002", "the field is null");
    os::DateTime t;
    const std::string& s = *value_;
    if (!ReadServerDateTime(s, t)) {
        // The strict reader may have filled some parts before it gave up.
        t = os::DateTime{};
        int frac = 0;
        char fracText[16] = {0};
        // This looser pass also takes parts without leading zeros, such as "2024-1-5 3:04:05".
        // Three parts are a date alone and six or seven a full time; a time without seconds is
        // refused.
        int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%9s", &t.year, &t.month, &t.day, &t.hour,
                            &t.minute, &t.second, fracText);
        if (n != 3 && n < 6) throw AdoError("22007", "\"" + s + "\" is not a date and time");
        if (n == 7) {
            std::string f(fracText);
            // Padded on the right, as the digits are a fraction: "5" becomes "500", and "123456"
            // is cut to "123".
            f = (f + "000").substr(0, 3);
            frac = std::atoi(f.c_str());
        }
        t.millisecond = frac;
    }
    // Both readers check only the shape, so the ranges are checked here for either; second 60 is
    // let through for a leap second.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 60)
        throw AdoError("22007", "\"" + s + "\" is not a date and time");
    return t;
}

namespace detail {

// Reads one column of the current row in pieces, however long it is. False means null, with out
// left empty; an empty text gives true.
bool ReadText(Statement& st, SQLUSMALLINT column, std::string& out) {
    out.clear();
    char chunk[4096];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(st.handle, column, SQL_C_CHAR, chunk, sizeof chunk, &ind);
        if (rc == SQL_NO_DATA) return true;
        if (!Ok(rc)) st.Fail("SQLGetData");
        if (ind == SQL_NULL_DATA) return false;
        // The indicator is the length still to come before this call, and the terminator takes one
        // byte of the chunk. For 5000 bytes the first call tells 5000 and yields 4095, the second
        // tells 905 and ends the loop.
        const bool more = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof chunk);
        out.append(chunk, more ? sizeof chunk - 1 : static_cast<size_t>(ind));
        if (!more) return true;
    }
}

ColumnShape DescribeColumn(Statement& st, SQLUSMALLINT column) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT len = 0, digits = 0, nullable = 0;
    ColumnShape shape;
    if (!Ok(SQLDescribeCol(st.handle, column, name, sizeof name, &len, &shape.type, &shape.size, &digits,
                           &nullable)))
        st.Fail("SQLDescribeCol");
    shape.name = reinterpret_cast<char*>(name);
    return shape;
}

void Cursor::Clear() {
    if (live) {
        // The connection may by now be walking another cursor, whose mark must stay.
        if (live->core->walking == this) live->core->walking = nullptr;
        live->CloseCursor();
        live = nullptr;
    }
    columns = nullptr;
    distinctNames = false;
    nameHint = 0;
    rows.clear();
    position = 0;
    active = false;
    eof = empty = true;
}

void Cursor::Start(Statement& st, SQLSMALLINT count) {
    Reset();
    active = true;
    if (count <= 0) {
        st.CloseCursor();  // opens empty
        return;
    }
    // Described before the cursor points at the columns, since this may replace them all.
    st.Describe(count);
    columns = &st.columns;
    distinctNames = st.distinctNames;
    live = &st;
    st.core->walking = this;
    freeReads = st.core->FreeColumnReads();
    text.resize(columns->size());
    state.assign(columns->size(), kUnread);
    // The first row is fetched at once, so Eof is right before any Next. The empty flag is taken
    // from this fetch alone and does not change as later rows are used up.
    Fetch();
    empty = eof;
}

void Cursor::Fetch() {
    const SQLRETURN rc = SQLFetch(live->handle);
    if (rc == SQL_NO_DATA) {
        Finish();
        return;
    }
    if (!Ok(rc)) live->Fail("SQLFetch");
    // LiveText compares this count with a column's readAt to see whether it was read on
    // neighbouring rows.
    ++live->fetches;
    eof = false;
    // Texts cached for the row before no longer count; bound columns were refilled by SQLFetch
    // itself.
    std::fill(state.begin(), state.end(), kUnread);
    // a driver that reads columns only in their order gets every one, in order
    if (!freeReads)
        for (size_t i = 0; i < text.size(); ++i) ReadUnbound(i);
}

void Cursor::Finish() {
    Statement* st = live;
    // Cleared before the calls below, so the cursor is already at its end even if draining throws.
    live = nullptr;
    eof = true;
    if (st->core->walking == this) st->core->walking = nullptr;
    // A call's output parameters are sure to be filled only once all its results have been passed.
    if (st->procedure) st->DrainResults();
    st->CloseCursor();
}

// Keeps the text and its state for the row, so that a second read of the column need not ask the
// driver, which may hand out the data only once. Driver columns count from 1.
void Cursor::ReadUnbound(size_t i) {
    state[i] = ReadText(*live, static_cast<SQLUSMALLINT>(i + 1), text[i]) ? kText : kNull;
}

// Gives the text of a column on the current row by one of three ways: from the buffer its binding
// filled, from the driver through ReadUnbound, or from the text cached by an earlier read of this
// row. False means null.
bool Cursor::LiveText(size_t i, std::string& out) {
    Column& c = (*columns)[i];
    if (state[i] == kUnread && c.bound) {
        if (c.indicator == SQL_NULL_DATA) {
            out.clear();
            return false;
        }
        if (c.kind != Column::Kind::Text) {
            char digits[24];
            // The number is held unsigned, so a signed column is cast back first: -1 is stored as
            // 18446744073709551615 and must come out as "-1". Twenty characters are the longest
            // result.
            const auto [end, ec] =
                c.kind == Column::Kind::Signed
                    ? std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(c.number))
                    : std::to_chars(digits, digits + sizeof digits, c.number);
            out.assign(digits, end);
            return true;
        }
        // The length must stay below the buffer's size because of the terminator: a buffer of 33
        // holds 32 bytes of text.
        if (c.indicator != SQL_NO_TOTAL && c.indicator < static_cast<SQLLEN>(c.buffer.size())) {
            out.assign(c.buffer.data(), static_cast<size_t>(c.indicator));
            return true;
        }
        // longer than its buffer: read whole, and the buffer widened for the rows to come
        ReadUnbound(i);
        // Half as much again is added, so a text of 100 bytes gives a buffer of 151. The new
        // buffer has a new address and must be bound again; this row is still served from the
        // cached text.
        if (state[i] == kText) c.buffer.assign(text[i].size() + text[i].size() / 2 + 1, '\0');
        Bind(c, i);
    } else if (state[i] == kUnread) {
        ReadUnbound(i);
        // read on the row fetched before as well: from now on it comes with
        // the fetch (a column read on a few rows only is not copied on all)
        if (c.readAt != 0 && c.readAt + 1 == live->fetches) Bind(c, i);
        // Read on fetches 7 and 8, a column is bound during 8 and filled by the driver from 9 on.
        c.readAt = live->fetches;
    }
    if (state[i] == kNull) {
        out.clear();
        return false;
    }
    out.assign(text[i]);
    return true;
}

// The driver keeps these addresses and writes to them at each later fetch, so the column and its
// buffer must not move or be resized without a new binding or an unbind. If the driver refuses,
// bound stays false and the column is read by ReadUnbound.
void Cursor::Bind(Column& c, size_t i) {
    const auto column = static_cast<SQLUSMALLINT>(i + 1);
    if (c.kind != Column::Kind::Text)
        c.bound = Ok(SQLBindCol(live->handle, column,
                                c.kind == Column::Kind::Signed ? SQL_C_SBIGINT : SQL_C_UBIGINT, &c.number,
                                sizeof c.number, &c.indicator));
    else
        c.bound = Ok(SQLBindCol(live->handle, column, SQL_C_CHAR, c.buffer.data(),
                                static_cast<SQLLEN>(c.buffer.size()), &c.indicator));
}

// Copies the current row and all that follow into memory, which ends the walk on the driver. The
// current row becomes row 0, so a reader goes on from where it stood.
void Cursor::Keep() {
    if (!live) return;
    std::vector<Row> kept;
    while (!eof) {
        Row& row = kept.emplace_back(columns->size());
        std::string value;
        for (size_t i = 0; i < row.size(); ++i)
            if (LiveText(i, value)) row[i] = value;
        Fetch();
    }
    rows = std::move(kept);
    position = 0;
    // The last Fetch set eof, which must be taken back for the kept rows.
    eof = rows.empty();
}

void Cursor::Next() {
    if (!active || eof) return;
    if (live) {
        // Fetch may clear live before it throws, so the statement is held here for the Free below.
        Statement* st = live;
        try {
            Fetch();
        } catch (const AdoError&) {
            st->Free();
            throw;
        }
        return;
    }
    ++position;
    eof = position >= rows.size();
}

// Finds the reason a read was refused and always throws; with an open set and a valid index, only
// the end of the rows is left.
void Cursor::Unreadable(int index) const {
    if (!active) throw AdoError("HY010", "the result set is not open");
    if (index < 0 || static_cast<size_t>(index) >= Width())
        throw AdoError("07009", "no column " + std::to_string(index));
    throw AdoError("24000", "the result set is at its end");
}

bool Cursor::TextAt(int index, std::string& out) {
    CheckReadable(index);
    if (live) {
        Statement* st = live;
        try {
            return LiveText(static_cast<size_t>(index), out);
        } catch (const AdoError&) {
            st->Free();
            throw;
        }
    }
    const std::optional<std::string>& value = rows[position][static_cast<size_t>(index)];
    if (!value) {
        out.clear();
        return false;
    }
    out.assign(*value);
    return true;
}

// A shortcut past the text for bound integer columns. An empty result does not mean null: it also
// stands for kept rows, text columns and values that do not fit, for which TextAt has the answer.
std::optional<std::int64_t> Cursor::IntegerAt(int index) {
    CheckReadable(index);
    if (!live) return std::nullopt;
    const size_t i = static_cast<size_t>(index);
    const Column& c = (*columns)[i];
    // A state other than kUnread means the column was read singly on this row; a binding made by
    // that read is filled only at the next fetch, so its number is not this row's.
    if (!c.bound || state[i] != kUnread || c.kind == Column::Kind::Text || c.indicator == SQL_NULL_DATA)
        return std::nullopt;
    // 9223372036854775808 and above have no signed 64-bit form.
    if (c.kind == Column::Kind::Unsigned && c.number > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return static_cast<std::int64_t>(c.number);
}

Field Cursor::ByIndex(int index) {
    std::string value;
    if (!TextAt(index, value)) return Field(std::nullopt);
    return Field(std::move(value));
}

int Cursor::IndexOf(std::string_view name) {
    // callers mostly ask for a row's fields in their order, so the search
    // starts after the last one found; where two columns share a name it
    // starts at the first, which is the one a name stands for
    const size_t width = Width();
    size_t i = distinctNames ? nameHint : 0;
    for (size_t k = 0; k < width; ++k, ++i) {
        // Wraps round to the first column; after a hit on the last one the hint equals the width.
        if (i >= width) i = 0;
        if (!os::SameAscii((*columns)[i].name, name)) continue;
        nameHint = i + 1;
        return static_cast<int>(i);
    }
    throw AdoError("42S22", "field \"" + std::string(name) + "\" not found");
}

}  // namespace detail

DataSet::DataSet(Connection& connection) : rows_(std::make_unique<Rows>(connection.core_)) {}
DataSet::~DataSet() = default;

void DataSet::Close() {
    rows_->cursor.Reset();
    // Covers a statement executed without a live cursor; after a close by Reset it does nothing,
    // as executed is already false.
    rows_->statement.CloseCursor();
}
bool DataSet::Active() const {
    return rows_->cursor.active;
}
bool DataSet::Eof() const {
    return rows_->cursor.eof;
}
// Tells whether the set opened without rows; unlike Eof it stays false once the last row is
// passed.
bool DataSet::IsEmpty() const {
    return rows_->cursor.empty;
}
void DataSet::Next() {
    rows_->cursor.Next();
}
Field DataSet::FieldByName(std::string_view name) const {
    return rows_->cursor.ByIndex(rows_->cursor.IndexOf(name));
}
int DataSet::FieldIndex(std::string_view name) const {
    return rows_->cursor.IndexOf(name);
}
bool DataSet::ReadField(int index, std::string& out) const {
    return rows_->cursor.TextAt(index, out);
}
std::optional<std::int64_t> DataSet::IntegerField(int index) const {
    return rows_->cursor.IntegerAt(index);
}
Field DataSet::FieldByIndex(int index) const {
    return rows_->cursor.ByIndex(index);
}
void DataSet::SetKeepRows(bool keep) {
    rows_->cursor.keep = keep;
}

}  // namespace veldar::ado
