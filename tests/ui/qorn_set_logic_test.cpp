// The channel settings dialog's logic without a display and without a
// database: what it shows, what it stores, and what OK refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "dialog_fixture.h"
#include "ui/control_table.h"
#include "ui/untQORNSet.h"
#include "ui/untWarnSet.h"

namespace veldar::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ui::CharacterAccepted;
using ui::KeyFilter;
using ui::TPipeFields;
using ui::TQORNSetLogic;

// Numbers 1 and 3 leave 2 free for a new pipe. UseLong=5 is mobile (1) plus telecom (4) without
// unicom (2); 0xF8 has none of these three bits. FetchCnt, FetchSep, QueueLength, MonthMax and
// SubCnt of the first pipe differ from the defaults, so a fallback to a default cannot pass for a
// value left unchanged.
const char* const kTwoPipes =
    "[PipeSet0]\nPipeNO=1\nPipeName=one\nUseSend=1\nSendMobile=1\nUseLong=5\nVersion=1\nUseWarn=1\n"
    "SendThreadCnt=2\nFetchCnt=100\nFetchSep=30\nQueueLength=7\nMonthMax=9\nTimeOut=3\nSubCnt=4\n"
    "[PipeSet1]\nPipeNO=3\nPipeName=three\nVersion=2\nUseLong=0xF8\n";

using SettingsLogic = DialogTest;

TEST_F(SettingsLogic, OpensOnTheFirstPipeOrOnTheDefaults) {
    TQORNSetLogic logic(Context(), Config(kTwoPipes));
    ASSERT_EQ(logic.Count(), 2);
    EXPECT_EQ(logic.EntryText(1), "three");
    EXPECT_EQ(logic.Selected(), 0);
    const TPipeFields& f = logic.Fields();
    EXPECT_EQ(f.PipeNo, "1");
    EXPECT_EQ(f.ThreadCnt, "2");
    EXPECT_EQ(f.QueueMax, "7");
    EXPECT_TRUE(f.Version13);
    EXPECT_FALSE(f.Version10);
    EXPECT_TRUE(f.LongMobile && !f.LongUnicom && f.LongTelecom);
    EXPECT_TRUE(logic.WarnButtonEnabled());

    // an unknown version ticks neither button and is kept
    logic.Select(1);
    EXPECT_FALSE(logic.Fields().Version10 || logic.Fields().Version13);
    // Leaving an entry stores the shown fields into it, so this step writes the second pipe back.
    // Version 2 and 0xF8 must survive that although no button or tick box shows them.
    logic.Select(0);
    EXPECT_EQ(logic.Entry(1).Version, 2);
    EXPECT_EQ(logic.Entry(1).UseLong, 0xF8);  // the bits beyond the carriers stay

    TQORNSetLogic empty(Context(), Config());
    EXPECT_EQ(empty.Selected(), -1);
    EXPECT_EQ(empty.Fields(), TPipeFields{});
    EXPECT_FALSE(empty.WarnButtonEnabled());
}

