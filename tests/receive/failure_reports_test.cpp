// Failure reports through the receive exports, against private databases of
// the stand, with a fast clock.
#include <iostream>
#include <map>
#include <set>

#include "receive/untReceiveThreadQORN.h"
#include "receive_stand.h"

namespace veldar::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Interface 1.0 report rows: id, stime, phone, msg, status, sid, spno.
void SeedReport10(StandDatabase& gw, int id, const char* status,
                  const std::string& stime = "2012-06-01 08:09:10", const char* spno = nullptr) {
    // The blanks around phone, text and sid let a test see them trimmed: id 6 gives the phone
    // 13800001006 and the serial sid6. The values are bound by position, so they are pushed in the
    // order of the question marks below, where sid comes before status.
    std::vector<std::string> values{std::to_string(id), " 1380000" + std::to_string(1000 + id) + " ",
                                    " text " + std::to_string(id) + " ", "  sid" + std::to_string(id) + " "};
    std::string sql = "insert into tb_history (id, stime, phone, msg, sid, status, spno) values (?, " +
                      (stime.empty() ? std::string("null") : "'" + stime + "'") + ", ?, ?, ?, ";
    // A null pointer writes the word null and pushes nothing, which keeps the number of question
    // marks equal to the number of values.
    if (status) {
        values.push_back(status);
        sql += "?, ";
    } else {
        sql += "null, ";
    }
    if (spno) {
        values.push_back(spno);
        sql += "?)";
    } else {
        sql += "null)";
    }
    gw.Exec(sql, values);
}

// Seeds a whole run in one statement from MariaDB's sequence table named after the count. The ids
// run from firstId on: with count 3 and firstId 1 the offset is 0, giving ids 1 to 3, phones
// 13800000001 to 13800000003 and texts m1 to m3. Readflag 0 and sendflag 3 make each row ready to
// be taken.
void SeedReports13(StandDatabase& gw, int count, int firstId = 1) {
    gw.Exec(
        "insert into tb_history (id, rpttime, phone, msg, errorcode, sid, readflag, sendflag) "
        "select seq + ?, '2012-06-01 08:09:10', concat('138', lpad(seq + ?, 8, '0')), concat('m', seq + ?), "
        "'UNDELIV', seq + ?, 0, 3 from seq_1_to_" +
            std::to_string(count),
        {std::to_string(firstId - 1), std::to_string(firstId - 1), std::to_string(firstId - 1),
         std::to_string(firstId - 1)});
}

// The rows doFail stored, keyed by send serial.
std::map<std::string, int> HandedOver(StandDatabase& platform) {
    std::map<std::string, int> seen;
    // A new serial starts at 0, so the value is the number of times that report was stored, and 2
    // means it came twice.
    for (const auto& r : platform.Rows("select c_sendserial from tsms_fail")) ++seen[r[0]];
    return seen;
}

