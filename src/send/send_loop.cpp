// The body of a send thread: fetch a batch, prepare every message, insert its
// parts into the gateway queue, archive them or hand them back.
#include <chrono>

#include "common/db_mgr.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "common/string_mgr.h"
#include "os/text.h"
#include "send/gateway_insert.h"
#include "send/untSendThreadQORN.h"

namespace veldar {
namespace {

constexpr int kIntSize = 10;

std::int64_t ParseInt64(const std::string& text) {
    std::string t = TStringMgr::Trim(text);
    size_t used = 0;
    std::int64_t value = 0;
    try {
        value = std::stoll(t, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (t.empty() || used != t.size())
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return value;
}

std::string DayPlus(int days, const char* pattern) {
    return FormatDateTime(pattern, os::ToLocal(os::Now() + std::chrono::hours(24 * days)));
}

}  // namespace

struct TSendThread::Row {
    std::int64_t serial = 0;
    std::string mobile;
    std::string content;
    std::string begin;
    std::string end;
};

bool TSendThread::Connect(ado::Connection& connection, const DatabaseTexts& texts) {
    log_.Info(texts.connecting);
    try {
        connection.Close();
        connection.Open();
    } catch (const std::exception& e) {
        log_.Error(Format(texts.connectFailed, e.what()));
        return false;
    }
    log_.Info(texts.connected);
    return true;
}

// Waits until more than `seconds` have passed since `since`, looking at the
// terminate request before each sleep. False when a terminate ended the wait.
bool TSendThread::PauseUntil(os::Clock::TimePoint since, std::int64_t seconds) {
    while (os::SecondsBetween(since, os::Now()) <= seconds) {
        if (Terminated()) return false;
        os::SleepMs(1200);
    }
    return true;
}

void TSendThread::Execute() {
    try {
        State.store(kStateRunning);
        log_.Info(GBK("开始运行"));
        if (segments_.empty()) {
            log_.Error(GBK("请先选择要发送的手机号码类型再发送短信！"));
        } else if (Connect(platformConn_, PlatformTexts()) && Connect(gatewayConn_, GatewayTexts())) {
            bool pauseLong = false;
            bool pauseEmpty = false;
            cycleStart_ = os::Now();
            lastWarning_ = cycleStart_;
            while (!Terminated()) {
                if (RunCycle(pauseLong, pauseEmpty) == Cycle::Exit) break;
            }
        }
    } catch (...) {
        // whatever escaped still ends the thread through its exit line
    }
    try {
        log_.Error(GBK("退出"));
    } catch (...) {
    }
    State.store(kStateFinished);
}

TSendThread::Cycle TSendThread::RunCycle(bool& pauseLong, bool& pauseEmpty) {
    if (pauseLong) {
        pauseLong = false;
        pauseEmpty = false;
        if (!PauseUntil(cycleStart_, 60)) return Cycle::Exit;
    }
    if (pauseEmpty) {
        pauseEmpty = false;
        if (!PauseUntil(cycleStart_, config_.FetchSep)) return Cycle::Exit;
    }
    cycleStart_ = os::Now();

    if (!CheckPlatform() || !CheckGateway()) {
        pauseLong = true;
        return Cycle::Next;
    }

    if (config_.QueueLength > 0) {
        switch (CheckQueueCeiling()) {
            case Ceiling::Below:
                break;
            case Ceiling::Reached:
                pauseLong = true;
                return Cycle::Next;
            case Ceiling::Lost:
                return Cycle::Next;
        }
    }

    // Fetch the batch.
    try {
        unsendProc_.Close();
        unsendProc_.ClearParameters();
        auto text = [this](const char* name, int size, std::string value) {
            unsendProc_.CreateParameter(name, ado::DataType::String, ado::Direction::Input, size,
                                        ado::BoundValue::Text(std::move(value)));
        };
        text("p_pipe", 10, kChannelCode);
        text("p_childPipe", 10, std::to_string(PipeNo));
        text("p_clientip", 50, clientIp_);
        text("p_threadno", 10, std::to_string(ThreadNo));
        text("p_segment", 10, segments_);
        unsendProc_.CreateParameter("p_rowcnt", ado::DataType::Integer, ado::Direction::Input, 20,
                                    ado::BoundValue::Int(config_.FetchCnt));
        text("p_mms", 10, "0");
        text("p_specifypipe", 10, "0");
        unsendProc_.Open();
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("获取待发短信失败: %s."), e.what()));
        if (!Lost(e)) pauseLong = true;
        return Cycle::Next;
    }
    const bool empty = unsendProc_.IsEmpty();
    pauseEmpty = empty;

