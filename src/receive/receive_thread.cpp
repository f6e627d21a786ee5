// Construction of a receive thread, its loop, its two connection checks and
// what both hand-overs share.
#include "common/db_mgr.h"
#include "common/format.h"
#include "common/string_mgr.h"
#include "common/worker_connection.h"
#include "os/clock.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"

namespace veldar {

// Runs one pipe's receive thread from construction to exit and decides how it goes on after a
// database error. The constructor prepares the platform and gateway connections and resumes the
// thread; Execute opens both and repeats RunCycle until a stop is asked for or a cycle returns
// false. OpenFetch serves both fetches, and HandOverFailed both hand-overs. Throughout, Lost
// separates a broken connection, which leads to a connection check, from an error of the statement
// or row itself.
TReceiveThread::TReceiveThread(THostContext* ctx, TVELDARItem& config)
    : PipeNo(config.PipeNo),
      hostContext_(ctx),
      log_(ctx ? ctx->Log : nullptr, ReceiveThreadPrefix(config.PipeNo)),
      config_(config),
      pipeNoText_(std::to_string(config.PipeNo)),
      platformCheckQuery_(platformConn_),
      upProc_(platformConn_),
      failProc_(platformConn_),
      router_(platformConn_),
      uplinkQuery_(gatewayConn_),
      uplinkDeleteQuery_(gatewayConn_),
      reportQuery_(gatewayConn_),
      reportMarkQuery_(gatewayConn_),
      gatewayCheckQuery_(gatewayConn_) {
    const char* flag = ctx ? ctx->UpPackageFlag : nullptr;
    // A missing flag, or one other than "1", selects pkg_sms_up; with "1" the uplink call becomes
    // pkg_sms_up_base.doUp.
    const std::string package =
        flag != nullptr && std::string(flag) == "1" ? "pkg_sms_up_base" : "pkg_sms_up";
    gatewayKind_ = TStringMgr::ProviderKind(config_.ConnStr);
    platformConn_.SetConnectionString(PlatformConnectionString(ctx));
    gatewayConn_.SetConnectionString(config_.ConnStr);
    upProc_.SetProcName(Format("%s.doUp", package));
    failProc_.SetProcName(Format("%s.doFail", package));
    // Has to stay last: Execute may start at once and uses the connection strings, procedure names
    // and gateway kind set above.
    Resume();
}

// Waits before the members are destroyed, since Execute works on them until it returns.
// Destruction can therefore block for a running database call or pause.
TReceiveThread::~TReceiveThread() {
    Terminate();
    WaitFor();
}

// The view points at the host's own text, which must outlive its use; a missing operator record or
// code gives an empty one.
std::string_view TReceiveThread::OperatorCode() const {
    const TOperatorInfo* op = hostContext_->OperatorInfo;
    return op && op->OperatorCode ? op->OperatorCode : "";
}

bool TReceiveThread::Lost(const std::exception& e) const {
    return TDBErrorType::IsConnectionLost(e);
}

TReceiveThread::HandOver TReceiveThread::HandOverFailed(const std::exception& e, Losses& losses,
                                                        std::int64_t id) {
    os::SleepMs(pause::kAfterErrorMs);
    if (Lost(e)) return LossRepeated(losses, id);
    // Any other error ends the run of losses, so the row's count starts again from zero.
    losses.erase(id);
    return HandOver::Failed;
}

TReceiveThread::HandOver TReceiveThread::LossRepeated(Losses& losses, std::int64_t id) {
    // With 3, a row's first and second loss return Lost and leave it in the gateway; the third
    // returns Failed, and the caller moves on to marking or deleting it. The count rises only
    // after CheckPlatform succeeds, and a new id starts at zero.
    constexpr int kLossesBeforeRefusal = 3;
    // a platform that is really down never counts against the row
    if (!CheckPlatform() || ++losses[id] < kLossesBeforeRefusal) return HandOver::Lost;
    losses.erase(id);
    log_.Error(Format(GBK("[serialno=%d]连续%d次处理时客服数据库连接断开，按处理出错处理"), id,
                      kLossesBeforeRefusal));
    return HandOver::Failed;
}

const DatabaseTexts& TReceiveThread::PlatformTexts() {
    // never freed: threads still log while the library unloads
    static const DatabaseTexts* texts = new DatabaseTexts{GBK("开始连接客服数据库..."),
                                                          GBK("连接客服数据库成功."),
                                                          GBK("连接客服数据库出错：%s"),
                                                          GBK("测试客服数据库连接出错: %s"),
                                                          GBK("客服数据库连接断开，准备重新连接..."),
                                                          GBK("重连客服数据库成功"),
                                                          {}};
    return *texts;
}

const DatabaseTexts& TReceiveThread::GatewayTexts() {
    // Kept for the life of the process like the platform's texts; the entries must follow the
    // member order of DatabaseTexts.
    static const DatabaseTexts* texts = new DatabaseTexts{GBK("开始连接SP数据库..."),
                                                          GBK("连接SP数据库成功."),
                                                          GBK("连接SP数据库出错：%s"),
                                                          GBK("测试SP数据库连接出错: %s"),
                                                          GBK("SP数据库连接断开，准备重新连接..."),
                                                          GBK("重连SP数据库成功"),
                                                          {}};
    return *texts;
}

void TReceiveThread::Execute() {
    try {
        State.store(WorkerState::Running);
        log_.Info(GBK("开始运行"));
        // The gateway is tried only once the platform is connected; if either fails, the thread
        // goes straight to its exit line.
        if (ConnectWorker(log_, platformConn_, PlatformTexts()) &&
            ConnectWorker(log_, gatewayConn_, GatewayTexts())) {
            while (!Terminated() && RunCycle()) {
            }
        }
    } catch (...) {
        // whatever escaped still ends the thread through its exit line
    }
    // Has its own try so that a failing log cannot skip the store below.
    try {
        log_.Error(GBK("退出"));
    } catch (...) {
    }
    // TPipeReceive::Running waits for this value, and receive::Free frees nothing until every
    // thread has it.
    State.store(WorkerState::Finished);
}

// One cycle: uplink messages, a pause, failure reports, a pause. False ends
// the thread.
bool TReceiveThread::RunCycle() {
    // False comes from an uplink that was handed over but could not be deleted; a failed fetch
    // returns true, so the loop tries again next cycle.
    if (!TakeUplinkMessages() || Terminated()) return false;
    os::SleepMs(pause::kAfterUplinksMs);
    if (config_.ProcessFail) TakeFailureReports();
    if (Terminated()) return false;
    os::SleepMs(pause::kAfterReportsMs);
    return true;
}

bool TReceiveThread::OpenFetch(ado::Query& query, const std::string& statement,
                               const std::string& errorLine) {
    // The throw for an empty statement lies inside this try, so it takes the same path as a driver
    // error: logged, a pause, false.
    try {
        query.Close();
        // a gateway kind without a fetch statement: the driver never sees an empty one
        if (statement.empty())
            throw std::runtime_error(
                Format("no fetch statement for a gateway of kind %d", static_cast<int>(gatewayKind_)));
        query.SetSql(statement);
        query.Open();
        return true;
    } catch (const std::exception& e) {
        log_.Error(Format(errorLine, e.what()));
        os::SleepMs(pause::kAfterErrorMs);
        // A lost connection says nothing about the statement, so its text is written only for
        // other errors.
        if (Lost(e)) {
            CheckGateway();
        } else {
            log_.ToFile(statement);
        }
        return false;
    }
}

bool TReceiveThread::CheckPlatform() {
    return CheckPlatformConnection(log_, platformConn_, platformCheckQuery_, hostContext_, PlatformTexts(),
                                   &platformCheckFailed_);
}

// DeleteUplink loops until this returns true. OpenFetch and MarkReport ignore the result, as the
// next fetch shows whether the gateway is back.
bool TReceiveThread::CheckGateway() {
    // the gateway check pauses before it tells a lost connection from others
    return CheckGatewayConnection(log_, gatewayConn_, gatewayCheckQuery_, gatewayKind_, config_.ConnStr,
                                  GatewayTexts(), pause::kAfterErrorMs, &gatewayCheckFailed_);
}

}  // namespace veldar
