// The stand's platform contract, called with the parameter lists the module
// uses, each test on a platform database of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ado/ado.h"
#include "os/text.h"
#include "send/platform_sql.h"
#include "support/private_name.h"
#include "support/stand_database.h"

namespace veldar::ado {
namespace {

// A platform database for the running test alone.
std::unique_ptr<test::StandDatabase> PrivatePlatform() {
    return std::make_unique<test::StandDatabase>(test::PrivateName("pf"),
                                                 std::vector<std::string>{"platform.sql"}, "MSDAORA.1");
}

// Gives a test its own platform database and an open connection to it. Queue puts in waiting
// messages, the stored procedures work on them through conn_, and One reads the outcome back as
// text, so that several columns can be joined with bars and compared in one string.
class Platform : public ::testing::Test {
  protected:
    void SetUp() override {
        platform_ = PrivatePlatform();
        conn_.SetConnectionString(platform_->ConnStr());
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a
        // database to talk to.
        ASSERT_FALSE(conn_.ConnectionString().empty());
        conn_.Open();
    }
    std::int64_t Exec(const std::string& sql, std::vector<BoundValue> params = {}) {
        Query q(conn_);
        q.SetSql(sql);
        for (auto& p : params) q.AddParam(p);
        return q.ExecSQL();
    }
    // Gives the first column of the first row and ignores the rest. The two marks keep a missing
    // row, a null and an empty string apart.
    std::string One(const std::string& sql, std::vector<BoundValue> params = {}) {
        Query q(conn_);
        q.SetSql(sql);
        for (auto& p : params) q.AddParam(p);
        q.Open();
        if (q.IsEmpty()) return "<none>";
        Field f = q.FieldByIndex(0);
        return f.IsNull() ? "<null>" : f.AsString();
    }
    // a waiting message for child pipe `pipe` of channel 24
    std::int64_t Queue(const std::string& pipe, const std::string& content,
                       const std::string& mobile = "16200001111") {
        // Messages queued later get higher serials, which the checks on fetch order rely on.
        // c_usepipe is a list of channel and child pairs, each closed by a semicolon: for pipe 951
        // it reads 3,1;24,951; and the fetch has to find the second pair. The default mobile
        // number belongs to carrier 3, so a fetch must ask for that carrier to get the row.
        std::int64_t serial = std::stoll(One("select sendsms_id.nextval from dual"));
        Exec(
            "insert into tsms_send (l_serialno, c_batch, c_mobile, c_content, c_usepipe, c_limmitdatebegin, "
            "c_addadvert) values (?, 'T', ?, ?, ?, '2012-06-28', '1')",
            {BoundValue::Int(serial), BoundValue::Text(mobile), BoundValue::Text(content),
             BoundValue::Text("3,1;24," + pipe + ";")});
        return serial;
    }
    // Waiting rows are matched by the whole c_usepipe text, so it must stay in step with the text
    // Queue writes. A message queued in another form would be left behind.
    void Clean(const std::string& pipe) {
        Exec("delete from tsms_send where c_usepipe = ?", {BoundValue::Text("3,1;24," + pipe + ";")});
        Exec("delete from tsms_send_archive where c_childpipe = ?", {BoundValue::Text(pipe)});
        Exec("delete from tsms_pipesendinfo where c_pipe = '24' and c_childpipe = ?",
             {BoundValue::Text(pipe)});
        Exec("delete from tsms_pipeset where c_pipe = '24' and c_childpipe = ?", {BoundValue::Text(pipe)});
        Exec("delete from tsms_sendthread_status where c_pipe = '24' and c_childpipe = ?",
             {BoundValue::Text(pipe)});
    }
    // Declared before conn_ so that it is destroyed after it: the connection goes first, while its
    // database object still exists.
    std::unique_ptr<test::StandDatabase> platform_;
    Connection conn_;
};

// The fetch exactly as the send loop opens it.
void OpenUnsend(StoredProc& p, const std::string& pipe, const std::string& ip, int thread,
                const std::string& segments, int rows) {
    // One StoredProc serves many fetches, so the last result and its parameters have to go first.
    // p_segment lists the wanted carriers with a comma after each, and p_rowcnt bounds the rows of
    // one call. Opening the procedure claims the rows it returns, so a repeated call with the same
    // arguments does not give the same rows.
    p.Close();
    p.ClearParameters();
    p.CreateParameter("p_pipe", DataType::String, Direction::Input, 10, BoundValue::Text("24"));
    p.CreateParameter("p_childPipe", DataType::String, Direction::Input, 10, BoundValue::Text(pipe));
    p.CreateParameter("p_clientip", DataType::String, Direction::Input, 50, BoundValue::Text(ip));
    p.CreateParameter("p_threadno", DataType::String, Direction::Input, 10,
                      BoundValue::Text(std::to_string(thread)));
    p.CreateParameter("p_segment", DataType::String, Direction::Input, 10, BoundValue::Text(segments));
    p.CreateParameter("p_rowcnt", DataType::Integer, Direction::Input, 20, BoundValue::Int(rows));
    p.CreateParameter("p_mms", DataType::String, Direction::Input, 10, BoundValue::Text("0"));
    p.CreateParameter("p_specifypipe", DataType::String, Direction::Input, 10, BoundValue::Text("0"));
    p.Open();
}

// Stores one sent part of a message. sendArchive_2 takes four more parameters in front, for the
// pipe, the client and the thread; with plain sendArchive the pipe argument is not used. last
// becomes p_del and is set on the part that ends the message, while order and parts give its place
// among the pieces.
void Archive(StoredProc& p, bool second, const std::string& pipe, std::int64_t serial,
             std::int64_t sendSerial, int order, bool last, const std::string& text, int parts) {
    p.SetProcName(second ? "pkg_sms_send.sendArchive_2" : "pkg_sms_send.sendArchive");
    p.ClearParameters();
    auto text10 = [&](const char* n, std::string v, int size = 10) {
        p.CreateParameter(n, DataType::String, Direction::Input, size, BoundValue::Text(std::move(v)));
    };
    auto int10 = [&](const char* n, std::int64_t v) {
        p.CreateParameter(n, DataType::Integer, Direction::Input, 10, BoundValue::Int(v));
    };
    if (second) {
        text10("p_pipe", "24");
        text10("p_childpipe", pipe);
        text10("p_clientip", "10.0.0.9", 50);
        text10("p_threadno", "2");
    }
    text10("p_del", last ? "1" : "0");
    text10("p_serial", std::to_string(serial));
    text10("p_sendserial", std::to_string(sendSerial));
    int10("p_order", order);
    text10("p_content", text, 4000);
    text10("p_user", "op7", 50);
    int10("p_serialmode", 0);
    int10("p_serialresidual", 0);
    int10("p_spseqint", 0);
    text10("p_spseqstr", "0", 100);
    text10("p_adcontent", GBK("广告"), 4000);
    int10("p_splitcount", parts);
    p.ExecProc();
}

// Hands one part of a message back to be sent again. p_del is an integer here but a text in
// Archive. Clearing the parameters lets the same object be called for several messages.
void Resend(StoredProc& p, std::int64_t serial, const std::string& text, bool last) {
    p.SetProcName("pkg_sms_send.ReSend");
    p.ClearParameters();
    p.CreateParameter("p_serial", DataType::String, Direction::Input, 100,
                      BoundValue::Text(std::to_string(serial)));
    p.CreateParameter("p_content", DataType::String, Direction::Input, 4000, BoundValue::Text(text));
    p.CreateParameter("p_del", DataType::Integer, Direction::Input, 10, BoundValue::Int(last ? 1 : 0));
    p.ExecProc();
}

// Several fetches run on one pipe. The first, limited to 2 rows, takes a and b; the second takes c
// alone; once b is given back, the last one gets b alone. A row is thus out of reach from the call
// that returns it until it is given back.
TEST_F(Platform, FetchClaimsRowsForTheCallerWithTheColumnsOfTheSendLoop) {
    Clean("951");
    // The character before the quote ends in the byte 0x5C in GBK, the same as a backslash. The
    // text must come back unchanged, with none of it taken as SQL.
    const std::string hostile = GBK("乗") + "'; delete from tsms_send; --";
    std::int64_t a = Queue("951", hostile), b = Queue("951", "two"), c = Queue("951", "three");
    Queue("952", "other pipe");
    StoredProc p(conn_, "pkg_sms_send.getUnsendSms");
    OpenUnsend(p, "951", "10.0.0.9", 3, "3,", 2);
    std::vector<std::int64_t> got;
    for (; !p.Eof(); p.Next()) {
        got.push_back(p.FieldByName("l_serialno").AsInt64());
        if (got.back() == a) {
            EXPECT_EQ(hostile, p.FieldByName("c_content").AsString());
            EXPECT_EQ("16200001111", p.FieldByName("c_mobile").AsString());
            EXPECT_EQ("2012-06-28", p.FieldByName("c_limmitdatebegin").AsString());
            EXPECT_TRUE(p.FieldByName("c_limmitdateend").IsNull());
            EXPECT_EQ("1", p.FieldByName("c_addadvert").AsString());
        }
    }
    EXPECT_EQ((std::vector<std::int64_t>{a, b}), got) << "at most p_rowcnt, in serial order";
    // The claim is written into the row itself: status 1, then the address, channel, child pipe
    // and thread number of the caller.
    EXPECT_EQ("1|10.0.0.9|24|951|3",
              One("select c_callstatus || '|' || c_clientip || '|' || c_pipe || '|' || "
                  "c_childpipe || '|' || c_threadno from tsms_send where l_serialno = ?",
                  {BoundValue::Int(a)}));
    OpenUnsend(p, "951", "10.0.0.9", 4, "3,", 10);
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(c, p.FieldByName("l_serialno").AsInt64());
    p.Next();
    EXPECT_TRUE(p.Eof()) << "the other pipe's row and the claimed rows are not given";
    OpenUnsend(p, "951", "10.0.0.9", 4, "0,1,2,", 10);
    EXPECT_TRUE(p.IsEmpty()) << "carrier 3 rows are not fetched for carriers 0-2";

    // the send loop's give-back statement makes a row waiting again
    EXPECT_EQ(1, Exec(platform_sql::kGiveBack, {BoundValue::Int(b)}));
    OpenUnsend(p, "951", "10.0.0.9", 1, "3,", 10);
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(b, p.FieldByName("l_serialno").AsInt64());
    p.Close();
    Clean("951");
    Clean("952");
}

// Eight threads empty a queue of 3000 rows in batches of at most 37, each on its own connection,
// and stop at the first empty answer. That takes at least 82 calls that return rows, since 81 * 37
// is 2997, which leaves much room for calls to overlap.
TEST(PlatformClaim, ConcurrentCallersNeverGetTheSameRow) {
    const std::string pipe = "960";
    const int rows = 3000, threads = 8;
    const std::unique_ptr<test::StandDatabase> platform = PrivatePlatform();
    Connection setup;
    setup.SetConnectionString(platform->ConnStr());
    {
        Query q(setup);
        q.SetSql("delete from tsms_send where c_usepipe = '24,960;'");
        q.ExecSQL();
        q.SetSql(
            "insert into tsms_send (l_serialno, c_mobile, c_content, c_usepipe) "
            "select sendsms_id.nextval, '16200002222', 'm', '24,960;' from seq_1_to_3000");
        ASSERT_EQ(rows, q.ExecSQL());
    }
    // Thread t writes to claimed[t] alone, and the outer vector keeps its size while the threads
    // run, so no lock is needed.
    std::vector<std::vector<std::int64_t>> claimed(threads);
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            // An exception leaving the thread function would end the whole test program, so it is
            // caught and reported here.
            try {
                Connection c;
                c.SetConnectionString(platform->ConnStr());
                StoredProc p(c, "pkg_sms_send.getUnsendSms");
                for (;;) {
                    OpenUnsend(p, pipe, "10.1.1." + std::to_string(t), t + 1, "0,1,2,3,", 37);
                    if (p.IsEmpty()) break;
                    for (; !p.Eof(); p.Next()) claimed[t].push_back(p.FieldByName("l_serialno").AsInt64());
                }
            } catch (const std::exception& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& th : pool) th.join();
    ASSERT_EQ(0, failures.load());
    std::set<std::int64_t> all;
    // total counts the rows with repeats, the set without. Only if both come to 3000 was each row
    // given out exactly once.
    size_t total = 0;
    int busy = 0;
    for (auto& v : claimed) {
        total += v.size();
        all.insert(v.begin(), v.end());
        busy += v.empty() ? 0 : 1;
    }
    EXPECT_EQ(static_cast<size_t>(rows), total);
    EXPECT_EQ(total, all.size()) << "a row went to two callers";
    EXPECT_GT(busy, 1) << "the callers did run side by side";
    // every row carries the marks of the caller that got it
    Query q(setup);
    q.SetSql(
        "select count(*) from tsms_send where c_usepipe = '24,960;' and c_callstatus = '1' and "
        "c_clientip = '10.1.1.' || (c_threadno - 1)");
    q.Open();
    EXPECT_EQ(rows, q.FieldByIndex(0).AsInteger());
    q.SetSql("delete from tsms_send where c_usepipe = '24,960;'");
    q.ExecSQL();
}

// Callers released at one moment on a backlog smaller than one call asks
// for: each caller's single claim runs to its end (no deadlock victim), no
// row goes to two callers and none is left waiting.
TEST(PlatformClaim, SimultaneousCallersOnASmallBacklogNeverDeadlock) {
    // A call asks for 500 rows and only 300 are waiting, so each caller wants the whole backlog at
    // the same moment. Repeated rounds with 4, 8 and 16 callers give a collision many chances to
    // happen.
    constexpr int kWaiting = 300, kRounds = 20;
    const std::unique_ptr<test::StandDatabase> platform = PrivatePlatform();
    for (const int callers : {4, 8, 16}) {
        std::vector<std::unique_ptr<Connection>> connections;
        std::vector<std::unique_ptr<StoredProc>> claims;
        for (int c = 0; c < callers; ++c) {
            // Connections are opened once, before the rounds, so that connecting does not spread
            // the callers out after the start signal. Held by pointer, they keep their address
            // while the vector grows.
            connections.push_back(std::make_unique<Connection>());
            connections.back()->SetConnectionString(platform->ConnStr());
            connections.back()->Open();
            claims.push_back(std::make_unique<StoredProc>(*connections.back(), "pkg_sms_send.getUnsendSms"));
        }
        int failed = 0;
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_EQ(kWaiting, platform->Exec("insert into tsms_send (l_serialno, c_mobile, c_content, c_usepipe) "
                                               "select sendsms_id.nextval, "
                                               "elt(mod(seq, 4) + 1, '13500001111', '13000001111', '13300001111', "
                                               "'16200001111'), 'm', '24,962;' from seq_1_to_300"));
            std::vector<std::vector<std::int64_t>> got(callers);
            std::vector<std::string> errors(callers);
            // The barrier holds each thread until the last one has arrived. Without it, slow
            // thread starts could turn the claims into a sequence.
            std::barrier start(callers);
            std::vector<std::thread> pool;
            for (int c = 0; c < callers; ++c) {
                pool.emplace_back([&, c] {
                    start.arrive_and_wait();
                    try {
                        OpenUnsend(*claims[c], "962", "10.2.0." + std::to_string(c), 1, "0,1,2,3,", 500);
                        for (; !claims[c]->Eof(); claims[c]->Next())
                            got[c].push_back(claims[c]->FieldByName("l_serialno").AsInt64());
                        claims[c]->Close();
                    } catch (const std::exception& e) {
                        // An error goes into the caller's own slot and is reported after the join,
                        // so one failed claim does not hide the results of the others.
                        errors[c] = e.what();
                    }
                });
            }
            for (auto& t : pool) t.join();
            std::set<std::int64_t> distinct;
            size_t total = 0;
            for (int c = 0; c < callers; ++c) {
                if (!errors[c].empty()) {
                    ++failed;
                    ADD_FAILURE() << callers << " callers, round " << round << ": " << errors[c];
                }
                total += got[c].size();
                distinct.insert(got[c].begin(), got[c].end());
            }
            // This check rules out a row handed out twice, the next one a row handed to nobody. A
            // caller that comes away with nothing is no failure.
            EXPECT_EQ(total, distinct.size()) << callers << " callers, round " << round << ": a row went twice";
            EXPECT_EQ(static_cast<size_t>(kWaiting), distinct.size()) << callers << " callers, round " << round;
            EXPECT_EQ(0, platform->Count("select count(*) from tsms_send where c_callstatus = '0'"));
            platform->Exec("delete from tsms_send");
        }
        EXPECT_EQ(0, failed) << callers << " callers: claims that failed in " << kRounds << " rounds";
    }
}

// Rows another caller holds are skipped, not waited for, and are taken once
// that caller lets them go.
TEST(PlatformClaim, RowsLockedByAnotherCallerAreSkipped) {
    const std::unique_ptr<test::StandDatabase> platform = PrivatePlatform();
    Connection holder, claimer;
    holder.SetConnectionString(platform->ConnStr());
    claimer.SetConnectionString(platform->ConnStr());
    Query h(holder);
    h.SetSql(
        "insert into tsms_send (l_serialno, c_mobile, c_content, c_usepipe) "
        "select seq, '16200002222', 'm', '24,961;' from seq_1_to_10");
    ASSERT_EQ(10, h.ExecSQL());
    h.SetSql("start transaction");
    h.ExecSQL();
    // The ten rows were inserted before the transaction began, so the claimer can see them all.
    // The lock on rows 1 to 4 lasts until the commit below.
    h.SetSql("select l_serialno from tsms_send where l_serialno <= 4 for update");
    h.Open();
    Query wait(claimer);
    wait.SetSql("set session innodb_lock_wait_timeout = 1");  // a wait would fail the claim
    wait.ExecSQL();
    StoredProc p(claimer, "pkg_sms_send.getUnsendSms");
    auto claim = [&] {
        std::vector<std::int64_t> got;
        OpenUnsend(p, "961", "10.1.1.1", 1, "0,1,2,3,", 100);
        for (; !p.Eof(); p.Next()) got.push_back(p.FieldByName("l_serialno").AsInt64());
        return got;
    };
    EXPECT_EQ((std::vector<std::int64_t>{5, 6, 7, 8, 9, 10}), claim());
    h.SetSql("commit");
    h.ExecSQL();
    // The skipped rows were left unclaimed, so the next call gets them once the locks are gone,
    // while rows 5 to 10 stay with the first call.
    EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3, 4}), claim());
    EXPECT_TRUE(claim().empty());
}

