// The send side: send threads that move a pipe's messages from the platform
// database into its gateway queue, and the collection the send exports drive.
//
// Where each part lives:
//   send_thread.cpp    a thread's construction, its connection checks and texts
//   send_loop.cpp      Execute and its cycle: RunCycle, SendBatch (FetchBatch,
//                      ReadAllowance, TakeRows, HandleRow, SignCount), a message
//                      (PrepareParts, SendPart: NextSendSerial, InsertPart, then
//                      Archive or Resend; GiveBack over the allowance) and
//                      EndClaim, the retry after a reconnection
//   jam_warning.cpp    warnings while the gateway queue stays above its ceiling
//   pipe_send.cpp      TPipeSendItem, TPipeSend and the side behind the exports
//   gateway_insert.*   the tb_queue row in the gateway's dialect
//   platform_sql.h     the platform statements of fixed text
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ado.h"
#include "common/codes.h"
#include "common/sms_text.h"
#include "common/worker_connection.h"
#include "common/worker_log.h"
#include "config/untQORNConfig.h"
#include "os/clock.h"
#include "os/thread.h"
#include "send/gateway_insert.h"
#include "veldar/host_records.h"

namespace veldar {

// The most send threads a pipe gets, whatever SendThreadCnt says: the
// start-up builds one every 200 ms and the host waits for it before a stop,
// so this keeps a stop within seconds.
constexpr int kMaxSendThreadsPerPipe = 20;

class TSendThread : public os::Thread {
  public:
    // Builds the thread with its own connections and statements, reads the
    // platform's sign length, probes the gateway queue for PARAM2, and resumes.
    // Raises when the platform cannot be read; nothing runs then.
    TSendThread(THostContext* ctx, int threadNo, TVELDARItem& config);
    ~TSendThread() override;

    const std::int32_t PipeNo;
    const int ThreadNo;
    std::atomic<WorkerState> State{WorkerState::Created};
    std::atomic<std::int32_t> SentCount{0};

    bool CheckPlatform();
    bool CheckGateway();

  protected:
    void Execute() override;

  private:
    // A claimed message as the batch took it.
    struct Row {
        std::int64_t serial = 0;
        std::string mobile;
        std::string content;
        std::string begin;
        std::string end;
        bool addAdvert = false;
    };
    enum class Cycle { Next, Exit };
    // How a step leaves the cycle: go on, end it and pause a minute, or end it
    // and start the next one at once.
    enum class Step { Go, Pause, Retry };
    // What became of one message: its parts went out (inserted or handed back
    // part by part), or it was given back whole beyond the allowance.
    enum class Handled { Sent, GivenBack };

    static const DatabaseTexts& PlatformTexts();
    static const DatabaseTexts& GatewayTexts();

    bool PauseUntil(os::Clock::TimePoint since, std::int64_t seconds);

    Cycle RunCycle(bool& pauseLong, bool& pauseEmpty);
    Step SendBatch(bool& pauseEmpty);
    Step CheckQueueCeiling();
    Step FetchBatch();
    bool ReadAllowance(int& allowance);
    std::span<const Row> TakeRows(std::string& batchError);
    Handled HandleRow(const Row& row, int allowance, int& sentThisCycle);
    int PrepareParts(const Row& row);
    void SendPart(const Row& row, int order, int partCount, const std::string& begin, const std::string& end,
                  int& sentThisCycle);
    const std::string& DefaultEnd();
    std::int64_t ReadSerial(const ado::DataSet& set, int index);
    std::string NextSendSerial();
    bool InsertPart(const Row& row, const std::string& text, const std::string& sendSerial,
                    const std::string& begin, const std::string& end);
    void PartFailed(const std::exception& e, const std::string& text, bool (TSendThread::*check)(),
                    const std::string& statement);
    template <class Call, class Report>
    void EndClaim(Call call, Report report);
    void GiveBack(const Row& row);
    void Archive(const Row& row, const std::string& sendSerial, int order, int partCount, bool isLast,
                 const std::string& text);
    void Resend(const Row& row, bool isLast, const std::string& text);
    void SignCount(int sentThisCycle);
    bool ProbeParam2();
    void RaiseJamWarning(const TWarnSet& warnSet);
    std::string_view OperatorCode() const;
    bool Lost(const std::exception& e) const;

