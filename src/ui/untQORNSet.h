// The channel settings dialog, apart from its widgets: working copies of the
// pipes, what the controls show, and what each button does. A widget layer
// puts the operator's edits into Fields() before it calls an action and shows
// Fields() and the list again afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/untQORNConfig.h"
#include "veldar/host_records.h"

namespace veldar::ado {
class Connection;
}

namespace veldar::ui {

class TWarnSetLogic;

// The controls' contents (code page 936); a default object holds what they
// show when no pipe is selected.
struct TPipeFields {
    std::string PipeNo;
    std::string PipeName;
    std::string ConnStr;
    std::string QueueMax = "0";
    std::string FetchCnt = "500";
    std::string ThreadCnt = "1";
    std::string FetchSep = "60";
    bool Version10 = true;
    bool Version13 = false;
    std::string SendId;
    std::string XTBS;
    std::string MonthMax = "0";
    std::string TimeOut = "10";
    std::string SubCnt = "5";
    bool UseWarn = false;
    bool SendMobile = true;
    bool SendUnicome = true;
    bool SendTelecom = true;
    // "长短信" ticked per carrier (else "普通短信")
    bool LongMobile = false;
    bool LongUnicom = false;
    bool LongTelecom = false;
    bool UseSend = false;
    bool UseReceive = false;
    bool ProcessFail = false;

    bool operator==(const TPipeFields&) const = default;
};

// Shows the jam-warning dialog over the logic given, modally, and returns
// when the operator has closed it.
using WarnDialogRunner = std::function<void(TWarnSetLogic&)>;

class TQORNSetLogic {
  public:
    // Working copies of the configured pipes, the first one shown. Statements
    // run on the host's own platform connection.
    TQORNSetLogic(THostContext* ctx, TVELDARConfig& config);
    ~TQORNSetLogic();
    TQORNSetLogic(const TQORNSetLogic&) = delete;
    TQORNSetLogic& operator=(const TQORNSetLogic&) = delete;

    TPipeFields& Fields() { return fields_; }
    const TPipeFields& Fields() const { return fields_; }
    bool WarnButtonEnabled() const { return fields_.UseWarn; }

    int Count() const { return static_cast<int>(copies_.size()); }
    const std::string& EntryText(int index) const { return texts_.at(static_cast<std::size_t>(index)); }
    const TVELDARItem& Entry(int index) const { return *copies_.at(static_cast<std::size_t>(index)); }
    int Selected() const { return selected_; }  // -1: none

    // A click in the list, or an arrow key that moved its selection there.
    void Select(int index);
    void Add();
    void Delete();
    // OK; true when the dialog closes.
    bool Confirm();
    // "查 询": this month's sent messages of the selected pipe.
    void QueryMonthCount();
    // "更 新": the platform's sent count of the selected pipe from its archive.
    void CorrectMonthCount();
    // "提醒短信设置".
    void EditWarning(const WarnDialogRunner& run);

    // The smallest pipe number from 1 up that no entry has.
    int NextPipeNo() const;

  private:
    void ShowSelected();
    void ShowPipe(int index);
    void StoreFields(TVELDARItem& copy) const;
    ado::Connection& Platform();
    std::int64_t MonthCount(const TVELDARItem& pipe);

    THostContext* ctx_;
    TVELDARConfig& config_;
    std::unique_ptr<ado::Connection> platform_;
    std::vector<std::unique_ptr<TVELDARItem>> copies_;
    std::vector<std::string> texts_;
    TVELDARItem* current_ = nullptr;
    int selected_ = -1;
    TPipeFields fields_;
};

}  // namespace veldar::ui
