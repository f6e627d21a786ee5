// What the units of the database layer share: ODBC handles behind RAII, the
// statement with its one execute path, the parameter binder and the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ado.h"
#include "os/odbc.h"

namespace veldar::ado::detail {

inline bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of the handle, in order (empty when it has none).
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

struct Statement;

// The whole text of a column of the fetched row; false for NULL.
bool ReadText(Statement& st, SQLUSMALLINT column, std::string& out);
// How the driver describes a column of the current result set.
struct ColumnShape {
    std::string name;
    SQLULEN size = 0;  // declared width
    SQLSMALLINT type = 0;
};
ColumnShape DescribeColumn(Statement& st, SQLUSMALLINT column);
inline std::string ColumnName(Statement& st, SQLUSMALLINT column) {
    return DescribeColumn(st, column).name;
}
// A failure's diagnostics as the server still tells them on its connection
// (MariaDB and MySQL); empty when it cannot.
std::vector<Diagnostic> AskServer(SQLHDBC dbc);
// Raises the handle's diagnostics, or a plain failure of `action` without any.
[[noreturn]] void Raise(SQLSMALLINT type, SQLHANDLE handle, const char* action);
inline void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* action) {
    if (!Ok(rc)) Raise(type, handle, action);
}

SQLHENV Environment();

// Raises the fault armed for a statement text like `sql`, if any (test
// builds; see ado/fault_seam.h).
#ifdef VELDAR_FAULT_SEAM
void RaiseArmedFault(const std::string& sql);
#else
inline void RaiseArmedFault(const std::string&) {}
#endif

struct Statement;
struct Cursor;

// A statement's text with a count of its changes, so that an execution need
// not compare the text it prepared with it.
struct StatementText {
    std::string text;
    std::uint64_t version = 0;
    void Set(std::string_view t) {
        if (text == t) return;
        text.assign(t);
        ++version;
    }
};

// What a Connection and its statements share; outlives the Connection object
// while a statement still refers to it.
struct Core {
    std::string connectionString;
    SQLHDBC dbc = nullptr;
    bool borrowed = false;
    std::set<Statement*> statements;
    Cursor* walking = nullptr;  // a result set still read from the driver row by row
    // asked once per connection: -1 unknown, 0 no, 1 yes
    int freeColumnReads = -1;  // columns read in any order, bound or not
    int asksServer = -1;       // the server tells a failure's diagnostics again (MariaDB, MySQL)

    ~Core() { Close(); }
    void Open();
    void Close();
    void FreeStatements();
    // Another statement is about to run: the result set still being walked
    // is read to its end or closed, so the connection is free.
    void Settle(const Statement* next);
    bool FreeColumnReads();
    bool AsksServer();
};

// A parameter as it is bound: its declared type is the one source of the C
// and SQL types; the buffers stay put between executions, so an unchanged
// shape is not bound again.
struct Slot {
    std::string name;
    Direction direction = Direction::Input;
    int size = 0;
    DataType type = DataType::String;
    bool null = false;
    std::string text;  // String and DateTime; an input text is bound where it stands
    std::int64_t integer = 0;

    std::vector<char> buffer;  // an output text
    SQLLEN indicator = 0;
    // what the statement was last bound with
    const Slot* boundSlot = nullptr;  // the indicator's home
    const void* boundAddress = nullptr;
    SQLLEN boundLength = -1;
    DataType boundType = DataType::String;
    Direction boundDirection = Direction::Input;
    // the indicator is set for the value and the statement has the slot bound
    // as it stands: an execution need not look at it
    bool ready = false;

    // Room an input text's buffer keeps: its declared size, so that values up
    // to it are read where the statement bound them.
    size_t Room() const { return size > 0 ? static_cast<size_t>(size) : 1; }

