// The send side through the host's exports, against private databases of the
// stand, with a fast clock.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <limits>
#include <map>
#include <set>

#include "common/string_mgr.h"
#include "send/untSendThreadQORN.h"
#include "send_stand.h"

namespace veldar::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Split, this makes three parts of 65, 65 and 20 characters, since the five characters of a marker
// such as "(1/3)" go with at most 65 of the text.
const std::string kText150(150, 'x');
// Split, this makes two parts, of 65 and 35 characters.
const std::string kText100(100, 'y');

// The sign procedure's counts, one row per call, in call order.
void RecordSignCalls(StandDatabase& platform) {
    // A status row may be inserted or updated, so both events have a trigger. The log's own number
    // keeps the calls in order, while the status row itself shows no more than the latest counts.
    platform.Script(
        "create table sign_log (l_id int auto_increment primary key, l_sendcnt int, l_lastcnt int)//\n"
        "create trigger trg_sign_ins after insert on tsms_sendthread_status for each row "
        "begin insert into sign_log (l_sendcnt, l_lastcnt) values (:new.l_sendcnt, :new.l_lastcnt); end;//\n"
        "create trigger trg_sign_upd after update on tsms_sendthread_status for each row "
        "begin insert into sign_log (l_sendcnt, l_lastcnt) values (:new.l_sendcnt, :new.l_lastcnt); end;");
}

