/*
 * Opens a worker's database connection and checks that it still answers, logging with the caller's
 * texts. CheckWorkerConnection does the main work: it runs a small statement and, when the error
 * means a lost connection, reopens and runs it again. The platform and gateway checks choose the
 * statement, connection string and pause for it.
 */
#include "common/worker_connection.h"

#include "common/db_mgr.h"
#include "common/format.h"
#include "os/clock.h"

namespace veldar {

bool ConnectWorker(const WorkerLog& log, ado::Connection& connection, const DatabaseTexts& texts) {
    log.Info(texts.connecting);
    try {
        connection.Close();
        connection.Open();
    } catch (const std::exception& e) {
        log.Error(Format(texts.connectFailed, e.what()));
        return false;
    }
    log.Info(texts.connected);
    return true;
}

bool CheckWorkerConnection(const WorkerLog& log, ado::Connection& connection, ado::Query& query,
                           const std::string& statement, const std::string& restoreConnStr,
                           const DatabaseTexts& texts, int pauseMs, bool* failedBefore) {
    // Leaves the caller's query closed and holding the probe's statement, so its own SQL must be
    // set again before use.
    auto probe = [&] {
        query.Close();
        query.SetSql(statement);
        query.Open();
        query.Close();
    };
    auto answer = [&](bool passed) {
        if (failedBefore) *failedBefore = !passed;
        return passed;
    };
    try {
        probe();
        // failedBefore brings the last check's outcome in and takes this one's out, so it must be
        // read before answer() overwrites it.
        if (failedBefore && *failedBefore) log.Info(texts.reconnected);
        return answer(true);
    } catch (const std::exception& e) {
        log.Error(Format(texts.checkFailed, e.what()));
        if (pauseMs > 0) os::SleepMs(pauseMs);
        // Any other error fails the check without touching the connection.
        if (!TDBErrorType::IsConnectionLost(e)) return answer(false);
    }
    log.Info(texts.lost);
    // Our driver manager keeps no pooled connection to discard: closing and
    // opening with the proper string gives a fresh one.
    try {
        connection.Close();
        connection.SetConnectionString(restoreConnStr);
        connection.Open();
        // Opening alone is not enough: the check passes once the statement has run on the new
        // connection.
        probe();
        log.Info(texts.reconnected);
        return answer(true);
    } catch (const std::exception& e) {
        if (!texts.reconnectFailed.empty()) log.ToFile(Format(texts.reconnectFailed, e.what()));
        return answer(false);
    }
}

bool CheckPlatformConnection(const WorkerLog& log, ado::Connection& connection, ado::Query& query,
                             const THostContext* ctx, const DatabaseTexts& texts, bool* failedBefore) {
    std::string restore;
    try {
        restore = PlatformConnectionString(ctx);
    } catch (const std::exception&) {
        // When the string cannot be built, the connection's present one serves for reopening.
        restore = connection.ConnectionString();
    }
    return CheckWorkerConnection(log, connection, query, "select 1 from dual", restore, texts, 0,
                                 failedBefore);
}

const char* GatewayCheckStatement(GatewayKind gatewayKind) {
    // Every kind but Oracle, Other included, gets the form without a FROM clause.
    return gatewayKind != GatewayKind::Oracle ? "select 1" : "select 1 from dual";
}

bool CheckGatewayConnection(const WorkerLog& log, ado::Connection& connection, ado::Query& query,
                            GatewayKind gatewayKind, const std::string& connStr, const DatabaseTexts& texts,
                            int pauseMs, bool* failedBefore) {
    return CheckWorkerConnection(log, connection, query, GatewayCheckStatement(gatewayKind), connStr, texts,
                                 pauseMs, failedBefore);
}

}  // namespace veldar
