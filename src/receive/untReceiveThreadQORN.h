// The receive side: one receive thread per pipe that takes uplink messages
// and failure reports out of the gateway database and hands them to the
// platform, and the collection the receive exports drive.
//
// Where each part lives:
//   receive_thread.cpp   a thread's construction, Execute and RunCycle, the
//                        fetch, the two connection checks and texts, and what
//                        both hand-overs share (HandOverFailed, LossRepeated)
//   uplink_messages.cpp  TakeUplinkMessages: fetch, route, HandOverUplink,
//                        DeleteUplink and its wait for the gateway
//   failure_reports.cpp  TakeFailureReports: fetch, ReadReport,
//                        HandOverReport, MarkReport
//   pipe_receive.cpp     TPipeReceive and the side behind the exports
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ado.h"
#include "common/codes.h"
#include "common/format.h"
#include "common/uplink_router.h"
#include "common/worker_connection.h"
#include "common/worker_log.h"
#include "config/untQORNConfig.h"
#include "os/thread.h"
#include "veldar/host_records.h"

namespace veldar {

// The fetch statements by interface version and gateway kind; empty for a
// kind that has none (ODBC, DB2, other).
std::string ReportFetchStatement(std::int32_t version, GatewayKind gatewayKind);
std::string UplinkFetchStatement(std::int32_t version, GatewayKind gatewayKind);
// The statement that marks a report as taken; the row id is bound.
std::string_view ReportMarkStatement(std::int32_t version);
// The delete of one uplink row as an operator runs it by hand.
std::string UplinkDeleteStatement(std::int64_t id);

class TReceiveThread : public os::Thread {
  public:
    // Builds the thread's connections and statements without opening any
    // database, and resumes it.
    TReceiveThread(THostContext* ctx, TVELDARItem& config);
    ~TReceiveThread() override;

    const std::int32_t PipeNo;
    std::atomic<WorkerState> State{WorkerState::Created};
    std::atomic<std::int32_t> UpCount{0};
    std::atomic<std::int32_t> FailCount{0};

    bool CheckPlatform();
    bool CheckGateway();
    // One batch each. False from the uplink pass ends the thread.
    bool TakeUplinkMessages();
    void TakeFailureReports();

  protected:
    void Execute() override;

  private:
    // a failure report as the gateway gave it
    struct Report {
        std::int64_t id = 0;
        std::string sendSerial;
        std::string mobile;
        std::string content;
        std::string sendTime;
        std::string reportTime;
        std::string errorInfo;
    };
    struct Uplink {
        std::int64_t id = 0;
        std::string mobile;
        std::string received;
        TUplinkRoute route;
        std::string routeLost;    // the router met a lost connection
        bool routeShown = false;  // Content masks any password: no lookup failed
    };
    enum class HandOver { Done, Failed, Lost };

    static const DatabaseTexts& PlatformTexts();
    static const DatabaseTexts& GatewayTexts();

    bool RunCycle();
    // False when the fetch failed: logged with `errorLine`, a pause, and a
    // lost gateway connection checked (any other error logs the statement).
    bool OpenFetch(ado::Query& query, const std::string& statement, const std::string& errorLine);
    // Every fetched row read at once into `rows`, since a gateway
    // reconnection in the middle of a batch frees the query's rows. A row
    // that cannot be read ends the list, its error in `readError`.
    template <class Row, class Read>
    static void ReadBatch(ado::Query& query, std::vector<Row>& rows, Read read, std::string& readError);
    Report ReadReport();
    // Where an uplink's fields stand in the fetch, looked up once a batch.
    struct UplinkColumns {
        int id, mobile, received;
    };
    Uplink ReadUplink(const UplinkColumns& at) const;
    HandOver HandOverReport(const Report& report);
    void MarkReport(const Report& report);
    HandOver HandOverUplink(const Uplink& uplink);
    void LogUplinkRow(const Uplink& uplink) const;

    // Hand-overs of one row (by id) that lost the platform connection while
    // the platform answered right after.
    using Losses = std::map<std::int64_t, int>;
    // What a hand-over does once it failed: a pause, and a lost platform
    // connection is checked and counted against the row.
    HandOver HandOverFailed(const std::exception& e, Losses& losses, std::int64_t id);
    // Lost, unless the platform answers the check and the row has lost it
    // too often: a row that ends its own session every time would stop its
    // pipe, so it takes the path of a refused hand-over (Failed).
    HandOver LossRepeated(Losses& losses, std::int64_t id);
    bool DeleteUplink(const Uplink& uplink);
    std::string_view OperatorCode() const;
    bool Lost(const std::exception& e) const;

    THostContext* const hostContext_;
    const WorkerLog log_;
    TVELDARItem& config_;
    const std::string pipeNoText_;  // as the platform's calls take it
    GatewayKind gatewayKind_ = GatewayKind::Other;
    bool platformCheckFailed_ = false;
    bool gatewayCheckFailed_ = false;
    Losses reportLosses_;
    Losses uplinkLosses_;
    // a batch's rows, their room kept from batch to batch
    std::vector<Report> reports_;
    std::vector<Uplink> uplinks_;
    // a report's send time and the time it was taken, both to the second
    static constexpr const char* kTimePattern = "yyyymmddhhnnss";
    TNowText reportTime_{kTimePattern};

    ado::Connection platformConn_;
    ado::Query platformCheckQuery_;
    ado::StoredProc upProc_;
    ado::StoredProc failProc_;
    ado::CallParameters upParams_{upProc_};
    ado::CallParameters failParams_{failProc_};
    TUplinkRouter router_;
    ado::Connection gatewayConn_;
    ado::Query uplinkQuery_;
    ado::Query uplinkDeleteQuery_;
    ado::Query reportQuery_;
    ado::Query reportMarkQuery_;
    ado::Query gatewayCheckQuery_;
};

template <class Row, class Read>
void TReceiveThread::ReadBatch(ado::Query& query, std::vector<Row>& rows, Read read, std::string& readError) {
    rows.clear();
    try {
        for (; !query.Eof(); query.Next()) rows.push_back(read());
    } catch (const std::exception& e) {
        readError = e.what();
    }
}

// One receiving pipe and its thread (none when creating it failed).
struct TPipeReceiveItem {
    std::int32_t UpCount = 0;
    std::int32_t FailCount = 0;
    std::unique_ptr<TReceiveThread> Thread;
};

class TPipeReceive {
  public:
    TPipeReceive(THostContext* ctx, int pipeCount);
    THostContext* const HostContext;
    std::vector<std::int32_t> UpCounts;
    std::vector<std::int32_t> FailCounts;
    std::vector<std::unique_ptr<TPipeReceiveItem>> Items;

    // One thread for every configured pipe with UseReceive.
    void Build(TVELDAR& pipes);
    bool Running() const;
    std::int32_t UpTotal();
    std::int32_t FailTotal();
    void EndAll();
    void FreeThreads();
};

// The process-wide receive side behind the six receive exports.
namespace receive {

void Start(THostContext* ctx, TVELDAR& pipes);
bool IsRun();
std::int32_t UpCount();
std::int32_t FailCount();
// The totals computed last, which no start resets.
std::int32_t LastUpCount();
std::int32_t LastFailCount();
void End();
void Free();
// For the module's unload: ends every receive thread, waits for it and frees.
void Shutdown();

}  // namespace receive

}  // namespace veldar
