// The send side as the host sees it: built on a start-up thread, polled,
// stopped and freed through the send exports.
#include <algorithm>
#include <numeric>

#include "common/format.h"
#include "common/log_writer.h"
#include "os/text.h"
#include "send/untSendThreadQORN.h"

namespace veldar {

TPipeSendItem::TPipeSendItem(TVELDARItem& config, int threadCapacity)
    : Config(config),
      ThreadCounts(static_cast<size_t>(threadCapacity), 0),
      threads_(std::make_unique<std::unique_ptr<TSendThread>[]>(static_cast<size_t>(threadCapacity))),
      capacity_(threadCapacity) {}

void TPipeSendItem::AppendThread(std::unique_ptr<TSendThread> thread) {
    int slot = threadCount_.load(std::memory_order_relaxed);
    if (slot >= capacity_) throw std::logic_error("send thread slots exhausted");
    threads_[static_cast<size_t>(slot)] = std::move(thread);
    threadCount_.store(slot + 1, std::memory_order_release);
}

void TPipeSendItem::FreeThreads() {
    for (int k = 0; k < ThreadCount(); ++k) threads_[static_cast<size_t>(k)].reset();
}

TPipeSend::TPipeSend(THostContext* ctx, int pipeCapacity)
    : HostContext(ctx),
      SendCounts(static_cast<size_t>(pipeCapacity), 0),
      items_(std::make_unique<std::unique_ptr<TPipeSendItem>[]>(static_cast<size_t>(pipeCapacity))),
      capacity_(pipeCapacity) {}

TPipeSendItem& TPipeSend::AppendItem(TVELDARItem& config, int threadCapacity) {
    int index = itemCount_.load(std::memory_order_relaxed);
    if (index >= capacity_) throw std::logic_error("send pipe slots exhausted");
    items_[static_cast<size_t>(index)] = std::make_unique<TPipeSendItem>(config, threadCapacity);
    itemCount_.store(index + 1, std::memory_order_release);
    return *items_[static_cast<size_t>(index)];
}

void TPipeSend::Build(TVELDAR& pipes) {
    // Any failure ends the building silently; what was built keeps running.
    try {
        for (int i = 0; i < pipes.Count() && i < capacity_; ++i) {
            TVELDARItem& config = pipes.Items(i);
            if (!config.UseSend) continue;
            if (config.SendThreadCnt < 0) return;
            const int threads = std::min(config.SendThreadCnt, kMaxSendThreadsPerPipe);
            if (threads < config.SendThreadCnt && HostContext)
                LogError(HostContext->Log,
                         Format(GBK("[岚禾汇讯通道%d]发送线程数%d超过上限%d，只启动%d个发送线程"),
                                config.PipeNo, config.SendThreadCnt, kMaxSendThreadsPerPipe, threads));
            TPipeSendItem& item = AppendItem(config, threads);
            for (int n = 1; n <= threads; ++n) {
                if (stopRequested_.load()) return;
                auto thread = std::make_unique<TSendThread>(HostContext, n, config);
                TSendThread* built = thread.get();
                item.AppendThread(std::move(thread));
                // a stop that came while this thread was being built did not see it
                if (stopRequested_.load()) {
                    built->Terminate();
                    return;
                }
                os::SleepMs(pause::kThreadStartGapMs);
            }
        }
    } catch (...) {
    }
}

bool TPipeSend::Running() const {
    try {
        for (int j = 0; j < ItemCount(); ++j) {
            const TPipeSendItem& item = Item(j);
            for (int k = 0; k < item.ThreadCount(); ++k) {
                const TSendThread* thread = item.Thread(k);
                if (thread && thread->State.load() != WorkerState::Finished) return true;
            }
        }
    } catch (...) {
        return true;
    }
    return false;
}

std::int32_t TPipeSend::Total() {
    for (int j = 0; j < ItemCount(); ++j) {
        try {
            TPipeSendItem& item = Item(j);
            for (int k = 0; k < item.ThreadCount(); ++k) {
                if (const TSendThread* thread = item.Thread(k))
                    item.ThreadCounts.at(static_cast<size_t>(k)) = thread->SentCount.load();
            }
            item.SendCount = std::accumulate(item.ThreadCounts.begin(), item.ThreadCounts.end(), 0);
            SendCounts.at(static_cast<size_t>(j)) = item.SendCount;
        } catch (...) {
            // this item keeps its old slot
        }
    }
    return std::accumulate(SendCounts.begin(), SendCounts.end(), 0);
}

void TPipeSend::StopAll() {
    // also ends a start-up still building threads: none is built after a stop
    stopRequested_.store(true);
    for (int j = 0; j < ItemCount(); ++j) {
        try {
            TPipeSendItem& item = Item(j);
            for (int k = 0; k < item.ThreadCount(); ++k)
                if (TSendThread* thread = item.Thread(k)) thread->Terminate();
        } catch (...) {
        }
    }
}

void TPipeSend::FreeThreads() {
    for (int j = 0; j < ItemCount(); ++j) Item(j).FreeThreads();
}

namespace send {
namespace {

class TStartThread final : public os::Thread {
  public:
    TStartThread(THostContext* ctx, TVELDAR& pipes) : ctx_(ctx), pipes_(pipes) {}
    ~TStartThread() override { WaitFor(); }