TEST_F(SettingsLogic, NumberFieldsDropOtherKeysAndFallBackToTheirDefaults) {
    // typed characters are filtered; keys (Backspace, Tab, Enter, Escape) pass
    for (char32_t key :
         {U'0', U'9', U'.', char32_t{8}, char32_t{9}, char32_t{13}, char32_t{27}, char32_t{0x7F}})
        EXPECT_TRUE(CharacterAccepted(KeyFilter::Number, key)) << static_cast<int>(key);
    for (char32_t key : {U'a', U'-', U' ', U'+', U'中'})
        EXPECT_FALSE(CharacterAccepted(KeyFilter::Number, key)) << static_cast<int>(key);
    EXPECT_TRUE(CharacterAccepted(KeyFilter::Any, U'a'));

    TQORNSetLogic logic(Context(), Config(kTwoPipes));
    TPipeFields& f = logic.Fields();
    // Assigning the fields goes past the key filter, and a typed point passes it anyway, so a text
    // such as "2.5" has to be dealt with when it is stored.
    f.MonthMax = "2.5";
    f.QueueMax = "x";
    f.FetchCnt = "";
    f.ThreadCnt = "1.0";
    f.FetchSep = "9999999999";
    f.TimeOut = " 12 ";
    f.SubCnt = "abc";
    f.PipeName = "  renamed  ";
    f.ConnStr = " kept as typed ";
    f.SendId = " id ";
    f.LongTelecom = false;
    f.LongUnicom = true;
    // The change of selection stores the fields into entry 0. Texts that are no whole number, and
    // 9999999999, which is beyond 32 bits, become the field's default and not the value from the
    // file: the empty FetchCnt gives 500, not 100 again. " 12 " is read as 12.
    logic.Select(1);
    const TVELDARItem& p = logic.Entry(0);
    EXPECT_EQ(p.MonthMax, 0);
    EXPECT_EQ(p.QueueLength, 0);
    EXPECT_EQ(p.FetchCnt, 500);
    EXPECT_EQ(p.SendThreadCnt, 1);
    EXPECT_EQ(p.FetchSep, 60);
    EXPECT_EQ(p.TimeOut, 12);
    EXPECT_EQ(p.SubCnt, 5);
    EXPECT_EQ(p.PipeName, "renamed");
    EXPECT_EQ(p.ConnStr, " kept as typed ");
    EXPECT_EQ(p.SendId, "id");
    // 5 without telecom (4) and with unicom (2) is 3.
    EXPECT_EQ(p.UseLong, 3);
    EXPECT_EQ(p.PipeNo, 1);
    // the list entry keeps the name it was made with
    EXPECT_EQ(logic.EntryText(0), "one");
}

TEST_F(SettingsLogic, AddTakesTheSmallestFreeNumberAndTheNewPipeDefaults) {
    TQORNSetLogic logic(Context(), Config(kTwoPipes));
    // 1 and 3 are taken, so the gap is filled first. After that add 1 to 3 are taken, and the
    // second new pipe gets 4.
    EXPECT_EQ(logic.NextPipeNo(), 2);
    logic.Fields().PipeName = "edited before the add";
    // Add stores the shown pipe before it moves the selection to the new entry; otherwise the edit
    // above would be lost.
    logic.Add();
    EXPECT_EQ(logic.Entry(0).PipeName, "edited before the add");
    ASSERT_EQ(logic.Count(), 3);
    EXPECT_EQ(logic.Selected(), 2);
    EXPECT_EQ(logic.EntryText(2), G("岚禾汇讯通道[2]"));
    const TVELDARItem& p = logic.Entry(2);
    EXPECT_EQ(p.PipeNo, 2);
    // A new pipe's text says 堵塞, while the text EditWarning fills in for an empty one says 阻塞.
    // They are two separate defaults, each compared exactly.
    EXPECT_EQ(p.JamWarnContext, G("提醒：岚禾汇讯通道堵塞！"));
    EXPECT_TRUE(p.SendMobile && p.SendUnicome && p.SendTelecom);
    EXPECT_FALSE(p.UseSend || p.UseReceive || p.ProcessFail || p.UseWarn);
    EXPECT_EQ(p.SendThreadCnt, 1);
    TPipeFields shown = logic.Fields();
    shown.PipeNo.clear();
    shown.PipeName.clear();
    EXPECT_EQ(shown, TPipeFields{});  // the defaults, apart from number and name
    logic.Add();
    EXPECT_EQ(logic.Entry(3).PipeNo, 4);

    TQORNSetLogic empty(Context(), Config());
    EXPECT_EQ(empty.NextPipeNo(), 1);
}

