// Uplink messages through the receive exports, against private databases of
// the stand, with a fast clock: fetch, route, doUp, delete.
#include <iostream>
#include <map>

#include "common/uplink_router.h"
#include "receive/untReceiveThreadQORN.h"
#include "receive_stand.h"
#include "support/socket_link.h"

namespace veldar::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kInHall = "13900000100";  // at the root of hall 100

// Tasks, a dummy code, a hall and the password mode the messages below address.
void SeedRoutes(StandDatabase& platform) {
    platform.Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_isuse, c_ishall, c_validate, c_exitcode) "
        "values (1, 'CX', '1', '1', null, null, null), (2, 'PW', '1', '1', null, '1', null), "
        "(3, 'TQ', '1', '1', null, null, null), (100, 'HALL', '2', '1', '1', null, 'EXIT')");
    // The dummy code DM leads to task TQ and brings its own parameter along, which is expected
    // ahead of whatever the sender writes after the code.
    platform.Exec(
        "insert into tsms_dummycode (c_dummycode, c_taskcode, c_param, c_isuse) values ('DM', 'TQ', 'city "
        "7', "
        "'1')");
    platform.Exec(
        "insert into tsms_hallnode (l_serial, l_hallid, l_parent, c_taskcode, c_type, c_isuse) "
        "values (101, 100, 100, 'B', '2', '1'), (102, 100, 100, 'N', '1', '1')");
    // The hall state expires an hour from now, so it is still alive when the message is routed.
    // The current node is the hall's own number, 100, which is also the parent of the nodes above.
    platform.Exec(
        "insert into tsms_hall_actionstate (c_mobile, l_hallid, l_curnode, d_alivetime, c_commexit) "
        "values (?, 100, 100, sysdate + interval 1 hour, '0')",
        {kInHall});
    // Clears the item first, so that exactly one value for it is left whatever the database was
    // created with.
    platform.Exec("delete from tsms_parameter where c_item = 'UpEncodePwdMode'");
    platform.Exec("insert into tsms_parameter (c_item, c_value) values ('UpEncodePwdMode', '1')");
}

// The two gateway interfaces name the columns differently: Phone and Msg for version 1, userid and
// detail otherwise. An id of 0 is written as null, which leaves the numbering to the database;
// tests that look for a row number in the log pass one.
void SeedUplink(StandDatabase& gw, int version, const std::string& mobile, const std::string& text,
                std::int64_t id = 0) {
    const std::string columns = version == 1 ? "(id, stime, Phone, Msg)" : "(id, stime, userid, detail)";
    gw.Exec("insert into tb_control " + columns + " values (" + (id ? std::to_string(id) : "null") +
                ", now(), ?, ?)",
            {mobile, text});
}

// Builds the rows in one statement from MariaDB's sequence table, shifting each number by firstId
// - 1. With count 120 and firstId 11 the ids run from 11 to 130, and the first row is 13900000011
// with the text 'cx m11'. Text, number and id therefore name the same row.
void SeedUplinks(StandDatabase& gw, int count, int firstId) {
    gw.Exec(
        "insert into tb_control (id, stime, Phone, Msg) select seq + ?, now(), concat('139', lpad(seq + ?, "
        "8, "
        "'0')), concat('cx m', seq + ?) from seq_1_to_" +
            std::to_string(count),
        {std::to_string(firstId - 1), std::to_string(firstId - 1), std::to_string(firstId - 1)});
}

// How often each received text reached doUp.
std::map<std::string, int> HandedOver(StandDatabase& platform) {
    // The key is the original text, so a message handed over again raises its count instead of
    // adding an entry. The map's size is the number of different messages that arrived.
    std::map<std::string, int> seen;
    for (const auto& r : platform.Rows("select c_orcontent from tsms_up")) ++seen[r[0]];
    return seen;
}

