// The receive side's threads and exports: start, the run's log lines, the
// connection checks, end and free.
#include "receive/untReceiveThreadQORN.h"
#include "receive_stand.h"

namespace veldar::test {
namespace {

// One failure report waiting on a 1.3 gateway.
void SeedWaitingReport(StandDatabase& gw) {
    // A report counts as waiting while readflag is 0; once handed over, its row stays in the
    // gateway with readflag 1.
    gw.Exec(
        "insert into tb_history (phone, msg, sid, readflag, sendflag) values ('13800000001', 'x', '1', 0, "
        "3)");
}

// The socket path does not exist, so opening this connection fails on the spot instead of hanging
// until a network timeout.
const char* kUnreachable =
    "Provider=MSDAORA.1;Driver={MariaDB Unicode};Socket=/nonexistent.sock;Database=x;User=x";

// Pipes 1 and 3 must each get a thread and pipe 2 none. Free is called twice: while the threads
// run it has to leave them alone, and after they have ended it clears up.
TEST_F(ReceiveSideTest, AThreadPerReceivingPipeRunsUntilEndedAndFreeWaitsForIt) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(1, gw, 1, false);
    AddReceivePipe(2, gw, 1, true).UseReceive = false;  // ProcessFail alone gives no thread
    AddReceivePipe(3, gw, 1, false);
    SeedWaitingReport(gw);

    StartReceive();
    // More than 15000 ms of pauses on the stand's clock puts the threads past their connection
    // checks and into repeated cycles before anything is asserted.
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 3 * 5000; })) << LogText();
    EXPECT_TRUE(VELDARReceiveThreadIsRun());
    FreeVELDARReceiveThread();  // threads run: nothing is freed
    EXPECT_TRUE(VELDARReceiveThreadIsRun());
    EXPECT_EQ(GetVELDARFailCount(), 0);

    // Taken before the end request, so the difference holds what was slept from that point on, at
    // most 6000 ms. Threads that slept on through further cycles would push it over.
    const std::int64_t before = clock_.SleptMs();
    EndVELDARReceiveThread();
    ASSERT_TRUE(WaitFor([] { return !VELDARReceiveThreadIsRun(); }));
    EXPECT_LE(clock_.SleptMs() - before, 2 * 3000);  // within the pause in progress
    FreeVELDARReceiveThread();
    EXPECT_FALSE(VELDARReceiveThreadIsRun());

    const std::string log = LogText();
    for (int pipe : {1, 3}) {
        const std::string prefix = "[岚禾汇讯通道" + std::to_string(pipe) + "接收线程]";
        // The threads share one log and their lines may mix, so each pipe is searched from the
        // start with its own prefix. Carrying `at` on from hit to hit also proves the order: a
        // line written too early is not found, and after a miss the search stays at npos.
        size_t at = 0;
        for (const char* line : {"开始运行", "开始连接客服数据库...", "连接客服数据库成功.",
                                 "开始连接SP数据库...", "连接SP数据库成功.", "退出"}) {
            at = log.find(prefix + line, at);
            EXPECT_NE(at, std::string::npos) << prefix << line;
        }
    }
    EXPECT_EQ(log.find("[岚禾汇讯通道2接收线程]"), std::string::npos);
    // the pipe without ProcessFail leaves its report alone
    EXPECT_EQ(gw.Count("select count(*) from tb_history where readflag = 0"), 1);
}

// Pipe 4 has a good gateway string and pipe 5 a bad one, yet both must log the same: an error for
// the platform, an exit, and no line about starting on the gateway. That shows the platform is
// checked first and decides alone.
TEST_F(ReceiveSideTest, AnUnreachablePlatformEndsTheThreadBeforeTheGatewayIsTouched) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(4, gw, 1, true);
    AddReceivePipe(5, gw, 1, true).ConnStr = kUnreachable;
    // the host's own connection stays as it is; the threads copy the string
    records_.reset();
    settings_.platformConnection = kUnreachable;
    records_ = std::make_unique<host_tool::HostRecords>(settings_);

    StartReceive();
    // No end is requested here; the threads have to stop by themselves after the failed check.
    ASSERT_TRUE(WaitFor([] { return !VELDARReceiveThreadIsRun(); })) << LogText();
    FreeVELDARReceiveThread();
    const std::string log = LogText();
    for (int pipe : {4, 5}) {
        const std::string prefix = "[岚禾汇讯通道" + std::to_string(pipe) + "接收线程]";
        EXPECT_NE(log.find(prefix + "连接客服数据库出错："), std::string::npos) << log;
        EXPECT_NE(log.find(prefix + "退出"), std::string::npos);
        EXPECT_EQ(log.find(prefix + "开始连接SP数据库..."), std::string::npos);
    }
}