TEST_F(SettingsLogic, DeleteAsksAndSelectsTheFirstOrThePreviousEntry) {
    const char* three =
        "[PipeSet0]\nPipeNO=1\nPipeName=a\n[PipeSet1]\nPipeNO=2\nPipeName=b\n"
        "[PipeSet2]\nPipeNO=3\nPipeName=c\nUseWarn=1\n";
    TQORNSetLogic logic(Context(), Config(three));
    answer_ = vcl::BoxResult::No;
    logic.Delete();
    EXPECT_EQ(logic.Count(), 3);
    // TakeBoxes gives each box as title|text and empties the record, which the size check after it
    // confirms.
    EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("提示|确定要删除通道[a]吗？")));
    EXPECT_EQ(boxes_.size(), 0u);

    answer_ = vcl::BoxResult::Yes;
    logic.Select(2);
    logic.Fields().PipeName = "edits of a deleted pipe go with it";
    logic.Delete();  // the last: the one before it
    EXPECT_EQ(logic.Selected(), 1);
    EXPECT_EQ(logic.Fields().PipeName, "b");
    logic.Select(0);
    logic.Delete();  // the first: the new first
    ASSERT_EQ(logic.Count(), 1);
    EXPECT_EQ(logic.Selected(), 0);
    EXPECT_EQ(logic.EntryText(0), "b");
    // Ticked so that the checks below see a real reset: if the deleted pipe's fields stayed, they
    // would differ from the defaults.
    logic.Fields().UseWarn = true;
    logic.Delete();  // the only one: nothing, and the defaults
    EXPECT_EQ(logic.Selected(), -1);
    EXPECT_EQ(logic.Fields(), TPipeFields{});
    EXPECT_FALSE(logic.WarnButtonEnabled());
    // Drops the questions of the three deletes above, so that the last check sees only what the
    // next Delete asks.
    TakeBoxes();
    logic.Delete();  // without a selection nothing is asked
    EXPECT_THAT(TakeBoxes(), IsEmpty());
}

// Clicks that reach the dialog while its question is open (a box that does
// not block it): the answer still deletes the pipe it named, once.
TEST_F(SettingsLogic, DeleteRemovesThePipeItAskedAboutWhateverHappenedMeanwhile) {
    const char* three =
        "[PipeSet0]\nPipeNO=1\nPipeName=a\n[PipeSet1]\nPipeNO=2\nPipeName=b\n"
        "[PipeSet2]\nPipeNO=3\nPipeName=c\n";
    TQORNSetLogic logic(Context(), Config(three));
    std::function<void()> meanwhile;
    vcl::SetMessageBoxHook([&](const vcl::BoxRequest& r) {
        boxes_.push_back(r);
        // The exchange empties meanwhile before the action runs. The action may open a box itself
        // and come back into this hook; that inner call finds nothing left to run and answers Yes
        // instead of recursing.
        if (auto act = std::exchange(meanwhile, nullptr)) act();
        return vcl::BoxResult::Yes;
    });
    auto names = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < logic.Count(); ++i) out.push_back(logic.EntryText(i));
        return out;
    };

    // When the answer comes, b is selected, but the question named a. With a gone, b moves from 1
    // to 0 and stays selected.
    meanwhile = [&] { logic.Select(1); };  // a click on b behind the question about a
    logic.Delete();
    EXPECT_THAT(names(), ElementsAre("b", "c"));
    EXPECT_EQ(logic.Selected(), 0);
    EXPECT_EQ(logic.Fields().PipeName, "b");

    logic.Select(1);
    meanwhile = [&] { logic.Delete(); };  // a second press of "删除通道", answered first
    // The inner Delete asks about c as well and removes it first. The outer answer then finds its
    // pipe gone and must remove nothing; deleting whatever is selected by then would take b too.
    logic.Delete();
    EXPECT_THAT(names(), ElementsAre("b"));
    EXPECT_EQ(logic.Selected(), 0);
    EXPECT_THAT(TakeBoxes(), ElementsAre("提示|确定要删除通道[a]吗？", "提示|确定要删除通道[c]吗？",
                                         "提示|确定要删除通道[c]吗？"));
}

TEST_F(SettingsLogic, ServiceRunningRefusesOkAndTheCorrectionButEditsGoOn) {
    TVELDARConfig& config = Config(kTwoPipes);
    const std::string before = testing::ReadFile(IniPath());
    Context()->ServiceRunning = 1;
    TQORNSetLogic logic(Context(), config);
    logic.Fields().PipeName = "renamed";
    logic.Select(1);
    EXPECT_EQ(logic.Entry(0).PipeName, "renamed");
    EXPECT_FALSE(logic.Confirm());
    logic.CorrectMonthCount();
    EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("警告|请在停止服务后再修改通道配置！"),
                                         std::string("警告|请停止所有客户端的服务后再更新数据！")));
    EXPECT_EQ(boxes_.size(), 0u);
    // The logic's entries are working copies: entry 0 is renamed there, and the refused Confirm
    // has copied nothing back.
    EXPECT_EQ(config.Pipes().Items(0).PipeName, "one");
    EXPECT_EQ(testing::ReadFile(IniPath()), before);
}

