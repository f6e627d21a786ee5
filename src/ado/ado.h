// The module's database objects, in the shape the module is written against
// (connection, query, stored procedure), over ODBC. Every failure raises
// AdoError. Values from outside the module are always bound as '?' parameters.
//
// Threading: a connection and its statements belong to one thread at a time.
// Nothing here takes a lock; a connection handed to another thread goes with
// every query and stored procedure made on it.
//
// A query or stored procedure keeps its prepared statement while its text
// stays the same and runs it again with the new values; a new text prepares
// anew, and so does the next use after the connection was closed or reopened.
// While the shape stays, the parameters stay bound where their values stand
// and the columns read once stay bound to buffers of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "os/clock.h"

namespace veldar::ado {

// One diagnostic record of a failed call.
struct Diagnostic {
    std::string sqlState;
    std::int32_t nativeCode = 0;  // the driver's own error number
    std::string message;
};

// what() reads "[SQLSTATE] message" with every further record appended as
// "; [SQLSTATE] message", so a log line shows them all. A failure that the
// driver reports without any record is asked of the server on the same
// connection where it can tell (MariaDB, MySQL).
class AdoError : public std::runtime_error {
  public:
    AdoError(std::string sqlState, const std::string& message, std::int32_t nativeCode = 0);
    explicit AdoError(std::vector<Diagnostic> diagnostics);  // the first one leads

    const std::string& SqlState() const { return diagnostics_.front().sqlState; }
    std::int32_t NativeCode() const { return diagnostics_.front().nativeCode; }

    // Some record says the server went away or cannot be reached: SQLSTATE
    // class 08, a connection time-out (HYT01), or the MariaDB client's codes
    // for a lost, refused or killed session.
    bool ConnectionLost() const;
    // The server rolled the statement back as a deadlock or serialization
    // victim (SQLSTATE 40001, MariaDB's 1213), asking for it to be run again.
    bool DeadlockVictim() const;

  private:
    std::vector<Diagnostic> diagnostics_;
};
enum class DataType { String, Integer, DateTime };
enum class Direction { Input, Output };

// A value bound to a '?' of a statement; a null text binds SQL NULL. Integers
// are bound as integers, texts as texts, dates as timestamps.
struct BoundValue {
    DataType type = DataType::String;
    std::optional<std::string> text;  // String and DateTime ("yyyy-mm-dd hh:mm:ss")
    std::int64_t integer = 0;         // Integer

    static BoundValue Text(std::string value) { return {DataType::String, std::move(value), 0}; }
    static BoundValue Int(std::int64_t value) { return {DataType::Integer, std::nullopt, value}; }
    static BoundValue Null() { return {DataType::String, std::nullopt, 0}; }
    static BoundValue Date(std::string value) { return {DataType::DateTime, std::move(value), 0}; }
};

namespace detail {
struct Core;
struct Cursor;
}  // namespace detail

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Wraps a connection handle opened elsewhere (the host's); never closes it.
    // Open and Close leave a borrowed handle alone.
    static std::unique_ptr<Connection> Borrow(void* odbcConnectionHandle, std::string connectionString);

    // ADO-style text ("Provider=...;Data Source=...").
    void SetConnectionString(std::string connectionString);
    const std::string& ConnectionString() const;
    void Open();   // opens when closed; never prompts, never waits on a login for long
    void Close();  // closes when open
    bool Connected() const;
    void* Handle() const;  // SQLHDBC, null when closed

  private:
    std::shared_ptr<detail::Core> core_;
    friend class DataSet;
};

class Field {
  public:
    bool IsNull() const { return !value_.has_value(); }
    std::string AsString() const& { return value_.value_or(std::string()); }
    std::string AsString() && { return value_ ? std::move(*value_) : std::string(); }
    std::int32_t AsInteger() const;  // raises AdoError when the text is not an integer
    std::int64_t AsInt64() const;
    os::DateTime AsDateTime() const;  // raises when null or unreadable

    Field() = default;
    explicit Field(std::optional<std::string> value) : value_(std::move(value)) {}

  private:
    std::optional<std::string> value_;
};

// What a query and a stored procedure share: their statement and the rows of
// the result set it opened. Rows come from the driver as they are walked, and
// of each row the columns asked for; when another statement of the same
// connection runs first, the rows not yet walked are read into memory then,
// so the walk goes on and the connection serves that statement.
class DataSet {
  public:
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void Close();
    bool Active() const;
    bool Eof() const;
    bool IsEmpty() const;  // the open result set had no row
    void Next();
    Field FieldByName(std::string_view name) const;  // case-insensitive; raises when missing
    Field FieldByIndex(int index) const;             // 0-based
    // Where FieldByName finds `name` in the open result set, for reading many
    // rows by index; raises when missing.
    int FieldIndex(std::string_view name) const;
    // The field's text into `out`, whose buffer is kept; false for NULL, `out`
    // then empty. Raises as FieldByIndex does.
    bool ReadField(int index, std::string& out) const;
    // The field as the number it is where the driver hands its column over
    // as an integer; none where it does not (NULL, a text, a decimal, a row
    // read before the column was bound): ReadField reads those.
    std::optional<std::int64_t> IntegerField(int index) const;
    // False for rows that are done with before the connection's next
    // statement: that statement closes the set instead of reading the rest.
    void SetKeepRows(bool keep);

