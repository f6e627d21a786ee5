// Statements: the parameter binder and the one execute path of queries and
// stored procedures.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "ado/internal.h"
#include "os/ascii.h"

namespace veldar::ado::detail {
namespace {

const char* TypeName(DataType type) {
    switch (type) {
        case DataType::String:
            return "a text";
        case DataType::Integer:
            return "an integer";
        case DataType::DateTime:
            return "a date and time";
    }
    return "a value";
}

std::string Label(const std::string& name) {
    return name.empty() ? std::string("a parameter") : "parameter " + name;
}

}  // namespace

void Slot::Assign(const BoundValue& value, DataType declared) {
    ready = false;
    if (value.type == DataType::Integer) {
        AssignInteger(value.integer, declared);
    } else if (value.text) {
        AssignText(*value.text, value.type, declared);
    } else {
        type = declared;
        integer = 0;
        text.clear();
        null = true;
    }
}

// Both refuse before they change anything: a refused value leaves the slot as it was.
void Slot::AssignInteger(std::int64_t value, DataType declared) {
    if (declared == DataType::DateTime)
        throw AdoError("07006", Label(name) + ": " + TypeName(DataType::Integer) + " cannot be bound as " +
                                    TypeName(declared));
    type = declared;
    null = false;
    ready = false;
    if (declared == DataType::Integer) {
        integer = value;
        text.clear();
        // an input integer bound before reads from where it stands
        ready = direction == Direction::Input && boundSlot == this && boundType == DataType::Integer &&
                boundDirection == Direction::Input;
        if (ready) indicator = 0;
    } else {
        integer = 0;
        text = std::to_string(value);
    }
}

void Slot::AssignConverted(std::string_view value, DataType given, DataType declared) {
    auto refuse = [&](const char* state, const std::string& why) {
        throw AdoError(state, Label(name) + ": " + why);
    };
    std::int64_t number = 0;
    if (declared == DataType::Integer) {
        if (given == DataType::DateTime) refuse("07006", "a date and time cannot be bound as an integer");
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size())
            refuse("22018", "\"" + std::string(value) + "\" is not an integer");
    } else {
        try {
            Field(std::string(value)).AsDateTime();
        } catch (const AdoError&) {
            refuse("22007", "\"" + std::string(value) + "\" is not a date and time");
        }
    }
    ready = false;
    type = declared;
    null = false;
    integer = number;
    if (declared == DataType::Integer)
        text.clear();
    else
        text.assign(value);
}

std::string Slot::Describe() const {
    if (direction == Direction::Output) return "OUT";
    if (null) return "NULL";
    if (type == DataType::Integer) return std::to_string(integer);
    return "'" + text + "'";
}

std::optional<std::string> Slot::OutputText() const {
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    if (type == DataType::Integer) return std::to_string(integer);
    return std::string(buffer.data(), std::min<size_t>(static_cast<size_t>(indicator), buffer.size() - 1));
}

void Binder::Grow() {
    slots.emplace_back();
    for (Slot& s : slots) s.ready = false;  // they may have moved
}

[[noreturn]] void Binder::NoParameter(size_t index) {
    throw AdoError("07009", "no parameter " + std::to_string(index));
}

std::string Binder::Describe() const {
    std::string d;
    for (const Slot& s : *this) {
        d += d.empty() ? " [" : ", ";
        if (!s.name.empty()) d += s.name + "=";
        d += s.Describe();
    }
    if (!d.empty()) d += "]";
    return d;
}

Statement::Statement(std::shared_ptr<Core> c) : core(std::move(c)) {
    core->statements.insert(this);
}

Statement::~Statement() {
    if (rows) rows->Reset();  // the connection forgets a walk of this statement
    rows = nullptr;
    Free();
    core->statements.erase(this);
}

void Statement::Free() {
    if (rows) rows->Reset();
    if (handle) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        handle = nullptr;
    }
    ForgetText();
    executed = false;
}

void Statement::ForgetText() {
    prepared.clear();
    columns.clear();
    described = false;
    shape = -1;
    resultless = -1;
}

void Statement::CloseCursor() {
    // every use closes before and after: the driver is asked only once
    if (handle && executed) SQLFreeStmt(handle, SQL_CLOSE);
    executed = false;
}

