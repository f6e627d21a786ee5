// The twenty exports. Each one catches whatever its work raises and answers its
// neutral result: nothing may cross into the host.
#include <cstring>
#include <string>

#include "common/format.h"
#include "common/log_writer.h"
#include "host/module_state.h"
#include "host/version.h"
#include "host/version_check.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"
#include "send/untSendThreadQORN.h"
#include "ui/settings_dialog.h"
#include "vcl/application.h"
#include "veldar/exports.h"

namespace veldar::host {
namespace {

template <class R, class F>
R Guarded(R neutral, F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return neutral;
    }
}

template <class F>
void Guarded(F&& work) noexcept {
    try {
        work();
    } catch (...) {
    }
}

// The first host record seen gives the module its default log writer, so that
// the reports without a writer of their own (failed log opening, failed number
// check) reach the host's log.
void Adopt(const THostContext* ctx) {
    if (ctx) SetDefaultLogOnce(ctx->Log);
}

template <class Flag>
TByteBool AnyPipe(Flag flag) {
    return Guarded<TByteBool>(0, [&]() -> TByteBool {
        TVELDAR& pipes = Pipes();
        for (int i = 0; i < pipes.Count(); ++i)
            if (flag(pipes.Items(i))) return 1;
        return 0;
    });
}

std::string WithoutSeparators(const std::string& name) {
    // ',' and ';' are below every trail byte of code page 936: removing them
    // never splits a character.
    std::string out;
    for (char c : name)
        if (c != ',') out.push_back(c);
    std::string clean;
    for (char c : out)
        if (c != ';') clean.push_back(c);
    return clean;
}

// The whole "number,name" items that fit into the host's buffer, its NUL
// included; one error line when any had to be left out.
std::string PipeList() {
    constexpr std::size_t kRoom = VELDAR_PIPE_LIST_SIZE - 1;
    std::string list;
    int left = 0;
    TVELDAR& pipes = Pipes();
    for (int i = 0; i < pipes.Count(); ++i) {
        const TVELDARItem& pipe = pipes.Items(i);
        std::string item = std::to_string(pipe.PipeNo) + ',' + WithoutSeparators(pipe.PipeName);
        if (!list.empty()) item.insert(0, 1, ';');
        if (left > 0 || list.size() + item.size() > kRoom) {
            ++left;
            continue;
        }
        list += item;
    }
    if (left > 0)
        LogError(DefaultLog(),
                 Format(GBK("岚禾汇讯通道列表超过%d字节，%d个通道未列出"), VELDAR_PIPE_LIST_SIZE - 1, left));
    return list;
}

}  // namespace
}  // namespace veldar::host

using veldar::host::Adopt;
using veldar::host::Guarded;

extern "C" {

void StartVELDARSendThread(THostContext* ctx) {
    Guarded([&] {
        Adopt(ctx);
        veldar::send::Start(ctx, veldar::host::Pipes());
    });
}
TByteBool VELDARSendThreadIsStarting(void) {
    return Guarded<TByteBool>(0, []() -> TByteBool { return veldar::send::IsStarting() ? 1 : 0; });
}
void FreeVELDARSendThreadStartingThread(void) {
    Guarded([] { veldar::send::FreeStartingThread(); });
}
TByteBool VELDARSendThreadIsRun(void) {
    return Guarded<TByteBool>(1, []() -> TByteBool { return veldar::send::IsRun() ? 1 : 0; });
}
int32_t GetVELDARSendCount(void) {
    return Guarded<int32_t>(veldar::send::LastCount(), [] { return veldar::send::Count(); });
}
void StopVELDARSendThread(void) {
    Guarded([] { veldar::send::Stop(); });
}
void FreeVELDARSendThread(void) {
    Guarded([] { veldar::send::Free(); });
}

void StartVELDARReceiveThread(THostContext* ctx) {
    Guarded([&] {
        Adopt(ctx);
        veldar::receive::Start(ctx, veldar::host::Pipes());
    });
}
TByteBool VELDARReceiveThreadIsRun(void) {
    return Guarded<TByteBool>(1, []() -> TByteBool { return veldar::receive::IsRun() ? 1 : 0; });
}
int32_t GetVELDARUpCount(void) {
    return Guarded<int32_t>(veldar::receive::LastUpCount(), [] { return veldar::receive::UpCount(); });
}
int32_t GetVELDARFailCount(void) {
    return Guarded<int32_t>(veldar::receive::LastFailCount(), [] { return veldar::receive::FailCount(); });
}
void EndVELDARReceiveThread(void) {
    Guarded([] { veldar::receive::End(); });
}
void FreeVELDARReceiveThread(void) {
    Guarded([] { veldar::receive::Free(); });
}

TByteBool VELDARUseSend(void) {
    return veldar::host::AnyPipe([](const veldar::TVELDARItem& p) { return p.UseSend; });
}
TByteBool VELDARUseReceive(void) {
    return veldar::host::AnyPipe([](const veldar::TVELDARItem& p) { return p.UseReceive; });
}
TByteBool VELDARProcessFail(void) {
    return veldar::host::AnyPipe([](const veldar::TVELDARItem& p) { return p.ProcessFail; });
}

void GetVELDARPipe(char* buffer) {
    if (!buffer) return;
    Guarded([&] {
        // built whole before the copy: on an error the buffer stays untouched
        std::string list = veldar::host::PipeList();
        std::memcpy(buffer, list.c_str(), list.size() + 1);
    });
}

TByteBool CheckVELDARVersion(int32_t window, THostContext* ctx) {
    return Guarded<TByteBool>(0, [&]() -> TByteBool {
        Adopt(ctx);
        veldar::vcl::SetOwnerWindow(window);
        return veldar::host::CheckPackageVersions(window, ctx) ? 1 : 0;
    });
}

void GetVELDARVersion(char* buffer) {
    if (!buffer) return;
    std::memcpy(buffer, veldar::host::kVersionAnswer, std::strlen(veldar::host::kVersionAnswer) + 1);
}

void VELDARSet(int32_t window, THostContext* ctx) {
    Guarded([&] {
        Adopt(ctx);
        veldar::vcl::SetOwnerWindow(window);
        veldar::TVELDARConfig* config = veldar::host::Config();
        if (!config) {
            veldar::LogError(ctx ? ctx->Log : veldar::DefaultLog(),
                             GBK("岚禾汇讯通道配置未能读取，不能打开配置窗口"));
            return;
        }
        veldar::ui::ShowSettingsDialog(ctx, *config);
    });
}

}  // extern "C"
