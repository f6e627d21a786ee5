// The jam-warning dialog's logic: the pipe list of the other channels, its
// ticking rules, and the record OK writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "dialog_fixture.h"
#include "ui/untWarnSet.h"
#include "ui/warn_set_form.h"

namespace veldar::test {
namespace {

using ui::TChannelPipeList;
using ui::TWarnSetLogic;

const std::vector<TChannelPipeList> kChannels = {
    {1, G(" 1,本地一;2,本地二; ")},
    {3, "1,a;2,b;7,c"},
};

std::vector<int> TickedIndexes(const TWarnSetLogic& w) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(w.Pipes().size()); ++i)
        if (w.Ticked(i)) out.push_back(i);
    return out;
}

TEST(WarnSetLogic, ListsAllPipesFirstThenEachChannelInOrder) {
    TWarnSetLogic w({"", "", ""}, kChannels);
    ASSERT_EQ(w.Pipes().size(), 6u);
    EXPECT_EQ(w.Pipes()[0].PipeName, G("所有通道"));
    EXPECT_EQ(w.Pipes()[0].ChannelCode, 0);
    EXPECT_EQ(w.Pipes()[2].PipeName, G("本地二"));
    EXPECT_EQ(w.Pipes()[2].PipeNo, 2);
    EXPECT_EQ(w.Pipes()[5].ChannelCode, 3);
    EXPECT_EQ(w.Pipes()[5].PipeNo, 7);
    EXPECT_EQ(w.Pipes()[5].PipeName, "c");

    // empty items name no pipe; a pipe number that is not an integer is an error
    EXPECT_EQ(TWarnSetLogic({}, {{3, "1,a;;2,b;"}}).Pipes().size(), 3u);
    EXPECT_EQ(TWarnSetLogic({}, {{3, ""}}).Pipes().size(), 1u);
    EXPECT_THROW(TWarnSetLogic({}, {{3, "1,a;x,b"}}), std::runtime_error);
    EXPECT_THROW(TWarnSetLogic({}, {{3, ",nameless"}}), std::runtime_error);
}

TEST(WarnSetLogic, TicksWhatTheRecordNames) {
    struct Case {
        const char* pipe;
        std::vector<int> ticked;
    } cases[] = {
        {"", {0}},
        {"  ", {0}},
        {"3,1;3,2;", {3, 4}},
        {"3,2;3,1;", {3, 4}},
        {"3,1;;3,2;", {3, 4}},  // an empty item does not end the ticking
        {" 3 , 7 ;1,2", {2, 5}},
        {"3,9;5,1;", {}},  // pipes gone or channels switched off
        {"x,1;3,y;", {}},  // read as 0: nothing has channel or pipe 0 but "所有通道"
    };
    for (const Case& c : cases) {
        TWarnSetLogic w({"", "", c.pipe}, kChannels);
        EXPECT_EQ(TickedIndexes(w), c.ticked) << c.pipe;
    }
}

TEST(WarnSetLogic, AllPipesAndSinglePipesExcludeEachOther) {
    TWarnSetLogic w({"", "", ""}, kChannels);
    w.Tick(3, true);
    w.Tick(5, true);
    EXPECT_EQ(TickedIndexes(w), (std::vector<int>{3, 5}));
    w.Tick(0, true);
    EXPECT_EQ(TickedIndexes(w), std::vector<int>{0});
    w.Tick(1, true);
    w.Tick(1, false);  // unticking changes nothing else
    EXPECT_EQ(TickedIndexes(w), std::vector<int>{});
    w.Confirm("", "");
    EXPECT_EQ(w.WarnSet().Pipe, "");
    EXPECT_EQ(TickedIndexes(TWarnSetLogic(w.WarnSet(), kChannels)), std::vector<int>{0});
}

TEST(WarnSetLogic, OkWritesTheTickedPipesInListOrderAndTrimsTheTexts) {
    TWarnSetLogic w({" 130 ", " text ", "3,2;3,1;5,4;"}, kChannels);
    EXPECT_EQ(w.Shown().Phones, "130");
    EXPECT_EQ(w.Shown().Content, "text");
    // until OK the record is the one the dialog was built with (Cancel)
    EXPECT_EQ(w.WarnSet().Pipe, "3,2;3,1;5,4;");
    w.Tick(2, true);
    w.Confirm(" 13012340001;13012340002 ", G("\n  堵了<c_time> \n"));
    EXPECT_EQ(w.WarnSet().Phones, "13012340001;13012340002");
    EXPECT_EQ(w.WarnSet().Content, G("堵了<c_time>"));
    // the pair of a switched-off channel is dropped
    EXPECT_EQ(w.WarnSet().Pipe, "1,2;3,1;3,2;");

    // the settings file holds one line per value
    w.Confirm("", G("第一行\r\n第二行\n第三\r行"));
    EXPECT_EQ(w.WarnSet().Content, G("第一行 第二行 第三 行"));

    TWarnSetLogic all({"", "", ""}, kChannels);
    all.Confirm("", "");
    EXPECT_EQ(all.WarnSet().Pipe, "");
}

TEST(WarnSetLogic, MenuItemsInsertTheirMarkers) {
    std::vector<std::string> markers;
    for (const auto& row : ui::TWarnSetForm::Rows())
        if (row.control.kind == ui::ControlKind::MenuItem)
            markers.push_back(TWarnSetLogic::MarkerOf(G(row.control.caption)));
    EXPECT_EQ(markers, (std::vector<std::string>{"<c_time>", "<c_sendcnt>"}));
    EXPECT_EQ(TWarnSetLogic::MarkerOf("no marker"), "");
}

}  // namespace
}  // namespace veldar::test