// One fetch claims three messages, and each then ends in its own way: m1 is archived in full, m2
// is handed back in full, and m3 has one part handed back and one archived. The last steps follow
// the month count into the allowance of a thread.
TEST_F(Platform, ArchiveResendAndSignStoreWhatTheyAreGiven) {
    Clean("953");
    std::int64_t m1 = Queue("953", "partApartB"), m2 = Queue("953", "whole"), m3 = Queue("953", "p1p2");
    StoredProc fetch(conn_, "pkg_sms_send.getUnsendSms");
    OpenUnsend(fetch, "953", "10.0.0.9", 2, "3,", 10);
    fetch.Close();
    StoredProc p(conn_, "pkg_sms_send.sendArchive");
    // m1: two parts archived, the last one ends the message
    Archive(p, false, "953", m1, 5001, 1, false, "partA", 2);
    EXPECT_EQ("1", One("select count(*) from tsms_send where l_serialno = ?", {BoundValue::Int(m1)}));
    // p_del decides whether the message leaves tsms_send: with 0 the row stayed for the part still
    // to come, with 1 it goes.
    Archive(p, false, "953", m1, 5002, 2, true, "it's\\B", 2);
    EXPECT_EQ("0", One("select count(*) from tsms_send where l_serialno = ?", {BoundValue::Int(m1)}));
    // sendArchive was given no mobile number, pipe, address or thread, so these columns show what
    // the message and its claim held before the row was removed.
    EXPECT_EQ(
        "5002|2|2|it's\\B|" + GBK("广告") + "|op7|16200001111|24|953|10.0.0.9|2|1",
        One("select c_sendserial||'|'||l_order||'|'||l_splitcount||'|'||c_content||'|'||c_adcontent||'|'||"
            "c_user||'|'||c_mobile||'|'||c_pipe||'|'||c_childpipe||'|'||c_clientip||'|'||c_threadno||'|'||"
            "c_del from tsms_send_archive where l_serialno = ? and l_order = 2",
            {BoundValue::Int(m1)}));

    // m2: its only part handed back: waiting again, unclaimed, same text
    StoredProc r(conn_, "pkg_sms_send.ReSend");
    Resend(r, m2, "whole", true);
    EXPECT_EQ("0|whole|<null>",
              One("select c_callstatus||'|'||c_content||'|'||nvl(c_clientip,'<null>') from tsms_send where "
                  "l_serialno = ?",
                  {BoundValue::Int(m2)}));

    // m3: first part handed back, last archived through sendArchive_2: only
    // the handed-back part waits again, and the pipe's month count grows
    Resend(r, m3, "p1", false);
    // The last part is archived with p_del 1, yet the message stays, because a part of it was
    // handed back before. Its text is now p1 alone, so p2 will not be sent twice.
    Archive(p, true, "953", m3, 5003, 2, true, "p2", 2);
    EXPECT_EQ("0|p1", One("select c_callstatus||'|'||c_content from tsms_send where l_serialno = ?",
                          {BoundValue::Int(m3)}));
    // Three parts are archived by now but one is counted: the two of m1 went through sendArchive,
    // and only the sendArchive_2 call added to the month.
    EXPECT_EQ("1",
              One("select L_hassendcnt from tsms_pipesendinfo where c_pipe = '24' and c_childpipe = '953'"));

    // sign: the next allowance is l_subcnt, at most what is left of the month
    Exec("insert into tsms_pipeset\r(c_pipe,c_childpipe,l_timeout,l_subcnt,l_monthmax)\rvalues\r(?,?,?,?,?)",
         {BoundValue::Text("24"), BoundValue::Text("953"), BoundValue::Int(10), BoundValue::Int(5),
          BoundValue::Int(3)});
    StoredProc s(conn_);
    s.SetProcName("pkg_sms_send.sign_threadsendcnt");
    s.CreateParameter("p_pipe", DataType::String, Direction::Input, 10, BoundValue::Text("24"));
    s.CreateParameter("p_childpipe", DataType::String, Direction::Input, 10, BoundValue::Text("953"));
    s.CreateParameter("p_clientip", DataType::String, Direction::Input, 50, BoundValue::Text("10.0.0.9"));
    s.CreateParameter("p_threadno", DataType::String, Direction::Input, 10, BoundValue::Text("2"));
    s.CreateParameter("p_sendcnt", DataType::Integer, Direction::Input, 10, BoundValue::Int(1));
    s.ExecProc();
    // The month has l_monthmax 3 less the 1 already counted, which leaves 2. That is below the
    // l_subcnt of 5, so 2 is the allowance. The thread number goes in through the argument, and
    // the key supplies the other three values.
    const std::string allowance = platform_sql::Allowance(2);
    std::vector<BoundValue> key = {BoundValue::Text("24"), BoundValue::Text("953"),
                                   BoundValue::Text("10.0.0.9")};
    EXPECT_EQ("2", One(allowance, key));
    EXPECT_EQ("1", One("select l_lastcnt from tsms_sendthread_status where c_childpipe = '953'"));
    // the settings dialog's month count and correction
    EXPECT_EQ("1", One("select count(*) from tsms_send_archive t1 where  c_pipe = ? and c_childpipe = ? and "
                       "c_senddate like to_char(sysdate,'yyyy-mm-%') and c_sendserial = '5003'",
                       {BoundValue::Text("24"), BoundValue::Text("953")}));
    // MariaDB reads "?where" and "3where" as one word: the stand needs blanks there
    EXPECT_EQ(1, Exec("update tsms_pipesendinfo\rset L_hassendcnt = ? where c_pipe = ? and c_childpipe = ?",
                      {BoundValue::Int(3), BoundValue::Text("24"), BoundValue::Text("953")}));
    // The same call runs again after the count was corrected to 3. Now 3 - 3 leaves 0, and that
    // wins over l_subcnt.
    s.ExecProc();
    EXPECT_EQ("0", One(allowance, key)) << "the month is used up";
    Clean("953");
}