TEST_F(ReceiveSideTest, AnUnreachableGatewayEndsItsThreadOnly) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(6, gw, 1, true).ConnStr = kUnreachable;
    AddReceivePipe(7, gw, 1, true);
    SeedWaitingReport(gw);

    StartReceive();
    // pipe 7 may hand its report over before pipe 6 has given up on its gateway
    ASSERT_TRUE(WaitFor([this] {
        return GetVELDARFailCount() == 1 &&
               LogText().find("[岚禾汇讯通道6接收线程]退出") != std::string::npos;
    })) << LogText();
    EXPECT_TRUE(VELDARReceiveThreadIsRun());
    EXPECT_NE(LogText().find("[岚禾汇讯通道6接收线程]连接SP数据库出错："), std::string::npos);
    EndAndFree();
}

TEST_F(ReceiveSideTest, PipesWhoseThreadCannotBeCreatedAreLoggedAndSkipped) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(8, gw, 1, true);
    AddReceivePipe(9, gw, 1, true);
    // Without this connection no thread can be created. The start has to log that for pipe 8 and
    // still go on to pipe 9, so the second message shows that one failure does not stop the loop.
    records_->Context()->DataModule->PlatformConnection = nullptr;

    StartReceive();
    EXPECT_FALSE(VELDARReceiveThreadIsRun());
    EXPECT_EQ(GetVELDARUpCount(), 0);
    EXPECT_EQ(GetVELDARFailCount(), 0);
    EndVELDARReceiveThread();
    FreeVELDARReceiveThread();
    const std::string log = LogText();
    EXPECT_NE(log.find("创建岚禾汇讯通道8接收短信线程出错: "), std::string::npos) << log;
    EXPECT_NE(log.find("创建岚禾汇讯通道9接收短信线程出错: "), std::string::npos);
}

TEST_F(ReceiveSideTest, CountsSurviveFreeingAndASecondStartCountsAfresh) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(10, gw, 1, true);
    SeedWaitingReport(gw);
    StartReceive();
    StartReceive();  // a second start while the side exists changes nothing
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 1; })) << LogText();
    EndAndFree();
    EXPECT_EQ(GetVELDARFailCount(), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道10接收线程]开始运行"), 1);

    // The one report was used up by the first run, so nothing can raise the new count between the
    // start and the check for 0.
    StartReceive();
    EXPECT_EQ(GetVELDARFailCount(), 0);
    EndAndFree();
}

TEST_F(ReceiveSideTest, RowsFoundWhileThePlatformIsAwayWaitForItsReturn) {
    LinkPlatformSocket();
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(11, gw, 1, true);

    StartReceive();
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 2 * 5000; })) << LogText();
    // Both steps are needed: taking the link away stops new connections, and killing the sessions
    // ends the one already open. The rows are seeded after that, so they cannot have been handed
    // over beforehand. The test's own session is spared, so platform_ can still count rows.
    platformLink_->TakeAway();
    platform_->KillOtherSessions();
    SeedWaitingReport(gw);
    gw.Exec("insert into tb_control (stime, Phone, Msg) values (now(), '13900000001', 'cx up')");
    const std::string away = "[岚禾汇讯通道11接收线程]测试客服数据库连接出错: ";
    // Three failed checks mean that several cycles passed with rows waiting, so the unchanged
    // counts below are not just those of a thread that has yet to look.
    ASSERT_TRUE(WaitFor([&] { return LogCount(away) >= 3; })) << LogText();
    EXPECT_EQ(gw.Count("select count(*) from tb_history where readflag = 0"), 1);
    EXPECT_EQ(platform_->Count("select count(*) from tsms_fail"), 0);
    EXPECT_EQ(gw.Count("select count(*) from tb_control"), 1);
    EXPECT_EQ(platform_->Count("select count(*) from tsms_up"), 0);

    platformLink_->GiveBack();
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 1 && GetVELDARUpCount() == 1; })) << LogText();
    EndAndFree();
    // The two kinds leave the gateway differently: a report stays with readflag 1, an uplink row
    // is deleted.
    EXPECT_EQ(gw.Count("select count(*) from tb_history where readflag = 1"), 1);
    EXPECT_EQ(gw.Count("select count(*) from tb_control"), 0);
    EXPECT_GE(LogCount("[岚禾汇讯通道11接收线程]客服数据库连接断开，准备重新连接..."), 3);
    // the platform came back on a check after failed reconnections: said once
    EXPECT_EQ(LogCount("[岚禾汇讯通道11接收线程]重连客服数据库成功"), 1);
}