// Sends the same five messages through a version 1 and a version 0 gateway and compares each
// stored row with what the router answers when asked directly. That ties the thread to the router
// but would miss a mistake made by both, so a few results are also written out as constants.
TEST_F(ReceiveSideTest, UplinksOfBothInterfacesReachDoUpWithTheRoutersResults) {
    SeedRoutes(*platform_);
    StandDatabase& gw13 = AddGateway(false, 1);
    StandDatabase& gw10 = AddGateway(false, 0);
    AddReceivePipe(21, gw13, 1, false);
    AddReceivePipe(22, gw10, 0, false);
    struct Message {
        const char* mobile;
        const char* text;
    };
    const Message messages[] = {
        {"13900000001", "cx a  b c"},     // a task code and its parameters
        {"13900000002", "cx123 y"},       // a glued code
        {"13900000003", "dm x"},          // a dummy code
        {kInHall, "b 123456 rest"},       // a hall answer with a password (account type 0)
        {"13900000004", "pw 123456 x y"}  // a task asking for a password
    };
    for (const Message& m : messages) {
        // The version 1 gateway gets the number and text padded with spaces. The expected values
        // below use the bare strings, so the rows match only if the padding was trimmed before
        // routing and storing.
        SeedUplink(gw13, 1, std::string(" ") + m.mobile + " ", std::string("  ") + m.text + " ");
        SeedUplink(gw10, 0, m.mobile, m.text);
    }

    StartReceive();
    // Five messages through two pipes make 10.
    ASSERT_TRUE(WaitFor([] { return GetVELDARUpCount() == 10; })) << LogText();
    EndAndFree();
    EXPECT_EQ(GetVELDARUpCount(), 10);
    EXPECT_EQ(gw13.Count("select count(*) from tb_control"), 0);
    EXPECT_EQ(gw10.Count("select count(*) from tb_control"), 0);

    // The router needs a connection of its own to the platform, because the receive threads'
    // connections went with the threads.
    ado::Connection conn;
    conn.SetConnectionString(platform_->ConnStr());
    conn.Open();
    for (const char* pipe : {"21", "22"}) {
        Rows up = platform_->Rows(
            "select c_orcontent, c_mobile, c_content, c_type, c_acco, c_pass, c_taskcode, c_dummycode, "
            "c_param, "
            "c_pipe, c_user, c_halltype, c_package from tsms_up where c_childpipe = ? order by l_id",
            {pipe});
        ASSERT_EQ(up.size(), std::size(messages)) << pipe;
        for (size_t i = 0; i < up.size(); ++i) {
            // Row i belongs to message i because the messages were seeded in this order, a pipe
            // takes its rows lowest id first, and the query sorts by l_id.
            const Message& m = messages[i];
            SCOPED_TRACE(std::string(pipe) + ": " + m.text);
            const TUplinkRoute want = TUplinkRouter::RouteUplink(conn, m.mobile, m.text);
            // With account type 0 the mobile number itself is stored as the account; for other
            // types it is the account the router found.
            const std::string account = want.AccountType == 0 ? std::string(m.mobile) : want.Account;
            EXPECT_EQ(up[i], (std::vector<std::string>{
                                 m.text, m.mobile, want.Content, std::to_string(want.AccountType), account,
                                 want.Password, want.TaskCode, want.DummyCode, want.Param, "24", "admin",
                                 want.HallType, "pkg_sms_up"}));
        }
    }
    // a few results spelled out: the router is not asked here what it answers
    EXPECT_EQ(
        platform_->Rows("select c_type, c_acco, c_content, c_halltype from tsms_up where c_mobile = ? and "
                        "c_childpipe = '21'",
                        {kInHall}),
        (Rows{{"0", kInHall, "b ****** rest", "2"}}));
    // The text 'dm x' becomes task TQ with the stored 'city 7' placed before the sender's own 'x'.
    EXPECT_EQ(
        platform_->Rows("select c_taskcode, c_dummycode, c_param from tsms_up where c_orcontent = 'dm x' "
                        "and c_childpipe = '22'"),
        (Rows{{"TQ", "DM", "city 7 x"}}));
    // Two of the messages carry this password. The raw text is expected unchanged in c_orcontent
    // above, so the masking is asked of c_content.
    EXPECT_EQ(platform_->Count("select count(*) from tsms_up where c_content like '%123456%'"), 0);
}

