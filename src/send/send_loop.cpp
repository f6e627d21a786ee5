// The body of a send thread: one cycle after another, each in its steps (the
// header's map names them).
#include <charconv>
#include <chrono>

#include "common/db_mgr.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "common/worker_connection.h"
#include "os/ascii.h"
#include "os/text.h"
#include "send/gateway_insert.h"
#include "send/platform_sql.h"
#include "send/untSendThreadQORN.h"

namespace veldar {
namespace {

constexpr int kIntSize = 10;

// Reads a whole number, blanks around it allowed, and throws when anything else is in the text or
// the value does not fit 64 bits. " 42 " gives 42; "", "42x" and "+-5" throw.
std::int64_t ParseInt64(const std::string& text) {
    std::string_view t = os::TrimView(text);
    // std::from_chars takes a minus but no plus, so a leading plus is dropped here. Before a minus
    // it stays, which makes "+-5" fail instead of reading as -5.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-') t.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return value;
}

}  // namespace

// Waits until more than `seconds` have passed since `since`, looking at the
// terminate request before each sleep. False when a terminate ended the wait.
bool TSendThread::PauseUntil(os::Clock::TimePoint since, std::int64_t seconds) {
    while (os::SecondsBetween(since, os::Now()) <= seconds) {
        if (Terminated()) return false;
        os::SleepMs(pause::kSendStepMs);
    }
    return true;
}

// Connects the platform, then the gateway, and runs cycles until a terminate request or a cycle
// that answers Exit. Without segments or without both connections no cycle runs, but the exit line
// and the Finished state still follow.
void TSendThread::Execute() {
    try {
        State.store(WorkerState::Running);
        log_.Info(GBK("开始运行"));
        if (segments_.empty()) {
            log_.Error(GBK("请先选择要发送的手机号码类型再发送短信！"));
        } else if (ConnectWorker(log_, platformConn_, PlatformTexts()) &&
                   ConnectWorker(log_, gatewayConn_, GatewayTexts())) {
            bool pauseLong = false;
            bool pauseEmpty = false;
            cycleStart_ = os::Now();
            // Counting from the start means the first jam warning comes only after more than 600
            // seconds of running.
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
    // Stays last and outside the try blocks: TPipeSend::Running counts the thread as running until
    // this is stored, and send::Free does not release the threads before that.
    State.store(WorkerState::Finished);
}

// Serves the pause the last cycle asked for, then runs one batch. Only a Pause step sets the long
// pause; Retry starts the next cycle without it.
TSendThread::Cycle TSendThread::RunCycle(bool& pauseLong, bool& pauseEmpty) {
    if (pauseLong) {
        // The long pause takes the place of the short one, so both flags are cleared and the waits
        // do not add up.
        pauseLong = false;
        pauseEmpty = false;
        if (!PauseUntil(cycleStart_, pause::kFailedSendCycleSeconds)) return Cycle::Exit;
    }
    if (pauseEmpty) {
        pauseEmpty = false;
        // The wait runs from the start of the last cycle: with FetchSep at 10 and a batch that
        // took 4 seconds, about 6 are left.
        if (!PauseUntil(cycleStart_, config_.FetchSep)) return Cycle::Exit;
    }
    // Must come after both waits, which still need the start of the cycle before.
    cycleStart_ = os::Now();
    pauseLong = SendBatch(pauseEmpty) == Step::Pause;
    return Cycle::Next;
}

// One cycle: connections, queue ceiling, claim, allowance, rows, count. The result set opened by
// FetchBatch stays open until TakeRows has copied it, so IsEmpty has to be asked in between.
TSendThread::Step TSendThread::SendBatch(bool& pauseEmpty) {
    if (!CheckPlatform() || !CheckGateway()) return Step::Pause;
    if (config_.QueueLength > 0) {
        if (const Step step = CheckQueueCeiling(); step != Step::Go) return step;
    }
    if (const Step step = FetchBatch(); step != Step::Go) return step;
    const bool empty = unsendProc_.IsEmpty();
    pauseEmpty = empty;

    const bool limited = config_.MonthMax > 0 && !empty;
    // Stays 0 when the status table has no row for this thread; every message that has parts is
    // then given back.
    int allowance = 0;
    if (limited && !ReadAllowance(allowance)) return Step::Retry;

    std::string batchError;
    const std::span<const Row> rows = TakeRows(batchError);
    int sentThisCycle = 0;
    std::size_t givenBack = 0;
    for (const Row& row : rows) {
        try {
            if (HandleRow(row, allowance, sentThisCycle) == Handled::GivenBack) ++givenBack;
        } catch (const std::exception& e) {
            batchError = Format(GBK("出现错误,%s"), e.what());
            break;
        }
    }
    if (!batchError.empty()) log_.ToFile(batchError);
    // A batch given back whole would be fetched again at once: wait as after an empty one.
    if (!rows.empty() && givenBack == rows.size()) pauseEmpty = true;
    if (limited) SignCount(sentThisCycle);
    return Step::Go;
}

TSendThread::Step TSendThread::CheckQueueCeiling() {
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
        return Lost(e) ? Step::Retry : Step::Go;
    }
    // The ceiling itself still passes: at a QueueLength of 500, 500 waiting rows go on and 501
    // pause.
    if (waiting <= config_.QueueLength) return Step::Go;

    log_.Info(GBK("SP待发短信数量已达到上限，暂时不能发送短信."));
    // TPipeSend::Build numbers the threads of a pipe from 1, so one thread warns for the whole
    // pipe, and not again until more than 600 seconds have passed.
    if (ThreadNo == 1 && os::SecondsBetween(lastWarning_, os::Now()) > 600) {
        RaiseJamWarning(PrepareWarning(config_.WarnSet(), waiting));
        lastWarning_ = os::Now();
    }
    return Step::Pause;
}

// Opens the claim procedure and leaves its result set open for SendBatch and TakeRows. A lost
// connection answers Retry, so the next cycle's checks come at once; other failures wait out the
// long pause.
TSendThread::Step TSendThread::FetchBatch() {
    try {
        RetryDeadlockVictim([this] {
            // The block may be run again after a deadlock, so it starts from a closed set and an
            // empty parameter list; otherwise a second run would add its parameters to those of
            // the first.
            unsendProc_.Close();
            unsendProc_.ClearParameters();
            auto text = [this](const char* name, int size, std::string_view value) {
                unsendProc_.CreateParameter(name, ado::DataType::String, ado::Direction::Input, size, value);
            };
            text("p_pipe", 10, kChannelCode);
            text("p_childPipe", 10, pipeNoText_);
            text("p_clientip", 50, clientIp_);
            text("p_threadno", 10, threadNoText_);
            text("p_segment", 10, segments_);
            unsendProc_.CreateParameter("p_rowcnt", ado::DataType::Integer, ado::Direction::Input, 20,
                                        ado::BoundValue::Int(config_.FetchCnt));
            text("p_mms", 10, "0");
            text("p_specifypipe", 10, "0");
            unsendProc_.Open();
        });
        return Step::Go;
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("获取待发短信失败: %s."), e.what()));
        return Lost(e) ? Step::Retry : Step::Pause;
    }
}

