// Construction of a send thread and its two connection checks.
#include <cctype>

#include "common/db_mgr.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "common/mobile_mgr.h"
#include "common/string_mgr.h"
#include "os/ascii.h"
#include "os/text.h"
#include "send/gateway_insert.h"
#include "send/platform_sql.h"
#include "send/untSendThreadQORN.h"

namespace veldar {
namespace {

// Parses the whole text as an integer with one optional sign: "+12" gives 12, while "", "-", " 5"
// and "12a" throw. Blanks are refused, so the caller trims first. Digits that do not fit an int
// make std::stoi throw as well.
int StrictInteger(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) throw std::runtime_error("'" + text + "' is not a valid integer value");
    // std::stoi alone would stop at the first character that is no digit and read "70x" as 70. The
    // cast keeps isdigit defined for bytes above 0x7F.
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k])))
            throw std::runtime_error("'" + text + "' is not a valid integer value");
    return std::stoi(text);
}

}  // namespace

// config is held by reference and must outlive the thread. Members are built in the order the
// class declares them, which puts each connection ahead of the statements bound to it.
TSendThread::TSendThread(THostContext* ctx, int threadNo, TVELDARItem& config)
    : PipeNo(config.PipeNo),
      ThreadNo(threadNo),
      hostContext_(ctx),
      log_(ctx ? ctx->Log : nullptr, SendThreadPrefix(config.PipeNo, threadNo)),
      config_(config),
      clientIp_(TStringMgr::LocalAddress()),
      pipeNoText_(std::to_string(config.PipeNo)),
      threadNoText_(std::to_string(threadNo)),
      unsendProc_(platformConn_, "pkg_sms_send.getUnsendSms"),
      archiveProc_(platformConn_, "pkg_sms_send.sendArchive"),
      resendProc_(platformConn_, "pkg_sms_send.ReSend"),
      serialQuery_(platformConn_),
      platformCheckQuery_(platformConn_),
      resetQuery_(platformConn_),
      statusQuery_(platformConn_),
      signProc_(platformConn_),
      gatewayCheckQuery_(gatewayConn_),
      insertQuery_(gatewayConn_),
      queueCountQuery_(gatewayConn_),
      warnQuery_(platformConn_) {
    platformConn_.SetConnectionString(PlatformConnectionString(ctx));
    gatewayConn_.SetConnectionString(config_.ConnStr);
    // ProbeParam2 picks its statement by this kind, so it is set before the probe runs.
    gatewayKind_ = TStringMgr::ProviderKind(config_.ConnStr);
    serialQuery_.SetSql(platform_sql::kNextSendSerial);  // of one text for the thread's life

    // Each enabled carrier adds its code and a comma, so the list ends in a comma, and it stays
    // empty when no carrier is enabled.
    auto segment = [this](Carrier carrier) { segments_ += std::to_string(static_cast<int>(carrier)) + ","; };
    if (config_.SendMobile) segment(Carrier::Mobile);
    if (config_.SendUnicome) segment(Carrier::Unicom);
    if (config_.SendTelecom) segment(Carrier::Telecom);
    longMobile_ = TMobileMgr::HasLongBit(config_.UseLong, Carrier::Mobile);
    longUnicom_ = TMobileMgr::HasLongBit(config_.UseLong, Carrier::Unicom);
    longTelecom_ = TMobileMgr::HasLongBit(config_.UseLong, Carrier::Telecom);

    // The first statement on the platform connection, which opens it; a
    // failure here fails the construction.
    signLength_ = StrictInteger(os::Trim(TDBMgr::GetParameter(platformConn_, "SmsSignLen", "0")));
    // A gateway that cannot be queried only leaves this false; unlike the platform read above, it
    // does not fail the construction.
    hasParam2_ = ProbeParam2();
    // Last, because Execute may run on the new thread from here on and must find the members above
    // already set.
    Resume();
}

TSendThread::~TSendThread() {
    // The thread has to end here, while the members still exist; by the time the base destructor
    // runs they are already destroyed.
    Terminate();
    WaitFor();
}

bool TSendThread::Lost(const std::exception& e) const {
    return TDBErrorType::IsConnectionLost(e);
}

// True when the probe statement returns at least one row. A failure is logged and answered as if
// the field were absent.
bool TSendThread::ProbeParam2() {
    try {
        // CheckGateway is given the same query, so it is closed before its text changes.
        gatewayCheckQuery_.Close();
        gatewayCheckQuery_.SetSql(Param2Probe(gatewayKind_));
        gatewayCheckQuery_.Open();
        bool found = !gatewayCheckQuery_.IsEmpty();
        gatewayCheckQuery_.Close();
        return found;
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("判断字段TB_QUEUE.PARAM2是否存在出错: %s"), e.what()));
        return false;
    }
}

const DatabaseTexts& TSendThread::PlatformTexts() {
    // never freed: threads still log while the library unloads
    static const DatabaseTexts* texts = new DatabaseTexts{GBK("开始连接客服数据库..."),
                                                          GBK("连接客服数据库成功."),
                                                          GBK("连接客服数据库出错：%s"),
                                                          GBK("测试客服数据库连接出错: %s"),
                                                          GBK("客服数据库连接断开，准备重新连接..."),
                                                          GBK("重连客服数据库成功."),
                                                          GBK("重连客服数据库失败: %s")};
    return *texts;
}

const DatabaseTexts& TSendThread::GatewayTexts() {
    // The entries are positional and stand in the same order as in PlatformTexts; the third,
    // fourth and last take the error's text through %s.
    static const DatabaseTexts* texts = new DatabaseTexts{GBK("开始连接SP数据库..."),
                                                          GBK("连接SP数据库成功."),
                                                          GBK("连接SP数据库出错：%s"),
                                                          GBK("测试SP数据库连接出错: %s"),
                                                          GBK("SP数据库连接断开，准备重新连接..."),
                                                          GBK("重连SP数据库成功."),
                                                          GBK("重连SP数据库失败: %s")};
    return *texts;
}

bool TSendThread::CheckPlatform() {
    return CheckPlatformConnection(log_, platformConn_, platformCheckQuery_, hostContext_, PlatformTexts());
}

// Keeps the same signature as CheckPlatform, since PartFailed takes a check as a member pointer.
bool TSendThread::CheckGateway() {
    return CheckGatewayConnection(log_, gatewayConn_, gatewayCheckQuery_, gatewayKind_, config_.ConnStr,
                                  GatewayTexts());
}

}  // namespace veldar