TEST_F(ReceiveSideTest, AnUplinkBacklogIsTaken50PerCycleLowestIdFirst) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(23, gw, 1, false);
    // Ids 11 to 130 leave id 1 free for the late row, and 'cx m50' is the 40th of them.
    SeedUplinks(gw, 120, 11);
    // while the first pass hands over its 40th row, a row with a lower id arrives
    platform_->Script(
        "create trigger trg_late before insert on tsms_up for each row "
        "begin if :new.c_orcontent = 'cx m50' then insert into " +
        gw.Name() +
        ".tb_control (id, stime, Phone, Msg) values (1, now(), '13900000000', 'cx late'); end if; "
        "end;");

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARUpCount() == 121; })) << LogText();
    EndAndFree();

    Rows order = platform_->Rows("select c_orcontent from tsms_up order by l_id");
    ASSERT_EQ(order.size(), 121u);
    auto at = [&](size_t i) { return order[i][0]; };
    EXPECT_EQ(at(0), "cx m11");
    EXPECT_EQ(at(49), "cx m60");   // the first pass: the 50 rows it fetched
    EXPECT_EQ(at(50), "cx late");  // the next pass starts with the lowest id
    // The second pass takes the late row and the 49 rows m61 to m109, which fill positions 50 to
    // 99. The third starts at position 100 with m110 and ends with m130, 21 rows in all.
    EXPECT_EQ(at(99), "cx m109");
    EXPECT_EQ(at(100), "cx m110");
    EXPECT_EQ(at(120), "cx m130");
    // Checks the whole first pass and not just its ends: position i must hold m(11 + i), so the
    // late row did not push into a batch already fetched.
    for (size_t i = 1; i < 50; ++i) EXPECT_EQ(at(i), "cx m" + std::to_string(11 + i));
}

TEST_F(ReceiveSideTest, AnUplinkRefusedByThePlatformIsDeletedAndLoggedMasked) {
    SeedRoutes(*platform_);
    StandDatabase& gw = AddGateway(false, 0);
    AddReceivePipe(24, gw, 0, false);
    platform_->Script(
        "create trigger trg_refuse before insert on tsms_up for each row "
        "begin if :new.c_mobile = '13900000002' then signal sqlstate '45000' set message_text = 'refused "
        "here'; "
        "end if; end;");
    // The refused row gets id 2 by hand because the log line is looked up by serialno=2.
    SeedUplink(gw, 0, "13900000001", "cx one");
    SeedUplink(gw, 0, "13900000002", "pw 123456 x", 2);
    SeedUplink(gw, 0, "13900000003", "cx three");

    StartReceive();
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_control") == 0; })) << LogText();
    // Lets more than 15000 ms of pauses go by after the gateway is empty, so a refused row taken
    // up again in a later cycle would show in the counts below.
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 3 * 5000; }));
    // The refused message is deleted like the others but does not count as received.
    EXPECT_EQ(GetVELDARUpCount(), 2);
    EndAndFree();

    EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"cx one", 1}, {"cx three", 1}}));
    auto shown = TakeShown();
    // Gives the colour of the first shown line that contains the text, or -1 if there is none, so
    // one comparison checks both that the line was shown and how.
    auto find = [&](const std::string& text) {
        for (const auto& [colour, line] : shown)
            if (line.find(text) != std::string::npos) return colour;
        return -1;
    };
    EXPECT_EQ(find("[岚禾汇讯通道24接收线程]处理上行短信出错："), VELDAR_COLOR_ERROR);
    EXPECT_EQ(find("[岚禾汇讯通道24接收线程][serialno=2][Mobile=13900000002][pw ****** x]"),
              VELDAR_COLOR_ERROR);
    EXPECT_EQ(LogText().find("123456"), std::string::npos) << "the password stays out of the log";
}