TEST(ReceiveStatements, FetchTextsByVersionAndKind) {
    struct Case {
        int version;
        GatewayKind kind;
        const char* report;
        const char* uplink;
    };
    // The defaults for null decide what is taken: under version 1 a null readflag counts as 1 and
    // a null sendflag as 2, so neither row qualifies, while under interface 1.0 a null status
    // counts as '1', a failure. Oracle numbers rows before it sorts, hence the ordered inner query
    // with rownum outside. The kinds without a text give an empty statement.
    const Case cases[] = {
        {1, GatewayKind::Oracle,
         "select * from  \r\n( \r\n  select id, rpttime as stime, phone, msg, errorcode as status, sid \r\n  "
         "from "
         "tb_history \r\n  where nvl(readflag, 1) = 0 \r\n    and nvl(sendflag, 2) = 3 \r\n  order by id "
         "\r\n) "
         "\r\nwhere rownum <= 50",
         "select * from \r\n( \r\n  select id, stime, Phone as userid, Msg as detail \r\n  from tb_control "
         "\r\n  "
         "order by id \r\n) \r\nwhere rownum <= 50"},
        {1, GatewayKind::SqlServer,
         "select top 50 id, rpttime as stime, phone, msg, errorcode as status, sid \r\nfrom tb_history "
         "\r\nwhere "
         "isnull(readflag, 1) = 0\r\n  and isnull(sendflag, 2) = 3",
         "select top 50 id, stime, Phone as userid, Msg as detail \r\nfrom tb_control"},
        {0, GatewayKind::Oracle,
         "select * from \r\n( \r\n  select id, stime, phone, msg, status, sid \r\n  from tb_history \r\n  "
         "where "
         "nvl(upper(trim(status)), '1') not in ('0', 'DELIVRD') \r\n  and nvl(trim(status),'1') not like "
         "'0,DELIVRD%' and nvl(trim(status),'1') not like '0，DELIVRD%' \r\n  and nvl(trim(spno), 'null') <> "
         "'DONE' \r\n  order by id \r\n) \r\nwhere rownum <= 50",
         "select * from \r\n( \r\n  select id, stime, userid, detail \r\n  from tb_control \r\n  order by id "
         "\r\n) \r\nwhere rownum <= 50"},
        {0, GatewayKind::SqlServer,
         "select top 50 id, stime, phone, msg, status, sid \r\nfrom tb_history \r\nwhere "
         "isnull(upper(status), "
         "'1') not in ('0', 'DELIVRD') \r\nand isnull(status,'1') not like '0,DELIVRD%' and "
         "isnull(status,'1') "
         "not like '0，DELIVRD%' \r\nand isnull(spno, '') <> 'DONE'",
         "select top 50 id, stime, userid, detail \r\nfrom tb_control"},
        {1, GatewayKind::Odbc, "", ""},
        {0, GatewayKind::Db2, "", ""},
        {7, GatewayKind::Other, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + " kind " +
                     std::to_string(static_cast<int>(c.kind)));
        // The full-width comma in the interface 1.0 texts is stored in code page 936, so the
        // report statement is converted before the comparison; the uplink texts are ASCII.
        EXPECT_EQ(os::Cp936ToUtf8(ReportFetchStatement(c.version, c.kind)), c.report);
        EXPECT_EQ(UplinkFetchStatement(c.version, c.kind), c.uplink);
    }
    // any version but 1 is interface 1.0
    EXPECT_EQ(ReportFetchStatement(7, GatewayKind::Oracle), ReportFetchStatement(0, GatewayKind::Oracle));
    EXPECT_EQ(ReportMarkStatement(1), "update tb_history set readflag = 1 where id = ?");
    EXPECT_EQ(ReportMarkStatement(0), "update tb_history set spno = 'DONE' where id = ?");
}

