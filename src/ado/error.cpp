// Failures of the database layer: the diagnostic records of a handle and
// what they say about the connection.
#include <algorithm>
#include <cstdlib>

#include "ado/internal.h"

namespace veldar::ado {
namespace {

std::string Joined(const std::vector<Diagnostic>& records) {
    std::string text;
    for (const Diagnostic& d : records) {
        if (!text.empty()) text += "; ";
        text += "[" + d.sqlState + "] " + d.message;
    }
    return text;
}

// The MariaDB (and MySQL) client tags its messages with its name; its error
// numbers mean nothing coming from another driver.
bool FromMariaDbClient(const std::string& message) {
    return message.rfind("[ma-", 0) == 0 || message.rfind("[MySQL]", 0) == 0 ||
           message.rfind("[MariaDB]", 0) == 0;
}

bool LostByNativeCode(std::int32_t code) {
    static constexpr std::int32_t kLost[] = {
        1053,  // server shutdown in progress
        1927,  // connection was killed
        2001,  // cannot create a socket
        2002,  // cannot connect to the local server (socket)
        2003,  // cannot connect to the server (TCP)
        2006,  // server has gone away
        2013,  // lost connection during a query
        2055,  // lost connection at a stage of the handshake or reading
        4031,  // disconnected by the server for inactivity
        5013,  // read error
        5014,  // write error (a broken pipe)
    };
    return std::find(std::begin(kLost), std::end(kLost), code) != std::end(kLost);
}

constexpr std::int32_t kDeadlockVictim = 1213;

}  // namespace

AdoError::AdoError(std::string sqlState, const std::string& message, std::int32_t nativeCode)
    : AdoError(std::vector<Diagnostic>{{std::move(sqlState), nativeCode, message}}) {}

AdoError::AdoError(std::vector<Diagnostic> diagnostics)
    : std::runtime_error(Joined(diagnostics)), diagnostics_(std::move(diagnostics)) {
    if (diagnostics_.empty()) diagnostics_.push_back({"HY000", 0, ""});
}

bool AdoError::ConnectionLost() const {
    return std::any_of(diagnostics_.begin(), diagnostics_.end(), [](const Diagnostic& d) {
        return d.sqlState.rfind("08", 0) == 0 || d.sqlState == "HYT01" ||
               (FromMariaDbClient(d.message) && LostByNativeCode(d.nativeCode));
    });
}

bool AdoError::DeadlockVictim() const {
    return std::any_of(diagnostics_.begin(), diagnostics_.end(), [](const Diagnostic& d) {
        return d.sqlState == "40001" || (FromMariaDbClient(d.message) && d.nativeCode == kDeadlockVictim);
    });
}

namespace detail {

std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    for (SQLSMALLINT i = 1; handle != nullptr; ++i) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!Ok(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &len))) break;
        records.push_back({reinterpret_cast<char*>(state), static_cast<std::int32_t>(native),
                           reinterpret_cast<char*>(message)});
    }
    return records;
}

std::vector<Diagnostic> AskServer(SQLHDBC dbc) {
    SQLHSTMT st = nullptr;
    if (!dbc || !Ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st))) return {};
    auto run = [st](const char* sql) {
        return Ok(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS));
    };
    auto text = [st](SQLUSMALLINT column) {
        char buffer[SQL_MAX_MESSAGE_LENGTH + 1] = {0};
        SQLLEN ind = 0;
        if (!Ok(SQLGetData(st, column, SQL_C_CHAR, buffer, sizeof buffer, &ind)) || ind == SQL_NULL_DATA)
            return std::string();
        return std::string(buffer);
    };
    std::vector<Diagnostic> records;
    // a diagnostics statement leaves the last statement's conditions in place
    // for the next one; the select that reads the variables does not
    if (run("GET DIAGNOSTICS CONDITION 1 @veldar_state = RETURNED_SQLSTATE, @veldar_errno = MYSQL_ERRNO, "
            "@veldar_text = MESSAGE_TEXT")) {
        SQLFreeStmt(st, SQL_CLOSE);
        if (run("SELECT @veldar_state, @veldar_errno, @veldar_text") && Ok(SQLFetch(st))) {
            Diagnostic d{text(1), 0, text(3)};
            d.nativeCode = std::atoi(text(2).c_str());
            if (d.sqlState.size() == 5) records.push_back(std::move(d));
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return records;
}

void Raise(SQLSMALLINT type, SQLHANDLE handle, const char* action) {
    std::vector<Diagnostic> records = ReadDiagnostics(type, handle);
    if (records.empty()) throw AdoError("HY000", std::string(action) + " failed without a diagnostic");
    throw AdoError(std::move(records));
}

}  // namespace detail
}  // namespace veldar::ado
