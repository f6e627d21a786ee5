// What the units of the database layer share: ODBC handles behind RAII, the
// statement with its one execute path, the parameter binder and the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "os/odbc.h"

namespace veldar::ado::detail {

inline bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of the handle, in order (empty when it has none).
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);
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

// What a Connection and its statements share; outlives the Connection object
// while a statement still refers to it.
struct Core {
    std::string connectionString;
    SQLHDBC dbc = nullptr;
    bool borrowed = false;
    std::set<Statement*> statements;

    ~Core() { Close(); }
    void Open();
    void Close();
    void FreeStatements();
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
    std::string text;  // String and DateTime
    std::int64_t integer = 0;

    std::vector<char> buffer;
    SQLLEN indicator = 0;
    // what the statement was last bound with
    const Slot* boundSlot = nullptr;  // the indicator's home
    const void* boundAddress = nullptr;
    SQLLEN boundLength = -1;
    DataType boundType = DataType::String;
    Direction boundDirection = Direction::Input;

    // `value` in the declared type; raises when that would lose or invent
    // anything.
    void Assign(const BoundValue& value, DataType declared);
    std::string Describe() const;
    std::optional<std::string> OutputText() const;  // after an execution
};

struct Binder {
    std::vector<Slot> slots;
    size_t count = 0;  // slots in use; the rest keep their buffers for reuse

    void Clear() { count = 0; }
    Slot& Add();
    Slot* begin() { return slots.data(); }
    Slot* end() { return slots.data() + count; }
    const Slot* begin() const { return slots.data(); }
    const Slot* end() const { return slots.data() + count; }
    std::string Describe() const;  // " [a, b]" or empty
};

// The rows of a result set, read whole when it opens: the connection is free
// for other statements while the rows are walked (a send loop archives each
// fetched message on the connection it fetched them from).
struct Cursor {
    std::vector<std::string> names;
    std::vector<std::vector<std::optional<std::string>>> rows;
    size_t position = 0;
    bool active = false, eof = true, empty = true;

    void Reset();
    // Reads the statement's current result set, whose columns are `names`.
    void Load(Statement& st, const std::vector<std::string>& columnNames);
    void Next();
    Field ByIndex(int index) const;
    Field ByName(const std::string& name) const;
};

// One statement handle and what is prepared on it; freed before its
// connection goes, and prepared again on the next use after that.
struct Statement {
    std::shared_ptr<Core> core;
    SQLHSTMT handle = nullptr;
    Cursor* rows = nullptr;                 // the owner's result set, reset with the handle
    std::string prepared;                   // the text prepared on the handle
    std::uint64_t preparation = 0;          // counts preparations, so bindings know theirs
    std::vector<std::string> firstColumns;  // of the first result set, read once per preparation
    bool described = false;
    bool executed = false;  // since the cursor was last closed

    explicit Statement(std::shared_ptr<Core> c);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Free();
    void CloseCursor();
    [[noreturn]] void Fail(const char* action);

    // The one execute path: prepares `sql` unless it is prepared already,
    // binds, executes and walks to the first result set with columns.
    // Answers that set's column count (0 when there is none); `affected`
    // gets the rows changed.
    SQLSMALLINT Execute(const std::string& sql, Binder& binder, std::int64_t* affected = nullptr);
    // The names of the current result set's columns (the first set's are
    // read once per preparation).
    const std::vector<std::string>& ColumnNames(SQLSMALLINT count, bool first);
    // The next result set with columns; its column count, 0 when none is left.
    SQLSMALLINT NextResultSet();
    // Reads the first result set into `cursor`, discards the rest and closes
    // the server's cursor.
    void OpenInto(Cursor& cursor, SQLSMALLINT columns);

  private:
    void Prepare(const std::string& sql);
    void Bind(Binder& binder);
    std::uint64_t boundPreparation = 0;
    size_t boundCount = 0;
    std::vector<std::string> scratchColumns;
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
