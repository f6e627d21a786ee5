/*
 * Lets the operator edit copies of the configured pipes and, on OK, writes them to the platform's
 * database and the configuration. Values go from a copy into fields_ through FieldsOf and come
 * back through StoreFields; current_ points to the copy that fields_ was loaded from, selected_ is
 * the position in the list. ShowSelected stores before it loads, so edits must be in fields_
 * before the selection changes. copies_ and texts_ share one index and must grow and shrink
 * together. Statements run through Platform(), on a connection borrowed from the host.
 */
#include "ui/untQORNSet.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "ado/ado.h"
#include "common/codes.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "os/ascii.h"
#include "os/paths.h"
#include "os/text.h"
#include "ui/channel_modules.h"
#include "ui/ui_text.h"
#include "ui/untWarnSet.h"
#include "vcl/application.h"
#include "vcl/message_box.h"

namespace veldar::ui {
namespace {

// The question marks are filled in the order of the AddParam calls, so a change to a statement's
// parameters must be made at its call site too.
constexpr const char* kDeleteLimits = "delete from tsms_pipeset where c_pipe = ?";
constexpr const char* kInsertLimits =
    "insert into tsms_pipeset\r(c_pipe,c_childpipe,l_timeout,l_subcnt,l_monthmax)\rvalues\r(?,?,?,?,?)";
constexpr const char* kMonthCount =
    "select count(*) from tsms_send_archive t1 where  c_pipe = ? and c_childpipe = ? and c_senddate like "
    "to_char(sysdate,'yyyy-mm-%')";
constexpr const char* kCorrectCount =
    "update tsms_pipesendinfo\rset L_hassendcnt = ? where c_pipe = ? and c_childpipe = ?";
constexpr const char* kResetAllowance =
    "delete from tsms_sendthread_status where c_pipe = ? and c_childpipe = ?";

// The text must already be in code page 936, while the caption is a UTF-8 literal converted here.
void Box(const std::string& text, const char* captionUtf8, vcl::BoxIcon icon) {
    vcl::ShowMessageBox(text, os::Utf8ToCp936(captionUtf8), icon, vcl::BoxButtons::Ok);
}

// Changes one bit and keeps the others: 5 with bit 1 set becomes 7, and 7 with bit 0 cleared
// becomes 6.
void SetBit(std::uint8_t& bits, int bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    bits = static_cast<std::uint8_t>(on ? (bits | mask) : (bits & ~mask));
}

TPipeFields FieldsOf(const TVELDARItem& p) {
    TPipeFields f;
    f.PipeNo = std::to_string(p.PipeNo);
    f.PipeName = p.PipeName;
    f.ConnStr = p.ConnStr;
    f.QueueMax = std::to_string(p.QueueLength);
    f.FetchCnt = std::to_string(p.FetchCnt);
    f.ThreadCnt = std::to_string(p.SendThreadCnt);
    f.FetchSep = std::to_string(p.FetchSep);
    // A version that is neither of the two leaves both flags false, which StoreFields takes as
    // "keep the version".
    f.Version10 = p.Version == 0;
    f.Version13 = IsInterface13(p.Version);
    f.SendId = p.SendId;
    f.XTBS = p.XTBS;
    f.MonthMax = std::to_string(p.MonthMax);
    f.TimeOut = std::to_string(p.TimeOut);
    f.SubCnt = std::to_string(p.SubCnt);
    f.UseWarn = p.UseWarn;
    f.SendMobile = p.SendMobile;
    f.SendUnicome = p.SendUnicome;
    f.SendTelecom = p.SendTelecom;
    // UseLong holds one bit per carrier: 5 means long messages for mobile and telecom but not for
    // unicom.
    f.LongMobile = (p.UseLong & 1) != 0;
    f.LongUnicom = (p.UseLong & 2) != 0;
    f.LongTelecom = (p.UseLong & 4) != 0;
    f.UseSend = p.UseSend;
    f.UseReceive = p.UseReceive;
    f.ProcessFail = p.ProcessFail;
    return f;
}

}  // namespace

TQORNSetLogic::TQORNSetLogic(THostContext* ctx, TVELDARConfig& config) : ctx_(ctx), config_(config) {
    const THostPlatformConnection* host =
        ctx && ctx->DataModule ? ctx->DataModule->PlatformConnection : nullptr;
    // Without an open host connection platform_ stays null and the pipes can still be shown;
    // Platform() raises once a statement needs it.
    if (host && host->OdbcConnection)
        platform_ = ado::Connection::Borrow(host->OdbcConnection,
                                            host->ConnectionString ? host->ConnectionString : "");
    const TVELDAR& pipes = config_.Pipes();
    for (int i = 0; i < pipes.Count(); ++i) {
        copies_.push_back(std::make_unique<TVELDARItem>(pipes.Items(i)));
        texts_.push_back(pipes.Items(i).PipeName);
    }
    if (!copies_.empty()) selected_ = 0;
    ShowSelected();
}

// Defined here because the header only declares ado::Connection, and unique_ptr needs the complete
// type to delete it.
TQORNSetLogic::~TQORNSetLogic() = default;

// An index outside the list counts as no selection.
void TQORNSetLogic::Select(int index) {
    selected_ = index >= 0 && index < Count() ? index : -1;
    ShowSelected();
}

void TQORNSetLogic::ShowSelected() {
    if (selected_ < 0) {
        fields_ = TPipeFields{};
        return;
    }
    // The edits belong to the pipe shown until now, not to the one just selected. current_ is null
    // after construction and after Delete, when there is nothing to store.
    if (current_) StoreFields(*current_);
    ShowPipe(selected_);
}

// Loads a pipe without storing fields_ first. The copies live on the heap, so current_ stays valid
// when copies_ reallocates.
void TQORNSetLogic::ShowPipe(int index) {
    current_ = copies_.at(static_cast<std::size_t>(index)).get();
    fields_ = FieldsOf(*current_);
}

// Text that is not an integer falls back to the default that a new pipe has, so "abc" as the fetch
// count stores 500. PipeNo is not read back: editing its text does not renumber the pipe.
void TQORNSetLogic::StoreFields(TVELDARItem& p) const {
    const TPipeFields& f = fields_;
    p.PipeName = os::Trim(f.PipeName);
    p.ConnStr = f.ConnStr;
    p.QueueLength = IntegerOr(f.QueueMax, 0);
    p.FetchCnt = IntegerOr(f.FetchCnt, 500);
    p.SendThreadCnt = IntegerOr(f.ThreadCnt, 1);
    p.FetchSep = IntegerOr(f.FetchSep, 60);
    if (f.Version10) {
        p.Version = 0;
    } else if (f.Version13) {
        p.Version = kInterface13Version;
    }
    p.SendId = os::Trim(f.SendId);
    p.XTBS = os::Trim(f.XTBS);
    p.MonthMax = IntegerOr(f.MonthMax, 0);
    p.TimeOut = IntegerOr(f.TimeOut, 10);
    p.SubCnt = IntegerOr(f.SubCnt, 5);
    p.UseWarn = f.UseWarn;
    p.SendMobile = f.SendMobile;
    p.SendUnicome = f.SendUnicome;
    p.SendTelecom = f.SendTelecom;
    SetBit(p.UseLong, 0, f.LongMobile);
    SetBit(p.UseLong, 1, f.LongUnicom);
    SetBit(p.UseLong, 2, f.LongTelecom);
    p.UseSend = f.UseSend;
    p.UseReceive = f.UseReceive;
    p.ProcessFail = f.ProcessFail;
}

// Fills gaps first: with pipes 1, 2 and 4 it returns 3. The loop ends at Count() + 1 at the
// latest, since the list cannot hold all the numbers up to there.
int TQORNSetLogic::NextPipeNo() const {
    for (int k = 1;; ++k) {
        bool used = false;
        for (const auto& copy : copies_) used = used || copy->PipeNo == k;
        if (!used) return k;
    }
}

void TQORNSetLogic::Add() {
    auto p = std::make_unique<TVELDARItem>();
    p->PipeNo = NextPipeNo();
    p->PipeName = Format(GBK("岚禾汇讯通道[%d]"), p->PipeNo);
    p->SendThreadCnt = 1;
    // With all carriers set, sending can be switched on without failing the carrier check in
    // Confirm.
    p->SendMobile = p->SendUnicome = p->SendTelecom = true;
    p->FetchCnt = 500;
    p->FetchSep = 60;
    p->TimeOut = 10;
    p->SubCnt = 5;
    p->JamWarnContext = GBK("提醒：岚禾汇讯通道堵塞！");
    // The name is read before the move below empties p.
    texts_.push_back(p->PipeName);
    copies_.push_back(std::move(p));
    selected_ = Count() - 1;
    // This also stores the edits of the pipe shown before the new one is loaded.
    ShowSelected();
}

void TQORNSetLogic::Delete() {
    if (selected_ < 0) return;
    const TVELDARItem* doomed = copies_[static_cast<std::size_t>(selected_)].get();
    if (vcl::ShowMessageBox(Format(GBK("确定要删除通道[%s]吗？"), doomed->PipeName), os::Utf8ToCp936("提示"),
                            vcl::BoxIcon::Information, vcl::BoxButtons::YesNo) != vcl::BoxResult::Yes)
        return;
    // The pipe asked about, wherever the list stands now: the answer may come
    // after other clicks have moved the selection or removed that pipe.
    const auto at =
        std::find_if(copies_.begin(), copies_.end(),
                     [doomed](const std::unique_ptr<TVELDARItem>& copy) { return copy.get() == doomed; });
    if (at == copies_.end()) return;
    // Keeps ShowSelected from storing fields_ into the copy erased below.
    current_ = nullptr;
    const int removed = static_cast<int>(at - copies_.begin());
    copies_.erase(copies_.begin() + removed);
    texts_.erase(texts_.begin() + removed);
    // Selects the entry before the removed one: removing 2 selects 1. Removing 0 selects the new
    // first entry, or gives -1 when the list is now empty.
    selected_ = removed == 0 && !copies_.empty() ? 0 : removed - 1;
    ShowSelected();
}

// Raises instead of returning null, so it must be called inside a try block, as the callers here
// do directly or around MonthCount.
ado::Connection& TQORNSetLogic::Platform() {
    if (!platform_) throw ado::AdoError("08003", GBK("主机没有打开的客服数据库连接"));
    return *platform_;
}

bool TQORNSetLogic::Confirm() {
    if (ctx_ && ctx_->ServiceRunning) {
        Box(GBK("请在停止服务后再修改通道配置！"), "警告", vcl::BoxIcon::Warning);
        return false;
    }
    // The edits of the pipe on screen are still only in fields_, and the check below reads the
    // copies.
    if (selected_ >= 0) StoreFields(*copies_[static_cast<std::size_t>(selected_)]);
    for (int i = 0; i < Count(); ++i) {
        const TVELDARItem& p = *copies_[static_cast<std::size_t>(i)];
        // A pipe that sends needs at least one carrier. The first one without is selected and
        // shown, and neither the database nor config_ has been changed yet.
        if (p.UseSend && !p.SendMobile && !p.SendUnicome && !p.SendTelecom) {
            selected_ = i;
            ShowPipe(i);
            Box(GBK("请先选择要发送的手机号码类型再启用发送短信功能！"), "提示", vcl::BoxIcon::Information);
            return false;
        }
    }
    try {
        ado::Query query(Platform());
        // Removes the limits of the whole channel, so rows of deleted pipes go too and the inserts
        // below do not add to old ones.
        query.SetSql(kDeleteLimits);
        query.AddParam(std::string(kChannelCode));
        query.ExecSQL();
    } catch (const std::exception& e) {
        Box(Format(GBK("岚禾汇讯通道保存时，删除通道当月发送量信息出错：%s"), e.what()), "提示",
            vcl::BoxIcon::None);
        return false;
    }
    TVELDAR& pipes = config_.Pipes();
    pipes.Clear();
    // Rebuilds the configured pipes in list order with one limits row each. The channel code and
    // pipe number are bound as text, the three limits as integers.
    for (const auto& copy : copies_) {
        TVELDARItem& item = pipes.Add();
        item.Assign(*copy);
        try {
            ado::Query query(Platform());
            query.SetSql(kInsertLimits);
            query.AddParam(std::string(kChannelCode));
            query.AddParam(std::to_string(item.PipeNo));
            query.AddParam(ado::BoundValue::Int(item.TimeOut));
            query.AddParam(ado::BoundValue::Int(item.SubCnt));
            query.AddParam(ado::BoundValue::Int(item.MonthMax));
            query.ExecSQL();
        } catch (const std::exception& e) {
            Box(Format(GBK("岚禾汇讯通道保存时，插入每个子通道的当月发送最大值出错：%s"), e.what()), "提示",
                vcl::BoxIcon::None);
            return false;
        }
    }
    // Reached only after each insert has succeeded.
    config_.Save();
    return true;
}

// Counts the archive rows of one pipe of this channel. Errors pass to the caller, which words the
// message.
std::int64_t TQORNSetLogic::MonthCount(const TVELDARItem& pipe) {
    ado::Query query(Platform());
    query.SetSql(kMonthCount);
    query.AddParam(std::string(kChannelCode));
    query.AddParam(std::to_string(pipe.PipeNo));
    query.Open();
    return query.FieldByIndex(0).AsInt64();
}

void TQORNSetLogic::QueryMonthCount() {
    if (selected_ < 0) return;
    const TVELDARItem& pipe = *copies_[static_cast<std::size_t>(selected_)];
    vcl::WaitCursor cursor;
    try {
        const std::int64_t count = MonthCount(pipe);
        // The normal cursor must be back before the box opens, as the box waits for the operator.
        cursor.Restore();
        Box(Format(GBK("本月已发送短信数量[%d]条"), count), "提示", vcl::BoxIcon::Information);
    } catch (const std::exception& e) {
        cursor.Restore();
        const std::string text = Format(GBK("查询本月已发送的短信数量出错：%s"), e.what());
        Box(text, "提示", vcl::BoxIcon::None);
        LogToFile(ctx_ ? ctx_->Log : nullptr, text);
    }
}

// Works in three steps: count the archive, write that count to the pipe's row, then delete the
// pipe's send thread status. It is refused while the service runs.
void TQORNSetLogic::CorrectMonthCount() {
    if (ctx_ && ctx_->ServiceRunning) {
        Box(GBK("请停止所有客户端的服务后再更新数据！"), "警告", vcl::BoxIcon::Warning);
        return;
    }
    if (selected_ < 0) return;
    const TVELDARItem& pipe = *copies_[static_cast<std::size_t>(selected_)];
    TLogWriter* log = ctx_ ? ctx_->Log : nullptr;
    vcl::WaitCursor cursor;
    auto report = [&](const std::string& text) {
        cursor.Restore();
        Box(text, "提示", vcl::BoxIcon::None);
        LogToFile(log, text);
    };
    std::int64_t count = 0;
    try {
        count = MonthCount(pipe);
    } catch (const std::exception& e) {
        report(Format(GBK("查询本月已发送的短信数量出错：%s"), e.what()));
        // Stops before the update, which would otherwise write the initial 0 as the sent count.
        return;
    }
    try {
        ado::Query query(Platform());
        query.SetSql(kCorrectCount);
        query.AddParam(ado::BoundValue::Int(count));
        query.AddParam(std::string(kChannelCode));
        query.AddParam(std::to_string(pipe.PipeNo));
        query.ExecSQL();
    } catch (const std::exception& e) {
        report(Format(GBK("更新本月已发送的短信数量出错：%s"), e.what()));
    }
    // Starts as the bare SQL so that the log has a statement even if the query fails before
    // Describe() gives the one with its parameters.
    std::string statement = kResetAllowance;
    try {
        ado::Query query(Platform());
        query.SetSql(kResetAllowance);
        query.AddParam(std::string(kChannelCode));
        query.AddParam(std::to_string(pipe.PipeNo));
        statement = query.Describe();
        query.ExecSQL();
    } catch (const std::exception& e) {
        cursor.Restore();
        const std::string text = Format(GBK("删除通道发送线程发送状态信息出错：%s"), e.what());
        LogToFile(log, text);
        LogToFile(log, statement);
        Box(text, "提示", vcl::BoxIcon::None);
        return;
    }
    cursor.Restore();
    Box(GBK("更新已发短信数量数据成功！"), "提示", vcl::BoxIcon::Information);
}

void TQORNSetLogic::EditWarning(const WarnDialogRunner& run) {
    // Tests the tick in fields_, which may not have been stored in the copy yet.
    if (!WarnButtonEnabled()) return;
    if (selected_ < 0) {
        vcl::ShowMessageBox(GBK("请先新建通道！"), "VELDAR", vcl::BoxIcon::None, vcl::BoxButtons::Ok);
        return;
    }
    TVELDARItem& pipe = *copies_[static_cast<std::size_t>(selected_)];
    TWarnSetLogic warn(pipe.WarnSet(), ReadChannelPipeLists(ctx_, os::HostExecutableDir()));
    run(warn);
    // Closed without OK, the logic still holds the record it was built with, so no edits reach the
    // pipe. Otherwise the result goes into the working copy, and the configuration gets it in
    // Confirm.
    pipe.SetWarnSet(warn.WarnSet());
    if (pipe.JamWarnContext.empty()) pipe.JamWarnContext = GBK("提醒：岚禾汇讯通道阻塞！");
}

}  // namespace veldar::ui
