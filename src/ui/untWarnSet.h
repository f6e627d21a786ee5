// The jam-warning settings dialog, apart from its widgets: the pipes of the
// platform's other channels to send a warning through, which of them are
// ticked, and the record the dialog gives back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/untQORNConfig.h"
#include "ui/channel_modules.h"

namespace veldar::ui {

// One entry of the pipe list.
struct TPipe {
    std::int32_t ChannelCode = 0;  // 0 for "所有通道"
    std::int32_t PipeNo = 0;
    std::string PipeName;  // code page 936
};

// The two texts the dialog edits (code page 936).
struct TWarnFields {
    std::string Phones;
    std::string Content;
};

class TWarnSetLogic {
  public:
    // Lists "所有通道" and the pipes of `channels`, in their order, and ticks
    // what warnSet.Pipe names. Raises std::runtime_error when a listed pipe
    // number is not an integer.
    TWarnSetLogic(const TWarnSet& warnSet, const std::vector<TChannelPipeList>& channels);

    const std::vector<TPipe>& Pipes() const { return pipes_; }
    bool Ticked(int index) const { return ticked_.at(static_cast<std::size_t>(index)); }

    // What the two edits show when the dialog opens.
    TWarnFields Shown() const;

    // The operator ticked or unticked entry `index`: "所有通道" and single
    // pipes exclude each other.
    void Tick(int index, bool ticked);

    // OK: the record from the edits and the ticked entries, in list order;
    // line breaks of the content become blanks.
    void Confirm(const std::string& phones, const std::string& content);
    // The record as built, or as OK rewrote it.
    const TWarnSet& WarnSet() const { return warnSet_; }

    // The marker an item of the content's popup menu inserts.
    static std::string MarkerOf(const std::string& menuCaption);

  private:
    void TickRecordedPipes();

    TWarnSet warnSet_;
    std::vector<TPipe> pipes_;
    std::vector<bool> ticked_;
};

}  // namespace veldar::ui
