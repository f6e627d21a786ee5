// The database layer over unixODBC: one process-wide ODBC 3 environment, RAII
// over every connection and statement handle.
#include "ado/ado.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "os/paths.h"

namespace veldar::ado {

// The base class is built before sqlState_, so the text is composed while sqlState still holds its
// value and the move comes afterwards. A five-character state makes a prefix of eight characters,
// as in "[IM002] ", and Core::Open relies on that length when it strips the prefix.
AdoError::AdoError(std::string sqlState, const std::string& message)
    : std::runtime_error("[" + sqlState + "] " + message), sqlState_(std::move(sqlState)) {}

namespace {

constexpr int kLoginTimeoutSeconds = 10;

// SQL_SUCCESS_WITH_INFO has to count as success, because SQLGetData reports a partly read long
// value that way. SQL_NO_DATA does not pass, so callers for whom it is a normal answer test for it
// separately.
bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Folds just the letters a to z, so the result does not depend on the process locale; other bytes
// must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
               return up(x) == up(y);
           });
}

// Every diagnostic record of the handle as "[STATE] message; [STATE] message".
[[noreturn]] void Raise(SQLSMALLINT type, SQLHANDLE handle, const char* action) {
    // The first record's state is kept apart and left out of the text, since AdoError puts it in
    // front itself. Later records carry their own state. A null handle skips the loop and ends in
    // the HY000 error that names the action.
    std::string firstState, text;
    for (SQLSMALLINT i = 1; handle != nullptr; ++i) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &len);
        if (!Ok(rc)) break;
        std::string s(reinterpret_cast<char*>(state));
        std::string m(reinterpret_cast<char*>(message));
        if (firstState.empty()) {
            firstState = s;
            text = m;
        } else {
            text += "; [" + s + "] " + m;
        }
    }
    if (firstState.empty()) throw AdoError("HY000", std::string(action) + " failed without a diagnostic");
    throw AdoError(firstState, text);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* action) {
    if (!Ok(rc)) Raise(type, handle, action);
}

SQLHENV Environment() {
    struct Env {
        SQLHENV handle = nullptr;
        Env() {
            if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) handle = nullptr;
            if (handle)
                SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        }
        ~Env() {
            if (handle) SQLFreeHandle(SQL_HANDLE_ENV, handle);
        }
    };
    // Built on first use, with the language guaranteeing a single initialisation even when several
    // threads arrive together. If allocation failed then, the null handle stays and each later
    // call throws HY001 again.
    static Env env;
    if (!env.handle) throw AdoError("HY001", "the ODBC environment could not be allocated");
    return env.handle;
}

// The value of a key of an ODBC connection string, braces removed.
std::string OdbcValue(const std::string& odbc, const char* key) {
    size_t pos = 0;
    while (pos < odbc.size()) {
        size_t eq = odbc.find('=', pos);
        if (eq == std::string::npos) break;
        std::string k = odbc.substr(pos, eq - pos);
        while (!k.empty() && k.front() == ' ') k.erase(0, 1);
        while (!k.empty() && k.back() == ' ') k.pop_back();
        size_t end;
        std::string v;
        // A braced value may contain semicolons, so the search for the next separator starts at
        // the closing brace: "Driver={A;B};Server=x" gives "A;B" for Driver, and the scan goes on
        // at Server. Without a closing brace the value runs to the end of the string.
        if (eq + 1 < odbc.size() && odbc[eq + 1] == '{') {
            size_t close = odbc.find('}', eq + 2);
            if (close == std::string::npos) close = odbc.size();
            v = odbc.substr(eq + 2, close - eq - 2);
            end = odbc.find(';', close);
        } else {
            end = odbc.find(';', eq + 1);
            v = odbc.substr(eq + 1, (end == std::string::npos ? odbc.size() : end) - eq - 1);
        }
        if (SameName(k, key)) return v;
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return {};
}

// A driver that is neither installed nor a library path fails here, before
// the driver manager answers with its misleading "data source not found".
void RequireUsableDriver(const std::string& odbc) {
    const std::string driver = OdbcValue(odbc, "Driver");
    if (driver.empty()) {
        if (OdbcValue(odbc, "DSN").empty() && OdbcValue(odbc, "FILEDSN").empty())
            throw AdoError("IM002", "the connection string names no ODBC driver and no data source");
        return;
    }
    // A slash marks the driver as a library path, which is checked on disk. Any other name must
    // match an entry that the driver manager lists, compared without regard to case.
    if (driver.find('/') != std::string::npos) {
        if (!os::FileExists(driver))
            throw AdoError("IM002", "ODBC driver library \"" + driver + "\" not found");
        return;
    }
    SQLHENV env = Environment();
    SQLCHAR name[256], attrs[1024];
    SQLSMALLINT nameLen = 0, attrLen = 0;
    std::string known;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (Ok(SQLDrivers(env, direction, name, sizeof name, &nameLen, attrs, sizeof attrs, &attrLen))) {
        direction = SQL_FETCH_NEXT;
        std::string n(reinterpret_cast<char*>(name));
        if (SameName(n, driver)) return;
        // The names passed over are collected so that the error can tell the operator which
        // drivers could have been used.
        known += (known.empty() ? "" : ", ") + n;
    }
    throw AdoError("IM002", "ODBC driver \"" + driver + "\" is not installed (installed: " +
                                (known.empty() ? std::string("none") : known) + ")");
}

std::string Quoted(const std::optional<std::string>& v) {
    return v ? "'" + *v + "'" : "NULL";
}

std::string DescribeValue(const BoundValue& v) {
    if (v.type == DataType::Integer) return std::to_string(v.integer);
    return Quoted(v.text);
}

}  // namespace

