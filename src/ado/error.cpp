// Failures of the database layer: the diagnostic records of a handle and
// what they say about the connection.
#include <algorithm>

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

void Raise(SQLSMALLINT type, SQLHANDLE handle, const char* action) {
    std::vector<Diagnostic> records = ReadDiagnostics(type, handle);
    if (records.empty()) throw AdoError("HY000", std::string(action) + " failed without a diagnostic");
    throw AdoError(std::move(records));
}

}  // namespace detail
}  // namespace veldar::ado