bool TSendThread::ReadAllowance(int& allowance) {
    try {
        statusQuery_.Close();
        statusQuery_.SetSql(platform_sql::Allowance(ThreadNo));
        statusQuery_.ClearParams();
        statusQuery_.AddParam(kChannelCode);
        statusQuery_.AddParam(pipeNoText_);
        statusQuery_.AddParam(clientIp_);
        statusQuery_.Open();
        if (!statusQuery_.IsEmpty()) allowance = statusQuery_.FieldByName("l_subcnt").AsInteger();
        statusQuery_.Close();
        return true;
    } catch (const std::exception& e) {
        LogError(log_.Writer(),
                 Format(GBK("[岚禾汇讯短信发送线程%d]获取预计短信拆分条数失败: %s."), ThreadNo, e.what()));
        LogToFile(log_.Writer(), statusQuery_.Describe());
        // The caller answers Retry, which brings no pause of its own, so this sleep keeps a
        // failing query from being repeated at full speed.
        os::SleepMs(pause::kAfterErrorMs);
        return false;
    }
}

// The batch is taken out of its result set first, so that the claim's
// statement is released before the per-message work begins. A row that
// cannot be read ends the batch there, as it would in the middle of it.
std::span<const TSendThread::Row> TSendThread::TakeRows(std::string& batchError) {
    // batch_ keeps its rows and their buffers between cycles and does not shrink here; `taken`
    // says how many belong to this batch. After 50 rows and then 20, the answer covers the first
    // 20 and the other 30 are stale. The span holds until the next call, which may overwrite or
    // move the rows.
    std::size_t taken = 0;
    try {
        // where the columns stand, looked up once for the batch's rows
        struct {
            int serial, mobile, content, begin, end, advert;
        } at{};
        if (!unsendProc_.Eof())
            at = {unsendProc_.FieldIndex("l_serialno"),      unsendProc_.FieldIndex("c_mobile"),
                  unsendProc_.FieldIndex("c_content"),       unsendProc_.FieldIndex("c_limmitdatebegin"),
                  unsendProc_.FieldIndex("c_limmitdateend"), unsendProc_.FieldIndex("c_addadvert")};
        auto trimmed = [this](int index, std::string& out) {
            unsendProc_.ReadField(index, out);
            os::TrimInPlace(out);
        };
        while (!unsendProc_.Eof()) {
            if (taken == batch_.size()) batch_.emplace_back();
            Row& row = batch_[taken];
            row.serial = ReadSerial(unsendProc_, at.serial);
            trimmed(at.mobile, row.mobile);
            unsendProc_.ReadField(at.content, row.content);
            trimmed(at.begin, row.begin);
            trimmed(at.end, row.end);
            unsendProc_.ReadField(at.advert, field_);
            row.addAdvert = field_ == "1";
            // Counted before Next, so a row read in full is kept when moving on fails; a row whose
            // reading throws is not counted.
            ++taken;
            try {
                unsendProc_.Next();
            } catch (const std::exception& e) {
                batchError = Format(GBK("FSPUnSend.Next出现错误: %s."), e.what());
                break;
            }
        }
    } catch (const std::exception& e) {
        batchError = Format(GBK("出现错误,%s"), e.what());
    }
    try {
        unsendProc_.Close();
    } catch (const std::exception&) {
    }
    return {batch_.data(), taken};
}

