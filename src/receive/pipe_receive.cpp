// The receive side as the host sees it: built at once, polled, ended and
// freed through the receive exports.
#include <numeric>

#include "common/format.h"
#include "common/log_writer.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"

namespace veldar {

TPipeReceive::TPipeReceive(THostContext* ctx, int pipeCount)
    : HostContext(ctx),
      UpCounts(static_cast<size_t>(pipeCount), 0),
      FailCounts(static_cast<size_t>(pipeCount), 0) {}

void TPipeReceive::Build(TVELDAR& pipes) {
    // Any other failure ends the building silently; what was built keeps running.
    try {
        for (int i = 0; i < pipes.Count(); ++i) {
            TVELDARItem& config = pipes.Items(i);
            if (config.UseReceive) {
                auto& item = Items.emplace_back(std::make_unique<TPipeReceiveItem>());
                try {
                    item->Thread = std::make_unique<TReceiveThread>(HostContext, config);
                } catch (const std::exception& e) {
                    if (HostContext)
                        LogError(HostContext->Log, Format(GBK("创建岚禾汇讯通道%d接收短信线程出错: %s"),
                                                          config.PipeNo, e.what()));
                }
            }
            UpCounts.at(static_cast<size_t>(i)) = 0;
            FailCounts.at(static_cast<size_t>(i)) = 0;
        }
    } catch (...) {
    }
}

bool TPipeReceive::Running() const {
    try {
        for (const auto& item : Items)
            if (item->Thread && item->Thread->State.load() != WorkerState::Finished) return true;
    } catch (...) {
        return true;
    }
    return false;
}

namespace {

// Copies each thread's counter into its item and slot; an item that fails
// keeps its slot. The sum of the slots.
template <class ThreadCount, class ItemCount>
std::int32_t Total(std::vector<std::unique_ptr<TPipeReceiveItem>>& items, std::vector<std::int32_t>& slots,
                   ThreadCount threadCount, ItemCount itemCount) {
    for (size_t j = 0; j < items.size(); ++j) {
        try {
            TPipeReceiveItem& item = *items[j];
            if (item.Thread) itemCount(item) = threadCount(*item.Thread).load();
            slots.at(j) = itemCount(item);
        } catch (...) {
        }
    }
    return std::accumulate(slots.begin(), slots.end(), 0);
}

}  // namespace

std::int32_t TPipeReceive::UpTotal() {
    return Total(
        Items, UpCounts, [](TReceiveThread & t) -> auto& { return t.UpCount; },
        [](TPipeReceiveItem & i) -> auto& { return i.UpCount; });
}

std::int32_t TPipeReceive::FailTotal() {
    return Total(
        Items, FailCounts, [](TReceiveThread & t) -> auto& { return t.FailCount; },
        [](TPipeReceiveItem & i) -> auto& { return i.FailCount; });
}

void TPipeReceive::EndAll() {
    for (const auto& item : Items) {
        try {
            if (item->Thread) item->Thread->Terminate();
        } catch (...) {
        }
    }
}

void TPipeReceive::FreeThreads() {
    for (const auto& item : Items) item->Thread.reset();  // each waits for its thread's end
}

namespace receive {
namespace {

// Plain values: Shutdown runs from the unload hook, after static destructors.
TPipeReceive* pipeReceive = nullptr;
std::int32_t lastUpCount = 0;
std::int32_t lastFailCount = 0;

}  // namespace

void Start(THostContext* ctx, TVELDAR& pipes) {
    // The host starts the side only when none exists; a second start would
    // lose the threads of the first.
    if (pipeReceive != nullptr) return;
    try {
        pipeReceive = new TPipeReceive(ctx, pipes.Count());
        pipeReceive->Build(pipes);
    } catch (const std::exception& e) {
        if (ctx) LogError(ctx->Log, Format(GBK("启动岚禾汇讯通道短信接收线程出错: %s"), e.what()));
    }
}

bool IsRun() {
    return pipeReceive != nullptr && pipeReceive->Running();
}

std::int32_t UpCount() {
    if (pipeReceive == nullptr) return lastUpCount;
    lastUpCount = pipeReceive->UpTotal();
    return lastUpCount;
}

std::int32_t FailCount() {
    if (pipeReceive == nullptr) return lastFailCount;
    lastFailCount = pipeReceive->FailTotal();
    return lastFailCount;
}

std::int32_t LastUpCount() {
    return lastUpCount;
}

std::int32_t LastFailCount() {
    return lastFailCount;
}

void End() {
    if (pipeReceive) pipeReceive->EndAll();
}

void Free() {
    if (pipeReceive == nullptr || pipeReceive->Running()) return;
    pipeReceive->FreeThreads();
    delete pipeReceive;
    pipeReceive = nullptr;
}

void Shutdown() {
    if (pipeReceive == nullptr) return;
    pipeReceive->EndAll();
    pipeReceive->FreeThreads();  // each thread is waited for as it is freed
    delete pipeReceive;
    pipeReceive = nullptr;
}

}  // namespace receive
}  // namespace veldar
