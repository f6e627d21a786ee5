// The claim and the calls that end it (give-back, archive, hand-back) meet a
// lost connection, a deadlock victim or another error at that very call,
// through the database layer's fault seam: a lost one is made once more after
// the reconnection and ends the claim; a victim is run again at once, once;
// another error leaves the message as it stands, never half done.
#include "ado/fault_seam.h"
#include "send_stand.h"

#ifdef VELDAR_FAULT_SEAM

namespace veldar::test {
namespace {

struct ClaimEndCase {
    const char* name;
    std::vector<ado::fault::Fault> faults;
    bool monthly;           // a monthly maximum without allowance: every message is given back
    const char* state;      // the message afterwards: waiting, claimed or archived
    const char* errorLine;  // logged once; null when no error is logged
    std::vector<const char*> alsoLogged, neverLogged;
};

void PrintTo(const ClaimEndCase& c, std::ostream* os) {
    *os << c.name;
}

const ado::fault::Fault kLost{"", "08S01", "cut by the test", 2013};
const ado::fault::Fault kOther{"", "HY000", "Lock wait timeout exceeded by the test", 1205};
const ado::fault::Fault kVictim{"", "40001", "Deadlock found by the test", 1213};

ado::fault::Fault At(const char* pattern, ado::fault::Fault fault) {
    fault.pattern = pattern;
    return fault;
}

const char* const kGiveBack = "^update tsms_send set c_callstatus = '0'";
const char* const kInsert = "^insert into tb_queue";
const char* const kArchive = "\\{call pkg_sms_send\\.sendArchive";
const char* const kReSend = "\\{call pkg_sms_send\\.ReSend\\(";
const char* const kClaim = "\\{call pkg_sms_send\\.getUnsendSms\\(";

class ClaimEnd : public SendSideTest, public ::testing::WithParamInterface<ClaimEndCase> {
  protected:
    void TearDown() override {
        ado::fault::ClearFaults();
        SendSideTest::TearDown();
    }
    std::string State(std::int64_t serial) {
        const std::string s = std::to_string(serial);
        if (platform_->Count("select count(*) from tsms_send where l_serialno = ?", {s}) == 0)
            return platform_->Count("select count(*) from tsms_send_archive where l_serialno = ?", {s}) > 0
                       ? "archived"
                       : "gone";
        const std::string status =
            platform_->Scalar("select c_callstatus from tsms_send where l_serialno = ?", {s});
        return status == "0" ? "waiting" : status == "1" ? "claimed" : status;
    }
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_P(ClaimEnd, ALostConnectionOrAVictimIsRetriedAndAnotherErrorLeavesTheMessage) {
    const ClaimEndCase& c = GetParam();
    StandDatabase& gw = AddGateway();
    TVELDARItem& pipe = AddPipe(21, gw, 1);
    if (c.monthly) pipe.MonthMax = 1000;
    const std::int64_t serial = Seed("13800000001", "short");
    const int fired = ado::fault::FiredFaults();
    for (const ado::fault::Fault& f : c.faults) ado::fault::FailNextExecution(f);

    Start();
    ASSERT_TRUE(WaitFor([&] {
        return ado::fault::FiredFaults() == fired + static_cast<int>(c.faults.size());
    })) << LogText();
    if (c.errorLine) {
        ASSERT_TRUE(WaitFor([&] { return LogText().find(c.errorLine) != std::string::npos; })) << LogText();
    }
    // a retried call ends the claim soon; without one the message would stay as it is
    WaitFor([&] { return State(serial) == c.state; }, std::chrono::seconds(10));
    StopAndFree();

    EXPECT_EQ(c.state, State(serial)) << LogText();
    const std::string log = LogText();
    if (c.errorLine) {
        EXPECT_EQ(1u, Occurrences(log, c.errorLine)) << log;
    }
    for (const char* line : c.alsoLogged) EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    for (const char* line : c.neverLogged)
        EXPECT_EQ(std::string::npos, log.find(line)) << line << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ClaimEnd,
    ::testing::Values(
        ClaimEndCase{"GiveBackLost",
                     {At(kGiveBack, kLost)},
                     true,
                     "waiting",
                     "[岚禾汇讯短信发送线程1]已达到发送数量限制值，重置短信出错: [08S01] cut by the test.",
                     {"岚禾汇讯短信通道21短信发送线程1和客服数据库连接断开：[08S01] cut by the test"},
                     {"update tsms_send set c_callstatus"}},
        ClaimEndCase{"GiveBackOther",
                     {At(kGiveBack, kOther)},
                     true,
                     "claimed",
                     "[岚禾汇讯短信发送线程1]已达到发送数量限制值，重置短信出错: [HY000] Lock wait timeout "
                     "exceeded by the test.",
                     {"where l_serialno = ? ["},
                     {"和客服数据库连接断开"}},
        ClaimEndCase{"ArchiveLost",
                     {At(kArchive, kLost)},
                     false,
                     "archived",
                     "[岚禾汇讯通道21发送线程1]归档已发短信出错：[08S01] cut by the test",
                     {"[mobile=13800000001][short]"},
                     {}},
        ClaimEndCase{
            "ArchiveOther",
            {At(kArchive, kOther)},
            false,
            "claimed",
            "[岚禾汇讯通道21发送线程1]归档已发短信出错：[HY000] Lock wait timeout exceeded by the test",
            {"[mobile=13800000001][short]"},
            {}},
        ClaimEndCase{
            "ReSendLost",
            {At(kInsert, kOther), At(kReSend, kLost)},
            false,
            "archived",  // waiting again, then sent by the next cycle
            "[岚禾汇讯通道21发送线程1]设置短信重发出错：[08S01] cut by the test",
            {"[岚禾汇讯通道21发送线程1]发送短信失败: [HY000] Lock wait timeout exceeded by the test."},
            {}},
        ClaimEndCase{
            "ReSendOther",
            {At(kInsert, kOther), At(kReSend, kOther)},
            false,
            "claimed",
            "[岚禾汇讯通道21发送线程1]设置短信重发出错：[HY000] Lock wait timeout exceeded by the test",
            {"[岚禾汇讯通道21发送线程1]发送短信失败: [HY000] Lock wait timeout exceeded by the test."},
            {}},
        // a victim run again at once succeeds unseen; a second one takes the error's course
        ClaimEndCase{"ClaimVictim", {At(kClaim, kVictim)}, false, "archived", nullptr, {}, {"获取待发短信失败"}},
        ClaimEndCase{"ClaimVictimTwice",
                     {At(kClaim, kVictim), At(kClaim, kVictim)},
                     false,
                     "archived",  // fetched by a cycle after the pause
                     "[岚禾汇讯通道21发送线程1]获取待发短信失败: [40001] Deadlock found by the test.",
                     {},
                     {}},
        ClaimEndCase{"GiveBackVictim", {At(kGiveBack, kVictim)}, true, "waiting", nullptr, {}, {"重置短信出错"}},
        ClaimEndCase{"GiveBackVictimTwice",
                     {At(kGiveBack, kVictim), At(kGiveBack, kVictim)},
                     true,
                     "claimed",
                     "[岚禾汇讯短信发送线程1]已达到发送数量限制值，重置短信出错: [40001] Deadlock found by the test.",
                     {"where l_serialno = ? ["},
                     {"和客服数据库连接断开"}},
        ClaimEndCase{"ArchiveVictim", {At(kArchive, kVictim)}, false, "archived", nullptr, {}, {"归档已发短信出错"}},
        ClaimEndCase{"ArchiveVictimTwice",
                     {At(kArchive, kVictim), At(kArchive, kVictim)},
                     false,
                     "claimed",
                     "[岚禾汇讯通道21发送线程1]归档已发短信出错：[40001] Deadlock found by the test",
                     {"[mobile=13800000001][short]"},
                     {}}),
    [](const ::testing::TestParamInfo<ClaimEndCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace veldar::test

#endif
