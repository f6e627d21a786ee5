// The hand-over, mark and delete of the receive side meet a lost connection,
// a deadlock victim or another error at that very statement, through the
// database layer's fault seam, while the connection itself stays sound: a
// lost hand-over leaves the row for a later pass, a victim mark or delete is
// run again at once, once, another error keeps the designed course.
#include "ado/fault_seam.h"
#include "receive_stand.h"

#ifdef VELDAR_FAULT_SEAM

namespace veldar::test {
namespace {

const ado::fault::Fault kLost{"", "08S01", "cut by the test", 2013};
const ado::fault::Fault kOther{"", "HY000", "refused by the test", 1205};
const ado::fault::Fault kVictim{"", "40001", "Deadlock found by the test", 1213};

ado::fault::Fault At(const char* pattern, ado::fault::Fault fault) {
    fault.pattern = pattern;
    return fault;
}

struct HandOverCase {
    const char* name;
    std::vector<ado::fault::Fault> faults;
    int handedOver;         // rows doUp or doFail stored for the one row
    bool rowLeft;           // the gateway row is still waiting afterwards
    bool threadEnds;        // the thread ends on its own
    const char* errorLine;  // logged once; null when no error is logged
    std::vector<const char*> alsoLogged;
};

void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOverFaults : public ReceiveSideTest, public ::testing::WithParamInterface<HandOverCase> {
  protected:
    void TearDown() override {
        ado::fault::ClearFaults();
        ReceiveSideTest::TearDown();
    }
};

TEST_P(HandOverFaults, TheRowEndsAsDesigned) {
    const HandOverCase& c = GetParam();
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(31, gw, 1, true);
    gw.Exec(
        "insert into tb_history (id, phone, msg, sid, readflag, sendflag) values (4, '13800000001', 'r', "
        "'9', 0, "
        "3)");
    gw.Exec("insert into tb_control (id, stime, Phone, Msg) values (5, now(), '13900000001', 'cx up')");
    const int fired = ado::fault::FiredFaults();
    for (const ado::fault::Fault& f : c.faults) ado::fault::FailNextExecution(f);

    StartReceive();
    ASSERT_TRUE(WaitFor([&] {
        return ado::fault::FiredFaults() == fired + static_cast<int>(c.faults.size());
    })) << LogText();
    const std::int64_t firedAt = clock_.SleptMs();
    // a few cycles more, or the thread's own end
    WaitFor([&] { return clock_.SleptMs() > firedAt + 4 * 5000 || !VELDARReceiveThreadIsRun(); });
    EXPECT_EQ(!VELDARReceiveThreadIsRun(), c.threadEnds);
    EndAndFree();

    const std::string& pattern = c.faults.front().pattern;
    const bool report = pattern.find("tb_control") == std::string::npos && pattern.find("doUp") == std::string::npos;
    const std::int64_t stored =
        report ? platform_->Count("select count(*) from tsms_fail where c_sendserial = '9'")
               : platform_->Count("select count(*) from tsms_up where c_orcontent = 'cx up'");
    const std::int64_t left = report ? gw.Count("select count(*) from tb_history where readflag = 0")
                                     : gw.Count("select count(*) from tb_control");
    EXPECT_EQ(stored, c.handedOver);
    EXPECT_EQ(left, c.rowLeft ? 1 : 0);
    const std::string log = LogText();
    if (c.errorLine) {
        EXPECT_EQ(LogCount(c.errorLine), 1) << log;
    } else {
        EXPECT_EQ(log.find("出错"), std::string::npos) << log;
    }
    for (const char* line : c.alsoLogged) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

const char* const kDoFail = "\\{call pkg_sms_up\\.doFail\\(";
const char* const kMark = "^update tb_history set readflag = 1";
const char* const kDoUp = "\\{call pkg_sms_up\\.doUp\\(";
const char* const kDelete = "^delete from tb_control";

INSTANTIATE_TEST_SUITE_P(
    Statements, HandOverFaults,
    ::testing::Values(
        // a lost hand-over: not marked in that pass, taken again, handed over once in all
        HandOverCase{"DoFailLost",
                     {At(kDoFail, kLost)},
                     1,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]处理失败短信出错：[08S01] cut by the test",
                     {"[岚禾汇讯通道31接收线程][serialno=4][Mobile=13800000001][r]"}},
        HandOverCase{"DoFailOther",
                     {At(kDoFail, kOther)},
                     0,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]处理失败短信出错：[HY000] refused by the test",
                     {"[岚禾汇讯通道31接收线程][serialno=4][Mobile=13800000001][r]"}},
        // a failed mark: handed over again in a later pass
        HandOverCase{"MarkLost",
                     {At(kMark, kLost)},
                     2,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]标记已处理失败短信出错：[08S01] cut by the test",
                     {"update tb_history set readflag = 1 where id = ? [4]"}},
        HandOverCase{"MarkOther",
                     {At(kMark, kOther)},
                     2,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]标记已处理失败短信出错：[HY000] refused by the test",
                     {"update tb_history set readflag = 1 where id = ? [4]"}},
        HandOverCase{"DoUpLost",
                     {At(kDoUp, kLost)},
                     1,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]处理上行短信出错：[08S01] cut by the test",
                     {"[岚禾汇讯通道31接收线程][serialno=5][Mobile=13900000001][cx up]"}},
        HandOverCase{"DoUpOther",
                     {At(kDoUp, kOther)},
                     0,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]处理上行短信出错：[HY000] refused by the test",
                     {"[岚禾汇讯通道31接收线程][serialno=5][Mobile=13900000001][cx up]"}},
        // the gateway answers the check at once: the delete is made again
        HandOverCase{"DeleteLost",
                     {At(kDelete, kLost)},
                     1,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]删除或标记已接收上行短信出错：[08S01] cut by the test",
                     {"[岚禾汇讯通道31接收线程]重新删除或标记已接收上行短信成功."}},
        HandOverCase{"DeleteOther",
                     {At(kDelete, kOther)},
                     1,
                     true,
                     true,
                     "[岚禾汇讯通道31接收线程]删除或标记已接收上行短信出错：[HY000] refused by the test",
                     {"[岚禾汇讯通道31接收线程]需要人工处理.", "delete from tb_control where id = ? [5]"}},
        // a victim run again at once succeeds unseen; a second one takes the error's course
        HandOverCase{"MarkVictim", {At(kMark, kVictim)}, 1, false, false, nullptr, {}},
        HandOverCase{"MarkVictimTwice",
                     {At(kMark, kVictim), At(kMark, kVictim)},
                     2,
                     false,
                     false,
                     "[岚禾汇讯通道31接收线程]标记已处理失败短信出错：[40001] Deadlock found by the test",
                     {"update tb_history set readflag = 1 where id = ? [4]"}},
        HandOverCase{"DeleteVictim", {At(kDelete, kVictim)}, 1, false, false, nullptr, {}},
        HandOverCase{"DeleteVictimTwice",
                     {At(kDelete, kVictim), At(kDelete, kVictim)},
                     1,
                     true,
                     true,
                     "[岚禾汇讯通道31接收线程]删除或标记已接收上行短信出错：[40001] Deadlock found by the test",
                     {"[岚禾汇讯通道31接收线程]需要人工处理."}}),
    [](const ::testing::TestParamInfo<HandOverCase>& p) { return std::string(p.param.name); });

