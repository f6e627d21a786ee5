#include "common/format.h"

#include <gtest/gtest.h>

#include "support/test_clock.h"

namespace veldar {
namespace {

TEST(Format, FillsPlaceholdersInOrder) {
    EXPECT_EQ(Format("[p%d t%d] %s", 3, 1, "err"), "[p3 t1] err");
    EXPECT_EQ(Format("%d%%", std::int64_t{9000000000}), "9000000000%");
    EXPECT_EQ(Format("a %s b %s", "x"), "a x b ");
    EXPECT_EQ(Format("50%"), "50%");
}

TEST(Format, DateTimePatterns) {
    os::DateTime t{2012, 6, 28, 14, 5, 9, 123};
    EXPECT_EQ(FormatDateTime("[yyyy-mm-dd hh:mm:ss] ", t), "[2012-06-28 14:05:09] ");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t), "2012-06-28 14:05:09");
    EXPECT_EQ(FormatDateTime("yyyymmddhhnnsszzz", t), "20120628140509123");
    EXPECT_EQ(FormatDateTime("hhmmsszzz", t), "140509123");
    // zeros fill to the width, a wider number stays whole, a negative one as printf writes it
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", os::DateTime{1, 1, 1, 0, 0, 0, 7}),
              "0001-01-01 00:00:00.007");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", os::DateTime{12345, 10, 31, 0, 0, 0, 0}), "12345-10-31");
    EXPECT_EQ(FormatDateTime("yyyy/dd", os::DateTime{-5, 1, -3, 0, 0, 0, 0}), "-005/-3");
}

// Formatted once a second, yet never a second behind the clock, whichever way it moves.
TEST(Format, NowTextFollowsTheClocksSecond) {
    test::TestClock clock({2012, 6, 28, 23, 59, 58, 0});
    test::ScopedClock scoped(clock);
    TNowText now("yyyy-mm-dd hh:nn:ss");
    EXPECT_EQ(now.Text(), "2012-06-28 23:59:58");
    clock.Advance(999);
    EXPECT_EQ(now.Text(), "2012-06-28 23:59:58");
    clock.Advance(1002);
    EXPECT_EQ(now.Text(), "2012-06-29 00:00:00");
    clock.Set(2012, 6, 28, 23, 59, 58, 500);
    EXPECT_EQ(now.Text(), "2012-06-28 23:59:58");
}

}  // namespace
}  // namespace veldar
