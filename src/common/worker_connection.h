// How a worker thread opens one of its two databases at start and checks it
// later, reconnecting after a lost connection, with the lines it logs.
#pragma once

#include <string>

#include "ado/ado.h"
#include "common/codes.h"
#include "common/worker_log.h"

namespace veldar {

// What a worker logs about one of its databases ("%s": the error text). An
// empty reconnectFailed logs nothing when the reconnection fails.
struct DatabaseTexts {
    std::string connecting, connected, connectFailed;
    std::string checkFailed, lost, reconnected, reconnectFailed;
};

// Closes and opens the connection: true when it is open.
bool ConnectWorker(const WorkerLog& log, ado::Connection& connection, const DatabaseTexts& texts);

// Runs the check statement. When it fails the error is logged, then (after
// `pauseMs`) a lost connection is reopened with `restoreConnStr` and checked
// once more. True when the connection serves statements. `failedBefore`,
// when given, remembers a failed check, so that the first check that passes
// after it logs the reconnection however the connection came back.
bool CheckWorkerConnection(const WorkerLog& log, ado::Connection& connection, ado::Query& query,
                           const std::string& statement, const std::string& restoreConnStr,
                           const DatabaseTexts& texts, int pauseMs = 0, bool* failedBefore = nullptr);

// The check of a worker's platform connection ("select 1 from dual"),
// reopened with the host's connection string.
bool CheckPlatformConnection(const WorkerLog& log, ado::Connection& connection, ado::Query& query,
                             const THostContext* ctx, const DatabaseTexts& texts,
                             bool* failedBefore = nullptr);
// The statement that checks a gateway connection of the kind.
const char* GatewayCheckStatement(GatewayKind gatewayKind);
// The check of a worker's gateway connection, in the dialect of its kind.
bool CheckGatewayConnection(const WorkerLog& log, ado::Connection& connection, ado::Query& query,
                            GatewayKind gatewayKind, const std::string& connStr, const DatabaseTexts& texts,
                            int pauseMs = 0, bool* failedBefore = nullptr);

}  // namespace veldar