TEST_F(ReceiveSideTest, ARowThatCannotBeReadEndsThePassAfterTheRowsBeforeIt) {
    struct Case {
        bool report;
        const char* table;
        const char* columns;
        const char* errorLine;
    };
    const Case cases[] = {
        {true, "tb_history", "(id, phone, msg, sid, readflag, sendflag)", "处理失败短信时出现错误："},
        {false, "tb_control", "(id, Phone, Msg)", "处理上行短信时出现错误："},
    };
    // The log runs on through the cases, so each takes its own pipe number, 51 and then 52, and
    // the prefix picks out its lines.
    int pipeNo = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string prefix = "[岚禾汇讯通道" + std::to_string(++pipeNo) + "接收线程]";
        StandDatabase& gw = AddGateway(false, 1);
        host::Pipes().Clear();
        AddReceivePipe(pipeNo, gw, 1, c.report);
        // an id that is no number, sorted after the others
        gw.Exec(std::string("alter table ") + c.table + " modify id varchar(20) not null");
        // The insert below opens the first row with id '1', so this text begins with that row's
        // second value: values ('1', '13800000001', 'a', '1', 0, 3), ('2', and so on. As text the
        // ids sort '1', '2', 'x3', which puts the unreadable row last.
        const std::string values =
            c.report ? "'13800000001', 'a', '1', 0, 3), ('2', '13800000002', 'b', '2', 0, 3), "
                       "('x3', '13800000003', 'c', '3', 0, 3)"
                     : "'13800000001', 'cx a'), ('2', '13800000002', 'cx b'), "
                       "('x3', '13800000003', 'cx c')";
        gw.Exec(std::string("insert into ") + c.table + " " + c.columns + " values ('1', " + values);
        platform_->Exec("delete from tsms_fail");
        platform_->Exec("delete from tsms_up");

        StartReceive();
        // The second error line comes from a later pass over the row still waiting. The exact
        // match below then also shows that this pass did not hand the first two rows over again.
        ASSERT_TRUE(WaitFor([&] { return LogCount(prefix + c.errorLine) >= 2; })) << LogText();
        EndAndFree();
        const char* stored = c.report ? "select c_mobile from tsms_fail order by l_id"
                                      : "select c_mobile from tsms_up order by l_id";
        EXPECT_EQ(platform_->Rows(stored),
                  (std::vector<std::vector<std::string>>{{"13800000001"}, {"13800000002"}}));
        const char* waiting =
            c.report ? "select id from tb_history where readflag = 0" : "select id from tb_control";
        EXPECT_EQ(gw.Rows(waiting), (std::vector<std::vector<std::string>>{{"x3"}}));
    }
}