// Four messages take four courses: 138 goes in three parts, 130 as one long message, 133 as a
// short one with a validity window, and the last is refused by the gateway. That makes 3 + 1 + 1 =
// 5 queue rows and as many archive rows.
TEST_F(SendSideTest, CarriersGoSplitOrLongAndEveryPartIsArchived) {
    StandDatabase& gw = AddGateway();
    // The refusal is an error of the statement and not a lost connection, so the thread hands the
    // message back and goes on with the others.
    gw.Script(
        "create trigger trg_reject before insert on tb_queue for each row "
        "begin if :new.msg like '%REJECT%' then signal sqlstate '45000' set message_text = 'rejected'; end "
        "if; end;");
    TVELDARItem& pipe = AddPipe(3, gw, 1);
    pipe.UseLong = 2;  // China Unicom only
    const std::int64_t mobile = Seed("13800000001", kText150);
    const std::int64_t unicom = Seed("13000000001", kText150);
    const std::int64_t telecom = Seed("13300000001", "a'b", "2026-01-02", "2026-01-05");
    const std::int64_t rejected = Seed("13800000002", "REJECT me");

    Start();
    // The one waiting message is the refused one. All three counts must hold in the same look, or
    // the stop could come between the queue insert and the archive call.
    ASSERT_TRUE(WaitFor([&] {
        return gw.Count("select count(*) from tb_queue") == 5 &&
               platform_->Count("select count(*) from tsms_send_archive") == 5 &&
               platform_->Count("select count(*) from tsms_send where c_callstatus = '0'") == 1;
    })) << LogText();
    // Parts are counted, not messages: three for the split one and one each for the long and the
    // quoted one. The refused message adds nothing.
    EXPECT_EQ(GetVELDARSendCount(), 5);
    StopAndFree();
    EXPECT_EQ(GetVELDARSendCount(), 5);  // the last total survives freeing

    Rows queue =
        gw.Rows("select phone, msg, userid, Param2 from tb_queue where phone = '13800000001' order by sid");
    ASSERT_EQ(queue.size(), 3u);
    // Marker and text together fill 70 characters; the last part carries the 20 that remain.
    EXPECT_EQ(queue[0][1], "(1/3)" + std::string(65, 'x'));
    EXPECT_EQ(queue[1][1], "(2/3)" + std::string(65, 'x'));
    EXPECT_EQ(queue[2][1], "(3/3)" + std::string(20, 'x'));
    EXPECT_EQ(queue[0][2], "sender");
    EXPECT_EQ(queue[0][3], "mark");

    // Every part has an archive row of its own under the same serial number, with l_order running
    // from 1. Just the last one has c_del set to 1, and l_splitcount is 1 because a part counts
    // for itself.
    Rows archive = platform_->Rows(
        "select l_order, l_splitcount, c_del, c_content, c_user from tsms_send_archive where l_serialno = ? "
        "order by l_order",
        {std::to_string(mobile)});
    ASSERT_EQ(archive.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(archive[i][0], std::to_string(i + 1));
        EXPECT_EQ(archive[i][1], "1");
        EXPECT_EQ(archive[i][2], i == 2 ? "1" : "0");
        EXPECT_EQ(archive[i][3], queue[i][1]);
        EXPECT_EQ(archive[i][4], "admin");
    }

    // The long message leaves a single archive row, but its l_splitcount of 3 still tells how many
    // parts its 150 characters stand for.
    Rows longRow =
        platform_->Rows("select l_order, l_splitcount, c_del from tsms_send_archive where l_serialno = ?",
                        {std::to_string(unicom)});
    ASSERT_EQ(longRow.size(), 1u);
    EXPECT_EQ(longRow[0], (std::vector<std::string>{"1", "3", "1"}));
    // A long message carries no part marker.
    EXPECT_EQ(gw.Scalar("select msg from tb_queue where phone = '13000000001'"), kText150);

    // the quote arrives as the platform gave it, and the window as given
    Rows quoted = gw.Rows(
        "select msg, to_char(fix_begintime, 'yyyy-mm-dd hh24:mi:ss'), to_char(fix_endtime, 'yyyy-mm-dd "
        "hh24:mi:ss') "
        "from tb_queue where phone = '13300000001'");
    ASSERT_EQ(quoted.size(), 1u);
    // The window was given as bare days: the start becomes the first second of its day and the end
    // the last second of its day.
    EXPECT_EQ(quoted[0], (std::vector<std::string>{"a'b", "2026-01-02 00:00:00", "2026-01-05 23:59:59"}));
    EXPECT_EQ(platform_->Scalar("select c_content from tsms_send_archive where l_serialno = ?",
                                {std::to_string(telecom)}),
              "a'b");
    // no window: the database's own time, and the clock's day plus 30 at the end of the day
    EXPECT_EQ(
        gw.Scalar(
            "select to_char(fix_endtime, 'yyyy-mm-dd hh24:mi:ss') from tb_queue where phone = '13800000001' "
            "and rownum = 1"),
        "2012-07-28 23:59:59");
    // The start of validity is compared with the server's now(), not with the test's clock, which
    // stands in 2012. All three parts must have it.
    EXPECT_EQ(
        gw.Count("select count(*) from tb_queue where abs(timestampdiff(second, fix_begintime, now())) < 600 "
                 "and phone = '13800000001'"),
        3);

    // the rejected message went back to waiting, whole
    Rows back =
        platform_->Rows("select c_callstatus, c_content, c_clientip from tsms_send where l_serialno = ?",
                        {std::to_string(rejected)});
    ASSERT_EQ(back.size(), 1u);
    // The text is the seeded one without a marker, and c_clientip is null, so nothing of the claim
    // is left on the row.
    EXPECT_EQ(back[0], (std::vector<std::string>{"0", "REJECT me", "<null>"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("[岚禾汇讯通道3发送线程1]发送短信失败: "), std::string::npos);
    EXPECT_NE(log.find("[岚禾汇讯通道3发送线程1]开始运行"), std::string::npos);

    // without a monthly maximum there is neither allowance nor sign call
    EXPECT_EQ(platform_->Count("select count(*) from tsms_sendthread_status"), 0);
}

// An allowance of 5 is used up in the order of the messages: the first and second take two parts
// each, which leaves 1; the third needs two and is given back; the fourth needs one and still
// goes. A message that does not fit does not stop a smaller one behind it.
TEST_F(SendSideTest, MonthlyAllowanceGivesBackWhatDoesNotFit) {
    StandDatabase& gw = AddGateway();
    TVELDARItem& pipe = AddPipe(4, gw, 1);
    pipe.MonthMax = 1000;
    const std::string ip = TStringMgr::LocalAddress();
    // The allowance row is found by pipe, child pipe, machine address and thread number, so it
    // must carry this machine's own address and thread 1.
    platform_->Exec(
        "insert into tsms_sendthread_status (c_pipe, c_childpipe, c_clientip, c_threadno, l_sendcnt) "
        "values ('24', '4', ?, '1', 5)",
        {ip});
    // Comes after the insert above, as the trigger would otherwise log that row as a sign call.
    RecordSignCalls(*platform_);
    // after the first cycle the platform allows nothing more
    platform_->Exec(
        "insert into tsms_pipeset (c_pipe, c_childpipe, l_timeout, l_subcnt, l_monthmax) "
        "values ('24', '4', 10, 0, 1000)");
    const std::int64_t first = Seed("13800000001", kText100);
    const std::int64_t second = Seed("13800000002", kText100);
    const std::int64_t third = Seed("13800000003", kText100);
    const std::int64_t fourth = Seed("13800000004", "short");

    Start();
    // The first call reports the parts that were sent; at least two more are needed to see that
    // later cycles send nothing.
    ASSERT_TRUE(WaitFor([&] { return platform_->Count("select count(*) from sign_log") >= 3; })) << LogText();
    StopAndFree();

    EXPECT_EQ(gw.Count("select count(*) from tb_queue"), 5);
    for (std::int64_t serial : {first, second, fourth})
        EXPECT_EQ(
            platform_->Count("select count(*) from tsms_send where l_serialno = ?", {std::to_string(serial)}),
            0);
    // The third message is whole and waiting, with none of its two parts in the queue, as the
    // count of 5 above confirms.
    EXPECT_EQ(
        platform_->Scalar("select c_callstatus from tsms_send where l_serialno = ?", {std::to_string(third)}),
        "0");
    // The first message has two archive rows, one for each part, and either will do.
    EXPECT_EQ(platform_->Scalar("select c_pipe from tsms_send_archive where l_serialno = ? and rownum = 1",
                                {std::to_string(first)}),
              "24");
    Rows signs = platform_->Rows("select l_lastcnt from sign_log order by l_id");
    ASSERT_GE(signs.size(), 3u);
    EXPECT_EQ(signs[0][0], "5");
    // Later cycles claim the third message again and give it back again, so their count is 0.
    for (size_t i = 1; i < signs.size(); ++i) EXPECT_EQ(signs[i][0], "0") << "sign call " << i;
}

// With a monthly maximum but no row in tsms_sendthread_status the thread may send nothing, not
// even a one-part message.
TEST_F(SendSideTest, WithoutAnAllowanceRowEveryMessageIsGivenBackAndTheNextFetchWaits) {
    StandDatabase& gw = AddGateway();
    TVELDARItem& pipe = AddPipe(5, gw, 1);
    pipe.MonthMax = 1000;
    pipe.FetchSep = 7;
    RecordSignCalls(*platform_);
    Seed("13800000001", "one");
    Seed("13800000002", kText100);

    Start();
    ASSERT_TRUE(WaitFor([&] { return platform_->Count("select count(*) from sign_log") >= 3; })) << LogText();
    // every cycle gave its whole batch back: each next one waited FetchSep
    const std::int64_t cycles = platform_->Count("select count(*) from sign_log");
    // Between n sign calls lie n - 1 pauses, so 3 calls need at least 2 * 7 * 1000 = 14000 ms. The
    // calls are counted before the slept time is read; sleep that is added in between can then
    // only help the comparison.
    EXPECT_GE(clock_.SleptMs(), (cycles - 1) * 7 * 1000);
    StopAndFree();

    EXPECT_EQ(gw.Count("select count(*) from tb_queue"), 0);
    EXPECT_EQ(platform_->Count("select count(*) from tsms_send where c_callstatus = '0'"), 2);
    // No cycle may report a sent part.
    EXPECT_EQ(platform_->Count("select count(*) from sign_log where l_lastcnt <> 0"), 0);
}

// An empty text must not fall out of the splitting as zero parts: the message would then be
// neither sent nor archived and stay claimed. Both the split and the long way are tried, and a
// null text as well.
TEST_F(SendSideTest, EmptyAndNullTextsGoOutAsOneEmptyPart) {
    StandDatabase& gw = AddGateway();
    TVELDARItem& pipe = AddPipe(15, gw, 1);
    pipe.UseLong = 1;  // China Mobile long, the others split
    const std::int64_t splitEmpty = Seed("13000000001", "");
    const std::int64_t longEmpty = Seed("13800000001", "");
    const std::int64_t splitNull = Seed("13300000001", "");
    // Seed takes a text, so the null is put in afterwards, before a thread can claim the row.
    platform_->Exec("update tsms_send set c_content = null where l_serialno = ?",
                    {std::to_string(splitNull)});

    Start();
    ASSERT_TRUE(WaitFor([&] { return platform_->Count("select count(*) from tsms_send_archive") == 3; }))
        << LogText();
    EXPECT_EQ(GetVELDARSendCount(), 3);
    StopAndFree();
    // BuildInsert writes an empty text as null, so the check accepts null and the empty string
    // alike.
    EXPECT_EQ(gw.Count("select count(*) from tb_queue where coalesce(msg, '') = ''"), 3);
    EXPECT_EQ(platform_->Count("select count(*) from tsms_send"), 0);  // none left claimed
    for (std::int64_t serial : {splitEmpty, longEmpty, splitNull})
        EXPECT_EQ(
            platform_->Rows("select l_order, l_splitcount, c_del from tsms_send_archive where l_serialno = ?",
                            {std::to_string(serial)}),
            (Rows{{"1", "1", "1"}}))
            << serial;
}

// SendThreadCnt beyond the maximum builds the maximum, and says so once.
TEST_F(SendSideTest, AThreadCountBeyondTheMaximumBuildsTheMaximum) {
    // The largest 32-bit number also shows that the limit is applied before any thread is built.
    StandDatabase& gw = AddGateway();
    AddPipe(16, gw, std::numeric_limits<std::int32_t>::max());
    Start();
    StopAndFree();
    const std::string log = LogText();
    // Threads are numbered from 1, and each of the allowed ones must have logged its start; the
    // number after the last must not turn up.
    for (int n = 1; n <= kMaxSendThreadsPerPipe; ++n)
        EXPECT_NE(log.find("[岚禾汇讯通道16发送线程" + std::to_string(n) + "]开始运行"), std::string::npos)
            << n;
    EXPECT_EQ(log.find("[岚禾汇讯通道16发送线程" + std::to_string(kMaxSendThreadsPerPipe + 1) + "]"),
              std::string::npos);
    // The limit of 20 is spelled out in this text, so a change of kMaxSendThreadsPerPipe needs a
    // change here too.
    const std::string line = "[岚禾汇讯通道16]发送线程数2147483647超过上限20，只启动20个发送线程";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos);
    // the configured value stays as it was
    EXPECT_EQ(host::Pipes().Items(0).SendThreadCnt, std::numeric_limits<std::int32_t>::max());
}

// The ceiling is inclusive: 100 waiting rows with a QueueLength of 100 still let a batch through.
// The next test has one row more and sends nothing.
TEST_F(SendSideTest, QueueCeilingAllowsExactlyItsLength) {
    StandDatabase& gw = AddGateway();
    // MariaDB's sequence table seq_1_to_100 yields the numbers 1 to 100, so this one statement
    // adds 100 rows.
    gw.Exec("insert into tb_queue (phone, msg, sid) select '13900000000', 'old', seq from seq_1_to_100");
    AddPipe(6, gw, 1).QueueLength = 100;
    Seed("13800000001", "fits");

    Start();
    EXPECT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_queue where msg = 'fits'") == 1; }))
        << LogText();
    StopAndFree();
}

// With 101 rows over a ceiling of 100 both threads pause, but a batch of warnings must come from
// one of them alone and not sooner than 600 seconds after the one before.
TEST_F(SendSideTest, FullQueuePausesAndWarnsFromThreadOneEvery600Seconds) {
    StandDatabase& gw = AddGateway();
    gw.Exec("insert into tb_queue (phone, msg, sid) select '13900000000', 'old', seq from seq_1_to_101");
    TVELDARItem& pipe = AddPipe(7, gw, 2);
    pipe.QueueLength = 100;
    pipe.UseWarn = true;
    // Two good numbers, an empty entry and a number that fails the check. The empty one is passed
    // over in silence, the bad one is logged, and so a batch has two rows.
    pipe.JamWarnPhone = "13800000001;;13900000002;123";
    // The setting is held in code page 936, which is why the stored content is converted back
    // before it is compared. The quote has to come through the insert unharmed.
    pipe.JamWarnContext = os::Utf8ToCp936("堵塞<c_time>共<c_sendcnt>条 it's");
    pipe.JamWarnPipe = "3,1;";
    // Taken before the start, so that the first warning is measured as well: it too has to wait
    // out the 600 seconds.
    const auto started = os::Now();
    Seed("13800000009", "waits");

    Start();
    auto batches = [&] {
        return platform_->Rows(
            "select c_batch, count(*) from tsms_send where c_batch like 'adminKRVTJamWarn%' group by c_batch "
            "order by c_batch");
    };
    // Three batches are more than 1800 seconds of the pipe's time, which only the fast clock
    // brings within the wait.
    ASSERT_TRUE(WaitFor([&] { return batches().size() >= 3; })) << LogText();
    StopAndFree();

    EXPECT_EQ(gw.Count("select count(*) from tb_queue where msg = 'waits'"), 0);
    Rows found = batches();
    os::Clock::TimePoint previous = started;
    for (const auto& b : found) {
        // A second thread that warned as well would show here as more rows, or below as batches
        // too close together.
        EXPECT_EQ(b[1], "2") << b[0];
        // The batch name ends in 17 digits: 20120628101500123 is read as 2012-06-28 10:15:00, and
        // the last three digits are left out, so the comparison is in whole seconds.
        const std::string stamp = b[0].substr(std::string("adminKRVTJamWarn").size());
        ASSERT_EQ(stamp.size(), 17u);
        os::DateTime t{std::stoi(stamp.substr(0, 4)),
                       std::stoi(stamp.substr(4, 2)),
                       std::stoi(stamp.substr(6, 2)),
                       std::stoi(stamp.substr(8, 2)),
                       std::stoi(stamp.substr(10, 2)),
                       std::stoi(stamp.substr(12, 2)),
                       0};
        os::Clock::TimePoint at = os::FromLocal(t);
        EXPECT_GT(os::SecondsBetween(previous, at), 600) << b[0];
        previous = at;
    }
    Rows rows = platform_->Rows(
        "select c_mobile, c_content, c_usepipe, c_priority, c_checked, c_finished, c_ismms from tsms_send "
        "where c_batch = ? order by l_serialno",
        {found[0][0]});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "13800000001");
    EXPECT_EQ(rows[1][0], "13900000002");
    const std::string content = os::Cp936ToUtf8(rows[0][1]);
    // The time placeholder is filled from the test's clock and the count placeholder with the 101
    // rows found in the queue.
    EXPECT_EQ(content.rfind("堵塞2012-06-28 ", 0), 0u) << content;
    EXPECT_NE(content.find("共101条 it's"), std::string::npos) << content;
    // The configured pipe text goes into c_usepipe as it stands, with its semicolon.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 2, rows[0].end()),
              (std::vector<std::string>{"3,1;", "0", "1", "1", "0"}));

    const std::string log = LogText();
    // Both threads log the pause, although just the first one writes warnings.
    EXPECT_NE(log.find("[岚禾汇讯通道7发送线程1]SP待发短信数量已达到上限，暂时不能发送短信."),
              std::string::npos);
    EXPECT_NE(log.find("[岚禾汇讯通道7发送线程2]SP待发短信数量已达到上限，暂时不能发送短信."),
              std::string::npos);
    EXPECT_NE(log.find("失败号码:123  原因:验证手机号码失败"), std::string::npos);
    // Two messages made and one bad number; the empty entry is not counted among the bad ones.
    EXPECT_NE(log.find("本次共生成提醒短2信条，由于号码无效的短信1条,无效号码是：123;"), std::string::npos);
}