// Rows 1 to 5 are delivered in different spellings, 6 to 9 are failures and 10 carries the mark
// already, so exactly four may reach the platform.
TEST_F(ReceiveSideTest, Interface10TakesEveryUndeliveredStatusOnceAndMarksItDone) {
    StandDatabase& gw = AddGateway(false, 0);
    AddReceivePipe(3, gw, 0, true);
    // delivered, never taken
    SeedReport10(gw, 1, "0");
    SeedReport10(gw, 2, "DELIVRD");
    SeedReport10(gw, 3, " delivrd ");
    SeedReport10(gw, 4, "0,DELIVRD,extra");
    SeedReport10(gw, 5, os::Utf8ToCp936("0，DELIVRD 全角").c_str());
    // failures
    SeedReport10(gw, 6, " UNDELIV ");
    SeedReport10(gw, 7, nullptr);
    SeedReport10(gw, 8, "0,UNDELIV");
    SeedReport10(gw, 9, "EXPIRED", "");
    // already taken
    SeedReport10(gw, 10, "REJECTD", "2012-06-01 08:09:10", "DONE");

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 4; })) << LogText();
    // Rows taken a second time would show in these cycles, as a count above 4.
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 4 * 5000; }));  // a few more cycles
    EndAndFree();
    EXPECT_EQ(GetVELDARFailCount(), 4);  // the last total survives freeing

    Rows fail = platform_->Rows(
        "select c_package, c_taskcode, c_mobile, c_content, c_sendtime, c_errorcode, c_errorinfo, c_pipe, "
        "c_sendserial from tsms_fail order by c_sendserial");
    ASSERT_EQ(fail.size(), 4u);
    // Blanks are trimmed, the time loses its punctuation, and the gateway's status lands in
    // c_errorinfo while c_errorcode stays empty.
    EXPECT_EQ(fail[0], (std::vector<std::string>{"pkg_sms_up", "", "13800001006", "text 6", "20120601080910",
                                                 "", "UNDELIV", "24", "sid6"}));
    EXPECT_EQ(fail[1][6], "");  // a null status
    EXPECT_EQ(fail[2][6], "0,UNDELIV");
    // a null send time is the current time, as is every report time (the test clock's day)
    EXPECT_EQ(fail[3][8], "sid9");
    EXPECT_EQ(fail[3][4].substr(0, 8), "20120628");
    EXPECT_EQ(fail[3][4].size(), 14u);
    for (const auto& r : platform_->Rows("select c_reporttime from tsms_fail"))
        EXPECT_EQ(r[0].substr(0, 8), "20120628") << r[0];

    Rows marks = gw.Rows("select id, nvl(spno, '-') from tb_history order by id");
    const std::vector<std::string> expected{"-", "-", "-", "-", "-", "DONE", "DONE", "DONE", "DONE", "DONE"};
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i][1], expected[i]) << "row " << marks[i][0];
}

// Near misses of the flag, among them 1 with a leading blank, lead to pkg_sms_up: the flag is
// neither trimmed nor cut.
TEST_F(ReceiveSideTest, AnyPackageFlagButOneSelectsTheUplinkPackage) {
    for (const char* flag : {"11", "", " 1"}) {
        SCOPED_TRACE(std::string("flag \"") + flag + "\"");
        settings_.upPackageFlag = flag;
        UsePlatform(platform_->ConnStr());
        StandDatabase& gw = AddGateway(false, 1);
        // Each round adds pipe 4 again on a new gateway, so the pipes of the round before have to
        // go.
        host::Pipes().Clear();
        AddReceivePipe(4, gw, 1, true);
        SeedReports13(gw, 1);
        // The platform database serves all rounds; a row left over could satisfy the last check by
        // itself.
        platform_->Exec("delete from tsms_fail");
        StartReceive();
        ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 1; })) << LogText();
        EndAndFree();
        EXPECT_EQ(platform_->Scalar("select c_package from tsms_fail"), "pkg_sms_up");
    }
}

TEST_F(ReceiveSideTest, Interface13TakesReadflag0WithSendflag3IntoTheBasePackage) {
    settings_.upPackageFlag = "1";
    UsePlatform(platform_->ConnStr());
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(4, gw, 1, true);
    // Only rows 1 and 6 have both readflag 0 and sendflag 3. Row 2 has sendflag 2, row 3 is read
    // already, row 4 has a null readflag, which counts as 1, and row 5 a null sendflag, which
    // counts as 2.
    gw.Exec(
        "insert into tb_history (id, rpttime, phone, msg, errorcode, sid, readflag, sendflag) values "
        "(1, '2012-06-02 23:59:58', '13800000001', 'a', ' E1 ', '11', 0, 3), "
        "(2, null, '13800000002', 'b', 'E2', '12', 0, 2), (3, null, '13800000003', 'c', 'E3', '13', 1, 3), "
        "(4, null, '13800000004', 'd', 'E4', '14', null, 3), (5, null, '13800000005', 'e', 'E5', '15', 0, "
        "null), (6, null, '13800000006', 'f', null, '16', 0, 3)");
    gw.Exec("insert into tb_control (stime, Phone, Msg) values (now(), '13900000001', 'cx up')");

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 2 && GetVELDARUpCount() == 1; })) << LogText();
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 4 * 5000; }));
    EndAndFree();

    Rows fail = platform_->Rows(
        "select c_package, c_sendserial, c_sendtime, c_errorinfo from tsms_fail order by c_sendserial");
    ASSERT_EQ(fail.size(), 2u);
    EXPECT_EQ(fail[0], (std::vector<std::string>{"pkg_sms_up_base", "11", "20120602235958", "E1"}));
    EXPECT_EQ(fail[1][1], "16");
    EXPECT_EQ(fail[1][3], "");
    EXPECT_EQ(platform_->Rows("select c_package, c_orcontent from tsms_up"),
              (Rows{{"pkg_sms_up_base", "cx up"}}));
    Rows flags = gw.Rows("select nvl(readflag, -1) from tb_history order by id");
    // Rows 1 and 6 went from 0 to 1. Row 3 started at 1, and the null of row 4 shows as -1, so the
    // rows not taken are unchanged.
    EXPECT_EQ(flags, (Rows{{"1"}, {"0"}, {"1"}, {"-1"}, {"0"}, {"1"}}));
}

