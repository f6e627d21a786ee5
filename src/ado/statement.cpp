// Statements: the parameter binder and the one execute path of queries and
// stored procedures.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "ado/internal.h"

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
    type = declared;
    integer = 0;
    text.clear();
    null = value.type != DataType::Integer && !value.text;
    if (null) return;
    auto refuse = [&](const char* state, const std::string& why) {
        throw AdoError(state, Label(name) + ": " + why);
    };
    switch (declared) {
        case DataType::Integer: {
            if (value.type == DataType::Integer) {
                integer = value.integer;
                return;
            }
            if (value.type == DataType::DateTime)
                refuse("07006", "a date and time cannot be bound as an integer");
            const std::string& t = *value.text;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), integer);
            if (t.empty() || ec != std::errc() || end != t.data() + t.size())
                refuse("22018", "\"" + t + "\" is not an integer");
            return;
        }
        case DataType::String:
            text = value.type == DataType::Integer ? std::to_string(value.integer) : *value.text;
            return;
        case DataType::DateTime:
            if (value.type == DataType::Integer)
                refuse("07006", "an integer cannot be bound as a date and time");
            try {
                Field(value.text).AsDateTime();
            } catch (const AdoError&) {
                refuse("22007", "\"" + *value.text + "\" is not a date and time");
            }
            text = *value.text;
            return;
    }
    refuse("07006", std::string(TypeName(value.type)) + " cannot be bound here");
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

Slot& Binder::Add() {
    if (count == slots.size()) slots.emplace_back();
    Slot& s = slots[count++];
    s.name.clear();
    s.direction = Direction::Input;
    s.size = 0;
    return s;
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
    prepared.clear();
    firstColumns.clear();
    described = false;
    executed = false;
}

void Statement::CloseCursor() {
    // every use closes before and after: the driver is asked only once
    if (handle && executed) SQLFreeStmt(handle, SQL_CLOSE);
    executed = false;
}

void Statement::Fail(const char* action) {
    Raise(SQL_HANDLE_STMT, handle, action);
}

void Statement::Prepare(const std::string& sql) {
    prepared.clear();
    firstColumns.clear();
    described = false;
    SQLFreeStmt(handle, SQL_RESET_PARAMS);
    if (!Ok(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
        Fail("SQLPrepare");
    prepared = sql;
    ++preparation;
}

void Statement::Bind(Binder& binder) {
    if (boundPreparation != preparation || boundCount != binder.count) {
        SQLFreeStmt(handle, SQL_RESET_PARAMS);
        for (Slot& s : binder) s.boundSlot = nullptr;
        boundPreparation = preparation;
        boundCount = binder.count;
    }
    SQLUSMALLINT n = 0;
    for (Slot& s : binder) {
        ++n;
        const bool out = s.direction == Direction::Output;
        // an output goes in as NULL: the driver sends it with the call
        const bool sendNull = out || s.null;
        void* address;
        SQLLEN length = 0;
        if (s.type == DataType::Integer) {
            s.indicator = sendNull ? SQL_NULL_DATA : 0;
            address = &s.integer;
        } else {
            // a declared size never cuts a longer value
            size_t capacity = std::max<size_t>({s.text.size(), static_cast<size_t>(std::max(s.size, 0)), 1});
            if (out) capacity = std::max<size_t>(capacity, 8000);
            if (s.buffer.size() < capacity + 1) s.buffer.assign(capacity + 1, '\0');
            std::memcpy(s.buffer.data(), s.text.data(), s.text.size());
            s.buffer[s.text.size()] = '\0';
            s.indicator = sendNull ? SQL_NULL_DATA : static_cast<SQLLEN>(s.text.size());
            address = s.buffer.data();
            length = static_cast<SQLLEN>(s.buffer.size());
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

SQLSMALLINT Statement::Execute(const std::string& sql, Binder& binder, std::int64_t* affected) {
    if (rows) rows->Reset();
    core->Open();
    try {
        if (!handle) {
            Check(SQLAllocHandle(SQL_HANDLE_STMT, core->dbc, &handle), SQL_HANDLE_DBC, core->dbc,
                  "SQLAllocHandle");
            prepared.clear();
        } else {
            CloseCursor();
        }
        if (prepared != sql) Prepare(sql);
        Bind(binder);
        RaiseArmedFault(sql);
        executed = true;
        SQLRETURN rc = SQLExecute(handle);
        if (rc != SQL_NO_DATA && !Ok(rc)) Fail("SQLExecute");
        if (affected) {
            SQLLEN n = 0;
            if (rc != SQL_NO_DATA && !Ok(SQLRowCount(handle, &n))) Fail("SQLRowCount");
            *affected = n < 0 ? 0 : n;
        }
        SQLSMALLINT columns = 0;
        if (!Ok(SQLNumResultCols(handle, &columns))) Fail("SQLNumResultCols");
        return columns > 0 ? columns : NextResultSet();
    } catch (const AdoError&) {
        // whatever the failure left behind is prepared afresh next time
        Free();
        throw;
    }
}

SQLSMALLINT Statement::NextResultSet() {
    for (;;) {
        SQLRETURN rc = SQLMoreResults(handle);
        if (rc == SQL_NO_DATA) return 0;
        if (!Ok(rc)) Fail("SQLMoreResults");
        SQLSMALLINT columns = 0;
        if (!Ok(SQLNumResultCols(handle, &columns))) Fail("SQLNumResultCols");
        if (columns > 0) return columns;
    }
}

const std::vector<std::string>& Statement::ColumnNames(SQLSMALLINT count, bool first) {
    if (first && described && firstColumns.size() == static_cast<size_t>(count)) return firstColumns;
    std::vector<std::string>& names = first ? firstColumns : scratchColumns;
    names.clear();
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!Ok(SQLDescribeCol(handle, i, name, sizeof name, &len, &type, &size, &digits, &nullable)))
            Fail("SQLDescribeCol");
        names.emplace_back(reinterpret_cast<char*>(name));
    }
    if (first) described = true;
    return names;
}

void Statement::OpenInto(Cursor& cursor, SQLSMALLINT columns) {
    try {
        cursor.Reset();
        if (columns > 0) cursor.Load(*this, ColumnNames(columns, true));
        cursor.active = true;
        while (Ok(SQLMoreResults(handle))) {
        }
        CloseCursor();
    } catch (const AdoError&) {
        Free();
        throw;
    }
}

}  // namespace veldar::ado::detail