// Sessions of both databases are ended while batches are under way, three times each. Afterwards
// every message must be accounted for, though some may have been inserted twice.
TEST_F(SendSideTest, LostConnectionsInTheMiddleOfBatchesLoseNoMessage) {
    StandDatabase& gw = AddGateway();
    AddPipe(8, gw, 2).FetchCnt = 40;
    const int total = 400;
    SeedMany(total, "138", "lost and found");

    Start();
    int kills = 0;
    for (int round = 0; round < 3; ++round) {
        // The marks are 80, 160 and 240 of the 400 messages, so enough work is left at each cut
        // for it to fall in the middle of sending.
        const std::int64_t target = (round + 1) * total / 5;
        ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_queue") >= target; }))
            << LogText();
        kills += platform_->KillOtherSessions();
        // Twenty more rows show that the threads have got over the loss of the platform before the
        // gateway is cut in its turn.
        ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_queue") >= target + 20; }))
            << LogText();
        kills += gw.KillOtherSessions();
    }
    // Waits until every phone is either in the queue or on a claimed row that never reached it.
    // Phones are counted once, as a repeated insert would otherwise make up for a missing message.
    ASSERT_TRUE(WaitFor([&] {
        return gw.Count("select count(distinct phone) from tb_queue") +
                   platform_->Count(
                       "select count(*) from tsms_send where c_callstatus = '1' and c_mobile not in "
                       "(select phone from " +
                       gw.Name() + ".tb_queue)") >=
               total;
    })) << LogText();
    StopAndFree();
    // If no session had been ended, the rest would prove nothing.
    EXPECT_GT(kills, 0);

    // Every message is in the gateway queue or waiting again, but for whole
    // batches whose claim the platform committed while its answer was lost on
    // the way: the thread never saw those rows (the platform's claim time-out
    // gives them back).
    const std::string log = LogText();
    // Shared by the two counts below, so that the rows and their batches are taken from the same
    // set.
    const std::string unseenRows =
        " from tsms_send where c_callstatus = '1' and c_mobile not in (select phone from " + gw.Name() +
        ".tb_queue)";
    const std::int64_t queued = gw.Count("select count(distinct phone) from tb_queue");
    const std::int64_t waiting = platform_->Count("select count(*) from tsms_send where c_callstatus = '0'");
    const std::int64_t unseen = platform_->Count("select count(*)" + unseenRows);
    // Rows claimed together carry the same c_getdatasign, so the distinct values count the
    // batches.
    const std::int64_t unseenBatches = platform_->Count("select count(distinct c_getdatasign)" + unseenRows);
    std::int64_t lostFetches = 0;
    for (size_t at = log.find("获取待发短信失败"); at != std::string::npos;
         at = log.find("获取待发短信失败", at + 1))
        ++lostFetches;
    // Queued, waiting and never received together must give exactly 400: less would be a lost
    // message.
    EXPECT_EQ(queued + waiting + unseen, total);
    // A batch can go unseen just when its fetch failed, so there may be no more such batches than
    // logged failures.
    EXPECT_LE(unseenBatches, lostFetches) << log;
    // An insert whose answer was cut off may have been carried out, and is then made again. How
    // often that happens depends on the moment of the cut, so the number is reported and not
    // checked.
    const std::int64_t twice =
        gw.Count("select count(*) from (select phone from tb_queue group by phone having count(*) > 1) d");
    std::cout << "[ lost connections ] sessions ended: " << kills
              << ", messages inserted twice (insert cut in "
              << "flight): " << twice << ", claimed rows never received (answer cut in flight): " << unseen
              << "\n";
    RecordProperty("inserted_twice", static_cast<int>(twice));
    EXPECT_NE(log.find("客服数据库连接断开，准备重新连接..."), std::string::npos);
    EXPECT_NE(log.find("重连客服数据库成功."), std::string::npos);
    EXPECT_NE(log.find("SP数据库连接断开，准备重新连接..."), std::string::npos);
    EXPECT_NE(log.find("重连SP数据库成功."), std::string::npos);
}