// The platform session lost during routing: every lookup after it answers
// neutrally, so the message is not handed over (its unrouted text may hold a
// password) and comes again in a later cycle, routed in full; a message whose
// routing loses the session every time is given up after a few tries.
TEST_F(HandOverFaults, ARouteThatMetALostConnectionIsNotHandedOver) {
    platform_->Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_validate) values (1, 'PW', '1', '1')");
    platform_->Exec("delete from tsms_parameter where c_item = 'UpEncodePwdMode'");
    platform_->Exec("insert into tsms_parameter (c_item, c_value) values ('UpEncodePwdMode', '1')");
    for (const int losses : {1, 3}) {
        SCOPED_TRACE(std::to_string(losses) + " routes cut");
        const int pipeNo = 31 + losses;
        const std::string prefix = "[岚禾汇讯通道" + std::to_string(pipeNo) + "接收线程]";
        StandDatabase& gw = AddGateway(false, 1);
        host::Pipes().Clear();
        AddReceivePipe(pipeNo, gw, 1, false);
        gw.Exec(
            "insert into tb_control (id, stime, Phone, Msg) values (2, now(), '13900770001', 'pw 654321 "
            "task-001')");
        platform_->Exec("delete from tsms_up");
        const int fired = ado::fault::FiredFaults();
        for (int i = 0; i < losses; ++i) ado::fault::FailNextExecution(At("c_validate", kLost));

        StartReceive();
        ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_control") == 0; })) << LogText();
        EndAndFree();
        EXPECT_EQ(ado::fault::FiredFaults(), fired + losses);
        EXPECT_EQ(LogCount(prefix + "处理上行短信出错：[08S01] cut by the test"), losses);
        if (losses < 3) {
            EXPECT_EQ(platform_->Rows("select c_content, c_pass, c_taskcode from tsms_up"),
                      (std::vector<std::vector<std::string>>{{"pw ****** task-001", "654321", "pw"}}));
        } else {
            EXPECT_EQ(platform_->Count("select count(*) from tsms_up"), 0);
            EXPECT_EQ(LogCount(prefix + "[serialno=2]连续3次处理时客服数据库连接断开，按处理出错处理"), 1);
            EXPECT_EQ(LogCount(prefix + "[serialno=2][Mobile=13900770001][内容未记录]"), 1);
        }
    }
    EXPECT_EQ(LogText().find("654321"), std::string::npos) << LogText();
}