// The allowance lets a message through whole or not at all. With 10 allowed and 8 sent, a message
// of 3 parts is given back (3 + 8 > 10), and a later one of 2 parts still goes.
TSendThread::Handled TSendThread::HandleRow(const Row& row, int allowance, int& sentThisCycle) {
    const int partCount = PrepareParts(row);
    if (config_.MonthMax > 0 && static_cast<int>(parts_.size()) + sentThisCycle > allowance) {
        GiveBack(row);
        return Handled::GivenBack;
    }
    // made in buffers kept from row to row
    if (row.begin.empty())
        begin_ = "sysdate";
    else
        begin_.assign(row.begin).append(" 00:00:00");
    if (row.end.empty())
        end_ = DefaultEnd();
    else
        end_.assign(row.end).append(" 23:59:59");
    // The order counts from 1. A part that fails is handed back inside SendPart and the next parts
    // still go, so Sent below says only that the message was not given back.
    for (int order = 1; order <= static_cast<int>(parts_.size()); ++order)
        SendPart(row, order, partCount, begin_, end_, sentThisCycle);
    return Handled::Sent;
}

// The end of a part without one of its own: thirty days on, at the day's
// end; the local day looked up at most once a second, formatted again only
// when it changes.
const std::string& TSendThread::DefaultEnd() {
    const os::Clock::TimePoint now = os::Now();
    // The test now >= defaultEndAt_ covers a clock that was set back: the day is then looked up
    // afresh instead of staying cached until the old time is reached again.
    if (!defaultEnd_.empty() && now >= defaultEndAt_ && now - defaultEndAt_ < std::chrono::seconds(1))
        return defaultEnd_;
    defaultEndAt_ = now;
    const os::DateTime day = os::ToLocal(now + std::chrono::hours(24 * 30));
    if (defaultEnd_.empty() || day.day != defaultEndDay_.day || day.month != defaultEndDay_.month ||
        day.year != defaultEndDay_.year) {
        defaultEndDay_ = day;
        defaultEnd_ = FormatDateTime("yyyy-mm-dd", day) + " 23:59:59";
    }
    return defaultEnd_;
}