TEST_F(SendSideTest, ALostPlatformIsReconnectedOrRetriedEveryCycleWhileItStaysAway) {
    // Has to come before the start, so that the thread connects through the link that is taken
    // away later.
    LinkPlatformSocket();
    StandDatabase& gw = AddGateway();
    AddPipe(13, gw, 1);
    Start();
    const std::string prefix = "[岚禾汇讯通道13发送线程1]";
    // Cuts a shown line after the first "] ". The thread's own prefix has no blank behind its
    // bracket and therefore stays.
    auto message = [](const std::pair<std::int32_t, std::string>& line) {
        return line.second.substr(line.second.find("] ") + 2);
    };
    // Gives the index of the line with exactly this text, or the number of lines when there is
    // none.
    auto find = [&](const std::vector<std::pair<std::int32_t, std::string>>& lines, const std::string& text) {
        size_t i = 0;
        while (i < lines.size() && message(lines[i]) != text) ++i;
        return i;
    };
    // An idle thread notices the loss through its connection test and not through a failed
    // statement, and that is the error expected below.
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 2 * 1200; })) << LogText();  // idle in its pause
    // Throws away what was shown so far, so that the next call returns the lines of the outage
    // alone.
    TakeShown();

    // lost and back at once: error, information, information
    platform_->KillOtherSessions();
    ASSERT_TRUE(WaitFor([&] { return LogText().find("重连客服数据库成功.") != std::string::npos; }))
        << LogText();
    auto back = TakeShown();
    size_t ok = find(back, prefix + "重连客服数据库成功.");
    // The bound of 2 keeps the two indexes below it valid.
    ASSERT_TRUE(ok >= 2 && ok < back.size()) << LogText();
    EXPECT_EQ(message(back[ok - 2]).rfind(prefix + "测试客服数据库连接出错: ", 0), 0u);
    EXPECT_EQ(back[ok - 2].first, VELDAR_COLOR_ERROR);
    EXPECT_EQ(message(back[ok - 1]), prefix + "客服数据库连接断开，准备重新连接...");
    EXPECT_EQ(back[ok - 1].first, VELDAR_COLOR_INFO);
    EXPECT_EQ(back[ok].first, VELDAR_COLOR_INFO);

    // lost and staying away: the failed reconnection is only written, and tried again next cycle
    platformLink_->TakeAway();
    // The link is gone before the sessions are ended; the other way round the thread could
    // reconnect in between.
    platform_->KillOtherSessions();
    auto failures = [&] {
        const std::string log = LogText();
        int n = 0;
        for (size_t i = log.find(prefix + "重连客服数据库失败: "); i != std::string::npos;
             i = log.find(prefix + "重连客服数据库失败: ", i + 1))
            ++n;
        return n;
    };
    // A second failure shows that the attempt is repeated and not given up after the first.
    ASSERT_TRUE(WaitFor([&] { return failures() >= 2; })) << LogText();
    // The shown lines must name the lost connection but not the failed attempts, which would
    // otherwise fill the display during a long outage.
    auto away = TakeShown();
    EXPECT_LT(find(away, prefix + "客服数据库连接断开，准备重新连接..."), away.size());
    for (const auto& line : away)
        EXPECT_EQ(line.second.find("重连客服数据库失败"), std::string::npos) << line.second;

    // back again: the thread carries on with the next message
    platformLink_->GiveBack();
    // Seeded after the link is back, so its arrival shows a thread that has recovered and still
    // fetches.
    Seed("13800000001", "after the outage");
    EXPECT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_queue") == 1; })) << LogText();
    StopAndFree();
}