// A lookup refused (the connection sound) leaves the text as received, its
// password unmasked: a refused hand-over then logs the row without it.
TEST_F(HandOverFaults, ARowRoutedPastAFailedLookupIsLoggedWithoutItsText) {
    platform_->Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_validate) values (1, 'PW', '1', '1')");
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(34, gw, 1, false);
    gw.Exec(
        "insert into tb_control (id, stime, Phone, Msg) values (2, now(), '13900770001', 'pw 654321 "
        "task-001')");
    ado::fault::FailNextExecution(At("c_validate", kOther));
    ado::fault::FailNextExecution(At(kDoUp, kOther));

    StartReceive();
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_control") == 0; })) << LogText();
    EndAndFree();
    EXPECT_EQ(LogCount("[岚禾汇讯通道34接收线程]处理上行短信出错：[HY000] refused by the test"), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道34接收线程][serialno=2][Mobile=13900770001][内容未记录]"), 1)
        << LogText();
    EXPECT_EQ(LogText().find("654321"), std::string::npos) << LogText();
}

TEST_F(HandOverFaults, ADeleteFailingAgainAfterTheReconnectionLeavesTheRowForALaterCycle) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(33, gw, 1, false);
    gw.Exec("insert into tb_control (id, stime, Phone, Msg) values (5, now(), '13900000001', 'cx up')");
    ado::fault::FailNextExecution(At(kDelete, kLost));
    ado::fault::FailNextExecution(At(kDelete, kOther));

    StartReceive();
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_control") == 0; })) << LogText();
    EndAndFree();
    // handed over in the pass whose deletes failed, and again in the next
    EXPECT_EQ(platform_->Count("select count(*) from tsms_up where c_orcontent = 'cx up'"), 2);
    EXPECT_EQ(
        LogCount("[岚禾汇讯通道33接收线程]重新删除或标记已接收上行短信失败：[HY000] refused by the test"), 1)
        << LogText();
    EXPECT_GE(LogCount("delete from tb_control where id = ? [5]"), 2);
}

}  // namespace
}  // namespace veldar::test

#endif
