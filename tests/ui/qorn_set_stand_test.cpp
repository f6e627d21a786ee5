// The channel settings dialog's statements on the host's platform connection,
// against a private platform database of the stand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/format.h"
#include "dialog_fixture.h"
#include "support/private_name.h"
#include "support/stand_database.h"
#include "ui/untQORNSet.h"

namespace veldar::test {
namespace {

using ::testing::ElementsAre;
using Rows = std::vector<std::vector<std::string>>;

// Each test gets a database of its own, built from platform.sql, with the host's platform
// connection opened on it, so a test can drop tables without disturbing the others.
class SettingsOnStand : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        db_ = std::make_unique<StandDatabase>(PrivateName("dlg"), std::vector<std::string>{"platform.sql"},
                                              "MSDAORA.1");
        settings_.platformConnection = db_->ConnStr();
        Context();
        records_->OpenPlatform();
    }
    void Archive(const std::string& pipe, const std::string& child, const std::string& date) {
        db_->Exec("insert into tsms_send_archive (c_pipe, c_childpipe, c_senddate) values (?, ?, ?)",
                  {pipe, child, date});
    }
    // Builds the 19 characters of yyyy-mm-dd hh:mm:ss in the current month and pads the day: 3
    // becomes "03". The tests pass days 1 to 5, which every month has.
    static std::string ThisMonth(int day) {
        return FormatNow("yyyy-mm-") + (day < 10 ? "0" : "") + std::to_string(day) + " 10:00:00";
    }
    std::unique_ptr<StandDatabase> db_;
};

const char* const kPipes =
    "[PipeSet0]\nPipeNO=1\nPipeName=one\nTimeOut=11\nSubCnt=2\nMonthMax=1000\n"
    "[PipeSet1]\nPipeNO=2\nPipeName=two\n";

TEST_F(SettingsOnStand, OkReplacesTheChannelsLimitsAndSavesThePipes) {
    // The rows under 24 are this channel's, and OK replaces them as a set: the stale child 9
    // disappears and child 1 takes its limits from the pipe. The row under 7 must come through
    // unchanged.
    db_->Exec("insert into tsms_pipeset values ('24','9',1,1,1), ('24','1',5,5,5), ('7','1',3,3,3)");
    TVELDARConfig& config = Config(kPipes);
    ui::TQORNSetLogic logic(Context(), config);
    logic.Fields().MonthMax = "2.5";  // stored as 0
    logic.Select(1);
    logic.Delete();
    // The deleted pipe's number 2 is free again, so the new pipe takes it, with the default
    // timeout of 10.
    logic.Add();
    logic.Fields().PipeName = G("新通道");
    logic.Fields().SubCnt = "8";
    ASSERT_TRUE(logic.Confirm());
    EXPECT_EQ(boxes_.size(), 1u);  // the delete question only

    EXPECT_EQ(db_->Rows("select c_pipe, c_childpipe, l_timeout, l_subcnt, l_monthmax from tsms_pipeset "
                        "order by c_pipe, c_childpipe"),
              (Rows{{"24", "1", "11", "2", "0"}, {"24", "2", "10", "8", "0"}, {"7", "1", "3", "3", "3"}}));
    ASSERT_EQ(config.Pipes().Count(), 2);
    EXPECT_EQ(config.Pipes().Items(1).PipeName, G("新通道"));
    // A second object read from disk, so that these checks cover the saved file and not just what
    // config holds in memory.
    TVELDARConfig reread(IniPath());
    ASSERT_EQ(reread.Pipes().Count(), 2);
    EXPECT_EQ(reread.Pipes().Items(0).MonthMax, 0);
    EXPECT_EQ(reread.Pipes().Items(1).PipeNo, 2);
    EXPECT_EQ(reread.Pipes().Items(1).PipeName, G("新通道"));
}

TEST_F(SettingsOnStand, AFailedInsertShowsItsErrorAndLeavesTheFileUnwritten) {
    // two pipes with one number: the second row breaks the table's key
    TVELDARConfig& config =
        Config("[PipeSet0]\nPipeNO=4\nPipeName=a\n[PipeSet1]\nPipeNO=4\nPipeName=b\n[PipeSet2]\nPipeNO=5\n");
    const std::string before = testing::ReadFile(IniPath());
    db_->Exec("insert into tsms_pipeset values ('24','9',1,1,1)");
    ui::TQORNSetLogic logic(Context(), config);
    EXPECT_FALSE(logic.Confirm());
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // 23000 is the SQLSTATE for a violated constraint. The pipes go in one by one, so the third,
    // number 5, is no longer tried.
    EXPECT_EQ(boxes[0].rfind("提示|岚禾汇讯通道保存时，插入每个子通道的当月发送最大值出错：[23000]", 0), 0u)
        << boxes[0];
    EXPECT_EQ(config.Pipes().Count(), 2);  // up to the failing one
    EXPECT_EQ(testing::ReadFile(IniPath()), before);
    // Nothing is rolled back: the old row 9 stays deleted and the first row 4 stays inserted.
    EXPECT_EQ(db_->Rows("select c_childpipe from tsms_pipeset"), Rows{{"4"}});
}