// A claim that the server rolls back as a deadlock victim is run again at
// once, unseen in the log. A trigger of the test makes the claim's update
// take two rows of a gate table in turn; the test holds the second and then
// asks for the first.
TEST_F(SendSideTest, AClaimRolledBackAsADeadlockVictimIsRunOnceMore) {
    StandDatabase& gw = AddGateway();
    AddPipe(22, gw, 1);
    const std::int64_t serial = Seed("13800000001", "victim");
    // The trigger makes the claim lock gate row 1 and then row 2. The two weight tables are there
    // for the test's own transaction, to make it the heavier one.
    platform_->Script(
        "create table claim_gate (id int primary key, n int)//\n"
        "insert into claim_gate values (1, 0), (2, 0)//\n"
        "create table claim_weight (id int primary key)//\n"
        "create table claim_weight_mem (id int) engine = memory//\n"
        "create trigger trg_claim_gate before update on tsms_send for each row begin "
        "update claim_gate set n = n + 1 where id = 1; update claim_gate set n = n + 1 where id = 2; end;");
    // A session of its own, because its transaction must stay open while platform_ goes on with
    // its queries.
    ado::Connection other;
    other.SetConnectionString(platform_->ConnStr());
    other.Open();
    auto exec = [&](const std::string& sql) {
        ado::Query q(other);
        q.SetSql(sql);
        q.ExecSQL();
    };
    // The counter belongs to the whole server and other work may raise it too, so it is read
    // before and after and only has to have grown.
    const std::string kDeadlocks =
        "select variable_value from information_schema.global_status where variable_name = 'INNODB_DEADLOCKS'";
    const std::int64_t deadlocksBefore = platform_->Count(kDeadlocks);
    exec("start transaction");
    // heavier than the claim on every count, so that the server rolls the claim back
    exec("insert into claim_weight select seq from seq_1_to_200");
    // InnoDB prefers to spare a transaction that has changed a table which cannot be rolled back,
    // as a memory table is.
    exec("insert into claim_weight_mem values (1)");
    // Taken before the start, so that the claim is sure to stop at gate 2 with gate 1 in its
    // hands.
    exec("update claim_gate set n = n + 1 where id = 2");

    Start();
    // the claim holds gate 1 once it is at gate 2, whether it waits there yet or not
    ASSERT_TRUE(WaitFor([&] {
        // The process list shows the trigger's inner statement while it runs. The test's own
        // update of this row is over by now, so just the claim can match.
        return platform_->Count("select count(*) from information_schema.processlist "
                                "where info = 'update claim_gate set n = n + 1 where id = 2'") > 0;
    })) << LogText();
    // Closes the circle: the claim holds 1 and wants 2, this session holds 2 and wants 1. The
    // server ends the claim, and this update goes through.
    exec("update claim_gate set n = n + 1 where id = 1");
    // Gives both gates back; without it the repeated claim would wait at gate 1.
    exec("rollback");
    ASSERT_TRUE(WaitFor([&] { return gw.Count("select count(*) from tb_queue") == 1; })) << LogText();
    StopAndFree();

    EXPECT_GT(platform_->Count(kDeadlocks), deadlocksBefore);
    const std::string log = LogText();
    // The retry is not logged, so a line about a failed fetch would mean that the deadlock had
    // reached the thread's error handling.
    EXPECT_EQ(std::string::npos, log.find("获取待发短信失败")) << log;
    EXPECT_EQ(1, platform_->Count("select count(*) from tsms_send_archive where l_serialno = ?",
                                  {std::to_string(serial)}));
}