    THostContext* const hostContext_;
    const WorkerLog log_;
    TVELDARItem& config_;
    std::string clientIp_;
    const std::string pipeNoText_, threadNoText_;  // as the platform's calls take them
    std::string segments_;
    bool longMobile_ = false, longUnicom_ = false, longTelecom_ = false;
    GatewayKind gatewayKind_ = GatewayKind::Other;

    ado::Connection platformConn_;
    ado::StoredProc unsendProc_;
    ado::StoredProc archiveProc_;
    ado::CallParameters archiveParams_{archiveProc_};
    ado::StoredProc resendProc_;
    ado::Query serialQuery_;
    int serialColumn_ = -1;  // looked up at the first serial
    ado::Query platformCheckQuery_;
    ado::Query resetQuery_;
    ado::Query statusQuery_;
    ado::StoredProc signProc_;
    ado::Connection gatewayConn_;
    ado::Query gatewayCheckQuery_;
    ado::Query insertQuery_;
    GatewayInsert insert_;  // the last part's, refilled for the next
    ado::Query queueCountQuery_;
    ado::Query warnQuery_;

    std::vector<Row> batch_;  // the batch's rows first; all keep their buffers for the next
    std::string field_;       // a field's text on its way to a row
    std::vector<std::string> parts_;
    std::string begin_, end_;  // the row's validity, as the gateway row takes it
    TSMSInfo smsInfo_;
    int signLength_ = 0;
    bool hasParam2_ = false;
    os::DateTime defaultEndDay_{};
    os::Clock::TimePoint defaultEndAt_{};  // when defaultEndDay_ was looked up
    std::string defaultEnd_;               // of defaultEndDay_
    os::Clock::TimePoint cycleStart_{};
    os::Clock::TimePoint lastWarning_{};
};

// The warning record of a pipe with its markers filled: the time the ceiling
// was found exceeded and the number of rows waiting in the gateway queue.
TWarnSet PrepareWarning(TWarnSet warnSet, std::int64_t waiting);

// One sending pipe and its threads. Threads are appended while the host may
// already be reading them, so the slots are fixed at creation and published
// through the count.
class TPipeSendItem {
  public:
    TPipeSendItem(TVELDARItem& config, int threadCapacity);
    TVELDARItem& Config;
    std::int32_t SendCount = 0;

    int ThreadCount() const { return threadCount_.load(std::memory_order_acquire); }
    TSendThread* Thread(int slot) const { return threads_[static_cast<size_t>(slot)].get(); }
    void AppendThread(std::unique_ptr<TSendThread> thread);
    void FreeThreads();
    std::vector<std::int32_t> ThreadCounts;

  private:
    std::unique_ptr<std::unique_ptr<TSendThread>[]> threads_;
    int capacity_;
    std::atomic<int> threadCount_{0};
};

class TPipeSend {
  public:
    TPipeSend(THostContext* ctx, int pipeCapacity);
    THostContext* const HostContext;
    std::vector<std::int32_t> SendCounts;

    int ItemCount() const { return itemCount_.load(std::memory_order_acquire); }
    TPipeSendItem& Item(int index) const { return *items_[static_cast<size_t>(index)]; }
    TPipeSendItem& AppendItem(TVELDARItem& config, int threadCapacity);

    // Builds the send side for every configured pipe with UseSend.
    void Build(TVELDAR& pipes);
    bool Running() const;
    std::int32_t Total();
    void StopAll();
    void FreeThreads();

  private:
    std::unique_ptr<std::unique_ptr<TPipeSendItem>[]> items_;
    int capacity_;
    std::atomic<int> itemCount_{0};
    std::atomic<bool> stopRequested_{false};
};

// The process-wide send side behind the seven send exports.
namespace send {

void Start(THostContext* ctx, TVELDAR& pipes);
bool IsStarting();
void FreeStartingThread();
bool IsRun();
std::int32_t Count();
std::int32_t LastCount();  // the total Count computed last
void Stop();
void Free();
// For the module's unload: stops every send thread, waits for it and frees.
void Shutdown();

}  // namespace send

}  // namespace veldar