    int allowance = 0;
    const bool limited = config_.MonthMax > 0 && !empty;
    if (limited) {
        try {
            statusQuery_.Close();
            statusQuery_.SetSql(
                Format("select nvl(l_sendcnt,0) as l_subcnt from tsms_sendthread_status where c_pipe = ? and "
                       "c_childpipe = ? "
                       "and c_clientip = ? and c_threadno = %d",
                       ThreadNo));
            statusQuery_.ClearParams();
            statusQuery_.AddParam(std::string(kChannelCode));
            statusQuery_.AddParam(std::to_string(PipeNo));
            statusQuery_.AddParam(clientIp_);
            statusQuery_.Open();
            if (!statusQuery_.IsEmpty()) allowance = statusQuery_.FieldByName("l_subcnt").AsInteger();
            statusQuery_.Close();
        } catch (const std::exception& e) {
            LogError(log_.Writer(), Format(GBK("[岚禾汇讯短信发送线程%d]获取预计短信拆分条数失败: %s."),
                                           ThreadNo, e.what()));
            LogToFile(log_.Writer(), statusQuery_.Describe());
            os::SleepMs(2000);
            return Cycle::Next;
        }
    }

    // The batch is taken out of its result set first, so that the claim's
    // statement is released before the per-message work begins. A row that
    // cannot be read ends the batch there, as it would in the middle of it.
    std::vector<std::pair<Row, bool>> rows;
    std::string batchError;
    while (!unsendProc_.Eof()) {
        try {
            Row row;
            row.serial = ParseInt64(unsendProc_.FieldByName("l_serialno").AsString());
            row.mobile = TStringMgr::Trim(unsendProc_.FieldByName("c_mobile").AsString());
            row.content = unsendProc_.FieldByName("c_content").AsString();
            row.begin = TStringMgr::Trim(unsendProc_.FieldByName("c_limmitdatebegin").AsString());
            row.end = TStringMgr::Trim(unsendProc_.FieldByName("c_limmitdateend").AsString());
            rows.emplace_back(std::move(row), unsendProc_.FieldByName("c_addadvert").AsString() == "1");
        } catch (const std::exception& e) {
            batchError = Format(GBK("出现错误,%s"), e.what());
            break;
        }
        try {
            unsendProc_.Next();
        } catch (const std::exception& e) {
            batchError = Format(GBK("FSPUnSend.Next出现错误: %s."), e.what());
            break;
        }
    }
    try {
        unsendProc_.Close();
    } catch (const std::exception&) {
    }

    int sentThisCycle = 0;
    std::size_t givenBack = 0;
    for (const auto& [row, addAdvert] : rows) {
        try {
            if (HandleRow(row, addAdvert, allowance, sentThisCycle) == Handled::GivenBack) ++givenBack;
        } catch (const std::exception& e) {
            batchError = Format(GBK("出现错误,%s"), e.what());
            break;
        }
    }
    if (!batchError.empty()) log_.ToFile(batchError);
    // A batch given back whole would be fetched again at once: wait as after an empty one.
    if (!rows.empty() && givenBack == rows.size()) pauseEmpty = true;

    if (limited) {
        try {
            signProc_.Close();
            signProc_.SetProcName("pkg_sms_send.sign_threadsendcnt");
            signProc_.ClearParameters();
            auto text = [this](const char* name, std::string value) {
                signProc_.CreateParameter(name, ado::DataType::String, ado::Direction::Input, 10,
                                          ado::BoundValue::Text(std::move(value)));
            };
            text("p_pipe", kChannelCode);
            text("p_childpipe", std::to_string(PipeNo));
            signProc_.CreateParameter("p_clientip", ado::DataType::String, ado::Direction::Input, 50,
                                      ado::BoundValue::Text(clientIp_));
            text("p_threadno", std::to_string(ThreadNo));
            signProc_.CreateParameter("p_sendcnt", ado::DataType::Integer, ado::Direction::Input, kIntSize,
                                      ado::BoundValue::Int(sentThisCycle));
            signProc_.ExecProc();
        } catch (const std::exception& e) {
            LogError(log_.Writer(), Format(GBK("[岚禾汇讯短信通道%d发送线程%d]更新实际短信发送数量出错：%s"),
                                           PipeNo, ThreadNo, e.what()));
        }
    }
    return Cycle::Next;
}

TSendThread::Ceiling TSendThread::CheckQueueCeiling() {
    std::int64_t waiting = 0;
    try {
        queueCountQuery_.Close();
        queueCountQuery_.SetSql("select count(*) from tb_queue");
        queueCountQuery_.Open();
        waiting = queueCountQuery_.FieldByIndex(0).AsInt64();
        queueCountQuery_.Close();
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("获取SP待发短信数量失败: %s."), e.what()));
        // a lost connection starts the next cycle at once, whose checks reconnect
        return Lost(e) ? Ceiling::Lost : Ceiling::Below;
    }
    if (waiting <= config_.QueueLength) return Ceiling::Below;

    log_.Info(GBK("SP待发短信数量已达到上限，暂时不能发送短信."));
    if (ThreadNo == 1 && os::SecondsBetween(lastWarning_, os::Now()) > 600) {
        RaiseJamWarning(PrepareWarning(config_.WarnSet(), waiting));
        lastWarning_ = os::Now();
    }
    return Ceiling::Reached;
}