    // `value` in the declared type; raises when that would lose or invent
    // anything.
    void Assign(const BoundValue& value, DataType declared);
    // A text given as `given` (a text or a date and time's text).
    void AssignText(std::string_view value, DataType given, DataType declared) {
        if (declared != DataType::String) {
            AssignConverted(value, given, declared);
            return;
        }
        // the usual case, which nothing refuses: inline, as it comes for most parameters
        if (ready && type == declared && !null && std::string_view(text) == value)
            return;  // bound as it stands
        ready = false;
        type = declared;
        null = false;
        integer = 0;
        text.assign(value);  // in place: the buffer bound last time stays where the driver reads it
        if (direction == Direction::Input && boundSlot == this && boundType == DataType::String &&
            boundDirection == Direction::Input) {
            if (text.capacity() < Room()) text.reserve(Room());
            indicator = static_cast<SQLLEN>(text.size());
            ready = boundAddress == text.data() && boundLength == static_cast<SQLLEN>(text.capacity() + 1);
        }
    }
    void AssignInteger(std::int64_t value, DataType declared);
    std::string Describe() const;
    std::optional<std::string> OutputText() const;  // after an execution

  private:
    // A text to another declared type, or refused.
    void AssignConverted(std::string_view value, DataType given, DataType declared);
};

struct Binder {
    std::vector<Slot> slots;
    size_t count = 0;    // slots in use; the rest keep their buffers for reuse
    size_t outputs = 0;  // of the slots in use, the outputs

    void Clear() { count = outputs = 0; }
    // A parameter more, given its value by `assign`; one refused is dropped,
    // so the statement keeps the parameters it had.
    template <class AssignValue>
    void Put(std::string_view name, Direction direction, int size, AssignValue assign) {
        Slot& s = Add(name, direction, size);
        try {
            assign(s);
        } catch (...) {
            --count;
            if (direction == Direction::Output) --outputs;
            throw;
        }
    }
    Slot& At(size_t index) {  // one in use; raises when there is none
        if (index >= count) NoParameter(index);
        return slots[index];
    }
    bool HasOutputs() const { return outputs > 0; }
    Slot* begin() { return slots.data(); }
    Slot* end() { return slots.data() + count; }
    const Slot* begin() const { return slots.data(); }
    const Slot* end() const { return slots.data() + count; }
    std::string Describe() const;  // " [a, b]" or empty

  private:
    Slot& Add(std::string_view name, Direction direction, int size) {
        if (count == slots.size()) Grow();
        Slot& s = slots[count++];
        if (s.name != name) s.name.assign(name);
        s.direction = direction;
        s.size = size;
        if (direction == Direction::Output) ++outputs;
        return s;
    }
    void Grow();
    [[noreturn]] static void NoParameter(size_t index);
};

// A column of a statement's first result set, bound to a buffer of its own
// once a caller has read it, for as long as the preparation lasts.
struct Column {
    // an integer column is bound as a 64-bit integer, and its text written here
    enum class Kind : signed char { Text, Signed, Unsigned };
    std::string name;
    Kind kind = Kind::Text;
    std::vector<char> buffer;
    std::uint64_t number = 0;
    SQLLEN indicator = 0;
    bool bound = false;
    std::uint64_t readAt = 0;  // the statement's fetch whose row it was last read from unbound, 0 for none
};

// The rows of a result set. They are read from the driver as the caller walks
// them, only the columns asked for; when another statement of the connection
// runs first, the rest are read into memory then (or, for a result set that
// is not kept, it is closed), so the connection serves that statement.
struct Cursor {
    using Row = std::vector<std::optional<std::string>>;
    Statement* live = nullptr;  // while rows still come from the driver
    std::vector<Column>* columns = nullptr;
    std::vector<Row> rows;  // kept in memory
    size_t position = 0;
    bool active = false, eof = true, empty = true;
    bool keep = true;            // read into memory, not closed, when another statement runs
    bool distinctNames = false;  // of the columns: a name lookup may start anywhere
    size_t nameHint = 0;         // where the next name lookup starts