// Six threads in two pipes claim from the same table. A message claimed by two of them would be
// inserted twice, one skipped by all would be missing, and the counts below tell both.
TEST_F(SendSideTest, TwoPipesWithSeveralThreadsInsertEveryMessageOnce) {
    StandDatabase& gw1 = AddGateway();
    StandDatabase& gw2 = AddGateway(true);
    AddPipe(1, gw1, 3).FetchCnt = 50;
    AddPipe(2, gw2, 3).FetchCnt = 50;
    const int total = 1500;
    SeedMany(total / 3, "138", "m");
    SeedMany(total / 3, "130", "u");
    SeedMany(total / 3, "133", "t");

    Start();
    // A message leaves tsms_send when it is archived, so an empty table means that all 1500 are
    // through.
    ASSERT_TRUE(WaitFor([&] { return platform_->Count("select count(*) from tsms_send") == 0; }))
        << LogText();
    const std::int32_t counted = GetVELDARSendCount();
    StopAndFree();

    const std::int64_t rows1 = gw1.Count("select count(*) from tb_queue");
    const std::int64_t rows2 = gw2.Count("select count(*) from tb_queue");
    EXPECT_EQ(rows1 + rows2, total);
    EXPECT_EQ(counted, total);
    // Both pipes must have had a share, or the test would not have shown them competing.
    EXPECT_GT(rows1, 0);
    EXPECT_GT(rows2, 0);
    std::set<std::string> phones;
    for (StandDatabase* gw : {&gw1, &gw2})
        for (const auto& r : gw->Rows("select phone from tb_queue")) phones.insert(r[0]);
    // With 1500 rows in all, 1500 different phones leave no room for a repeated or a missing
    // message.
    EXPECT_EQ(phones.size(), static_cast<size_t>(total));
    EXPECT_EQ(platform_->Count("select count(distinct c_sendserial) from tsms_send_archive"), total);
    // the count survives freeing
    EXPECT_EQ(GetVELDARSendCount(), total);
}