namespace detail {

struct Statement;
struct Cursor;

// What a Connection and its statements share; outlives the Connection object
// while a statement still refers to it.
struct Core {
    std::string connectionString;
    SQLHDBC dbc = nullptr;
    bool borrowed = false;
    // Non-owning pointers. A Statement enters itself on construction and leaves in its destructor,
    // and it holds a shared_ptr to this Core, so an entry cannot outlast the statement it points
    // to.
    std::set<Statement*> statements;

    ~Core() { Close(); }
    void Open();
    void Close();
};

// One statement handle, freed before its connection goes.
struct Statement {
    std::shared_ptr<Core> core;
    SQLHSTMT handle = nullptr;
    Cursor* rows = nullptr;  // the owner's result set, closed with the handle

    explicit Statement(std::shared_ptr<Core> c) : core(std::move(c)) { core->statements.insert(this); }
    ~Statement() {
        // Detaches the cursor first, so that Free releases the handle without reaching into a
        // result set that belongs to someone else.
        rows = nullptr;
        Free();
        core->statements.erase(this);
    }
    void Free();
    // Each execution starts with a fresh handle, so no bindings or pending results carry over from
    // the previous one. Core::Open is called here, which means that running a statement connects
    // on demand and callers need not open the connection first.
    void Allocate() {
        Free();
        core->Open();
        Check(SQLAllocHandle(SQL_HANDLE_STMT, core->dbc, &handle), SQL_HANDLE_DBC, core->dbc,
              "SQLAllocHandle");
        core->statements.insert(this);
    }
    [[noreturn]] void Fail(const char* action) { Raise(SQL_HANDLE_STMT, handle, action); }
};

void Core::Open() {
    // An existing handle, borrowed or own, makes this a no-op. A borrowed connection without a
    // handle is refused rather than replaced by a new login, because its handle can come from the
    // host alone.
    if (dbc) return;
    if (borrowed) throw AdoError("08003", "the borrowed connection handle is null");
    const std::string odbc = ToOdbcConnectionString(connectionString);
    RequireUsableDriver(odbc);
    SQLHENV env = Environment();
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
    // The timeout must be set before SQLDriverConnect, since it governs that very call.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    SQLCHAR out[2048];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(odbc.c_str())),
                                    SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
        // The member is cleared before the error is raised, so Connected answers false and a later
        // Open tries again. The failed handle itself is freed only after Raise has read its
        // diagnostics, which would be gone with it.
        SQLHDBC failed = dbc;
        dbc = nullptr;
        try {
            Raise(SQL_HANDLE_DBC, failed, "SQLDriverConnect");
        } catch (const AdoError& e) {
            SQLFreeHandle(SQL_HANDLE_DBC, failed);
            // For IM002 with a DSN the message is rebuilt to name the data source. Dropping eight
            // characters removes the old "[IM002] " prefix, which the new AdoError adds again.
            const std::string dsn = OdbcValue(odbc, "DSN");
            if (e.SqlState() == "IM002" && !dsn.empty())
                throw AdoError("IM002", std::string(e.what()).substr(8) + " (data source \"" + dsn + "\")");
            throw;
        }
    }
}