TEST_F(ReceiveSideTest, APlatformLostDuringAnUplinkHandOverLeavesTheRowForALaterCycle) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(25, gw, 1, false);
    AddOnceTable(*platform_);
    // The switch row is written before the session is killed and survives the rollback in its
    // MyISAM table. The second attempt at 'cx m2' therefore finds a count of 1 and goes through;
    // without the switch the row would be cut again on each try.
    platform_->Script(
        "create trigger trg_cut before insert on tsms_up for each row "
        "begin if :new.c_orcontent = 'cx m2' and (select count(*) from fault_once) = 0 then "
        "insert into fault_once values ('cut'); kill connection connection_id(); end if; end;");
    SeedUplinks(gw, 3, 1);

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARUpCount() == 3; })) << LogText();
    EndAndFree();
    EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"cx m1", 1}, {"cx m2", 1}, {"cx m3", 1}}));
    EXPECT_EQ(gw.Count("select count(*) from tb_control"), 0);
    // One cut gives one error line, one line naming the row and one reconnection. The hand-over
    // that was cut is rolled back, so the repeat does not store the message twice.
    EXPECT_EQ(LogCount("[岚禾汇讯通道25接收线程]处理上行短信出错："), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道25接收线程][serialno=2][Mobile=13900000002][cx m2]"), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道25接收线程]重连客服数据库成功"), 1);
}

TEST_F(ReceiveSideTest, LostConnectionsInTheMiddleOfUplinkBatchesLoseNoMessage) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(26, gw, 1, false);
    // The last of the four rounds cuts the gateway at about 430 rows, so 600 leave work to be done
    // after the final reconnection.
    const int total = 600;
    SeedUplinks(gw, total, 1);
    // every delete leaves a trace: a row deleted before its hand-over shows
    gw.Exec("create table deleted (msg varchar(100)) engine = MyISAM");
    gw.Script(
        "create trigger trg_deleted after delete on tb_control for each row "
        "begin insert into deleted values (:old.Msg); end;");

    StartReceive();
    int kills = 0;
    // A failed ASSERT inside the helper returns from the helper alone; this wrapper makes the test
    // stop there as well.
    ASSERT_NO_FATAL_FAILURE(EndSessionsWhileHandingOver(gw, "select count(*) from tsms_up", kills));
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_control") == 0; })) << LogText();
    EndAndFree();
    EXPECT_GT(kills, 0);

    const std::map<std::string, int> seen = HandedOver(*platform_);
    // Counts different texts, so 600 here means that no message was lost, however many were handed
    // over again.
    EXPECT_EQ(seen.size(), static_cast<size_t>(total));
    // A repeat is allowed when a session ended between a hand-over and its delete, so the helper
    // checks the repeats against the number of ended sessions instead of asking for none.
    const int twice = HandedOverTwice(seen, kills);
    // The trace table keeps its rows even when the delete that wrote them is rolled back, so a
    // delete attempted for a message that was not handed over would be found here.
    for (const auto& r : gw.Rows("select msg from deleted")) EXPECT_EQ(seen.count(r[0]), 1u) << r[0];
    std::cout << "[ lost connections ] sessions ended: " << kills
              << ", uplinks handed over twice (call or delete cut in flight): " << twice << "\n";
    RecordProperty("handed_over_twice", twice);
}

TEST_F(ReceiveSideTest, AGatewayReconnectedInTheMiddleOfABatchKeepsTheRowsInHand) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(29, gw, 1, false);
    AddOnceTable(gw);
    // the delete of the second row ends its gateway session, once
    gw.Script(
        "create trigger trg_cut before delete on tb_control for each row "
        "begin if :old.id = 12 and (select count(*) from fault_once) = 0 then "
        "insert into fault_once values ('cut'); kill connection connection_id(); end if; end;");
    // a row with a lower id arrives meanwhile: the next pass starts with it
    platform_->Script(
        "create trigger trg_late before insert on tsms_up for each row "
        "begin if :new.c_orcontent = 'cx m12' then insert into " +
        gw.Name() +
        ".tb_control (id, stime, Phone, Msg) values (1, now(), '13900000000', 'cx late'); end if; end;");
    // Ids 11 to 13 make 12 the second row, whose delete is cut, and leave id 1 free for the late
    // row.
    SeedUplinks(gw, 3, 11);

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARUpCount() == 4; })) << LogText();
    EndAndFree();
    // 'cx m13' comes before 'cx late', so the thread finished the batch it held after
    // reconnecting. Fetching again would have put the late row, with id 1, ahead of it. 'cx m12'
    // appears once because the delete was repeated and not the hand-over.
    EXPECT_EQ(platform_->Rows("select c_orcontent from tsms_up order by l_id"),
              (Rows{{"cx m11"}, {"cx m12"}, {"cx m13"}, {"cx late"}}));
    EXPECT_EQ(LogCount("[岚禾汇讯通道29接收线程]重连SP数据库成功"), 1);
    EXPECT_EQ(LogCount("[岚禾汇讯通道29接收线程]重新删除或标记已接收上行短信成功."), 1);
    EXPECT_EQ(gw.Count("select count(*) from tb_control"), 0);
}

