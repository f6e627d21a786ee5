// Construction of a receive thread, its loop and its two connection checks.
#include "common/db_mgr.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "common/string_mgr.h"
#include "os/clock.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"

namespace veldar {

TReceiveThread::TReceiveThread(THostContext* ctx, TVELDARItem& config)
    : PipeNo(config.PipeNo),
      hostContext_(ctx),
      config_(config),
      platformCheckQuery_(platformConn_),
      upProc_(platformConn_),
      failProc_(platformConn_),
      uplinkQuery_(gatewayConn_),
      uplinkDeleteQuery_(gatewayConn_),
      reportQuery_(gatewayConn_),
      reportMarkQuery_(gatewayConn_),
      gatewayCheckQuery_(gatewayConn_) {
    const char* flag = ctx ? ctx->UpPackageFlag : nullptr;
    package_ = flag != nullptr && std::string(flag) == "1" ? "pkg_sms_up_base" : "pkg_sms_up";
    gatewayKind_ = TStringMgr::ProviderKind(config_.ConnStr);
    platformConn_.SetConnectionString(PlatformConnectionString(ctx));
    gatewayConn_.SetConnectionString(config_.ConnStr);
    upProc_.SetProcName(Format("%s.doUp", package_));
    failProc_.SetProcName(Format("%s.doFail", package_));
    Resume();
}

TReceiveThread::~TReceiveThread() {
    Terminate();
    WaitFor();
}

void TReceiveThread::LogError(const std::string& text) const {
    veldar::LogError(hostContext_->Log, text);
}
void TReceiveThread::LogInfo(const std::string& text) const {
    veldar::LogInfo(hostContext_->Log, text);
}
void TReceiveThread::LogToFile(const std::string& text) const {
    veldar::LogToFile(hostContext_->Log, text);
}

bool TReceiveThread::Lost(const std::exception& e) const {
    return TDBErrorType::IsConnectionLost(e.what());
}

bool TReceiveThread::Connect(ado::Connection& connection, const std::string& startText,
                             const std::string& doneText, const std::string& errorText) {
    LogInfo(Format(startText, PipeNo));
    try {
        connection.Close();
        connection.Open();
    } catch (const std::exception& e) {
        LogError(Format(errorText, PipeNo, e.what()));
        return false;
    }
    LogInfo(Format(doneText, PipeNo));
    return true;
}

void TReceiveThread::Execute() {
    try {
        State.store(kStateRunning);
        LogInfo(Format(GBK("[岚禾汇讯通道%d接收线程]开始运行"), PipeNo));
        if (Connect(platformConn_, GBK("[岚禾汇讯通道%d接收线程]开始连接客服数据库..."),
                    GBK("[岚禾汇讯通道%d接收线程]连接客服数据库成功."),
                    GBK("[岚禾汇讯通道%d接收线程]连接客服数据库出错：%s")) &&
            Connect(gatewayConn_, GBK("[岚禾汇讯通道%d接收线程]开始连接SP数据库..."),
                    GBK("[岚禾汇讯通道%d接收线程]连接SP数据库成功."),
                    GBK("[岚禾汇讯通道%d接收线程]连接SP数据库出错：%s"))) {
            while (!Terminated() && RunCycle()) {
            }
        }
    } catch (...) {
        // whatever escaped still ends the thread through its exit line
    }
    try {
        LogError(Format(GBK("[岚禾汇讯通道%d接收线程]退出"), PipeNo));
    } catch (...) {
    }
    State.store(kStateFinished);
}

// One cycle: uplink messages, a pause, failure reports, a pause. False ends
// the thread.
bool TReceiveThread::RunCycle() {
    if (!TakeUplinkMessages() || Terminated()) return false;
    os::SleepMs(2000);
    if (config_.ProcessFail) TakeFailureReports();
    if (Terminated()) return false;
    os::SleepMs(3000);
    return true;
}

void TReceiveThread::OpenFetch(ado::Query& query, const std::string& statement) {
    query.Close();
    // a gateway kind without a fetch statement: the driver never sees an empty one
    if (statement.empty())
        throw std::runtime_error(Format("no fetch statement for a gateway of kind %d", gatewayKind_));
    query.SetSql(statement);
    query.Open();
}

bool TReceiveThread::Check(ado::Connection& connection, ado::Query& query, const std::string& statement,
                           const std::string& restoreConnStr, bool pauseFirst, const std::string& errorText,
                           const std::string& lostText, const std::string& okText) {
    auto probe = [&] {
        query.Close();
        query.SetSql(statement);
        query.Open();
        query.Close();
    };
    try {
        probe();
        return true;
    } catch (const std::exception& e) {
        LogError(Format(errorText, PipeNo, e.what()));
        if (pauseFirst) os::SleepMs(2000);
        if (!Lost(e)) return false;
    }
    LogInfo(Format(lostText, PipeNo));
    // Our driver manager keeps no pooled connection to discard: closing and
    // opening with the proper string gives a fresh one.
    try {
        connection.Close();
        connection.SetConnectionString(restoreConnStr);
        connection.Open();
        probe();
        LogInfo(Format(okText, PipeNo));
        return true;
    } catch (const std::exception&) {
        // still away: the caller's next check tries again
        return false;
    }
}

bool TReceiveThread::CheckPlatform() {
    std::string restore;
    try {
        restore = PlatformConnectionString(hostContext_);
    } catch (const std::exception&) {
        restore = platformConn_.ConnectionString();
    }
    return Check(platformConn_, platformCheckQuery_, "select 1 from dual", restore, false,
                 GBK("[岚禾汇讯通道%d接收线程]测试客服数据库连接出错: %s"),
                 GBK("[岚禾汇讯通道%d接收线程]客服数据库连接断开，准备重新连接..."),
                 GBK("[岚禾汇讯通道%d接收线程]重连客服数据库成功"));
}

bool TReceiveThread::CheckGateway() {
    return Check(gatewayConn_, gatewayCheckQuery_, gatewayKind_ != 0 ? "select 1" : "select 1 from dual",
                 config_.ConnStr, true, GBK("[岚禾汇讯通道%d接收线程]测试SP数据库连接出错: %s"),
                 GBK("[岚禾汇讯通道%d接收线程]SP数据库连接断开，准备重新连接..."),
                 GBK("[岚禾汇讯通道%d接收线程]重连SP数据库成功"));
}

}  // namespace veldar
