// The run command: the host service's own cycle around the module, in the
// order of calls the module expects.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "commands.h"
#include "log_display.h"
#include "os/lock.h"
#include "platform_figures.h"

namespace veldar::host_tool {
namespace {

using Steady = std::chrono::steady_clock;

// Written by the signal handler and read by the main loop; this type is one a handler may set at
// any moment. The handler does nothing else, and the real stopping happens in Run.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void OnStopSignal(int) {
    stopRequested = 1;
}

constexpr auto kPoll = std::chrono::milliseconds(100);

// Installs the stop handlers for its lifetime and puts the old ones back.
class StopSignals {
  public:
    // The flag is cleared before the handlers go in, so a request left from before can't end the
    // new run at once.
    StopSignals() {
        stopRequested = 0;
        struct sigaction a {};
        a.sa_handler = OnStopSignal;
        sigemptyset(&a.sa_mask);
        sigaction(SIGINT, &a, &oldInt_);
        sigaction(SIGTERM, &a, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction oldInt_ {
    }, oldTerm_{};
};

// The counters, as one line kept at the bottom of a terminal, or as plain
// lines (when they change, and every ten seconds) when the output is a file.
class StatusLine {
  public:
    explicit StatusLine(std::FILE* out) : out_(out), terminal_(isatty(fileno(out)) != 0) {}
    void Clear() {
        // Returns to the start of the line and erases it. line_ is kept, so Redraw can bring the
        // same status back after log lines were printed.
        if (shown_) std::fputs("\r\033[K", out_), std::fflush(out_);
        shown_ = false;
    }
    void Show(double seconds, const std::string& counters) {
        line_ = "[veldar-host] " + std::to_string(static_cast<long>(seconds)) + " s  " + counters;
        if (terminal_) {
            std::fprintf(out_, "\r\033[K%s", line_.c_str());
            shown_ = true;
        } else if (counters != lastCounters_ || seconds - lastPlain_ >= 10) {
            // With the last plain line at 4 s and unchanged counters, the next one is written at
            // the first call from 14 s on.
            std::fprintf(out_, "%s\n", line_.c_str());
            lastPlain_ = seconds;
        }
        lastCounters_ = counters;
        std::fflush(out_);
    }
    // Gone for good: the lines that follow stand alone.
    void Retire() {
        Clear();
        // The empty line_ is what keeps Redraw quiet, so log lines pumped during the stop don't
        // bring the status back.
        line_.clear();
    }
    void Redraw() {
        if (!terminal_ || line_.empty()) return;
        std::fprintf(out_, "\r\033[K%s", line_.c_str());
        std::fflush(out_);
        shown_ = true;
    }

  private:
    std::FILE* out_;
    bool terminal_;
    bool shown_ = false;
    std::string line_, lastCounters_;
    // Far enough back that the first Show passes the ten-second test.
    double lastPlain_ = -1e9;
};

// Leaves seconds untouched when the option is absent, so the caller's -1 survives as "no limit".
// If it is given twice, the last value wins.
bool ParseSeconds(const std::vector<std::string>& args, double& seconds, std::FILE* err) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) {
            char* end = nullptr;
            seconds = std::strtod(args[i + 1].c_str(), &end);
            // The end checks reject an empty value and trailing characters such as "5x". Written
            // as !(seconds > 0), the test also rejects NaN, which "seconds <= 0" would let
            // through.
            if (end == args[i + 1].c_str() || *end != '\0' || !(seconds > 0) || seconds > 1e9) {
                std::fprintf(err, "veldar-host run: --seconds wants a positive number, not \"%s\"\n",
                             args[i + 1].c_str());
                return false;
            }
            ++i;
        } else {
            std::fprintf(err, "veldar-host run: unexpected argument %s\n", args[i].c_str());
            return false;
        }
    }
    return true;
}

std::string Figure(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string("n/a");
}

}  // namespace