// The pause is made of short sleeps with a look at the stop flag between them, so a stop has to
// wait for one sleep at most and not for the rest of the pause.
TEST_F(SendSideTest, StopDuringAPauseEndsWithinOneSleepAndFreeWaitsForTheThreads) {
    StandDatabase& gw = AddGateway();
    AddPipe(9, gw, 1);
    Start();
    // nothing to send: the thread waits out FetchSep in 1200 ms steps
    ASSERT_TRUE(WaitFor([&] { return clock_.SleptMs() > 5 * 1200; })) << LogText();

    FreeVELDARSendThread();  // a thread still runs: nothing is freed
    EXPECT_TRUE(VELDARSendThreadIsRun());
    EXPECT_EQ(GetVELDARSendCount(), 0);

    // Read before the stop: the sleep under way may still add its 1200 ms, a second one would
    // break the limit below.
    const long long before = clock_.SleptMs();
    StopVELDARSendThread();
    ASSERT_TRUE(WaitFor([] { return !VELDARSendThreadIsRun(); }));
    EXPECT_LE(clock_.SleptMs() - before, 1200);
    FreeVELDARSendThread();
    EXPECT_FALSE(VELDARSendThreadIsRun());
    EXPECT_NE(LogText().find("[岚禾汇讯通道9发送线程1]退出"), std::string::npos);
}

