/*
 * Drives the receive exports for the tests and gives them ways to watch the threads and cut their
 * sessions. A test adds pipes, starts the threads and stops them with EndAndFree. TearDown ends
 * and frees once more, so that a test left early by a failed assertion does not keep threads
 * running into the base class's cleanup.
 */
#include "receive_stand.h"

namespace veldar::test {

void ReceiveSideTest::TearDown() {
    EndVELDARReceiveThread();
    WaitFor([] { return !VELDARReceiveThreadIsRun(); }, std::chrono::seconds(30));
    FreeVELDARReceiveThread();
    SendSideTest::TearDown();
}

TVELDARItem& ReceiveSideTest::AddReceivePipe(int pipeNo, const StandDatabase& gateway, int version,
                                             bool processFail) {
    TVELDARItem& pipe = AddPipeItem(pipeNo, gateway);
    pipe.UseReceive = true;
    pipe.ProcessFail = processFail;
    pipe.Version = version;
    return pipe;
}

void ReceiveSideTest::StartReceive() {
    StartVELDARReceiveThread(records_->Context());
}

void ReceiveSideTest::EndAndFree() {
    EndVELDARReceiveThread();
    ASSERT_TRUE(WaitFor([] { return !VELDARReceiveThreadIsRun(); })) << LogText();
    FreeVELDARReceiveThread();
}

int ReceiveSideTest::LogCount(const std::string& text) const {
    const std::string log = LogText();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

void ReceiveSideTest::AddOnceTable(StandDatabase& db) {
    // MyISAM has no transactions, so a row written here by a trigger outlives the rollback of the
    // statement that fired it.
    db.Exec("create table fault_once (c_name varchar(50) primary key) engine = MyISAM");
}

bool ReceiveSideTest::PlatformSessionSleeps() {
    return platform_->Count(
               "select count(*) from information_schema.processlist where db = ? and state = 'User sleep'",
               {platform_->Name()}) > 0;
}

void ReceiveSideTest::EndSessionsWhileHandingOver(StandDatabase& gateway, const std::string& platformCount,
                                                  int& kills) {
    // Round 2, for example, ends the platform's sessions at 200 counted rows and the gateway's at
    // 230, so the last cut comes at 430 and a test needs more rows than that.
    for (int round = 1; round <= 4; ++round) {
        ASSERT_TRUE(WaitFor([&] { return platform_->Count(platformCount) >= round * 100; })) << LogText();
        kills += platform_->KillOtherSessions();
        ASSERT_TRUE(WaitFor([&] { return platform_->Count(platformCount) >= round * 100 + 30; }))
            << LogText();
        kills += gateway.KillOtherSessions();
    }
}

int HandedOverTwice(const std::map<std::string, int>& seen, int kills) {
    int twice = 0, extra = 0;
    for (const auto& [value, n] : seen) {
        twice += n > 1 ? 1 : 0;
        // A value seen three times adds 1 to `twice` but 2 to `extra`, because each repeat needs
        // an ended session of its own.
        extra += n - 1;
    }
    // a report met by two ended sessions is handed over three times
    EXPECT_LE(extra, kills) << "more hand-overs again than sessions ended";
    return twice;
}

}  // namespace veldar::test