void Statement::Fail(const char* action) {
    std::vector<Diagnostic> records = ReadDiagnostics(SQL_HANDLE_STMT, handle);
    // a driver may drop a failure's record (the MariaDB one does for a text it
    // cannot convert); the server still tells it on the same connection
    if (records.empty() && core->AsksServer()) records = AskServer(core->dbc);
    if (records.empty()) throw AdoError("HY000", std::string(action) + " failed without a diagnostic");
    throw AdoError(std::move(records));
}

void Statement::Unbind() {
    if (std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.bound; }))
        SQLFreeStmt(handle, SQL_UNBIND);
    for (Column& c : columns) c.bound = false;
}

void Statement::Prepare(const std::string& sql) {
    Unbind();
    ForgetText();
    SQLFreeStmt(handle, SQL_RESET_PARAMS);
    if (!Ok(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
        Fail("SQLPrepare");
    prepared = sql;
    ++preparation;
}

void Statement::Bind(Binder& binder) {
    if (boundPreparation != preparation || boundCount != binder.count) {
        SQLFreeStmt(handle, SQL_RESET_PARAMS);
        for (Slot& s : binder) {
            s.boundSlot = nullptr;
            s.ready = false;
        }
        boundPreparation = preparation;
        boundCount = binder.count;
    }
    SQLUSMALLINT n = 0;
    for (Slot& s : binder) {
        ++n;
        if (s.ready) continue;
        const bool out = s.direction == Direction::Output;
        // an output's indicator comes back from the driver: readied at every execution
        s.ready = !out;
        // an output goes in as NULL: the driver sends it with the call
        const bool sendNull = out || s.null;
        void* address;
        SQLLEN length = 0;
        if (s.type == DataType::Integer) {
            s.indicator = sendNull ? SQL_NULL_DATA : 0;
            address = &s.integer;
        } else if (out) {
            // a declared size never cuts a longer value
            const size_t capacity = std::max<size_t>(static_cast<size_t>(std::max(s.size, 0)), 8000);
            if (s.buffer.size() < capacity + 1) s.buffer.assign(capacity + 1, '\0');
            s.indicator = SQL_NULL_DATA;
            address = s.buffer.data();
            length = static_cast<SQLLEN>(s.buffer.size());
        } else {
            // the text is read where it stands, its length from the indicator;
            // a declared size never cuts a longer value
            if (s.text.capacity() < s.Room()) s.text.reserve(s.Room());
            s.indicator = sendNull ? SQL_NULL_DATA : static_cast<SQLLEN>(s.text.size());
            address = s.text.data();
            length = static_cast<SQLLEN>(s.text.capacity() + 1);
        }
        if (s.boundSlot == &s && s.boundAddress == address && s.boundLength == length &&
            s.boundType == s.type && s.boundDirection == s.direction)
            continue;  // bound as it stands: the driver reads the new value at execution
        const SQLSMALLINT io = out ? SQL_PARAM_OUTPUT : SQL_PARAM_INPUT;
        SQLRETURN rc;
        if (s.type == DataType::Integer) {
            rc = SQLBindParameter(handle, n, io, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, address, 0, &s.indicator);
        } else {
            const bool date = s.type == DataType::DateTime;
            rc = SQLBindParameter(handle, n, io, SQL_C_CHAR, date ? SQL_TYPE_TIMESTAMP : SQL_VARCHAR,
                                  date ? 19 : static_cast<SQLULEN>(length - 1), 0, address, length,
                                  &s.indicator);
        }
        if (!Ok(rc)) Fail("SQLBindParameter");
        s.boundSlot = &s;
        s.boundAddress = address;
        s.boundLength = length;
        s.boundType = s.type;
        s.boundDirection = s.direction;
    }
}

SQLRETURN Statement::Execute(const StatementText& sql, Binder& binder) {
    core->Settle(this);
    if (rows) rows->Reset();
    core->Open();
    try {
        if (!handle) {
            Check(SQLAllocHandle(SQL_HANDLE_STMT, core->dbc, &handle), SQL_HANDLE_DBC, core->dbc,
                  "SQLAllocHandle");
            ForgetText();
        } else {
            CloseCursor();
        }
        if (prepared.empty() || preparedVersion != sql.version) {
            if (prepared != sql.text) Prepare(sql.text);
            preparedVersion = sql.version;
        }
        Bind(binder);
        RaiseArmedFault(sql.text);
        executed = true;
        SQLRETURN rc = SQLExecute(handle);
        if (rc != SQL_NO_DATA && !Ok(rc)) Fail("SQLExecute");
        return rc;
    } catch (const AdoError&) {
        // whatever the failure left behind is prepared afresh next time
        Free();
        throw;
    }
}

SQLSMALLINT Statement::FirstResultSet() {
    try {
        // a statement's result has the shape its text gives it; a call's may
        // differ from one call to the next
        if (!procedure && shape > 0) return shape;
        SQLSMALLINT count = 0;
        if (!Ok(SQLNumResultCols(handle, &count))) Fail("SQLNumResultCols");
        if (count > 0) {
            if (!procedure) shape = count;
            return count;
        }
        return NextResultSet();
    } catch (const AdoError&) {
        Free();
        throw;
    }
}

SQLSMALLINT Statement::NextResultSet() {
    for (;;) {
        SQLRETURN rc = SQLMoreResults(handle);
        if (rc == SQL_NO_DATA) {
            executed = false;  // nothing is left open (see DrainResults)
            return 0;
        }
        if (!Ok(rc)) Fail("SQLMoreResults");
        SQLSMALLINT count = 0;
        if (!Ok(SQLNumResultCols(handle, &count))) Fail("SQLNumResultCols");
        if (count > 0) return count;
    }
}

void Statement::DrainResults() {
    if (resultless == 1) {
        executed = false;  // nothing was opened, nothing follows
        return;
    }
    // a statement's text (not a call's) tells at its first execution whether
    // it answers rows or further results; one that does neither is not asked again
    SQLSMALLINT count = 0;
    const bool learn = !procedure && resultless < 0;
    if (learn && !Ok(SQLNumResultCols(handle, &count))) Fail("SQLNumResultCols");
    for (bool first = true;; first = false) {
        SQLRETURN rc = SQLMoreResults(handle);
        if (rc == SQL_NO_DATA) {
            if (learn) resultless = first && count == 0 ? 1 : 0;
            // with no result left the cursor is closed and the statement back
            // in its prepared state: the next close need not ask the driver
            executed = false;
            return;
        }
        if (!Ok(rc)) Fail("SQLMoreResults");
    }
}

namespace {

bool Integral(SQLSMALLINT type) {
    return type == SQL_BIGINT || type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT;
}

}  // namespace

void Statement::Describe(SQLSMALLINT count) {
    if (described && columns.size() == static_cast<size_t>(count)) {
        if (!procedure) return;
        // a call's result set may come with other columns than the last one
        bool same = true;
        for (SQLUSMALLINT i = 1; same && i <= count; ++i) {
            const ColumnShape now = DescribeColumn(*this, i);
            const Column& c = columns[i - 1];
            same = now.name == c.name && Integral(now.type) == (c.kind != Column::Kind::Text);
        }
        if (same) return;
    }
    Unbind();
    columns.assign(static_cast<size_t>(count), Column{});
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        ColumnShape told = DescribeColumn(*this, i);
        Column& c = columns[i - 1];
        c.name = std::move(told.name);
        // read as the number it is, not as a text the driver writes; a driver
        // that cannot tell the sign's kind hands it over as text
        SQLLEN isUnsigned = SQL_FALSE;
        if (Integral(told.type) &&
            Ok(SQLColAttribute(handle, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
            c.kind = isUnsigned == SQL_TRUE ? Column::Kind::Unsigned : Column::Kind::Signed;
        // room for the declared width in a code page of up to four bytes a
        // character; a longer value still comes whole, and widens the buffer
        c.buffer.assign(std::clamp<size_t>(static_cast<size_t>(told.size) * 4, 32, 4096) + 1, '\0');
    }
    distinctNames = true;
    for (size_t i = 0; distinctNames && i < columns.size(); ++i)
        for (size_t j = i + 1; distinctNames && j < columns.size(); ++j)
            distinctNames = !os::SameAscii(columns[i].name, columns[j].name);
    described = true;
}

void Statement::Walk(Cursor& cursor, SQLSMALLINT count) {
    try {
        cursor.Start(*this, count);
    } catch (const AdoError&) {
        Free();
        throw;
    }
}

}  // namespace veldar::ado::detail