TEST_F(ReceiveSideTest, ABacklogIsTaken50PerCycleLowestIdFirst) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(5, gw, 1, true);
    // With 50 rows per fetch, 120 reports make passes of 50, 50 and 20.
    SeedReports13(gw, 120);

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 120; })) << LogText();
    EndAndFree();

    // The test clock moves only in pauses: the reports of one pass share
    // their report time, and each cycle's pauses move it on.
    Rows passes = platform_->Rows(
        "select c_reporttime, count(*), min(cast(c_sendserial as int)), max(cast(c_sendserial as int)), "
        "max(l_id) - min(l_id) from tsms_fail group by c_reporttime order by c_reporttime");
    EXPECT_EQ(passes.size(), 3u);
    // The columns are the number of rows, the lowest and highest serial and the spread of l_id;
    // the report time in front is skipped by begin() + 1. The serials are compared as numbers,
    // since as text 100 would sort before 51. A spread of 49 over 50 rows means that no other
    // insert fell in between.
    const Rows expected{{"50", "1", "50", "49"}, {"50", "51", "100", "49"}, {"20", "101", "120", "19"}};
    for (size_t i = 0; i < passes.size() && i < expected.size(); ++i)
        EXPECT_EQ(std::vector<std::string>(passes[i].begin() + 1, passes[i].end()), expected[i])
            << "pass " << i;
    // within a pass, lowest id first
    Rows order = platform_->Rows("select c_sendserial from tsms_fail order by l_id");
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i][0], std::to_string(i + 1));
}

TEST_F(ReceiveSideTest, WithoutProcessFailTheReportsAreNeverRead) {
    // neither gateway has a report table: reading it is an error in the log
    StandDatabase& quiet = AddGateway(false, 1);
    StandDatabase& reading = AddGateway(false, 0);
    quiet.Exec("drop table tb_history");
    reading.Exec("drop table tb_history");
    AddReceivePipe(6, quiet, 1, false);
    // Pipe 7 is the yardstick: its third error shows that cycles have gone by, so the silence of
    // pipe 6 means that it never tried to read.
    AddReceivePipe(7, reading, 0, true);

    StartReceive();
    ASSERT_TRUE(WaitFor([&] { return LogCount("[岚禾汇讯通道7接收线程]获取失败短信出错：") >= 3; }))
        << LogText();
    EndAndFree();
    EXPECT_EQ(LogCount("[岚禾汇讯通道6接收线程]获取失败短信出错"), 0);
    // not a lost connection: the statement goes to the log file
    EXPECT_GE(LogCount("from tb_history"), 3);
    EXPECT_EQ(LogCount("测试SP数据库连接出错"), 0);
}