  protected:
    explicit DataSet(Connection& connection);
    struct Rows;
    std::unique_ptr<Rows> rows_;
};

// A statement with optional '?' parameters; Open for a result set, ExecSQL for
// anything else. Its text answers the same kinds of result at every execution
// (a stored procedure, whose answers may vary, is a StoredProc).
class Query : public DataSet {
  public:
    explicit Query(Connection& connection);
    ~Query() override;

    void SetSql(std::string_view sql);  // closes an open result set
    const std::string& Sql() const;
    void ClearParams();
    void AddParam(BoundValue value);
    void AddParam(std::string_view text);  // a text, copied at once

    void Open();             // runs and positions on the first row
    std::int64_t ExecSQL();  // runs; rows affected
    void ExecSQLNoCount();   // runs, the driver not asked how many rows it changed

    // The statement with its bound values, for the log file.
    std::string Describe() const;

  private:
    std::int64_t Exec(bool count);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A stored procedure called through "{call name(?, ...)}", parameters bound in
// the order created.
class StoredProc : public DataSet {
  public:
    explicit StoredProc(Connection& connection, std::string procName = {});
    ~StoredProc() override;

    void SetProcName(std::string_view name);
    const std::string& ProcName() const;
    void ClearParameters();
    // A declared size never cuts a longer value. The value takes the declared
    // type where that loses nothing (an integer's text, a text that is a whole
    // integer, a text that reads as a date and time, NULL as NULL of any type);
    // any other pair raises AdoError at once, naming the parameter.
    void CreateParameter(std::string_view name, DataType type, Direction direction, int size,
                         const BoundValue& value);
    // The same with a text, copied at once.
    void CreateParameter(std::string_view name, DataType type, Direction direction, int size,
                         std::string_view text);
    // A new value for the parameter created `index`-th (from 0) since the
    // parameters were cleared, in its declared type by the same rules; the
    // others keep theirs. Raises AdoError when there is no such parameter.
    void SetParameter(std::size_t index, std::string_view text);
    void SetParameter(std::size_t index, std::int64_t value);
    std::size_t ParameterCount() const;

    // Output parameters are readable afterwards. A driver that does not hand
    // them back through the bound buffers is read from a result set of the
    // procedure whose columns carry the output parameters' names.
    void ExecProc();
    void Open();                                       // the procedure's result set
    Field ParamByName(const std::string& name) const;  // value after the call

    std::string Describe() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The input parameters of a call made the same way every time: created at the
// first call, and at each later one given the values that change, a value
// marked fixed not set again. Between Start and Finish the same parameters
// come in the same order every time.
class CallParameters {
  public:
    explicit CallParameters(StoredProc& proc) : proc_(proc) {}
    void Start();  // a call whose parameters were not all made makes them anew
    // inline: once made, a call passes most of its parameters by, or gives a value only
    void Text(std::string_view name, int size, std::string_view value, bool fixed = false) {
        if (making_) return MakeText(name, size, value);
        if (!fixed) proc_.SetParameter(next_, value);
        ++next_;
    }
    void Integer(std::string_view name, int size, std::int64_t value, bool fixed = false) {
        if (making_) return MakeInteger(name, size, value);
        if (!fixed) proc_.SetParameter(next_, value);
        ++next_;
    }
    void Finish();  // raises when this call came with other parameters than the first

  private:
    void MakeText(std::string_view name, int size, std::string_view value);
    void MakeInteger(std::string_view name, int size, std::int64_t value);
    StoredProc& proc_;
    bool made_ = false;
    bool making_ = true;
    std::size_t next_ = 0;
};

// The families of ADO providers, each with the ODBC drivers that stand in for it.
enum class ProviderFamily { Oracle, SqlServer, Odbc, Db2, Other };

// An operator's choice of driver per family (an installed driver's name);
// empty takes the family's preference. Other also covers the ODBC provider.
struct DriverOverrides {
    std::string oracle, sqlServer, db2, other;
    const std::string& For(ProviderFamily family) const;
};
// Process-wide, for the connections opened from now on.
void SetDriverOverrides(DriverOverrides overrides);

// The drivers the driver manager lists (SQLDrivers), in its order.
std::vector<std::string> InstalledDrivers();

// ADO-style connection text to an ODBC connection string: Provider and
// ADO-only entries dropped. With Driver, DSN or FILEDSN named the rest passes
// as it stands (a named driver must be installed). Otherwise the provider
// family's driver is the override, else the first installed of its preference:
// SQL Server "ODBC Driver N for SQL Server" (highest N), "SQL Server Native
// Client N" (highest N), "SQL Native Client", "SQL Server", "FreeTDS"; Oracle
// "Oracle in ...", other "Oracle..." names, "Microsoft ODBC for Oracle"; DB2
// "IBM DB2 ODBC DRIVER...", "IBM DATA SERVER DRIVER...", "DB2...". The ADO
// keys are mapped for it, the others pass through; a driver that encrypts by
// default gets Encrypt=no unless the string asks for encryption, as the ADO
// provider did. No fitting driver raises one IM002 error naming the provider
// and the drivers installed.
std::string ToOdbcConnectionString(const std::string& adoConnectionString,
                                   const std::vector<std::string>& installedDrivers,
                                   const DriverOverrides& overrides);
// The same with the driver manager's drivers and the overrides set.
std::string ToOdbcConnectionString(const std::string& adoConnectionString);

}  // namespace veldar::ado