// Runs on the Platform fixture once per package name, which holds pkg_sms_up and pkg_sms_up_base
// to the same contract.
class UplinkPackages : public Platform, public ::testing::WithParamInterface<const char*> {};

// One list of names, sizes and values feeds both the call and the check, so a parameter added to
// it is tested as well, provided the table has a column of the matching name. mark contains the
// package name, and c_package shows which of the two packages stored the row.
TEST_P(UplinkPackages, DoUpAndDoFailStoreEveryValue) {
    const std::string pkg = GetParam();
    const std::string mark = "up-" + pkg;
    Exec("delete from tsms_up where c_user = ?", {BoundValue::Text(mark)});
    Exec("delete from tsms_fail where c_sendserial = ?", {BoundValue::Text(mark)});
    struct P {
        const char* name;
        int size;
        std::string value;
    };
    const std::vector<P> up = {{"p_orcontent", 4000, GBK("乗") + "cx 'a'"},
                               {"p_mobile", 50, "8613500001111"},
                               {"p_content", 4000, "CX ******"},
                               {"p_type", 10, "0"},
                               {"p_acco", 50, "8613500001111"},
                               {"p_pass", 100, "***"},
                               {"p_taskcode", 500, "CX"},
                               {"p_dummycode", 50, "D1"},
                               {"p_param", 4000, "a\\b"},
                               {"p_pipe", 10, "24"},
                               {"p_childpipe", 100, "7"},
                               {"p_user", 200, mark},
                               {"p_halltype", 10, "-2"}};
    StoredProc p(conn_, pkg + ".doUp");
    for (const P& v : up)
        p.CreateParameter(v.name, DataType::String, Direction::Input, v.size, BoundValue::Text(v.value));
    p.ExecProc();
    // Builds the expected text and the select list side by side, in the same order. name + 2 skips
    // the p_, so p_mobile and p_content are read as c_mobile||'|'||c_content and compared with the
    // two values joined by a bar.
    auto joined = [](const std::vector<P>& list, std::string& expected, std::string& cols) {
        expected.clear();
        cols.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            expected += (i ? "|" : "") + list[i].value;
            cols += std::string(i ? "||'|'||" : "") + "c_" + std::string(list[i].name + 2);
        }
    };
    std::string expected, cols;
    joined(up, expected, cols);
    EXPECT_EQ(expected, One("select " + cols + " from tsms_up where c_user = ?", {BoundValue::Text(mark)}));
    EXPECT_EQ(pkg, One("select c_package from tsms_up where c_user = ?", {BoundValue::Text(mark)}));

    const std::vector<P> fail = {{"p_taskcode", 50, ""},
                                 {"p_mobile", 50, "13500001111"},
                                 {"p_content", 4000, GBK("失败")},
                                 {"p_sendtime", 50, "20120628101010"},
                                 {"p_reporttime", 50, "20120628101111"},
                                 {"p_errorcode", 50, ""},
                                 {"p_errorinfo", 500, "UNDELIV"},
                                 {"p_pipe", 10, "24"},
                                 {"p_sendserial", 50, mark}};
    p.SetProcName(pkg + ".doFail");
    // The object last called doUp; without this its 13 parameters would still stand in front of
    // the 9 for doFail.
    p.ClearParameters();
    for (const P& v : fail)
        p.CreateParameter(v.name, DataType::String, Direction::Input, v.size, BoundValue::Text(v.value));
    p.ExecProc();
    joined(fail, expected, cols);
    EXPECT_EQ(expected,
              One("select " + cols + " from tsms_fail where c_sendserial = ?", {BoundValue::Text(mark)}));
    EXPECT_EQ(pkg, One("select c_package from tsms_fail where c_sendserial = ?", {BoundValue::Text(mark)}));
}