TEST_F(SettingsOnStand, TheMonthCountCountsThisMonthsArchiveOfThePipe) {
    Archive("24", "1", ThisMonth(1));
    Archive("24", "1", ThisMonth(2));
    // A row counts only if channel, pipe and month all match. This one has the wrong month and the
    // last one the wrong channel, which leaves 2 for pipe 1 and 1 for pipe 2.
    Archive("24", "1", "2001-01-05 10:00:00");
    Archive("24", "2", ThisMonth(1));
    Archive("7", "1", ThisMonth(1));
    ui::TQORNSetLogic logic(Context(), Config(kPipes));
    logic.QueryMonthCount();
    logic.Select(1);
    logic.QueryMonthCount();
    EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("提示|本月已发送短信数量[2]条"),
                                         std::string("提示|本月已发送短信数量[1]条")));

    db_->Exec("drop table tsms_send_archive");
    logic.QueryMonthCount();
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("提示|查询本月已发送的短信数量出错：", 0), 0u) << boxes[0];
    // The log is in code page 936 and is converted to UTF-8 for the search. What follows '|' is
    // the message without its title, and the log must hold it word for word.
    EXPECT_NE(os::Cp936ToUtf8(LogFile()).find(boxes[0].substr(boxes[0].find('|') + 1)), std::string::npos);
}

TEST_F(SettingsOnStand, TheCorrectionSetsTheSentCountAndResetsTheAllowances) {
    Archive("24", "1", ThisMonth(3));
    Archive("24", "1", ThisMonth(4));
    Archive("24", "1", ThisMonth(5));
    // 99, 98 and 97 match no number of archived rows, so a corrected row stands out. Only child 1
    // of channel 24 changes, to its 3 rows of this month.
    db_->Exec("insert into tsms_pipesendinfo values ('24','1',99), ('24','2',98), ('7','1',97)");
    db_->Exec(
        "insert into tsms_sendthread_status (c_pipe, c_childpipe, c_clientip, c_threadno, l_sendcnt) "
        "values ('24','1','10.0.0.1','1',5), ('24','1','10.0.0.2','2',5), ('24','2','10.0.0.1','1',5)");
    ui::TQORNSetLogic logic(Context(), Config(kPipes));
    logic.CorrectMonthCount();
    EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("提示|更新已发短信数量数据成功！")));
    EXPECT_EQ(db_->Rows("select c_pipe, c_childpipe, L_hassendcnt from tsms_pipesendinfo order by 1, 2"),
              (Rows{{"24", "1", "3"}, {"24", "2", "98"}, {"7", "1", "97"}}));
    EXPECT_EQ(db_->Rows("select c_childpipe from tsms_sendthread_status"), Rows{{"2"}});
}

TEST_F(SettingsOnStand, ACorrectionWhoseCountFailsWritesNothing) {
    db_->Exec("insert into tsms_pipesendinfo values ('24','1',99)");
    db_->Exec(
        "insert into tsms_sendthread_status (c_pipe, c_childpipe, c_clientip, c_threadno) "
        "values ('24','1','10.0.0.1','1')");
    // The count comes first and now fails, so the correction stops before its update and its
    // delete.
    db_->Exec("drop table tsms_send_archive");
    ui::TQORNSetLogic logic(Context(), Config(kPipes));
    logic.CorrectMonthCount();
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("提示|查询本月已发送的短信数量出错：", 0), 0u) << boxes[0];
    EXPECT_EQ(db_->Scalar("select L_hassendcnt from tsms_pipesendinfo"), "99");
    EXPECT_EQ(db_->Count("select count(*) from tsms_sendthread_status"), 1);

    // a failed update is reported and the allowances are reset all the same
    db_->Exec(
        "create table tsms_send_archive (c_pipe varchar(10), c_childpipe varchar(10), c_senddate "
        "varchar(19))");
    // The archive is back but empty, so the count succeeds and the update is the statement that
    // fails.
    db_->Exec("drop table tsms_pipesendinfo");
    logic.CorrectMonthCount();
    const std::vector<std::string> second = TakeBoxes();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].rfind("提示|更新本月已发送的短信数量出错：", 0), 0u) << second[0];
    EXPECT_EQ(second[1], "提示|更新已发短信数量数据成功！");
    EXPECT_EQ(db_->Count("select count(*) from tsms_sendthread_status"), 0);

    // a failed reset logs its statement too
    db_->Exec("drop table tsms_sendthread_status");
    logic.CorrectMonthCount();
    const std::vector<std::string> third = TakeBoxes();
    // The table of sent counts is still missing, so the first box is the update's error again. The
    // second is the reset's error, in place of the closing message.
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(third[1].rfind("提示|删除通道发送线程发送状态信息出错：", 0), 0u) << third[1];
    EXPECT_NE(LogFile().find("delete from tsms_sendthread_status where c_pipe = ? and c_childpipe = ?"),
              std::string::npos);
}

// The packages' sample QORN.ini (made by veldar-qorn) is what the dialog saves
// for one new pipe in an empty file.
TEST_F(SettingsOnStand, ANewPipeIsSavedAsThePackagesSample) {
    ui::TQORNSetLogic logic(Context(), Config());
    logic.Add();
    ASSERT_TRUE(logic.Confirm());
    const std::string sample = testing::ReadFile(VELDAR_SAMPLE_SETTINGS);
    // The comparison below is exact, so a changed default, key or order in the saved file needs a
    // new sample. This check names the sample's path if it is empty.
    ASSERT_FALSE(sample.empty()) << VELDAR_SAMPLE_SETTINGS;
    EXPECT_EQ(testing::ReadFile(IniPath()), sample);
}

}  // namespace
}  // namespace veldar::test
