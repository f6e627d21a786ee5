// Database utilities shared by the worker threads: one platform parameter, the
// platform's number check, and whether an error text means a lost connection.
#pragma once

#include <exception>
#include <string>

#include "ado/ado.h"
#include "veldar/host_records.h"

namespace veldar {

class TDBMgr {
  public:
    // c_value of the tsms_parameter row of `item`; `defaultValue` when there is
    // no row or its value cannot be read, empty text for NULL. Raises
    // ado::AdoError when the statement cannot run.
    static std::string GetParameter(ado::Connection& connection, const std::string& item,
                                    const std::string& defaultValue);
    // True only when f_sms_valid_idx answers 1 for the number. Never raises;
    // an error is reported through DefaultLog and counts as invalid.
    static bool IsValidMobile(ado::Connection& connection, const std::string& number);
};

// The connection string of the host's platform connection, which the worker
// threads copy into connections of their own. Raises when the host record
// has no platform connection.
std::string PlatformConnectionString(const THostContext* ctx);

// Runs `statement`, and once more at once when the server rolled it back as
// a deadlock or serialization victim; a second failure and every other error
// go to the caller.
template <class Statement>
void RetryDeadlockVictim(Statement&& statement) {
    try {
        statement();
    } catch (const ado::AdoError& e) {
        if (!e.DeadlockVictim()) throw;
        statement();
    }
}

class TDBErrorType {
  public:
    // A failed statement's error means a broken or unreachable connection:
    // the database layer's codes first (AdoError::ConnectionLost), then the
    // error text.
    static bool IsConnectionLost(const std::exception& error);
    // The text names a broken or unreachable connection: Oracle and provider
    // texts, MySQL and MariaDB client texts.
    static bool IsConnectionLost(const std::string& errorText);
};

}  // namespace veldar