// Fills parts_ with what goes to the gateway: the ordinary parts, or the
// whole text as one long message. Answers the number it is billed as.
int TSendThread::PrepareParts(const Row& row) {
    // Started afresh for each row: the advert text that Archive passes on for every part is read
    // from here.
    ResetInfo(smsInfo_);
    smsInfo_.AddAdvert = row.addAdvert;
    const TSmsRules* rules = hostContext_->SmsRules;
    // the number's carrier matters only where some carriers, not all, take long messages
    bool asLong = longMobile_ && longUnicom_ && longTelecom_;
    if (!asLong && (longMobile_ || longUnicom_ || longTelecom_)) {
        const Carrier carrier = CarrierOf(rules, row.mobile);
        asLong = (carrier == Carrier::Mobile && longMobile_) || (carrier == Carrier::Unicom && longUnicom_) ||
                 (carrier == Carrier::Telecom && longTelecom_);
    }
    parts_.clear();
    if (!asLong) {
        // Each ordinary part becomes its own gateway row, so it is archived with a count of 1 even
        // when there are several.
        SplitMessage(rules, parts_, row.content, smsInfo_);
        return 1;
    }
    std::string content = row.content;
    try {
        content = AppendLongAdvert(rules, row.content, smsInfo_, signLength_);
    } catch (const std::exception& e) {
        LogError(log_.Writer(), Format(GBK("长短信后补广告词出错: %s."), e.what()));
        LogToFile(log_.Writer(), Format(GBK("长短信后补广告词出错：%s"), e.what()));
        os::SleepMs(pause::kAfterErrorMs);
        content = row.content;
    }
    parts_.push_back(content);
    return LongPartCount(rules, content);
}

// One part: its send serial, its gateway row, then its archive, or its hand
// back for a later resend when either of the first two failed.
void TSendThread::SendPart(const Row& row, int order, int partCount, const std::string& begin,
                           const std::string& end, int& sentThisCycle) {
    const std::string& text = parts_[static_cast<size_t>(order - 1)];
    const bool isLast = order == static_cast<int>(parts_.size());
    const std::string sendSerial = NextSendSerial();
    // An empty serial stops before the gateway insert. Once the insert has succeeded only the
    // archive follows, even if that fails: a hand back then would send the part twice.
    if (!sendSerial.empty() && InsertPart(row, text, sendSerial, begin, end)) {
        ++sentThisCycle;
        Archive(row, sendSerial, order, partCount, isLast, text);
    } else {
        Resend(row, isLast, text);
    }
}

// A serial as the number the driver hands over, else from its text.
std::int64_t TSendThread::ReadSerial(const ado::DataSet& set, int index) {
    if (const std::optional<std::int64_t> number = set.IntegerField(index)) return *number;
    set.ReadField(index, field_);
    return ParseInt64(field_);
}

// Empty when the serial could not be read.
std::string TSendThread::NextSendSerial() {
    try {
        serialQuery_.Close();
        serialQuery_.Open();
        // the query's text never changes, nor where its column stands
        if (serialColumn_ < 0) serialColumn_ = serialQuery_.FieldIndex("isendserial");
        std::string serial = std::to_string(ReadSerial(serialQuery_, serialColumn_));
        serialQuery_.Close();
        return serial;
    } catch (const std::exception& e) {
        PartFailed(e, Format(GBK("获取发送序列号出错, 发送短信失败: %s."), e.what()),
                   &TSendThread::CheckPlatform, serialQuery_.Describe());
        return {};
    }
}