TEST_F(ReceiveSideTest, AWorkflowPatternCutsTheCodeByCharacters) {
    // a workflow task's pattern of six characters before another task's of five
    platform_->Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_isuse, c_workflow) "
        "values (1, 'WF', '1', '1', '1'), (2, 'OT', '1', '1', '0')");
    // The order of the two patterns matters: the six-character one belongs to the workflow task
    // and comes first, and its length decides where the received code is cut before any pattern is
    // tried.
    platform_->Exec(
        "insert into tsms_dummycode (c_dummycode, c_taskcode, c_param, c_isuse, c_dummytype, l_dummysubtype) "
        "values ('000000', 'WF', 'w', '1', '1', 2), ('00000', 'OT', 'o', '1', '1', 2)");
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(30, gw, 1, false);
    // The code 1234567 is cut to six characters, 123456, which fits the pattern 000000. The
    // seventh digit is dropped, and the parameter becomes the stored 'w' followed by 'x'.
    SeedUplink(gw, 1, "13900000001", "1234567 x", 1);
    // cut to six characters "12345中": no pattern fits it, not even the later one of five
    SeedUplink(gw, 1, "13900000002", os::Utf8ToCp936("12345中文 x"), 2);

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return GetVELDARUpCount() == 2; })) << LogText();
    EndAndFree();
    Rows up = platform_->Rows("select c_taskcode, c_dummycode, c_param from tsms_up order by l_id");
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], (std::vector<std::string>{"WF", "123456", "w x"}));
    // With no pattern fitting, the uncut first word is stored as the task code, the dummy code
    // stays empty and the task's 'o' is not added. In code page 936 each of the two Chinese
    // characters takes two bytes, so a cut after six bytes would split the first one.
    EXPECT_EQ(os::Cp936ToUtf8(up[1][0]), "12345中文");
    EXPECT_EQ(up[1][1], "");
    EXPECT_EQ(up[1][2], "x");
}

TEST_F(ReceiveSideTest, ADeleteRefusedByTheGatewayEndsTheThreadForAnOperator) {
    StandDatabase& gw = AddGateway(false, 1);
    AddReceivePipe(27, gw, 1, false);
    gw.Script(
        "create trigger trg_keep before delete on tb_control for each row "
        "begin signal sqlstate '45000' set message_text = 'delete refused'; end;");
    // Two rows are seeded so that the second can show that the thread stopped: after the refused
    // delete it must not be handed over, which leaves the count at 1 and both rows in the gateway.
    SeedUplinks(gw, 2, 1);

    StartReceive();
    ASSERT_TRUE(WaitFor([] { return !VELDARReceiveThreadIsRun(); })) << LogText();
    EXPECT_EQ(GetVELDARUpCount(), 1);
    FreeVELDARReceiveThread();
    EXPECT_EQ(HandedOver(*platform_), (std::map<std::string, int>{{"cx m1", 1}}));
    EXPECT_EQ(gw.Count("select count(*) from tb_control"), 2);
    const std::string log = LogText();
    const size_t refused = log.find("[岚禾汇讯通道27接收线程]删除或标记已接收上行短信出错：");
    const size_t manual = log.find("[岚禾汇讯通道27接收线程]需要人工处理.");
    const size_t exit = log.find("[岚禾汇讯通道27接收线程]退出");
    // npos is the largest size_t, so a missing earlier line fails its comparison. Together with
    // the npos check on the exit line the three checks prove that all the lines exist and stand in
    // this order.
    EXPECT_LT(refused, manual);
    EXPECT_LT(manual, exit);
    EXPECT_NE(exit, std::string::npos) << log;
    EXPECT_NE(log.find("delete from tb_control where id = ?"), std::string::npos);
}