// Takes the baseline, checks the version, starts the sides in use, polls until a signal or the
// time limit, stops and frees them, then prints the summary. All waiting is done in short sleeps
// with pump in between, so the module's log lines keep appearing. Returns 2 for bad arguments, 1
// when the platform can't be opened or the version check fails, else 0.
int Run(CommandContext& c) {
    double limit = -1;
    if (!ParseSeconds(c.args, limit, c.err)) return 2;
    if (!OpenPlatform(c)) return 1;
    const ModuleExports& m = c.module;
    THostContext* ctx = c.records.Context();
    StatusLine status(c.err);
    auto pump = [&] {
        bool pending;
        {
            // This guard must end before ShowLogged, which takes the same lock itself.
            os::LockGuard guard(c.records.Display()->Lock);
            pending = c.records.Display()->Count > 0;
        }
        if (!pending) return;
        status.Clear();
        ShowLogged(c.records.Display(), c.out, c.colours);
        status.Redraw();
    };

    // Taken before any module call, so whatever this run claims or archives falls after it.
    const PlatformBaseline baseline = TakeBaseline(*c.records.Platform());
    const bool passed = m.CheckVELDARVersion(0, ctx) != 0;
    // Shows what the check logged before the verdict is printed.
    pump();
    if (!passed) {
        std::fprintf(
            c.out, "veldar-host: the platform's packages did not pass the version check; nothing started\n");
        return 1;
    }
    const bool useSend = m.VELDARUseSend() != 0;
    const bool useReceive = m.VELDARUseReceive() != 0;

    // From here to the end of Run, Ctrl-C and SIGTERM only set the flag; before this point they
    // keep their earlier effect.
    StopSignals signals;
    const auto start = Steady::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Steady::now() - start).count(); };
    // Stays 1 from before the first thread starts until both sides have been freed.
    ctx->ServiceRunning = 1;

    if (useSend) {
        m.StartVELDARSendThread(ctx);
        // a stop request may reach only the threads built so far: let the start-up end first
        while (m.VELDARSendThreadIsStarting()) {
            pump();
            std::this_thread::sleep_for(kPoll);
        }
        m.FreeVELDARSendThreadStartingThread();
    }
    if (useReceive) m.StartVELDARReceiveThread(ctx);
    pump();
    std::fprintf(c.out, "veldar-host: send side %s, receive side %s\n", useSend ? "started" : "not used",
                 useReceive ? "started" : "not used");
    std::fflush(c.out);

    auto counters = [&] {
        return "sent " + std::to_string(m.GetVELDARSendCount()) + "  up " +
               std::to_string(m.GetVELDARUpCount()) + "  fail " + std::to_string(m.GetVELDARFailCount());
    };
    // The first status is due at once, then one per second: the due time moves on by 1, while the
    // loop itself polls every 100 ms.
    double nextStatus = 0;
    while (!stopRequested && (limit < 0 || elapsed() < limit)) {
        pump();
        if (elapsed() >= nextStatus) {
            status.Show(elapsed(), counters());
            nextStatus += 1;
        }
        std::this_thread::sleep_for(kPoll);
    }

    status.Retire();
    std::fprintf(c.out, "veldar-host: stopping (%s)\n", stopRequested ? "signal" : "time is up");
    std::fflush(c.out);
    // Both sides are told to stop before either is waited for, so they can wind down together.
    if (useSend) m.StopVELDARSendThread();
    if (useReceive) m.EndVELDARReceiveThread();
    // There is no time limit here: the loop lasts until each side in use reports that it no longer
    // runs, and a second Ctrl-C doesn't shorten it.
    while ((useSend && m.VELDARSendThreadIsRun()) || (useReceive && m.VELDARReceiveThreadIsRun())) {
        pump();
        std::this_thread::sleep_for(kPoll);
    }
    // Read between the end of the threads and the freeing of the sides: by now the counts are
    // final, and no freed side is asked for them.
    const std::int32_t sent = m.GetVELDARSendCount();
    const std::int32_t up = m.GetVELDARUpCount();
    const std::int32_t failed = m.GetVELDARFailCount();
    if (useSend) m.FreeVELDARSendThread();
    if (useReceive) m.FreeVELDARReceiveThread();
    ctx->ServiceRunning = 0;
    // A last round for lines logged while the sides were being freed.
    pump();

    // the session of the start may have ended during the run; unreachable, every figure stays unknown
    const PlatformFigures f =
        c.records.RevivePlatform() ? CountSince(*c.records.Platform(), baseline) : PlatformFigures{};
    // The %d figures are the module's own counters, the %s ones come from the database and read
    // n/a when unknown. The time includes the stopping phase, so it can exceed the --seconds
    // limit.
    std::fprintf(c.out,
                 "summary after %.0f s:\n"
                 "  messages taken from the platform       %s\n"
                 "  parts inserted into the gateway queue  %d\n"
                 "  parts archived                         %s\n"
                 "  messages handed back                   %s\n"
                 "  messages left claimed                  %s\n"
                 "  uplink messages handed over            %d\n"
                 "  failure reports handed over            %d\n",
                 elapsed(), Figure(f.taken).c_str(), sent, Figure(f.archived).c_str(),
                 Figure(f.handedBack).c_str(), Figure(f.stillClaimed).c_str(), up, failed);
    std::fflush(c.out);
    return 0;
}

}  // namespace veldar::host_tool