// The values in insert_ are views of the arguments and of config_, which stand for the whole call,
// so Describe can still read them in the catch.
bool TSendThread::InsertPart(const Row& row, const std::string& text, const std::string& sendSerial,
                             const std::string& begin, const std::string& end) {
    const bool reshaped = BuildInsert(insert_, gatewayKind_, hasParam2_, row.mobile, text, config_.SendId,
                                      sendSerial, begin, end, config_.XTBS);
    try {
        insertQuery_.Close();
        // insertQuery_ keeps its text from part to part. That holds only while insert_ and
        // insertQuery_ are used as a pair: a text set on one alone would leave the other out of
        // step.
        if (reshaped) insertQuery_.SetSql(insert_.sql);
        insertQuery_.ClearParams();
        for (const std::string_view value : insert_.values) insertQuery_.AddParam(value);
        insertQuery_.ExecSQLNoCount();
        // Runs on from cycle to cycle and is read by TPipeSend::Total, while sentThisCycle starts
        // at 0 in each cycle.
        SentCount.fetch_add(1);
        return true;
    } catch (const std::exception& e) {
        PartFailed(e, Format(GBK("发送短信失败: %s."), e.what()), &TSendThread::CheckGateway,
                   insert_.Describe());
        return false;
    }
}

// A part's statement failed: after a pause the lost connection is made again,
// or the statement goes to the log file.
void TSendThread::PartFailed(const std::exception& e, const std::string& text, bool (TSendThread::*check)(),
                             const std::string& statement) {
    log_.Error(text);
    os::SleepMs(pause::kAfterErrorMs);
    // `check` belongs to the connection that failed, platform or gateway. Its answer is not
    // needed: SendPart hands the part back either way, and the next cycle checks again.
    if (Lost(e)) {
        (this->*check)();
    } else {
        LogToFile(log_.Writer(), statement);
    }
}

// The platform calls that end a message's claim (give back, archive, hand
// back) are made once more after a reconnection: without them the message
// would stay claimed with nobody to send it. `report` logs a failure.
template <class Call, class Report>
void TSendThread::EndClaim(Call call, Report report) {
    // At most two rounds. A failure is reported and followed by a short sleep; the second round
    // comes only if the connection was lost and CheckPlatform answers true. A std::exception of
    // the call does not reach the caller, and `call` must be able to run again from its first
    // line.
    for (int attempt = 1;; ++attempt) {
        try {
            RetryDeadlockVictim(call);
            return;
        } catch (const std::exception& e) {
            report(e);
            os::SleepMs(pause::kSendStepMs);
            if (!Lost(e) || !CheckPlatform() || attempt > 1) return;
        }
    }
}

void TSendThread::GiveBack(const Row& row) {
    EndClaim(
        [&] {
            resetQuery_.Close();
            resetQuery_.SetSql(platform_sql::kGiveBack);
            resetQuery_.ClearParams();
            resetQuery_.AddParam(ado::BoundValue::Int(row.serial));
            resetQuery_.ExecSQL();
        },
        [&](const std::exception& e) {
            LogError(log_.Writer(),
                     Format(GBK("[岚禾汇讯短信发送线程%d]已达到发送数量限制值，重置短信出错: %s."), ThreadNo,
                            e.what()));
            LogToFile(log_.Writer(), Format(GBK("[岚禾汇讯短信发送线程%d][l_serialno=%d][%s][%s]"), ThreadNo,
                                            row.serial, row.mobile, row.content));
            if (!Lost(e)) {
                LogToFile(log_.Writer(), resetQuery_.Describe());
            } else {
                LogError(log_.Writer(),
                         Format(GBK("岚禾汇讯短信通道%d短信发送线程%d和客服数据库连接断开：%s"), PipeNo,
                                ThreadNo, e.what()));
            }
        });
}