// Both rounds use pipe 28 and one running log. In the first the delete is repeated once the
// gateway returns; in the second the thread is ended while it waits and has to write the delete
// out for an operator.
TEST_F(ReceiveSideTest, AGatewayLostDuringTheDeleteIsWaitedFor) {
    for (const bool comesBack : {true, false}) {
        SCOPED_TRACE(comesBack ? "the gateway comes back" : "a terminate ends the wait");
        StandDatabase& gw = AddGateway(false, 1);
        // The pipe reaches its gateway through this link, while `gw` keeps its direct connection
        // and can still count rows when the link is down.
        SocketLink link(gw.ConnStr(), gw.Name());
        host::Pipes().Clear();
        AddReceivePipe(28, gw, 1, false).ConnStr = link.ConnStr();
        // the delete of the first row waits a moment, once, so the test can cut the link under it
        AddOnceTable(gw);
        // The sleep lasts three seconds of real time. The switch row outlives the cut delete, so
        // the repeated delete finds it and does not wait again.
        gw.Script(
            "create trigger trg_slow before delete on tb_control for each row "
            "begin if (select count(*) from fault_once) = 0 then insert into fault_once values ('slow'); "
            "do sleep(3); end if; end;");
        SeedUplinks(gw, 1, 7);
        platform_->Exec("delete from tsms_up");
        const std::string prefix = "[岚禾汇讯通道28接收线程]";
        // The log still holds the first round's failed checks in the second, so the wait below
        // counts from here.
        const int checksBefore = LogCount(prefix + "测试SP数据库连接出错");

        StartReceive();
        // The row in tsms_up shows that the hand-over is done, so what remains for the thread is
        // the delete, held in the trigger's sleep. Cutting the link now hits the delete and not
        // the hand-over.
        ASSERT_TRUE(WaitFor([&] { return platform_->Count("select count(*) from tsms_up") == 1; }))
            << LogText();
        link.TakeAway();
        gw.KillOtherSessions();
        ASSERT_TRUE(WaitFor([&] { return LogCount(prefix + "测试SP数据库连接出错") - checksBefore >= 3; }))
            << LogText();
        // The cut delete was rolled back, so the row is still there although its message has
        // already reached the platform.
        EXPECT_EQ(gw.Count("select count(*) from tb_control"), 1);
        if (comesBack) {
            link.GiveBack();
            ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_control") == 0; }))
                << LogText();
            // the line follows the delete's commit
            ASSERT_TRUE(WaitFor([&] { return LogCount(prefix + "重新删除或标记已接收上行短信成功.") >= 1; }))
                << LogText();
            EXPECT_EQ(LogCount(prefix + "重新删除或标记已接收上行短信成功."), 1);
            EndAndFree();
        } else {
            // The gateway stays away here, so the wait for it has to give way to the end request
            // or this call would time out.
            EndAndFree();
            EXPECT_EQ(gw.Count("select count(*) from tb_control"), 1);
            const std::string log = LogText();
            const size_t manual =
                log.find(prefix + "上行短信已接收但删除出错,需要人工执行如下脚本,否则会重复接收该条短信：");
            EXPECT_NE(manual, std::string::npos) << log;
            // The statement carries the real id, 7, and follows the line that explains it, so it
            // can be run as it stands.
            EXPECT_LT(manual, log.find(prefix + "delete from tb_control where id = 7"));
        }
        // The count runs over both rounds: one cut delete each, so 1 after the first and 2 after
        // the second.
        EXPECT_EQ(LogCount(prefix + "删除或标记已接收上行短信出错："), comesBack ? 1 : 2);
        // Whether the delete was repeated or left to an operator, the message was handed over once
        // in this run.
        EXPECT_EQ(platform_->Count("select count(*) from tsms_up"), 1);
    }
}

}  // namespace
}  // namespace veldar::test