// Statement handles must go before SQLDisconnect, which would otherwise release them behind the
// backs of their owners. Statement::Free leaves the set unchanged, so the loop's iterator stays
// valid. For a borrowed connection the handle is merely forgotten, not disconnected.
void Core::Close() {
    // the statements and result sets of this connection close with it
    for (Statement* st : statements) st->Free();
    if (!dbc) return;
    if (!borrowed) {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    dbc = nullptr;
}

// Parameters as bound for one execution; buffers stay put until the next.
struct Binder {
    struct Slot {
        BoundValue value;
        Direction direction = Direction::Input;
        int size = 0;
        std::string name;
        std::vector<char> buffer;
        std::int64_t integer = 0;
        SQLLEN indicator = 0;
    };
    // Bind gives the driver the addresses of integer, buffer and indicator inside these slots.
    // Between Bind and the last read of an output, no slot may be added, removed or moved, or the
    // driver would write to stale memory.
    std::vector<Slot> slots;

    void Bind(Statement& st) {
        SQLUSMALLINT n = 0;
        for (Slot& s : slots) {
            ++n;
            const bool out = s.direction == Direction::Output;
            const SQLSMALLINT io = out ? SQL_PARAM_OUTPUT : SQL_PARAM_INPUT;
            SQLRETURN rc;
            // An integer travels by value from the slot's own copy. As an input it has indicator
            // 0, so it is not sent as NULL; text is the form that can carry a NULL.
            if (s.value.type == DataType::Integer) {
                s.integer = s.value.integer;
                s.indicator = out ? SQL_NULL_DATA : 0;
                rc = SQLBindParameter(st.handle, n, io, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &s.integer, 0,
                                      &s.indicator);
            } else {
                const std::string text = s.value.text.value_or(std::string());
                // a declared size never cuts a longer value
                size_t capacity =
                    std::max<size_t>({text.size(), static_cast<size_t>(std::max(s.size, 0)), 1});
                // The length of an output is unknown at this point, so it gets room for at least
                // 8000 bytes plus the terminating NUL: a declared size of 20 still yields a buffer
                // of 8001. An input uses the larger of its text and its declared size, with a
                // floor of 1 because drivers may reject a zero column size.
                if (out) capacity = std::max<size_t>(capacity, 8000);
                s.buffer.assign(capacity + 1, '\0');
                std::memcpy(s.buffer.data(), text.data(), text.size());
                // an output goes in as NULL: the driver sends it with the call
                s.indicator = (out || !s.value.text) ? SQL_NULL_DATA : static_cast<SQLLEN>(text.size());
                // Dates are handed over as text and converted on the way to the timestamp type.
                // The column size 19 is the length of a value such as "2012-06-28 00:00:00".
                const bool date = s.value.type == DataType::DateTime;
                rc = SQLBindParameter(st.handle, n, io, SQL_C_CHAR, date ? SQL_TYPE_TIMESTAMP : SQL_VARCHAR,
                                      date ? 19 : capacity, 0, s.buffer.data(),
                                      static_cast<SQLLEN>(s.buffer.size()), &s.indicator);
            }
            if (!Ok(rc)) st.Fail("SQLBindParameter");
        }
    }

    // Builds the suffix for log texts. Two unnamed inputs 7 and abc give " [7, 'abc']", a named
    // output shows as "name=OUT", and without slots the result is empty.
    std::string Describe() const {
        std::string d;
        for (size_t i = 0; i < slots.size(); ++i) {
            d += i ? ", " : " [";
            if (!slots[i].name.empty()) d += slots[i].name + "=";
            d += slots[i].direction == Direction::Output ? "OUT" : DescribeValue(slots[i].value);
        }
        if (!slots.empty()) d += "]";
        return d;
    }
};

// The rows of a result set, read whole when it opens: the connection is free
// for other statements while the rows are walked (a send loop archives each
// fetched message on the connection it fetched them from).
struct Cursor {
    std::vector<std::string> names;
    std::vector<std::vector<std::optional<std::string>>> rows;
    size_t position = 0;
    // The flag empty records whether the load found any rows and does not change while walking,
    // whereas eof follows position. After stepping past the last of two rows, eof is true and
    // empty is still false.
    bool active = false, eof = true, empty = true;

    void Reset() {
        names.clear();
        rows.clear();
        position = 0;
        active = false;
        eof = empty = true;
    }

    // Reads the statement's current result set (columns known) to its end.
    void Load(Statement& st, SQLSMALLINT columns) {
        names.clear();
        rows.clear();
        for (SQLUSMALLINT i = 1; i <= columns; ++i) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!Ok(SQLDescribeCol(st.handle, i, name, sizeof name, &len, &type, &size, &digits, &nullable)))
                st.Fail("SQLDescribeCol");
            names.emplace_back(reinterpret_cast<char*>(name));
        }
        // FetchOne appends one row per call until the driver has no more. The first row is then
        // current at once, so callers read it before their first Next.
        while (FetchOne(st)) {
        }
        active = true;
        position = 0;
        eof = empty = rows.empty();
    }

    bool FetchOne(Statement& st) {
        SQLRETURN rc = SQLFetch(st.handle);
        if (rc == SQL_NO_DATA) return false;
        if (!Ok(rc)) st.Fail("SQLFetch");
        std::vector<std::optional<std::string>> row(names.size());
        for (SQLUSMALLINT i = 1; i <= names.size(); ++i) {
            std::string value;
            char chunk[4096];
            // Long values arrive in pieces of 4095 bytes, as the driver uses the last byte of the
            // chunk for a NUL. For 10000 bytes the indicator reads 10000, 5905 and 1810 on
            // successive calls, and the appended pieces are 4095, 4095 and 1810. A NULL leaves the
            // entry without a value, while an empty text is stored as an empty string.
            for (;;) {
                SQLLEN ind = 0;
                rc = SQLGetData(st.handle, i, SQL_C_CHAR, chunk, sizeof chunk, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!Ok(rc)) st.Fail("SQLGetData");
                if (ind == SQL_NULL_DATA) break;
                const bool more = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof chunk);
                value.append(chunk, more ? sizeof chunk - 1 : static_cast<size_t>(ind));
                row[i - 1] = value;
                if (!more) break;
            }
        }
        rows.push_back(std::move(row));
        return true;
    }

    void Next() {
        if (!active || eof) return;
        ++position;
        eof = position >= rows.size();
    }

    // Indexes count from 0, unlike the ODBC column numbers used while loading. With three columns,
    // index 3 fails with 07009, and that check comes before the one for the end of the rows.
    Field ByIndex(int index) const {
        if (!active) throw AdoError("HY010", "the result set is not open");
        if (index < 0 || static_cast<size_t>(index) >= names.size())
            throw AdoError("07009", "no column " + std::to_string(index));
        if (eof) throw AdoError("24000", "the result set is at its end");
        return Field(rows[position][static_cast<size_t>(index)]);
    }

    // The first matching column wins when names repeat. Reset clears the names, so asking a closed
    // result set ends in 42S22 rather than in the HY010 of ByIndex.
    Field ByName(const std::string& name) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (SameName(names[i], name)) return ByIndex(static_cast<int>(i));
        throw AdoError("42S22", "field \"" + name + "\" not found");
    }
};