// A row whose hand-over ends the platform session every time, while the
// platform answers in between, is refused after a few tries instead of
// heading every pass of its pipe.
TEST_F(ReceiveSideTest, ARowThatLosesTheSessionEveryTimeIsRefusedAfterAFewTries) {
    struct Case {
        const char* name;
        bool report;
        const char* fault;
        const char* errorLine;
    };
    // Two of the cases really end the session; the other two keep it and raise an error whose text
    // reports a lost link. Both kinds must count as a lost session, so all four expect the same
    // number of tries and the same refusal.
    const Case cases[] = {
        {"report, session ended", true, "kill connection connection_id()", "处理失败短信出错："},
        {"report, a link's error text", true,
         "signal sqlstate '45000' set message_text = 'ORA-03113: end-of-file on communication channel'",
         "处理失败短信出错："},
        {"uplink, session ended", false, "kill connection connection_id()", "处理上行短信出错："},
        {"uplink, a link's error text", false,
         "signal sqlstate '45000' set message_text = 'ORA-03113: end-of-file on communication channel'",
         "处理上行短信出错："},
    };
    int pipeNo = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++pipeNo;
        const std::string prefix = "[岚禾汇讯通道" + std::to_string(pipeNo) + "接收线程]";
        StandDatabase& gw = AddGateway(false, 1);
        host::Pipes().Clear();
        AddReceivePipe(pipeNo, gw, 1, c.report);
        platform_->Exec("delete from tsms_fail");
        platform_->Exec("delete from tsms_up");
        platform_->Exec("drop trigger if exists trg_lose");
        const std::string table = c.report ? "tsms_fail" : "tsms_up";
        platform_->Script("create trigger trg_lose before insert on " + table +
                          " for each row begin if :new.c_mobile = '13800000002' then " + c.fault +
                          "; end if; end;");
        if (c.report) {
            gw.Exec(
                "insert into tb_history (id, rpttime, phone, msg, errorcode, sid, readflag, sendflag) values "
                "(1, null, '13800000001', 'a', 'E', '1', 0, 3), (2, null, '13800000002', 'b', 'E', '2', 0, "
                "3), "
                "(3, null, '13800000003', 'c', 'E', '3', 0, 3)");
        } else {
            gw.Exec(
                "insert into tb_control (id, stime, Phone, Msg) values (1, now(), '13800000001', 'cx a'), "
                "(2, now(), '13800000002', 'cx b'), (3, now(), '13800000003', 'cx c')");
        }
        const int before = LogCount(prefix + c.errorLine);

        StartReceive();
        // The wait covers the refused row too: it has to leave the waiting rows like the others,
        // or it would come back in each pass.
        ASSERT_TRUE(WaitFor([&] {
            return c.report ? gw.Count("select count(*) from tb_history where readflag = 0") == 0
                            : gw.Count("select count(*) from tb_control") == 0;
        })) << LogText();
        EndAndFree();
        // the rows behind it reached the platform; the row itself never did
        EXPECT_EQ(platform_->Count("select count(*) from " + table), 2);
        EXPECT_EQ(platform_->Count("select count(*) from " + table + " where c_mobile = '13800000002'"), 0);
        // Three tries write three error lines, and the third brings the refusal line, written
        // once. A fourth try, or a refusal after two, would change this count.
        EXPECT_EQ(LogCount(prefix + c.errorLine) - before, 3);
        EXPECT_EQ(LogCount(prefix + "[serialno=2]连续3次处理时客服数据库连接断开，按处理出错处理"), 1)
            << LogText();
    }
}

// Hand-overs cut by a platform that is really away (its reconnection fails)
// never count against the row: more of them than the refusal takes, and the
// row still reaches the platform once it is back.
TEST_F(ReceiveSideTest, HandOversCutByAnAbsentPlatformNeverCountAgainstTheRow) {
    LinkPlatformSocket();
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(12, gw, 1, true);
    // report 2's hand-over takes a moment of real time, in which the test takes the platform away
    platform_->Script(
        "create trigger trg_slow before insert on tsms_fail for each row "
        "begin if :new.c_sendserial = '2' then do sleep(2); end if; end;");
    // Report 2's sid is the '2' that the trigger compares with c_sendserial, so report 1 goes
    // through at once and the thread is held in report 2.
    gw.Exec(
        "insert into tb_history (id, phone, msg, sid, readflag, sendflag) values (1, '13800000001', 'a', "
        "'1', "
        "0, 3), (2, '13800000002', 'b', '2', 0, 3)");
    const std::string prefix = "[岚禾汇讯通道12接收线程]";

    StartReceive();
    // Four cuts are one more than the three tries after which a row is refused when the platform
    // answers in between, so counting these cuts would show up as a refusal.
    for (int cut = 1; cut <= 4; ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        // The thread is now inside the trigger's sleep, which leaves up to two seconds to cut it.
        // The failed checks are counted before the cut, so a higher number afterwards belongs to
        // this round.
        ASSERT_TRUE(WaitFor([&] { return PlatformSessionSleeps(); })) << LogText();
        // the thread's next check is the one after the cut hand-over
        const int checksFailed = LogCount(prefix + "测试客服数据库连接出错: ");
        platformLink_->TakeAway();
        platform_->KillOtherSessions();
        ASSERT_TRUE(WaitFor([&] { return LogCount(prefix + "测试客服数据库连接出错: ") > checksFailed; }))
            << LogText();
        // The trigger goes while the platform is still out of the thread's reach, so the fifth
        // hand-over runs without the sleep and succeeds.
        if (cut == 4) platform_->Exec("drop trigger trg_slow");
        platformLink_->GiveBack();
    }
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_history where readflag = 0") == 0; }))
        << LogText();
    EndAndFree();
    EXPECT_EQ(platform_->Rows("select c_sendserial from tsms_fail order by l_id"),
              (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
    EXPECT_EQ(LogCount(prefix + "处理失败短信出错："), 4);
    EXPECT_EQ(LogCount("按处理出错处理"), 0);
}

}  // namespace
}  // namespace veldar::test