  protected:
    void Execute() override;

  private:
    THostContext* ctx_;
    TVELDAR& pipes_;
};

std::atomic<bool> sendStarting{false};
// A stop that comes before the start-up has published the side.
std::atomic<bool> stopRequested{false};
// Plain pointers: Shutdown runs from the unload hook, after static destructors.
TStartThread* startThread = nullptr;
std::atomic<TPipeSend*> pipeSend{nullptr};
std::int32_t lastSendCount = 0;

void TStartThread::Execute() {
    try {
        auto* side = new TPipeSend(ctx_, pipes_.Count());
        // published before it is filled: the host may poll while it grows
        pipeSend.store(side);
        if (stopRequested.load()) side->StopAll();
        side->Build(pipes_);
    } catch (const std::exception& e) {
        if (ctx_) LogError(ctx_->Log, Format(GBK("启动岚禾汇讯通道短信发送线程出错: %s"), e.what()));
    }
    sendStarting.store(false);
}

}  // namespace

void Start(THostContext* ctx, TVELDAR& pipes) {
    // The host starts the side only when none exists; a second start would
    // lose the threads of the first.
    FreeStartingThread();  // one the host did not free waits for its end here
    if (pipeSend.load() != nullptr) return;
    lastSendCount = 0;
    stopRequested.store(false);
    sendStarting.store(true);
    try {
        startThread = new TStartThread(ctx, pipes);
        startThread->Resume();
    } catch (...) {
        delete startThread;
        startThread = nullptr;
        sendStarting.store(false);
        throw;
    }
}

bool IsStarting() {
    return sendStarting.load();
}

void FreeStartingThread() {
    delete startThread;  // waits for the start-up to end
    startThread = nullptr;
}

bool IsRun() {
    TPipeSend* side = pipeSend.load(std::memory_order_acquire);
    return side != nullptr && side->Running();
}

std::int32_t Count() {
    TPipeSend* side = pipeSend.load(std::memory_order_acquire);
    if (side == nullptr) return lastSendCount;
    lastSendCount = side->Total();
    return lastSendCount;
}

std::int32_t LastCount() {
    return lastSendCount;
}

void Stop() {
    stopRequested.store(true);
    if (TPipeSend* side = pipeSend.load()) side->StopAll();
}

void Free() {
    TPipeSend* side = pipeSend.load(std::memory_order_acquire);
    // the start-up may still be adding threads to it
    if (side == nullptr || sendStarting.load() || side->Running()) return;
    side->FreeThreads();
    pipeSend.store(nullptr, std::memory_order_release);
    delete side;
}

void Shutdown() {
    if (TPipeSend* building = pipeSend.load()) building->StopAll();
    FreeStartingThread();
    TPipeSend* side = pipeSend.exchange(nullptr);
    if (side == nullptr) return;
    side->StopAll();
    side->FreeThreads();  // each thread is waited for as it is freed
    delete side;
}

}  // namespace send
}  // namespace veldar
