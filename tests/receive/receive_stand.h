// The receive side against the database stand: the send side's stand (private
// platform and gateway databases, host records, fast clock) with receiving
// pipes.
#pragma once

#include <map>
#include <string>

#include "send/send_stand.h"

namespace veldar::test {

class ReceiveSideTest : public SendSideTest {
  protected:
    void TearDown() override;

    TVELDARItem& AddReceivePipe(int pipeNo, const StandDatabase& gateway, int version, bool processFail);

    void StartReceive();
    // End, wait until no thread runs, free; fails the test when that takes long.
    void EndAndFree();
    // Occurrences of `text` in the log file.
    int LogCount(const std::string& text) const;
    // A table of the platform that keeps its rows when the statement that
    // wrote them is rolled back: the once-only switches of the fault triggers.
    void AddOnceTable(StandDatabase& db);
    // A session of the private platform sleeps: a hand-over is held in a
    // trigger's "do sleep".
    bool PlatformSessionSleeps();
    // Four rounds of ended sessions while the thread hands rows over: the
    // platform's once `platformCount` has grown by a hundred, the gateway's 30
    // rows later. Adds the sessions ended to `kills`.
    void EndSessionsWhileHandingOver(StandDatabase& gateway, const std::string& platformCount, int& kills);
};

// The values handed over more than once. Each ended session cuts at most one
// call of the one thread in flight, so the test fails when the hand-overs made
// again outnumber the sessions ended.
int HandedOverTwice(const std::map<std::string, int>& seen, int kills);

}  // namespace veldar::test