TEST_F(SettingsLogic, ASendingPipeWithoutACarrierBlocksOkAndIsShown) {
    // The second pipe has no carrier but does not send, so it passes. The third and the fourth
    // would both block; a single box and selection 2 show that the check stops at the first.
    TVELDARConfig& config = Config(
        "[PipeSet0]\nPipeNO=1\nPipeName=fine\nUseSend=1\nSendMobile=1\n"
        "[PipeSet1]\nPipeNO=2\nPipeName=none\nUseSend=0\n"
        "[PipeSet2]\nPipeNO=3\nPipeName=blocking\nUseSend=1\n[PipeSet3]\nPipeNO=4\nUseSend=1\n");
    const std::string before = testing::ReadFile(IniPath());
    TQORNSetLogic logic(Context(), config);
    EXPECT_FALSE(logic.Confirm());
    EXPECT_EQ(logic.Selected(), 2);
    EXPECT_EQ(logic.Fields().PipeName, "blocking");
    EXPECT_THAT(TakeBoxes(),
                ElementsAre(std::string("提示|请先选择要发送的手机号码类型再启用发送短信功能！")));
    EXPECT_EQ(testing::ReadFile(IniPath()), before);

    // the carriers unticked on screen count too: the shown pipe is stored first
    logic.Select(0);
    logic.Fields().SendMobile = false;
    // Entry 0 now fails ahead of entry 2, so the selection stays at 0.
    EXPECT_FALSE(logic.Confirm());
    EXPECT_EQ(logic.Selected(), 0);
}

TEST_F(SettingsLogic, WithoutThePlatformConnectionOkShowsTheErrorAndKeepsEverything) {
    TVELDARConfig& config = Config(kTwoPipes);
    const std::string before = testing::ReadFile(IniPath());
    TQORNSetLogic logic(Context(), config);  // the host never opened the platform
    logic.Add();
    EXPECT_FALSE(logic.Confirm());
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Searching with rfind from position 0 is a starts-with test, as the text after the code is
    // not fixed here. 08003 is the SQLSTATE for a connection that does not exist. The wording
    // names the delete, the first statement of a save.
    EXPECT_EQ(boxes[0].rfind("提示|岚禾汇讯通道保存时，删除通道当月发送量信息出错：[08003]", 0), 0u)
        << boxes[0];
    EXPECT_EQ(config.Pipes().Count(), 2);
    EXPECT_EQ(testing::ReadFile(IniPath()), before);
}

TEST_F(SettingsLogic, TheWarningDialogWritesBackWhicheverButtonClosedIt) {
    TQORNSetLogic logic(Context(), Config("[PipeSet0]\nPipeNO=1\nUseWarn=1\nJamWarnContext=\n"));
    int shown = 0;
    // closed with Cancel: the record as it was, an empty text filled in
    logic.EditWarning([&](ui::TWarnSetLogic& warn) {
        ++shown;
        EXPECT_EQ(warn.Pipes().size(), 1u);  // no other channel in use
        EXPECT_TRUE(warn.Ticked(0));
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(logic.Entry(0).JamWarnContext, G("提醒：岚禾汇讯通道阻塞！"));
    // closed with OK
    logic.EditWarning([&](ui::TWarnSetLogic& warn) { warn.Confirm(" 13012340001 ", " full "); });
    EXPECT_EQ(logic.Entry(0).JamWarnPhone, "13012340001");
    EXPECT_EQ(logic.Entry(0).JamWarnContext, "full");

    // the button follows the tick box; disabled it does nothing
    logic.Fields().UseWarn = false;
    logic.EditWarning([&](ui::TWarnSetLogic&) { ++shown; });
    EXPECT_EQ(shown, 1);

    TQORNSetLogic empty(Context(), Config());
    empty.Fields().UseWarn = true;
    empty.EditWarning([&](ui::TWarnSetLogic&) { ++shown; });
    EXPECT_EQ(shown, 1);
    // One box for two refusals: with the tick off EditWarning returns silently, while a tick
    // without any pipe is answered with this message. Neither runs the callback.
    EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("VELDAR|请先新建通道！")));
}

}  // namespace
}  // namespace veldar::test
