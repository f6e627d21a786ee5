// Time per row claimed by pkg_sms_send.getUnsendSms, 500 rows a call, with a
// backlog of 1,000 and of 100,000 waiting rows, on a private platform
// database of the stand (started when it is not running). Claimed rows are
// put back between calls, outside the timing, and every call waits until the
// server has purged what the set-up and the last call left (its history of
// unpurged transactions back at the level it settled at), so each call meets
// the same table.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "ado/ado.h"
#include "support/stand_database.h"
#include "support/stand_env.h"

namespace {

using namespace veldar::ado;
using veldar::test::StandDatabase;

constexpr int kBatch = 500;

std::int64_t History(StandDatabase& db) {
    return std::stoll(
        db.Scalar("select variable_value from information_schema.global_status where variable_name = "
                  "'INNODB_HISTORY_LIST_LENGTH'"));
}

// Waits until the server's purge is back at `level` committed transactions
// not yet purged (at most 30 s).
void WaitForPurge(StandDatabase& db, std::int64_t level) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (History(db) > level && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The level the server's purge settles at once the set-up is purged: the
// least value seen over a second without a new low.
std::int64_t SettledPurgeLevel(StandDatabase& db) {
    std::int64_t low = History(db);
    auto quiet = std::chrono::steady_clock::now();
    const auto until = quiet + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() - quiet < std::chrono::seconds(1) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::int64_t now = History(db);
        if (now < low) {
            low = now;
            quiet = std::chrono::steady_clock::now();
        }
    }
    return low;
}

void BM_ClaimPerRow(benchmark::State& state) {
    setenv("VELDAR_SOURCE_DIR", VELDAR_BENCH_SOURCE_DIR, 0);
    if (veldar::test::StandConn("VELDAR_PLATFORM_CONN").empty()) {
        state.SkipWithError("the stand did not start (scripts/stand up)");
        return;
    }
    const int backlog = static_cast<int>(state.range(0));
    StandDatabase db("bench_claim_" + std::to_string(backlog) + "_" + std::to_string(::getpid()),
                     {"platform.sql"}, "MSDAORA.1");
    for (int done = 0; done < backlog;) {
        const int n = std::min(backlog - done, 50000);
        db.Exec(
            "insert into tsms_send (l_serialno, c_mobile, c_content, c_usepipe) select sendsms_id.nextval, "
            "'16200003333', 'bench', '24,970;' from seq_1_to_" +
            std::to_string(n));
        done += n;
    }
    db.Exec("analyze table tsms_send");
    const std::int64_t purged = SettledPurgeLevel(db);
    state.counters["purge_level"] = static_cast<double>(purged);

    Connection c;
    c.SetConnectionString(db.ConnStr());
    StoredProc p(c, "pkg_sms_send.getUnsendSms");
    Query reset(c);
    reset.SetSql(
        "update tsms_send set c_callstatus = '0', c_clientip = null, c_pipe = null, c_childpipe = null, "
        "c_threadno = null, c_getdatasign = null where l_serialno between ? and ?");
    std::int64_t claimed = 0;
    for (auto _ : state) {
        p.ClearParameters();
        p.CreateParameter("p_pipe", DataType::String, Direction::Input, 10, BoundValue::Text("24"));
        p.CreateParameter("p_childPipe", DataType::String, Direction::Input, 10, BoundValue::Text("970"));
        p.CreateParameter("p_clientip", DataType::String, Direction::Input, 50, BoundValue::Text("10.9.9.9"));
        p.CreateParameter("p_threadno", DataType::String, Direction::Input, 10, BoundValue::Text("1"));
        p.CreateParameter("p_segment", DataType::String, Direction::Input, 10, BoundValue::Text("0,1,2,3,"));
        p.CreateParameter("p_rowcnt", DataType::Integer, Direction::Input, 20, BoundValue::Int(kBatch));
        p.CreateParameter("p_mms", DataType::String, Direction::Input, 10, BoundValue::Text("0"));
        p.CreateParameter("p_specifypipe", DataType::String, Direction::Input, 10, BoundValue::Text("0"));
        p.Open();
        std::int64_t first = 0, last = 0, n = 0;
        for (; !p.Eof(); p.Next(), ++n) {
            last = p.FieldByIndex(0).AsInt64();
            if (n == 0) first = last;
        }
        claimed += n;
        state.PauseTiming();
        if (n != kBatch) state.SkipWithError("a claim got fewer rows than asked for");
        // back to waiting, so the backlog keeps its size
        reset.ClearParams();
        reset.AddParam(BoundValue::Int(first));
        reset.AddParam(BoundValue::Int(last));
        reset.ExecSQL();
        WaitForPurge(db, purged);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(claimed);
    // shown as a time per claimed row (for instance "time_per_row=36.5us")
    state.counters["time_per_row"] = benchmark::Counter(
        static_cast<double>(claimed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ClaimPerRow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