TEST_F(ReceiveSideTest, GatewaysWithoutAFetchStatementTakeTheFetchFailurePathEveryCycle) {
    StandDatabase& gw = AddGateway(false, 1);
    SeedReports13(gw, 3);
    gw.Exec("insert into tb_control (stime, Phone, Msg) values (now(), '13900000001', 'cx')");
    // the same database through providers of the kinds that have no statements
    const std::pair<int, std::string> pipes[] = {{8, "MSDASQL.1"}, {18, "IBMDADB2"}, {19, "SomeOther.1"}};
    for (const auto& [pipeNo, provider] : pipes) {
        std::string conn = gw.ConnStr();
        // 9 is the length of MSDAORA.1; just the provider name is exchanged, and the rest still
        // leads to the same database. If the name were not there, replace would throw.
        conn.replace(conn.find("MSDAORA.1"), 9, provider);
        AddReceivePipe(pipeNo, gw, 1, true).ConnStr = conn;
    }

    StartReceive();
    auto errors = [&](int pipeNo, const char* text) {
        return LogCount("[岚禾汇讯通道" + std::to_string(pipeNo) + "接收线程]" + text);
    };
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& [pipeNo, provider] : pipes)
            if (errors(pipeNo, "获取失败短信出错：") < 3) return false;
        return true;
    })) << LogText();
    // this run's threads, whatever an earlier run in the process counted
    EXPECT_EQ(GetVELDARFailCount(), 0);
    EXPECT_EQ(GetVELDARUpCount(), 0);
    EndAndFree();
    for (const auto& [pipeNo, provider] : pipes) {
        SCOPED_TRACE(provider);
        const int uplinkErrors = errors(pipeNo, "获取上行短信出错：");
        const int reportErrors = errors(pipeNo, "获取失败短信出错：");
        // A cycle tries the uplinks before the reports, so a stop between the two leaves the
        // uplink errors one ahead at most.
        EXPECT_GE(uplinkErrors, reportErrors);
        EXPECT_LE(uplinkErrors, reportErrors + 1);
    }
    EXPECT_GE(LogCount("no fetch statement for a gateway of kind 3"), 6);
    // per cycle the two pauses of the loop and the pause after each failed fetch, three pipes in step
    EXPECT_GE(clock_.SleptMs(), 3 * 2 * 9000);
    // Without a fetch no row may be marked or deleted.
    EXPECT_EQ(gw.Count("select count(*) from tb_history where readflag = 0"), 3);
    EXPECT_EQ(gw.Count("select count(*) from tb_control"), 1);
}

// A refusal by the platform is final: the report is marked on the gateway although it was not
// stored, and the log line with its fields is what remains of it.
TEST_F(ReceiveSideTest, AHandOverRefusedByThePlatformIsMarkedAndLoggedWithItsRow) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(9, gw, 1, true);
    platform_->Script(
        "create trigger trg_refuse before insert on tsms_fail for each row "
        "begin if :new.c_mobile = '13800000002' then signal sqlstate '45000' set message_text = 'refused "
        "here'; "
        "end if; end;");
    SeedReports13(gw, 3);

    StartReceive();
    // The marks are awaited and not the count, which ends at 2 because the refused report is not
    // counted.
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_history where readflag = 1") == 3; }))
        << LogText();
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 4 * 5000; }));
    EXPECT_EQ(GetVELDARFailCount(), 2);
    EndAndFree();

    EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"1", 1}, {"3", 1}}));
    EXPECT_EQ(LogCount("[岚禾汇讯通道9接收线程]处理失败短信出错："), 1);
    EXPECT_EQ(LogCount("refused here"), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道9接收线程][serialno=2][Mobile=13800000002][m2]"), 1);
}

