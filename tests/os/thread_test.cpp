/*
 * Checks the life of a thread object: suspended until Resume, ended by Terminate, and finished
 * even when Execute throws.
 */
#include "os/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace veldar::os {
namespace {

class Counting final : public Thread {
  public:
    explicit Counting(bool raise = false) : raise_(raise) {}
    // The wait has to happen here: once this destructor is over, rounds and raise_ are gone,
    // though Execute may still use them. It does not ask the thread to stop.
    ~Counting() override { WaitFor(); }
    std::atomic<int> rounds{0};

  protected:
    void Execute() override {
        if (raise_) throw std::runtime_error("escaped");
        while (!Terminated()) ++rounds;
    }

  private:
    bool raise_;
};

TEST(Thread, CreatedSuspendedRunsOnceResumedAndEndsOnTerminate) {
    Counting t;
    EXPECT_EQ(t.rounds.load(), 0);
    EXPECT_FALSE(t.Finished());
    t.WaitFor();  // never started: returns at once
    t.Resume();
    t.Resume();  // a second resume starts nothing
    while (t.rounds.load() == 0) {
    }
    t.Terminate();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_TRUE(t.Terminated());
}

TEST(Thread, AnEscapingErrorStillFinishesTheThread) {
    Counting t(true);
    t.Resume();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
}

}  // namespace
}  // namespace veldar::os