    void Reset() {
        if (active || live || columns) Clear();  // every execution resets first: mostly done already
    }
    // Walks the statement's current result set of `count` columns.
    void Start(Statement& st, SQLSMALLINT count);
    void Next();
    // Reads every row not yet walked into memory and frees the statement.
    void Keep();
    Field ByIndex(int index);
    // The value into `out`, its buffer kept; false for NULL, `out` then empty.
    bool TextAt(int index, std::string& out);
    int IndexOf(std::string_view name);  // raises when no column has it
    std::optional<std::int64_t> IntegerAt(int index);
    size_t Width() const { return columns ? columns->size() : 0; }

  private:
    enum : signed char { kUnread, kText, kNull };
    void CheckReadable(int index) const {  // raises unless the row has that column
        if (!active || index < 0 || static_cast<size_t>(index) >= Width() || eof) Unreadable(index);
    }
    [[noreturn]] void Unreadable(int index) const;
    void Clear();
    void Fetch();
    void Finish();
    void ReadUnbound(size_t i);
    bool LiveText(size_t i, std::string& out);
    void Bind(Column& c, size_t i);
    bool freeReads = false;  // the driver reads any column in any order, bound or not
    // columns of the live row read without their binding
    std::vector<std::string> text;
    std::vector<signed char> state;
};

// One statement handle and what is prepared on it; freed before its
// connection goes, and prepared again on the next use after that.
struct Statement {
    std::shared_ptr<Core> core;
    SQLHSTMT handle = nullptr;
    Cursor* rows = nullptr;             // the owner's result set, reset with the handle
    std::string prepared;               // the text prepared on the handle
    std::uint64_t preparedVersion = 0;  // of the owner's text, when prepared was last seen equal
    std::uint64_t preparation = 0;      // counts preparations, so bindings know theirs
    std::vector<Column> columns;        // of the first result set, described once per preparation
    bool distinctNames = false;         // no two of them share a name, whatever its case
    bool described = false;
    bool executed = false;        // since the cursor was last closed
    bool procedure = false;       // a call, whose result sets may differ from one call to the next
    SQLSMALLINT shape = -1;       // a statement's first result set's column count, once known
    signed char resultless = -1;  // a statement without rows or further results: -1 unknown, 0 no, 1 yes
    std::uint64_t fetches = 0;    // rows fetched on the handle, in all its result sets

    explicit Statement(std::shared_ptr<Core> c);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Free();
    void CloseCursor();
    [[noreturn]] void Fail(const char* action);

    // The one execute path: prepares `sql` unless it is prepared already,
    // binds and executes. Answers the execution's return code.
    SQLRETURN Execute(const StatementText& sql, Binder& binder);
    // The column count of the first result set with columns, walking to it
    // (0 when there is none).
    SQLSMALLINT FirstResultSet();
    // The next result set with columns; its column count, 0 when none is left.
    SQLSMALLINT NextResultSet();
    // Reads past every result set left; a failure among them raises.
    void DrainResults();
    // Describes the first result set, `count` columns, unless it was already.
    void Describe(SQLSMALLINT count);
    void Unbind();
    // Walks the current result set into `cursor`; a failure frees the handle.
    void Walk(Cursor& cursor, SQLSMALLINT count);

  private:
    void Prepare(const std::string& sql);
    // Forgets the prepared text and all that was learned of it: its columns,
    // its shape, whether it answers anything.
    void ForgetText();
    void Bind(Binder& binder);
    std::uint64_t boundPreparation = 0;
    size_t boundCount = 0;
};

}  // namespace veldar::ado::detail

namespace veldar::ado {

struct DataSet::Rows {
    detail::Cursor cursor;  // first: outlives the statement that resets it
    detail::Statement statement;
    explicit Rows(std::shared_ptr<detail::Core> core) : statement(std::move(core)) {
        statement.rows = &cursor;
    }
};

}  // namespace veldar::ado