void TSendThread::Archive(const Row& row, const std::string& sendSerial, int order, int partCount,
                          bool isLast, const std::string& text) {
    EndClaim(
        [&] {
            archiveProc_.Close();
            // Both procedures get the same part data; sendArchive_2, used when MonthMax is at
            // least 1, also gets the pipe, client address and thread.
            archiveProc_.SetProcName(config_.MonthMax < 1 ? "pkg_sms_send.sendArchive"
                                                          : "pkg_sms_send.sendArchive_2");
            // the same for every part: made at the first
            constexpr bool kFixed = true;
            ado::CallParameters& p = archiveParams_;
            p.Start();
            if (config_.MonthMax >= 1) {
                p.Text("p_pipe", 10, kChannelCode, kFixed);
                p.Text("p_childpipe", 10, pipeNoText_, kFixed);
                p.Text("p_clientip", 50, clientIp_, kFixed);
                p.Text("p_threadno", 10, threadNoText_, kFixed);
            }
            // Marks the last part: three parts are archived with p_order 1, 2, 3 and p_del 0, 0,
            // 1.
            p.Text("p_del", 10, isLast ? "1" : "0");
            p.Text("p_serial", 10, std::to_string(row.serial));
            p.Text("p_sendserial", 10, sendSerial);
            p.Integer("p_order", kIntSize, order);
            p.Text("p_content", 4000, text);
            p.Text("p_user", 50, OperatorCode());
            p.Integer("p_serialmode", kIntSize, 0, kFixed);
            p.Integer("p_serialresidual", kIntSize, 0, kFixed);
            p.Integer("p_spseqint", kIntSize, 0, kFixed);
            p.Text("p_spseqstr", 100, "0", kFixed);
            p.Text("p_adcontent", 4000, smsInfo_.AdvertText);
            p.Integer("p_splitcount", kIntSize, partCount);
            p.Finish();
            archiveProc_.ExecProc();
        },
        [&](const std::exception& e) {
            log_.Error(Format(GBK("归档已发短信出错：%s"), e.what()));
            LogToFile(log_.Writer(), Format("[l_serialno=%d][mobile=%s][%s]", row.serial, row.mobile, text));
        });
}

// Hands back only the text of the failed part. If part 2 of 3 fails, parts 1 and 3 are archived
// and part 2 comes here with p_del 0; the p_del of 1 goes out with part 3.
void TSendThread::Resend(const Row& row, bool isLast, const std::string& text) {
    EndClaim(
        [&] {
            resendProc_.Close();
            resendProc_.ClearParameters();
            resendProc_.CreateParameter("p_serial", ado::DataType::String, ado::Direction::Input, 100,
                                        std::to_string(row.serial));
            resendProc_.CreateParameter("p_content", ado::DataType::String, ado::Direction::Input, 4000,
                                        text);
            resendProc_.CreateParameter("p_del", ado::DataType::Integer, ado::Direction::Input, kIntSize,
                                        ado::BoundValue::Int(isLast ? 1 : 0));
            resendProc_.ExecProc();
        },
        [&](const std::exception& e) {
            log_.Error(Format(GBK("设置短信重发出错：%s"), e.what()));
            LogToFile(log_.Writer(), Format("[l_serialno=%d][mobile=%s][%s]", row.serial, row.mobile, text));
        });
}

// Tells the platform how many parts this cycle put into the gateway queue. A failure is only
// logged: the call is not repeated and the pauses stay as they are.
void TSendThread::SignCount(int sentThisCycle) {
    try {
        signProc_.Close();
        signProc_.SetProcName("pkg_sms_send.sign_threadsendcnt");
        signProc_.ClearParameters();
        auto text = [this](const char* name, std::string_view value) {
            signProc_.CreateParameter(name, ado::DataType::String, ado::Direction::Input, 10, value);
        };
        text("p_pipe", kChannelCode);
        text("p_childpipe", pipeNoText_);
        signProc_.CreateParameter("p_clientip", ado::DataType::String, ado::Direction::Input, 50, clientIp_);
        text("p_threadno", threadNoText_);
        signProc_.CreateParameter("p_sendcnt", ado::DataType::Integer, ado::Direction::Input, kIntSize,
                                  ado::BoundValue::Int(sentThisCycle));
        signProc_.ExecProc();
    } catch (const std::exception& e) {
        LogError(log_.Writer(), Format(GBK("[岚禾汇讯短信通道%d发送线程%d]更新实际短信发送数量出错：%s"),
                                       PipeNo, ThreadNo, e.what()));
    }
}

// A missing operator, or one without a code, gives an empty view, since a string_view must not be
// made from a null pointer. The view does not own the text, so the operator's record has to
// outlast its use.
std::string_view TSendThread::OperatorCode() const {
    const TOperatorInfo* op = hostContext_->OperatorInfo;
    return op && op->OperatorCode ? op->OperatorCode : "";
}

}  // namespace veldar