// A lost connection is not a refusal: report 2 stays unmarked, the pass ends there, and after the
// reconnection the next pass fetches reports 2 and 3.
TEST_F(ReceiveSideTest, APlatformLostDuringAHandOverLeavesTheReportForALaterCycle) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(10, gw, 1, true);
    // fault_once is the trigger's memory: it writes a row before it cuts the connection and does
    // nothing once a row is there, so the fault strikes once.
    AddOnceTable(*platform_);
    // the platform connection dies under the hand-over of report 2, once
    platform_->Script(
        "create trigger trg_cut before insert on tsms_fail for each row "
        "begin if :new.c_sendserial = '2' and (select count(*) from fault_once) = 0 then "
        "insert into fault_once values ('cut'); kill connection connection_id(); end if; end;");
    SeedReports13(gw, 3);

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 3; })) << LogText();
    EndAndFree();

    EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"1", 1}, {"2", 1}, {"3", 1}}));
    EXPECT_EQ(gw.Count("select count(*) from tb_history where readflag = 1"), 3);
    // report 2 and the one after it came in the next pass
    Rows passes = platform_->Rows("select c_sendserial from tsms_fail order by l_id");
    EXPECT_EQ(passes, (Rows{{"1"}, {"2"}, {"3"}}));
    // Two report times mean two passes: report 1 in the first, reports 2 and 3 in the second.
    EXPECT_EQ(platform_->Count("select count(distinct c_reporttime) from tsms_fail"), 2);
    EXPECT_EQ(LogCount("[岚禾汇讯通道10接收线程]处理失败短信出错："), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道10接收线程]客服数据库连接断开，准备重新连接..."), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道10接收线程]重连客服数据库成功"), 1);
}

// The hand-over comes before the mark, so a failed mark means the platform already has the report
// and gets it again from a later pass: a duplicate is accepted, a loss is not.
TEST_F(ReceiveSideTest, AFailedMarkLeavesTheReportToBeTakenAgain) {
    struct Case {
        const char* name;
        const char* fault;
        // Null where the connection survives and no reconnection is to be looked for.
        const char* gatewayLine;
    };
    // the reconnection after a cut mark keeps the rows of the batch in hand
    const Case cases[] = {
        {"refused", "signal sqlstate '45000' set message_text = 'mark refused'", nullptr},
        {"cut", "kill connection connection_id()", "[岚禾汇讯通道11接收线程]重连SP数据库成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandDatabase& gw = AddGateway(false, 1);
        AddReceivePipe(11, gw, 1, true);
        AddOnceTable(gw);
        gw.Script(std::string("create trigger trg_mark before update on tb_history for each row "
                              "begin if :new.id = 2 and (select count(*) from fault_once) = 0 then "
                              "insert into fault_once values ('mark'); ") +
                  c.fault + "; end if; end;");
        SeedReports13(gw, 3);
        platform_->Exec("delete from tsms_fail");
        // The log runs through both cases, so the new errors are counted as a difference.
        const int errorsBefore = LogCount("[岚禾汇讯通道11接收线程]标记已处理失败短信出错：");

        StartReceive();
        ASSERT_TRUE(WaitFor([&] {
            return gw.Count("select count(*) from tb_history where readflag = 1") == 3;
        })) << LogText();
        EndAndFree();

        // report 2 was handed over in the pass whose mark failed and once more afterwards
        EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"3", 1}}));
        // Report 3 follows at once because the batch goes on after the failed mark; report 2
        // returns at the end.
        EXPECT_EQ(platform_->Rows("select c_sendserial from tsms_fail order by l_id"),
                  (Rows{{"1"}, {"2"}, {"3"}, {"2"}}));
        EXPECT_EQ(LogCount("[岚禾汇讯通道11接收线程]标记已处理失败短信出错：") - errorsBefore, 1);
        EXPECT_GE(LogCount("update tb_history set readflag = 1 where id = ?"), 1);
        if (c.gatewayLine) {
            EXPECT_EQ(LogCount(c.gatewayLine), 1);
        }
        host::Pipes().Clear();
    }
}

