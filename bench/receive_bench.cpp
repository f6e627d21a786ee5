// Rows per second through one receive thread on the stand: a backlog of
// failure reports (fetch, doFail, mark), and backlogs of uplink messages of
// two kinds, plain task codes and hall answers (fetch, route, doUp, delete).
// The thread's pauses go through a clock whose sleeps take no time. Beside
// each, a plain loop written directly on ODBC runs the same statements for
// the same rows, each statement prepared and bound once.
//
//   receive_bench [REPORTS [UPLINKS [REPETITIONS]]]   (defaults 20000, 5000 per
//                                                      kind, 3 repetitions)
//
// The module and the plain loop take turns, which goes first alternating;
// figures are min / median / max with the client CPU beside them.
//
// Every run has fresh private databases. The stand is started when it is not
// running. Not part of ctest.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/format.h"
#include "host/module_state.h"
#include "host_record_builder.h"
#include "measure.h"
#include "os/clock.h"
#include "plain_odbc.h"
#include "receive/untReceiveThreadQORN.h"
#include "support/stand_database.h"
#include "support/stand_env.h"
#include "veldar/exports.h"

namespace {

using namespace veldar;
using bench::OdbcConnection;
using bench::PlainRouter;
using bench::Prepared;
using test::StandDatabase;
using Steady = std::chrono::steady_clock;

constexpr int kPipeNo = 5;
constexpr int kTasks = 300;
constexpr int kHallStates = 1000;

// The real time, and pauses that take none.
class NoPauseClock final : public os::Clock {
  public:
    TimePoint Now() override { return std::chrono::system_clock::now(); }
    void SleepMs(int) override {}
};

std::string Name(const std::string& base) {
    return "bench_rcv_" + base + "_" + std::to_string(::getpid());
}

StandDatabase Gateway(const std::string& tag) {
    return StandDatabase(Name("g" + tag), {"gateway_queue.sql", "gateway_13.sql", "gateway_oracle.sql"},
                         "MSDAORA.1");
}

void SeedReports(StandDatabase& gw, int count) {
    gw.Exec(
        "insert into tb_history (rpttime, phone, msg, errorcode, sid, readflag, sendflag) "
        "select now() - interval seq second, concat('138', lpad(seq, 8, '0')), concat('report ', seq), "
        "'UNDELIV', seq, 0, 3 from seq_1_to_" +
        std::to_string(count));
    gw.Exec("analyze table tb_history");
}

// Tasks T0001.. and a hall whose root offers N01..N20 to 1,000 subscribers.
void SeedRoutes(StandDatabase& platform) {
    platform.Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype) select seq, concat('T', lpad(seq, 4, '0')), "
        "'1' "
        "from seq_1_to_" +
        std::to_string(kTasks));
    platform.Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_isuse, c_ishall, c_exitcode) "
        "values (10000, 'HALL', '2', '1', '1', 'EXIT')");
    platform.Exec(
        "insert into tsms_hallnode (l_serial, l_hallid, l_parent, c_taskcode, c_type, c_isuse) "
        "select 10000 + seq, 10000, 10000, concat('N', lpad(seq, 2, '0')), '1', '1' from seq_1_to_20");
    platform.Exec(
        "insert into tsms_hall_actionstate (c_mobile, l_hallid, l_curnode, d_alivetime, c_commexit) "
        "select concat('1390000', lpad(seq, 4, '0')), 10000, 10000, sysdate + interval 1 day, '0' "
        "from seq_1_to_" +
        std::to_string(kHallStates));
    platform.Exec("analyze table tsms_task, tsms_hallnode, tsms_hall_actionstate");
}

struct UplinkKind {
    const char* name;
    const char* seed;  // the select that fills tb_control (Phone, Msg) from seq
};

const UplinkKind kUplinkKinds[] = {
    {"plain task codes",
     "select now(), concat('138', lpad(seq, 8, '0')), concat('T', lpad(mod(seq, 300) + 1, 4, '0'), ' a b') "
     "from seq_1_to_"},
    {"hall answers",
     "select now(), concat('1390000', lpad(mod(seq, 1000) + 1, 4, '0')), concat('N', lpad(mod(seq, 20) + 1, "
     "2, "
     "'0'), ' x') from seq_1_to_"},
};