INSTANTIATE_TEST_SUITE_P(Both, UplinkPackages, ::testing::Values("pkg_sms_up", "pkg_sms_up_base"));

TEST_F(Platform, ValidityFunctionAndSequences) {
    // A valid number has 11 digits and starts with 1, with 86 or +86 allowed in front. The refused
    // ones start with 2, have 10 or 12 digits, have a quote in place of the last digit, or are
    // empty.
    struct Case {
        const char* number;
        const char* answer;
    } cases[] = {{"13512345678", "1"}, {"8613512345678", "1"}, {"+8613512345678", "1"}, {"23512345678", "0"},
                 {"1351234567", "0"},  {"135123456789", "0"},  {"1351234567'", "0"},    {"", "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.answer,
                  One("select f_sms_valid_idx(?) as iValue from dual", {BoundValue::Text(c.number)}))
            << c.number;
    std::int64_t a = std::stoll(One(platform_sql::kNextSendSerial));
    std::int64_t b = std::stoll(One(platform_sql::kNextSendSerial));
    EXPECT_GT(b, a);
    // The answers are the carrier numbers that p_segment lists. The +86 in the second check must
    // not change how the number behind it is classed.
    EXPECT_EQ("0", One("select f_sms_segment('13512345678') from dual"));
    EXPECT_EQ("1", One("select f_sms_segment('+8618612345678') from dual"));
    EXPECT_EQ("2", One("select f_sms_segment('18912345678') from dual"));
    EXPECT_EQ("3", One("select f_sms_segment('16212345678') from dual"));
}

}  // namespace
}  // namespace veldar::ado