TSendThread::Handled TSendThread::HandleRow(const Row& row, bool addAdvert, int allowance,
                                            int& sentThisCycle) {
    ResetInfo(smsInfo_);
    smsInfo_.AddAdvert = addAdvert;
    const TSmsRules* rules = hostContext_->SmsRules;

    const std::string begin = row.begin.empty() ? std::string("sysdate") : row.begin + " 00:00:00";
    const std::string end = row.end.empty() ? DayPlus(30, "yyyy-mm-dd") + " 23:59:59" : row.end + " 23:59:59";

    const int carrier = CarrierOf(rules, row.mobile);
    const bool asLong = (longMobile_ && longUnicom_ && longTelecom_) || (carrier == 0 && longMobile_) ||
                        (carrier == 1 && longUnicom_) || (carrier == 2 && longTelecom_);
    parts_.clear();
    int partCount = 1;
    if (!asLong) {
        SplitMessage(rules, parts_, row.content, smsInfo_);
    } else {
        std::string content = row.content;
        try {
            content = AppendLongAdvert(rules, row.content, smsInfo_, signLength_);
        } catch (const std::exception& e) {
            LogError(log_.Writer(), Format(GBK("长短信后补广告词出错: %s."), e.what()));
            LogToFile(log_.Writer(), Format(GBK("长短信后补广告词出错：%s"), e.what()));
            os::SleepMs(2000);
            content = row.content;
        }
        parts_.push_back(content);
        partCount = LongPartCount(rules, content);
    }

    if (config_.MonthMax > 0 && static_cast<int>(parts_.size()) + sentThisCycle > allowance) {
        GiveBack(row);
        return Handled::GivenBack;
    }

    const int n = static_cast<int>(parts_.size());
    for (int i = 1; i <= n; ++i) {
        const bool isLast = i == n;
        const std::string& text = parts_[static_cast<size_t>(i - 1)];
        bool inserted = false;
        std::string sendSerial;
        try {
            serialQuery_.Close();
            serialQuery_.SetSql("select seq_smssendarchive_sendserial.nextval as isendserial from dual");
            serialQuery_.Open();
            sendSerial = std::to_string(ParseInt64(serialQuery_.FieldByName("isendserial").AsString()));
            serialQuery_.Close();
        } catch (const std::exception& e) {
            sendSerial.clear();
            log_.Error(Format(GBK("获取发送序列号出错, 发送短信失败: %s."), e.what()));
            os::SleepMs(2000);
            if (Lost(e)) {
                CheckPlatform();
            } else {
                LogToFile(log_.Writer(), serialQuery_.Describe());
            }
        }
        if (!sendSerial.empty()) {
            GatewayInsert insert = BuildInsert(gatewayKind_, hasParam2_, row.mobile, text, config_.SendId,
                                               sendSerial, begin, end, config_.XTBS);
            try {
                insertQuery_.Close();
                insertQuery_.SetSql(insert.sql);
                insertQuery_.ClearParams();
                for (const std::string& value : insert.values) insertQuery_.AddParam(value);
                insertQuery_.ExecSQL();
                inserted = true;
                SentCount.fetch_add(1);
                ++sentThisCycle;
            } catch (const std::exception& e) {
                log_.Error(Format(GBK("发送短信失败: %s."), e.what()));
                os::SleepMs(2000);
                if (Lost(e)) {
                    CheckGateway();
                } else {
                    LogToFile(log_.Writer(), insert.Describe());
                }
            }
        }
        if (inserted) {
            Archive(row, sendSerial, i, partCount, isLast, text);
        } else {
            Resend(row, isLast, text);
        }
    }
    return Handled::Sent;
}