TEST_F(SendSideTest, AStopDuringTheStartUpEndsTheThreadsStillToBeBuilt) {
    StandDatabase& gw = AddGateway();
    AddPipe(14, gw, 4);
    // The stop follows the start with nothing between them, so it can arrive while the four
    // threads are still being built.
    StartVELDARSendThread(records_->Context());
    StopVELDARSendThread();
    // The starting thread has to be finished before it is freed, and the send threads have to be
    // over before they are freed in turn.
    ASSERT_TRUE(WaitFor([] { return !VELDARSendThreadIsStarting(); }));
    FreeVELDARSendThreadStartingThread();
    EXPECT_TRUE(WaitFor([] { return !VELDARSendThreadIsRun(); }, std::chrono::seconds(20))) << LogText();
    FreeVELDARSendThread();
}

// No stop is asked for here: one thread finds no carrier selected, the other cannot reach its
// gateway, and both must end by themselves so that the wait below succeeds.
TEST_F(SendSideTest, ThreadsThatCannotWorkEndOnTheirOwn) {
    StandDatabase& gw = AddGateway();
    TVELDARItem& noCarrier = AddPipe(10, gw, 1);
    noCarrier.SendMobile = noCarrier.SendUnicome = noCarrier.SendTelecom = false;
    TVELDARItem& unreachable = AddPipe(11, gw, 1);
    // The socket path does not exist, so a connection fails at once instead of running into a
    // time-out.
    unreachable.ConnStr =
        "Provider=MSDAORA.1;Driver={MariaDB Unicode};Socket=/nonexistent.sock;Database=x;User=x";
    Start();
    ASSERT_TRUE(WaitFor([] { return !VELDARSendThreadIsRun(); })) << LogText();
    FreeVELDARSendThread();
    const std::string log = LogText();
    EXPECT_NE(log.find("[岚禾汇讯通道10发送线程1]请先选择要发送的手机号码类型再发送短信！"),
              std::string::npos);
    // The failed look for PARAM2 does not end the thread yet; it goes on to the connection, whose
    // error is logged as well before the thread leaves.
    EXPECT_NE(log.find("[岚禾汇讯通道11发送线程1]判断字段TB_QUEUE.PARAM2是否存在出错: "), std::string::npos);
    EXPECT_NE(log.find("[岚禾汇讯通道11发送线程1]连接SP数据库出错："), std::string::npos);
    EXPECT_NE(log.find("[岚禾汇讯通道11发送线程1]退出"), std::string::npos);
}

TEST_F(SendSideTest, UnreadableSignLengthBuildsNoThread) {
    StandDatabase& gw = AddGateway();
    AddPipe(12, gw, 2);
    // The old row goes first, so that the text abc is the one value there is to read.
    platform_->Exec("delete from tsms_parameter where c_item = 'SmsSignLen'");
    platform_->Exec("insert into tsms_parameter (c_item, c_value) values ('SmsSignLen', 'abc')");
    Start();
    // The sign length is needed before any thread is built, so neither of the pipe's two threads
    // may exist.
    EXPECT_FALSE(VELDARSendThreadIsRun());
    EXPECT_EQ(GetVELDARSendCount(), 0);
}

}  // namespace
}  // namespace veldar::test