TEST_F(ReceiveSideTest, AReportWhoseSendTimeCannotBeReadGoesWithTheCurrentTime) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(13, gw, 1, true);
    // a zero date, which the server keeps outside strict mode; the lowest id heads every pass
    gw.Script(
        "set sql_mode = ''//\n"
        "insert into tb_history (id, rpttime, phone, msg, errorcode, sid, readflag, sendflag) values "
        "(1, '0000-00-00 00:00:00', '13800000001', 'a', 'E1', '1', 0, 3), "
        "(2, '2012-06-02 23:59:58', '13800000002', 'b', 'E2', '2', 0, 3)");

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARFailCount() == 2; })) << LogText();
    EndAndFree();
    // Report 1 gets the test clock's day, report 2 keeps its own, and both times have 14 digits.
    EXPECT_EQ(
        platform_->Rows("select c_sendserial, substr(c_sendtime, 1, 8), length(c_sendtime) from tsms_fail "
                        "order by l_id"),
        (Rows{{"1", "20120628", "14"}, {"2", "20120602", "14"}}));
    EXPECT_EQ(gw.Count("select count(*) from tb_history where readflag = 1"), 2);
    // A single line shows that the row was marked and did not come round again.
    EXPECT_EQ(
        LogCount("[岚禾汇讯通道13接收线程][serialno=1]发送时间无法识别：0000-00-00 00:00:00，以当前时间代替"),
        1)
        << LogText();
}

TEST_F(ReceiveSideTest, ATerminateBetweenReportsLeavesTheRestOfTheBatch) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(15, gw, 1, true);
    // report 2's hand-over takes a moment of real time, in which the test ends the side
    platform_->Script(
        "create trigger trg_slow before insert on tsms_fail for each row "
        "begin if :new.c_sendserial = '2' then do sleep(2); end if; end;");
    SeedReports13(gw, 3);

    StartReceive();
    // report 2 in hand, report 1 done
    ASSERT_TRUE(WaitFor([&] { return PlatformSessionSleeps(); })) << LogText();
    // This only asks the side to stop; the report in hand may still take its time, so the test
    // waits for the thread to end and frees it after that.
    EndVELDARReceiveThread();
    ASSERT_TRUE(WaitFor([] { return !VELDARReceiveThreadIsRun(); })) << LogText();
    FreeVELDARReceiveThread();
    // the report in hand is finished, the next one never begun
    EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"1", 1}, {"2", 1}}));
    // Report 2 was also marked before the thread ended, which leaves report 3 alone for a later
    // start.
    EXPECT_EQ(gw.Rows("select sid from tb_history where readflag = 0"), (Rows{{"3"}}));
}

TEST_F(ReceiveSideTest, LostConnectionsInTheMiddleOfPassesLoseNoReport) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(12, gw, 1, true);
    // 600 reports fill twelve passes of 50, which leaves room for cuts in the middle of several.
    const int total = 600;
    SeedReports13(gw, total);

    StartReceive();
    int kills = 0;
    // A failed ASSERT inside the helper ends just the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(EndSessionsWhileHandingOver(gw, "select count(*) from tsms_fail", kills));
    // A cut between hand-over and mark gives a second row on the platform, so the end is read from
    // the gateway's marks and not from a number of rows.
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_history where readflag = 0") == 0; }))
        << LogText();
    EndAndFree();
    // Without a single cut the checks below would prove nothing about lost connections.
    EXPECT_GT(kills, 0);

    const std::map<std::string, int> seen = HandedOver(*platform_);
    // Serials are counted once each here, so duplicates pass and a missing report does not.
    EXPECT_EQ(seen.size(), static_cast<size_t>(total));
    const int twice = HandedOverTwice(seen, kills);
    // every mark follows a hand-over: no marked row is missing from the platform
    for (const auto& r : gw.Rows("select sid from tb_history where readflag = 1"))
        EXPECT_EQ(seen.count(r[0]), 1u) << r[0];
    std::cout << "[ lost connections ] sessions ended: " << kills
              << ", reports handed over twice (call or mark cut in flight): " << twice << "\n";
    RecordProperty("handed_over_twice", twice);
    // Both connections must have been cut and restored at least once.
    EXPECT_GE(LogCount("重连客服数据库成功"), 1);
    EXPECT_GE(LogCount("重连SP数据库成功"), 1);
}

}  // namespace
}  // namespace veldar::test
