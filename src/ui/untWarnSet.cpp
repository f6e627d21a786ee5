/*
 * Turns the warning record's pipe text into ticks on a list and back. The constructor fills pipes_
 * from the channels, sizes ticked_ to match and ticks the recorded pipes; Tick then keeps the
 * choice consistent until Confirm rewrites the record. Entry 0 stands for all pipes and is
 * recorded as an empty Pipe text.
 */
#include "ui/untWarnSet.h"

#include <stdexcept>

#include "common/format.h"
#include "common/string_mgr.h"
#include "os/ascii.h"
#include "os/text.h"
#include "ui/ui_text.h"

namespace veldar::ui {
namespace {

std::int32_t PipeNumber(const std::string& text) {
    const std::optional<std::int32_t> value = ReadInteger(text);
    if (!value) throw std::runtime_error(Format(GBK("通道列表中的通道编号“%s”不是整数"), text));
    return *value;
}

}  // namespace

TWarnSetLogic::TWarnSetLogic(const TWarnSet& warnSet, const std::vector<TChannelPipeList>& channels)
    : warnSet_(warnSet) {
    pipes_.push_back({0, 0, GBK("所有通道")});
    for (const TChannelPipeList& channel : channels) {
        const int count = TStringMgr::CountItems(";", channel.Text);
        for (int k = 1; k <= count; ++k) {
            const std::string item = TStringMgr::GetItem(";", channel.Text, k, true);
            // an empty item names no pipe
            if (os::Trim(item).empty()) continue;
            // For channel 3 the text "1,A;2,B" adds the entries {3, 1, "A"} and {3, 2, "B"}.
            pipes_.push_back({channel.ChannelCode, PipeNumber(TStringMgr::GetItem(",", item, 1, true)),
                              TStringMgr::GetItem(",", item, 2, true)});
        }
    }
    // Sized only once the list is complete, since both vectors share one index.
    ticked_.assign(pipes_.size(), false);
    TickRecordedPipes();
}

void TWarnSetLogic::TickRecordedPipes() {
    const std::string pipe = os::Trim(warnSet_.Pipe);
    if (pipe.empty()) {
        ticked_[0] = true;
        return;
    }
    const int count = TStringMgr::CountItems(";", pipe);
    for (int k = 1; k <= count; ++k) {
        const std::string item = os::Trim(TStringMgr::GetItem(";", pipe, k, true));
        // an empty item ("3,1;;3,2;") is passed over, the items after it still count
        if (item.empty()) continue;
        const std::size_t comma = item.find(',');
        const std::int32_t channel = IntegerOr(item.substr(0, comma), 0);
        // An item without a comma gets pipe number 0.
        const std::int32_t pipeNo = comma == std::string::npos ? 0 : IntegerOr(item.substr(comma + 1), 0);
        // Starts at 1 so that a recorded "0,0" cannot tick the entry for all pipes.
        for (std::size_t i = 1; i < pipes_.size(); ++i) {
            if (pipes_[i].ChannelCode == channel && pipes_[i].PipeNo == pipeNo) {
                ticked_[i] = true;
                break;
            }
        }
    }
}

TWarnFields TWarnSetLogic::Shown() const {
    return {os::Trim(warnSet_.Phones), os::Trim(warnSet_.Content)};
}

void TWarnSetLogic::Tick(int index, bool ticked) {
    // at() checks the index for the unchecked accesses below. Unticking leaves the other entries
    // as they are.
    ticked_.at(static_cast<std::size_t>(index)) = ticked;
    if (!ticked) return;
    if (pipes_[static_cast<std::size_t>(index)].ChannelCode == 0) {
        for (std::size_t i = 0; i < ticked_.size(); ++i)
            if (i != static_cast<std::size_t>(index)) ticked_[i] = false;
    } else {
        ticked_[0] = false;
    }
}

void TWarnSetLogic::Confirm(const std::string& phones, const std::string& content) {
    warnSet_.Phones = os::Trim(phones);
    // QORN.ini holds one line per value: a line break of the text becomes a blank
    warnSet_.Content = TStringMgr::ReplaceAll(
        TStringMgr::ReplaceAll(TStringMgr::ReplaceAll(os::Trim(content), "\r\n", " "), "\r", " "), "\n", " ");
    warnSet_.Pipe.clear();
    // Skips entry 0, whose tick is expressed by the empty text. Ticked pipes 1 and 2 of channel 3
    // give "3,1;3,2;".
    for (std::size_t i = 1; i < pipes_.size(); ++i)
        if (ticked_[i])
            warnSet_.Pipe +=
                std::to_string(pipes_[i].ChannelCode) + "," + std::to_string(pipes_[i].PipeNo) + ";";
}

// Returns the marker with its brackets: "Pipe<no>" has them at 4 and 7, so four characters,
// "<no>", are cut out. A caption without a complete pair gives an empty text.
std::string TWarnSetLogic::MarkerOf(const std::string& menuCaption) {
    const std::size_t open = TStringMgr::Find(menuCaption, "<");
    if (open == std::string::npos) return {};
    const std::size_t close = TStringMgr::Find(menuCaption, ">", open);
    if (close == std::string::npos) return {};
    return menuCaption.substr(open, close - open + 1);
}

}  // namespace veldar::ui