// Freeing also resets the attached cursor, so closing a connection empties the data sets on it.
// OpenInto has to detach the cursor first to keep its rows.
void Statement::Free() {
    if (rows) rows->Reset();
    if (handle) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        handle = nullptr;
    }
}

// Runs a prepared statement; answers the number of columns of the first
// result set that has any (0 when none).
SQLSMALLINT Run(Statement& st, const std::string& sql, Binder& binder) {
    st.Allocate();
    if (!Ok(SQLPrepare(st.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
        st.Fail("SQLPrepare");
    binder.Bind(st);
    SQLRETURN rc = SQLExecute(st.handle);
    // SQL_NO_DATA is a normal answer here: ODBC 3 gives it for an update or delete that touched no
    // rows.
    if (rc != SQL_NO_DATA && !Ok(rc)) st.Fail("SQLExecute");
    for (;;) {
        SQLSMALLINT columns = 0;
        if (!Ok(SQLNumResultCols(st.handle, &columns))) st.Fail("SQLNumResultCols");
        if (columns > 0) return columns;
        // Results without columns, such as the row count of an insert that precedes a select, are
        // skipped. On return the handle still stands on the result found, and the caller has to
        // read it and free the statement.
        rc = SQLMoreResults(st.handle);
        if (rc == SQL_NO_DATA) return 0;
        if (!Ok(rc)) st.Fail("SQLMoreResults");
    }
}

// Reads the first result set with columns, discards the rest and frees the
// statement.
void OpenInto(Statement& st, Cursor& cursor, SQLSMALLINT columns) {
    if (columns > 0) cursor.Load(st, columns);
    // Set even when there were no columns, so a command that returns no rows leaves an open, empty
    // data set instead of a closed one.
    cursor.active = true;
    while (Ok(SQLMoreResults(st.handle))) {
    }
    Cursor* keep = st.rows;
    st.rows = nullptr;  // the rows stay readable after the handle goes
    st.Free();
    st.rows = keep;
}

}  // namespace detail

// ---------------------------------------------------------------- Field

namespace {
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::int64_t Field::AsInt64() const {
    if (!value_) throw AdoError("22002", "the field is null");
    std::string_view s = TrimView(*value_);
    // a whole number that the server wrote as a decimal ("12.000")
    size_t dot = s.find('.');
    if (dot != std::string_view::npos && s.substr(dot + 1).find_first_not_of('0') == std::string_view::npos)
        s = s.substr(0, dot);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is removed by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must have been consumed: "12.5" stops at the point and fails, and so does a
    // number too large for 64 bits.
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
    // Three fields are a bare date, six a date with time, and seven add a fraction. Four or five
    // mean a time that breaks off, which is refused.
    if (n != 3 && n < 6) throw AdoError("22007", "\"" + s + "\" is not a date and time");
    if (n == 7) {
        std::string f(fracText);
        // Padding and cutting to three digits turns the fraction into milliseconds: "5" becomes
        // "500" and "123456" becomes "123".
        f = (f + "000").substr(0, 3);
        frac = std::atoi(f.c_str());
    }
    t.millisecond = frac;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 60)
        throw AdoError("22007", "\"" + s + "\" is not a date and time");
    return t;
}

// ---------------------------------------------------------------- Connection

Connection::Connection() : core_(std::make_shared<detail::Core>()) {}
Connection::~Connection() {
    // Closes explicitly instead of waiting for the last reference, because data sets may still
    // hold the shared Core. Their statements are freed and their rows reset at this moment.
    core_->Close();
}

std::unique_ptr<Connection> Connection::Borrow(void* odbcConnectionHandle, std::string connectionString) {
    auto c = std::make_unique<Connection>();
    c->core_->borrowed = true;
    // With the handle already in place, Open returns at once and never logs in, so the connection
    // string is kept just for ConnectionString to answer. The host must keep its handle open as
    // long as statements run on it.
    c->core_->dbc = static_cast<SQLHDBC>(odbcConnectionHandle);
    c->core_->connectionString = std::move(connectionString);
    return c;
}

void Connection::SetConnectionString(std::string connectionString) {
    // Read at the next login; a connection that is already open goes on unchanged until it is
    // closed.
    core_->connectionString = std::move(connectionString);
}
const std::string& Connection::ConnectionString() const {
    return core_->connectionString;
}
void Connection::Open() {
    core_->Open();
}
void Connection::Close() {
    if (core_->borrowed) {
        // the host's handle stays open; only our statements go
        for (detail::Statement* st : core_->statements) st->Free();
        // Returning here keeps the borrowed handle, so Connected stays true and new statements can
        // run, whereas Core::Close would forget it for good.
        return;
    }
    core_->Close();
}
bool Connection::Connected() const {
    return core_->dbc != nullptr;
}
void* Connection::Handle() const {
    return core_->dbc;
}

// ---------------------------------------------------------------- DataSet

struct DataSet::Rows {
    detail::Cursor cursor;  // first: outlives the statement that resets it
    detail::Statement statement;
    explicit Rows(std::shared_ptr<detail::Core> core) : statement(std::move(core)) {
        statement.rows = &cursor;
    }
};

DataSet::DataSet(Connection& connection) : rows_(std::make_unique<Rows>(connection.core_)) {}
DataSet::~DataSet() = default;

void DataSet::Close() {
    rows_->cursor.Reset();
    rows_->statement.Free();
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

// ---------------------------------------------------------------- Query

struct Query::Impl {
    std::string sql;
    std::vector<BoundValue> params;
    detail::Binder binder;
};

Query::Query(Connection& connection) : DataSet(connection), impl_(std::make_unique<Impl>()) {}
Query::~Query() = default;

void Query::SetSql(std::string sql) {
    // The rows of the old statement go, but the parameters stay. Call ClearParams before adding
    // those of a new statement, or they pile up behind the old ones.
    Close();
    impl_->sql = std::move(sql);
}
const std::string& Query::Sql() const {
    return impl_->sql;
}
void Query::ClearParams() {
    impl_->params.clear();
}
void Query::AddParam(BoundValue value) {
    impl_->params.push_back(std::move(value));
}

namespace {
// The slots are unnamed inputs in the order of AddParam, and that order alone matches them to the
// question marks in the SQL.
void Load(detail::Binder& binder, const std::vector<BoundValue>& params) {
    binder.slots.clear();
    for (const BoundValue& v : params) {
        detail::Binder::Slot s;
        s.value = v;
        binder.slots.push_back(std::move(s));
    }
}
}  // namespace

void Query::Open() {
    Close();
    Load(impl_->binder, impl_->params);
    SQLSMALLINT columns = detail::Run(rows_->statement, impl_->sql, impl_->binder);
    detail::OpenInto(rows_->statement, rows_->cursor, columns);  // no columns: opens empty
}

std::int64_t Query::ExecSQL() {
    Close();
    Load(impl_->binder, impl_->params);
    detail::Statement& st = rows_->statement;
    st.Allocate();
    if (!Ok(SQLPrepare(st.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(impl_->sql.c_str())),
                       SQL_NTS)))
        st.Fail("SQLPrepare");
    impl_->binder.Bind(st);
    SQLRETURN rc = SQLExecute(st.handle);
    if (rc != SQL_NO_DATA && !Ok(rc)) st.Fail("SQLExecute");
    SQLLEN rows = 0;
    // The count must be read before SQLMoreResults moves on, so it is that of the first result. An
    // execution that ends in SQL_NO_DATA keeps 0, and a driver's -1 for an unknown count is
    // answered as 0 below.
    if (rc != SQL_NO_DATA && !Ok(SQLRowCount(st.handle, &rows))) st.Fail("SQLRowCount");
    while (Ok(SQLMoreResults(st.handle))) {
    }
    st.Free();
    return rows < 0 ? 0 : rows;
}

std::string Query::Describe() const {
    // A separate binder is filled from the current parameters, so describing a query leaves the
    // buffers of its last execution untouched.
    detail::Binder b;
    Load(b, impl_->params);
    return impl_->sql + b.Describe();
}

// ---------------------------------------------------------------- StoredProc

struct StoredProc::Impl {
    std::string name;
    detail::Binder binder;
    std::vector<std::optional<std::string>> outputs;  // per slot, after ExecProc

    // One question mark per slot: two slots give "{call name(?, ?)}", none gives "{call name()}".
    // Parameters are therefore passed by position, in the order of the CreateParameter calls, and
    // their names serve for lookup and display.
    std::string CallText() const {
        std::string s = "{call " + name + "(";
        for (size_t i = 0; i < binder.slots.size(); ++i) s += i ? ", ?" : "?";
        return s + ")}";
    }
};

StoredProc::StoredProc(Connection& connection, std::string procName)
    : DataSet(connection), impl_(std::make_unique<Impl>()) {
    impl_->name = std::move(procName);
}
StoredProc::~StoredProc() = default;

void StoredProc::SetProcName(std::string name) {
    Close();
    impl_->name = std::move(name);
}
const std::string& StoredProc::ProcName() const {
    return impl_->name;
}
void StoredProc::ClearParameters() {
    impl_->binder.slots.clear();
    impl_->outputs.clear();
}

void StoredProc::CreateParameter(const std::string& name, DataType type, Direction direction, int size,
                                 BoundValue value) {
    detail::Binder::Slot s;
    s.name = name;
    s.direction = direction;
    s.size = size;
    s.value = std::move(value);
    // The type argument overrides the one inside the value, and Bind chooses the buffer and SQL
    // type by it.
    s.value.type = type;
    impl_->binder.slots.push_back(std::move(s));
}

void StoredProc::ExecProc() {
    Close();
    detail::Statement& st = rows_->statement;
    auto& slots = impl_->binder.slots;
    SQLSMALLINT columns = detail::Run(st, impl_->CallText(), impl_->binder);
    impl_->outputs.assign(slots.size(), std::nullopt);
    std::vector<bool> seen(slots.size(), false);
    // result sets of the procedure: a driver that keeps output parameters out
    // of the bound buffers finds them here under their own names
    while (columns > 0) {
        detail::Cursor c;
        c.Load(st, columns);
        // Output values are taken from the first row of a result set. Once a result set has
        // supplied one, seen keeps later sets from replacing it, and an empty set supplies
        // nothing.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].direction != Direction::Output || seen[i] || c.eof) continue;
            for (size_t k = 0; k < c.names.size(); ++k) {
                if (SameName(c.names[k], slots[i].name)) {
                    impl_->outputs[i] = c.rows[0][k];
                    seen[i] = true;
                }
            }
        }
        SQLRETURN rc = SQLMoreResults(st.handle);
        if (rc == SQL_NO_DATA) break;
        if (!Ok(rc)) st.Fail("SQLMoreResults");
        columns = 0;
        // Moves on to the next result that has columns. When the driver runs out first, columns
        // stays 0 and that ends the outer loop too.
        while (columns == 0) {
            if (!Ok(SQLNumResultCols(st.handle, &columns))) st.Fail("SQLNumResultCols");
            if (columns > 0) break;
            rc = SQLMoreResults(st.handle);
            if (rc == SQL_NO_DATA) break;
            if (!Ok(rc)) st.Fail("SQLMoreResults");
        }
    }
    // The bound buffers are read last because drivers may fill output parameters only after the
    // results have been worked through. They serve the outputs that no result set supplied.
    for (size_t i = 0; i < slots.size(); ++i) {
        const auto& s = slots[i];
        if (s.direction != Direction::Output || seen[i]) continue;
        // For text the indicator is the full length, which may exceed the buffer: 9000 reported
        // for a buffer of 8001 gives 8000 bytes. The cast makes a negative "no total" indicator
        // huge, so it is capped in the same way.
        if (s.indicator == SQL_NULL_DATA)
            impl_->outputs[i] = std::nullopt;
        else if (s.value.type == DataType::Integer)
            impl_->outputs[i] = std::to_string(s.integer);
        else
            impl_->outputs[i] = std::string(
                s.buffer.data(), std::min<size_t>(static_cast<size_t>(s.indicator), s.buffer.size() - 1));
    }
    st.Free();
}

// Fetches rows but does not collect outputs; ParamByName goes on answering from the last ExecProc,
// or null if there was none.
void StoredProc::Open() {
    Close();
    SQLSMALLINT columns = detail::Run(rows_->statement, impl_->CallText(), impl_->binder);
    detail::OpenInto(rows_->statement, rows_->cursor, columns);
}

Field StoredProc::ParamByName(const std::string& name) const {
    const auto& slots = impl_->binder.slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!SameName(slots[i].name, name)) continue;
        if (slots[i].direction == Direction::Input)
            return slots[i].value.type == DataType::Integer ? Field(std::to_string(slots[i].value.integer))
                                                            : Field(slots[i].value.text);
        // Outputs has one entry per slot as of the last ExecProc, so a parameter not executed yet
        // has no entry and answers as null.
        if (i < impl_->outputs.size()) return Field(impl_->outputs[i]);
        return Field(std::nullopt);
    }
    throw AdoError("07009", "parameter \"" + name + "\" not found");
}

std::string StoredProc::Describe() const {
    return impl_->CallText() + impl_->binder.Describe();
}

}  // namespace veldar::ado
