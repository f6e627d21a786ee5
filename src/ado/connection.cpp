// The process-wide ODBC 3 environment and the connections opened in it.
#include <string>

#include "ado/internal.h"
#include "os/ascii.h"

namespace veldar::ado {
namespace {

constexpr int kLoginTimeoutSeconds = 10;

}  // namespace

namespace detail {

// The handle is made on the first call and shared by every connection until the process exits. The
// static is built only once, so after a failed allocation each later call raises HY001 again.
SQLHENV Environment() {
    struct Env {
        SQLHENV handle = nullptr;
        Env() {
            if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) handle = nullptr;
            // The version has to be set before any connection handle is allocated from the
            // environment; the driver manager refuses the allocation otherwise.
            if (handle)
                SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        }
        ~Env() {
            if (handle) SQLFreeHandle(SQL_HANDLE_ENV, handle);
        }
    };
    static Env env;
    if (!env.handle) throw AdoError("HY001", "the ODBC environment could not be allocated");
    return env.handle;
}

void Core::Open() {
    // A borrowed connection with a handle returns here too, so the next line is reached only when
    // the host's handle was null.
    if (dbc) return;
    if (borrowed) throw AdoError("08003", "the borrowed connection handle is null");
    const std::string odbc = ToOdbcConnectionString(connectionString);
    SQLHENV env = Environment();
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    SQLCHAR out[2048];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(odbc.c_str())),
                                    SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (Ok(rc)) return;
    // The records belong to the handle, so they are read before it is freed. Nulling dbc
    // afterwards keeps Connected() false and lets a later Open start afresh.
    std::vector<Diagnostic> records = ReadDiagnostics(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    dbc = nullptr;
    if (records.empty()) throw AdoError("HY000", "SQLDriverConnect failed without a diagnostic");
    const std::string dsn = os::KeyValue(odbc, "DSN");
    if (records.front().sqlState == "IM002" && !dsn.empty())
        records.front().message += " (data source \"" + dsn + "\")";
    throw AdoError(std::move(records));
}

void Core::FreeStatements() {
    for (Statement* st : statements) st->Free();
}

// Clears the connection for `next`. The statement being walked may go on itself; any other has its
// remaining rows read into memory, or its cursor reset when they need not be kept.
void Core::Settle(const Statement* next) {
    Cursor* c = walking;
    if (!c || c->live == next) return;
    if (!c->keep) {
        c->Reset();
        return;
    }
    Statement* st = c->live;
    try {
        c->Keep();
    } catch (const AdoError&) {
        st->Free();
        throw;
    }
}

// The answer is cached as -1 unasked, 0 no, 1 yes. All three bits are required: a driver reporting
// any column and any order but not bound columns yields 0, as does a failed SQLGetInfo.
bool Core::FreeColumnReads() {
    if (freeColumnReads < 0) {
        SQLUINTEGER mask = 0;
        constexpr SQLUINTEGER kNeeded = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
        freeColumnReads = Ok(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &mask, sizeof mask, nullptr)) &&
                          (mask & kNeeded) == kNeeded;
    }
    return freeColumnReads == 1;
}

bool Core::AsksServer() {
    if (asksServer < 0) {
        SQLCHAR name[128] = {0};
        SQLSMALLINT len = 0;
        const std::string dbms =
            Ok(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &len)) ? reinterpret_cast<char*>(name) : "";
        const std::string upper = os::UpperAscii(dbms);
        asksServer = upper.find("MARIADB") != std::string::npos || upper.find("MYSQL") != std::string::npos;
    }
    return asksServer == 1;
}

void Core::Close() {
    // the statements and result sets of this connection close with it, and
    // are prepared again on their next use
    FreeStatements();
    // The next Open may reach another driver or server, so both cached answers are asked again.
    freeColumnReads = asksServer = -1;
    if (!dbc) return;
    if (!borrowed) {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    // A borrowed handle is only forgotten here, never disconnected; Open would then raise 08003.
    dbc = nullptr;
}

}  // namespace detail

Connection::Connection() : core_(std::make_shared<detail::Core>()) {}
Connection::~Connection() {
    // The core is shared and may outlive this object, so it is closed here rather than when its
    // last owner goes.
    core_->Close();
}

std::unique_ptr<Connection> Connection::Borrow(void* odbcConnectionHandle, std::string connectionString) {
    auto c = std::make_unique<Connection>();
    c->core_->borrowed = true;
    c->core_->dbc = static_cast<SQLHDBC>(odbcConnectionHandle);
    c->core_->connectionString = std::move(connectionString);
    return c;
}

void Connection::SetConnectionString(std::string connectionString) {
    // An open connection is unaffected: Core::Open reads the text only while there is no handle.
    core_->connectionString = std::move(connectionString);
}
const std::string& Connection::ConnectionString() const {
    return core_->connectionString;
}
void Connection::Open() {
    core_->Open();
}
void Connection::Close() {
    // Connected() stays true after this, since dbc is kept.
    if (core_->borrowed) {
        // the host's handle stays open; only our statements go
        core_->FreeStatements();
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

}  // namespace veldar::ado