void SeedUplinks(StandDatabase& gw, const UplinkKind& kind, int count) {
    gw.Exec(std::string("insert into tb_control (stime, Phone, Msg) ") + kind.seed + std::to_string(count));
    gw.Exec("analyze table tb_control");
}

struct Result {
    double seconds = 0;
    double cpuSeconds = 0;  // of the whole process during the run
    std::string problem;
    double Rate(int rows) const { return seconds > 0 ? rows / seconds : 0; }
    double CpuPerThousand(int rows) const { return cpuSeconds * 1000.0 / rows; }
};

// How often a run is looked at.
constexpr std::chrono::milliseconds kLook{2};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds quiet,
             const std::function<long()>& progress, std::string& problem) {
    long last = progress();
    auto lastMove = Steady::now();
    while (!done()) {
        // the thread, whose pauses take no time here, goes on with empty
        // cycles until the end is seen
        std::this_thread::sleep_for(kLook);
        const long now = progress();
        if (now != last) {
            last = now;
            lastMove = Steady::now();
        } else if (Steady::now() - lastMove > quiet) {
            problem = "no progress for " + std::to_string(quiet.count()) + " s at " + std::to_string(now);
            return false;
        }
    }
    return true;
}

// One receiving pipe through the exports; `done` tells when its work is over.
Result RunModule(StandDatabase& platform, StandDatabase& gw, bool processFail,
                 const std::function<std::int32_t()>& count, int rows) {
    Result r;
    const std::string logDir = (std::filesystem::temp_directory_path() / Name("log")).string();
    std::filesystem::remove_all(logDir);
    host_tool::HostSettings settings = host_tool::DefaultSettings();
    settings.platformConnection = platform.ConnStr();
    settings.logDirectory = logDir;
    host_tool::HostRecords records(settings);
    host::ModuleLoad();
    host::Pipes().Clear();
    TVELDARItem& pipe = host::Pipes().Add();
    pipe.PipeNo = kPipeNo;
    pipe.PipeName = "bench";
    pipe.ConnStr = gw.ConnStr();
    pipe.Version = 1;
    pipe.UseReceive = true;
    pipe.ProcessFail = processFail;

    NoPauseClock clock;
    os::SetClock(&clock);
    const double cpuStart = bench::ProcessCpuSeconds();
    const auto start = Steady::now();
    StartVELDARReceiveThread(records.Context());
    WaitFor([&] { return count() >= rows; }, std::chrono::seconds(60), [&] { return long{count()}; },
            r.problem);
    r.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    r.cpuSeconds = bench::ProcessCpuSeconds() - cpuStart;
    EndVELDARReceiveThread();
    while (VELDARReceiveThreadIsRun()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (count() != rows && r.problem.empty())
        r.problem = "handed over " + std::to_string(count()) + ", not " + std::to_string(rows);
    FreeVELDARReceiveThread();
    os::SetClock(nullptr);
    host::ModuleUnload();
    std::filesystem::remove_all(logDir);
    return r;
}

// A plain loop's run. It starts before its connections and preparations, as
// the module's run counts its thread's start, and beside it a watcher looks
// at its count as often as the module's run is looked at, so both carry that.
class PlainRun {
  public:
    ~PlainRun() { StopWatching(); }

    // Runs passes until one finds nothing, on a thread of their own as the
    // module's run has its receive thread; `pass` answers the rows it handed over.
    Result Passes(int rows, const std::function<int()>& pass) {
        Result r;
        std::thread worker([&] {
            try {
                for (int n = pass(); n > 0; n = pass()) done_ += n;
                if (done_ != rows)
                    r.problem =
                        "handed over " + std::to_string(done_.load()) + ", not " + std::to_string(rows);
            } catch (const std::exception& e) {
                r.problem = e.what();
            }
        });
        worker.join();
        r.seconds = std::chrono::duration<double>(Steady::now() - at_).count();
        r.cpuSeconds = bench::ProcessCpuSeconds() - cpu_;
        StopWatching();
        return r;
    }

  private:
    void StopWatching() {
        over_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    const double cpu_ = bench::ProcessCpuSeconds();
    const Steady::time_point at_ = Steady::now();
    std::atomic<bool> over_{false};
    std::atomic<long> done_{0};
    long seen_ = 0;
    std::thread watcher_{[this] {
        while (!over_) {
            std::this_thread::sleep_for(kLook);
            seen_ = done_.load();
        }
    }};
};

// fetch, doFail, mark: the statements of one failure-report pass, each
// prepared once.
Result PlainReports(StandDatabase& platform, StandDatabase& gw, int rows) {
    PlainRun run;
    OdbcConnection plat(platform.ConnStr()), gate(gw.ConnStr());
    // a cycle of the module's looks for uplinks first, and checks its platform
    // connection before it hands a batch over
    Prepared uplinks(gate.Dbc(), UplinkFetchStatement(1, GatewayKind::Oracle), 0, 0);
    Prepared check(plat.Dbc(), "select 1 from dual", 0, 0);
    Prepared fetch(gate.Dbc(), ReportFetchStatement(1, GatewayKind::Oracle), 0, 0);
    Prepared fail(plat.Dbc(), "{call pkg_sms_up.doFail(?, ?, ?, ?, ?, ?, ?, ?, ?)}", 9, 0);
    Prepared mark(gate.Dbc(), "update tb_history set readflag = 1 where id = ?", 0, 1);
    struct Row {
        std::int64_t id;
        std::string sendTime, phone, msg, status, sid;
    };
    std::vector<Row> batch;
    return run.Passes(rows, [&] {
        batch.clear();
        for (bool row = uplinks.Run({}, {}); row; row = uplinks.Next()) {
        }
        // columns: id, stime, phone, msg, status, sid
        for (bool row = fetch.Run({}, {}); row; row = fetch.Next())
            batch.push_back(
                {fetch.Int(1), fetch.Text(2), fetch.Text(3), fetch.Text(4), fetch.Text(5), fetch.Text(6)});
        if (!batch.empty()) check.Run({}, {});
        const std::string now = FormatNow("yyyymmddhhnnss");
        for (const Row& b : batch) {
            std::string sent;
            for (char c : b.sendTime)
                if (c >= '0' && c <= '9' && sent.size() < 14) sent.push_back(c);
            fail.Exec({"", b.phone, b.msg, sent, now, "", b.status, "24", b.sid}, {});
            mark.Exec({}, {b.id});
        }
        return static_cast<int>(batch.size());
    });
}

// fetch, route, doUp, delete, each statement prepared once; the route as the
// router's lookups in plain form.
Result PlainUplinks(StandDatabase& platform, StandDatabase& gw, int rows) {
    PlainRun run;
    OdbcConnection plat(platform.ConnStr()), gate(gw.ConnStr());
    PlainRouter router(plat.Dbc());
    Prepared fetch(gate.Dbc(), UplinkFetchStatement(1, GatewayKind::Oracle), 0, 0);
    // a cycle of the module's checks its platform connection before it hands a batch over
    Prepared check(plat.Dbc(), "select 1 from dual", 0, 0);
    Prepared up(plat.Dbc(), "{call pkg_sms_up.doUp(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}", 13, 0);
    Prepared remove(gate.Dbc(), "delete from tb_control where id = ?", 0, 1);
    struct Row {
        std::int64_t id;
        std::string mobile, text;
    };
    std::vector<Row> batch;
    return run.Passes(rows, [&] {
        batch.clear();
        // columns: id, stime, userid, detail
        for (bool row = fetch.Run({}, {}); row; row = fetch.Next())
            batch.push_back({fetch.Int(1), fetch.Text(3), fetch.Text(4)});
        if (!batch.empty()) check.Run({}, {});
        for (const Row& b : batch) {
            const std::string task = router.Route(b.mobile, b.text);
            const std::string param = b.text.substr(b.text.find(' ') + 1);
            up.Exec({b.text, b.mobile, b.text, "3", "", "", task, "", param, "24", std::to_string(kPipeNo),
                     "admin", "-1"},
                    {});
            remove.Exec({}, {b.id});
        }
        return static_cast<int>(batch.size());
    });
}

void Print(const char* label, const Result& r, int rows) {
    std::printf("  %-12s %6d rows in %7.3f s = %8.1f rows/s, CPU %.3f s per 1,000 rows%s%s\n", label, rows,
                r.seconds, r.Rate(rows), r.CpuPerThousand(rows),
                r.problem.empty() ? "" : "  FAILED: ", r.problem.c_str());
    std::fflush(stdout);
}

// A backlog of one kind, the module's run and the plain loop's, each on
// fresh databases.
struct Backlog {
    std::string name;
    int rows = 0;
    std::function<Result()> module, plain;
    std::vector<double> moduleRate, plainRate, moduleCpu, plainCpu;
};

std::vector<Backlog> Backlogs(int reports, int uplinks) {
    std::vector<Backlog> backlogs;
    backlogs.push_back({"failure reports (fetch, doFail, mark)",
                        reports,
                        [reports] {
                            StandDatabase platform(Name("pm"), {"platform.sql"}, "MSDAORA.1");
                            StandDatabase gw = Gateway("m");
                            SeedReports(gw, reports);
                            Result r = RunModule(
                                platform, gw, true, [] { return GetVELDARFailCount(); }, reports);
                            if (r.problem.empty() &&
                                (platform.Count("select count(*) from tsms_fail") != reports ||
                                 gw.Count("select count(*) from tb_history where readflag = 0") != 0))
                                r.problem = "reports not all handed over and marked";
                            return r;
                        },
                        [reports] {
                            StandDatabase platform(Name("pp"), {"platform.sql"}, "MSDAORA.1");
                            StandDatabase gw = Gateway("p");
                            SeedReports(gw, reports);
                            return PlainReports(platform, gw, reports);
                        },
                        {},
                        {},
                        {},
                        {}});
    for (const UplinkKind& kind : kUplinkKinds) {
        backlogs.push_back({std::string("uplink messages, ") + kind.name + " (fetch, route, doUp, delete)",
                            uplinks,
                            [&kind, uplinks] {
                                StandDatabase platform(Name("um"), {"platform.sql"}, "MSDAORA.1");
                                SeedRoutes(platform);
                                StandDatabase gw = Gateway("um");
                                SeedUplinks(gw, kind, uplinks);
                                Result r = RunModule(
                                    platform, gw, false, [] { return GetVELDARUpCount(); }, uplinks);
                                if (r.problem.empty() &&
                                    (platform.Count("select count(*) from tsms_up") != uplinks ||
                                     gw.Count("select count(*) from tb_control") != 0))
                                    r.problem = "uplinks not all handed over and deleted";
                                return r;
                            },
                            [&kind, uplinks] {
                                StandDatabase platform(Name("up"), {"platform.sql"}, "MSDAORA.1");
                                SeedRoutes(platform);
                                StandDatabase gw = Gateway("up");
                                SeedUplinks(gw, kind, uplinks);
                                return PlainUplinks(platform, gw, uplinks);
                            },
                            {},
                            {},
                            {},
                            {}});
    }
    return backlogs;
}

}  // namespace

int main(int argc, char** argv) {
    int reports = 0, uplinks = 0, repetitions = 0;
    try {
        if (argc > 4) throw std::invalid_argument("too many arguments");
        reports = bench::CountArgument(argc > 1 ? argv[1] : nullptr, 20000, 10000000);
        uplinks = bench::CountArgument(argc > 2 ? argv[2] : nullptr, 5000, 10000000);
        repetitions = bench::CountArgument(argc > 3 ? argv[3] : nullptr, 3, 100);
    } catch (const std::exception&) {
        std::fprintf(stderr,
                     "usage: %s [REPORTS [UPLINKS [REPETITIONS]]]   (1 to 10000000 rows, defaults 20000 and "
                     "5000; 1 to 100 repetitions, default 3)\n",
                     argv[0]);
        return 2;
    }
    setenv("VELDAR_SOURCE_DIR", VELDAR_BENCH_SOURCE_DIR, 0);
    if (test::StandConn("VELDAR_PLATFORM_CONN").empty()) {
        std::fprintf(stderr, "receive_bench: the stand did not start (scripts/stand up)\n");
        return 1;
    }
    bool allOk = true;
    try {
        std::printf(
            "receive bench: one receive thread, interface 1.3, Oracle provider, pauses of no length; %d "
            "reports, %d uplinks per kind, %d repetitions, module and plain loop in turn\n",
            reports, uplinks, repetitions);
        std::vector<Backlog> backlogs = Backlogs(reports, uplinks);
        for (int rep = 0; rep < repetitions; ++rep) {
            for (size_t b = 0; b < backlogs.size(); ++b) {
                Backlog& backlog = backlogs[b];
                std::printf("%s: %d waiting\n", backlog.name.c_str(), backlog.rows);
                const bool moduleFirst = (rep + b) % 2 == 0;
                Result module, plain;
                if (moduleFirst) module = backlog.module();
                plain = backlog.plain();
                if (!moduleFirst) module = backlog.module();
                Print("module", module, backlog.rows);
                Print("plain loop", plain, backlog.rows);
                allOk = allOk && module.problem.empty() && plain.problem.empty();
                backlog.moduleRate.push_back(module.Rate(backlog.rows));
                backlog.plainRate.push_back(plain.Rate(backlog.rows));
                backlog.moduleCpu.push_back(module.CpuPerThousand(backlog.rows));
                backlog.plainCpu.push_back(plain.CpuPerThousand(backlog.rows));
            }
        }
        std::printf(
            "\nrows/s and client CPU s per 1,000 rows (min / median / max of %d)\n"
            "| backlog | module rows/s | plain loop rows/s | ratio of medians | module CPU | plain CPU | CPU "
            "ratio |\n|---|---|---|---|---|---|---|\n",
            repetitions);
        for (const Backlog& b : backlogs) {
            const bench::Spread m = bench::Of(b.moduleRate), p = bench::Of(b.plainRate),
                                mc = bench::Of(b.moduleCpu), pc = bench::Of(b.plainCpu);
            std::printf(
                "| %s | %.0f / %.0f / %.0f | %.0f / %.0f / %.0f | %.2f | %.3f / %.3f / %.3f | %.3f / %.3f / "
                "%.3f | %.2f |\n",
                b.name.c_str(), m.min, m.median, m.max, p.min, p.median, p.max, m.median / p.median, mc.min,
                mc.median, mc.max, pc.min, pc.median, pc.max, mc.median / pc.median);
        }
        // module ÷ plain within one repetition, the two runs one after the other:
        // steadier than ratios of medians taken at other moments on a machine whose load drifts
        std::printf(
            "\nmodule ÷ plain loop within each repetition (median / min / max of the pairs)\n"
            "| backlog | rows/s | CPU per row |\n|---|---|---|\n");
        for (const Backlog& b : backlogs) {
            std::vector<double> rate, cpu;
            for (size_t i = 0; i < b.moduleRate.size(); ++i) {
                if (b.plainRate[i] > 0) rate.push_back(b.moduleRate[i] / b.plainRate[i]);
                if (b.plainCpu[i] > 0) cpu.push_back(b.moduleCpu[i] / b.plainCpu[i]);
            }
            const bench::Spread r = bench::Of(rate), c = bench::Of(cpu);
            std::printf("| %s | %.2f / %.2f / %.2f | %.2f / %.2f / %.2f |\n", b.name.c_str(), r.median, r.min,
                        r.max, c.median, c.min, c.max);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "receive_bench: %s\n", e.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