// The platform calls that end a message's claim (give back, archive, hand
// back) are made once more after a reconnection: without them the message
// would stay claimed with nobody to send it.
void TSendThread::GiveBack(const Row& row) {
    for (int attempt = 1;; ++attempt) {
        try {
            resetQuery_.Close();
            resetQuery_.SetSql(
                "update tsms_send set c_callstatus = '0', c_clientip = null, c_pipe = null, c_childpipe = "
                "null,"
                "c_threadno = null, c_getdatasign = null where l_serialno = ?");
            resetQuery_.ClearParams();
            resetQuery_.AddParam(ado::BoundValue::Int(row.serial));
            resetQuery_.ExecSQL();
            return;
        } catch (const std::exception& e) {
            LogError(log_.Writer(),
                     Format(GBK("[岚禾汇讯短信发送线程%d]已达到发送数量限制值，重置短信出错: %s."), ThreadNo,
                            e.what()));
            LogToFile(log_.Writer(), Format(GBK("[岚禾汇讯短信发送线程%d][l_serialno=%d][%s][%s]"), ThreadNo,
                                            row.serial, row.mobile, row.content));
            os::SleepMs(1200);
            if (!Lost(e)) {
                LogToFile(log_.Writer(), resetQuery_.Describe());
                return;
            }
            LogError(log_.Writer(), Format(GBK("岚禾汇讯短信通道%d短信发送线程%d和客服数据库连接断开：%s"),
                                           PipeNo, ThreadNo, e.what()));
            if (!CheckPlatform() || attempt > 1) return;
        }
    }
}

void TSendThread::Archive(const Row& row, const std::string& sendSerial, int order, int partCount,
                          bool isLast, const std::string& text) {
    for (int attempt = 1;; ++attempt) {
        try {
            archiveProc_.Close();
            archiveProc_.SetProcName(config_.MonthMax < 1 ? "pkg_sms_send.sendArchive"
                                                          : "pkg_sms_send.sendArchive_2");
            archiveProc_.ClearParameters();
            auto str = [this](const char* name, int size, std::string value) {
                archiveProc_.CreateParameter(name, ado::DataType::String, ado::Direction::Input, size,
                                             ado::BoundValue::Text(std::move(value)));
            };
            auto num = [this](const char* name, std::int64_t value) {
                archiveProc_.CreateParameter(name, ado::DataType::Integer, ado::Direction::Input, kIntSize,
                                             ado::BoundValue::Int(value));
            };
            if (config_.MonthMax >= 1) {
                str("p_pipe", 10, kChannelCode);
                str("p_childpipe", 10, std::to_string(PipeNo));
                str("p_clientip", 50, clientIp_);
                str("p_threadno", 10, std::to_string(ThreadNo));
            }
            str("p_del", 10, isLast ? "1" : "0");
            str("p_serial", 10, std::to_string(row.serial));
            str("p_sendserial", 10, sendSerial);
            num("p_order", order);
            str("p_content", 4000, text);
            str("p_user", 50, OperatorCode());
            num("p_serialmode", 0);
            num("p_serialresidual", 0);
            num("p_spseqint", 0);
            str("p_spseqstr", 100, "0");
            str("p_adcontent", 4000, smsInfo_.AdvertText);
            num("p_splitcount", partCount);
            archiveProc_.ExecProc();
            return;
        } catch (const std::exception& e) {
            log_.Error(Format(GBK("归档已发短信出错：%s"), e.what()));
            LogToFile(log_.Writer(), Format("[l_serialno=%d][mobile=%s][%s]", row.serial, row.mobile, text));
            os::SleepMs(1200);
            if (!Lost(e) || !CheckPlatform() || attempt > 1) return;
        }
    }
}

void TSendThread::Resend(const Row& row, bool isLast, const std::string& text) {
    for (int attempt = 1;; ++attempt) {
        try {
            resendProc_.Close();
            resendProc_.ClearParameters();
            resendProc_.CreateParameter("p_serial", ado::DataType::String, ado::Direction::Input, 100,
                                        ado::BoundValue::Text(std::to_string(row.serial)));
            resendProc_.CreateParameter("p_content", ado::DataType::String, ado::Direction::Input, 4000,
                                        ado::BoundValue::Text(text));
            resendProc_.CreateParameter("p_del", ado::DataType::Integer, ado::Direction::Input, kIntSize,
                                        ado::BoundValue::Int(isLast ? 1 : 0));
            resendProc_.ExecProc();
            return;
        } catch (const std::exception& e) {
            log_.Error(Format(GBK("设置短信重发出错：%s"), e.what()));
            LogToFile(log_.Writer(), Format("[l_serialno=%d][mobile=%s][%s]", row.serial, row.mobile, text));
            os::SleepMs(1200);
            if (!Lost(e) || !CheckPlatform() || attempt > 1) return;
        }
    }
}

std::string TSendThread::OperatorCode() const {
    const TOperatorInfo* op = hostContext_->OperatorInfo;
    return op && op->OperatorCode ? op->OperatorCode : "";
}

}  // namespace veldar
