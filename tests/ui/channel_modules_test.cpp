// The other channels' pipe lists, read from two fake channel modules built
// beside this test program (the host executable here).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "os/paths.h"
#include "support/platform.h"
#include "ui/channel_modules.h"
#include "ui/untWarnSet.h"

namespace veldar::test {
namespace {

using ui::ReadChannelPipeLists;

class ChannelModules : public DialogTest {
  protected:
    // The base class assigns settings_ as a whole, so it must run first or it would overwrite the
    // values set here. The records are built from settings_ at the first Context() call, so a test
    // sets its switches before calling Lists().
    void SetUp() override {
        DialogTest::SetUp();
        SetEnv("VELDAR_FAKE_TESSAR_PIPES", "1,t1;2,t2");
        UnsetEnv("VELDAR_FAKE_TESSAR_FILL");
        settings_.operatorCode = "op7";
        settings_.ownChannelPipes = G("1,本地");
    }
    void TearDown() override {
        UnsetEnv("VELDAR_FAKE_TESSAR_PIPES");
        UnsetEnv("VELDAR_FAKE_TESSAR_FILL");
        DialogTest::TearDown();
    }
    // Flattens the result into pairs of channel code and text, which compare and print without
    // help from the test.
    std::vector<std::pair<int, std::string>> Lists(const std::string& folder = os::HostExecutableDir()) {
        std::vector<std::pair<int, std::string>> out;
        for (const ui::TChannelPipeList& l : ReadChannelPipeLists(Context(), folder))
            out.emplace_back(l.ChannelCode, l.Text);
        return out;
    }
};

using Lists_t = std::vector<std::pair<int, std::string>>;

TEST_F(ChannelModules, ChannelsInUseGiveTheirListsInTableOrder) {
    for (bool& on : settings_.channelInUse) on = true;
    // KELPIN and OSTRAL are not installed: they contribute nothing
    EXPECT_EQ(Lists(), (Lists_t{{1, G("1,本地")}, {3, "1,t1;2,t2"}, {5, "4,op7-four;6,six;"}}));

    // from a folder without the libraries only the built-in channel is left
    EXPECT_EQ(Lists("/nonexistent/"), (Lists_t{{1, G("1,本地")}}));
}

TEST_F(ChannelModules, ASwitchedOffChannelIsNotAsked) {
    settings_.channelInUse[VELDAR_SWITCH_MORAVA] = true;
    EXPECT_EQ(Lists(), (Lists_t{{5, "4,op7-four;6,six;"}}));
    // The records already exist by now, so the change is made in the context itself and not in
    // settings_. Without a switch table no channel counts as in use.
    Context()->ModuleSwitches = nullptr;
    EXPECT_EQ(Lists(), Lists_t{});
}

TEST_F(ChannelModules, AListIsReadNoFurtherThanTheBuffer) {
    settings_.channelInUse[VELDAR_SWITCH_TESSAR] = true;
    // A text as long as the buffer leaves no room for a terminating zero, so the reader has to
    // stop by length.
    SetEnv("VELDAR_FAKE_TESSAR_FILL", std::to_string(ui::kPipeListBufferSize));
    const Lists_t lists = Lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].second, std::string(ui::kPipeListBufferSize, '7'));
}

TEST_F(ChannelModules, TheWarningDialogOffersTheModulesPipes) {
    settings_.channelInUse[VELDAR_SWITCH_TESSAR] = true;
    settings_.channelInUse[VELDAR_SWITCH_MORAVA] = true;
    ui::TWarnSetLogic w({"", "", "5,6;3,2;"}, ReadChannelPipeLists(Context(), os::HostExecutableDir()));
    std::vector<std::string> names;
    for (const ui::TPipe& p : w.Pipes()) names.push_back(os::Cp936ToUtf8(p.PipeName));
    EXPECT_THAT(names, ::testing::ElementsAre("所有通道", "t1", "t2", "op7-four", "six"));
    // Row 0 stands for all pipes, rows 1 and 2 are channel 3's pipes 1 and 2, and rows 3 and 4 are
    // channel 5's pipes 4 and 6. "5,6;3,2;" therefore ticks rows 4 and 2, whatever its order.
    EXPECT_TRUE(w.Ticked(2) && w.Ticked(4));
    EXPECT_FALSE(w.Ticked(0) || w.Ticked(1) || w.Ticked(3));
}

}  // namespace
}  // namespace veldar::test
