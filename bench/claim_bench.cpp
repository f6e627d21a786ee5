// Time per row claimed by pkg_sms_send.getUnsendSms on the stand, with a small
// and a large backlog of waiting rows. Needs the stand (scripts/stand up).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/stand_env.h"
#include "ado/ado.h"

namespace {

using namespace veldar::ado;

constexpr const char* kPipe = "970";
constexpr int kBatch = 50;

void Exec(Connection& c, const std::string& sql, std::vector<BoundValue> params = {}) {
    Query q(c);
    q.SetSql(sql);
    for (auto& p : params) q.AddParam(p);
    q.ExecSQL();
}

// A backlog of exactly `rows` waiting messages for the bench's pipe.
void Backlog(Connection& c, int rows) {
    Exec(c, "delete from tsms_send where c_usepipe = '24,970;'");
    for (int done = 0; done < rows;) {
        const int n = std::min(rows - done, 50000);
        Exec(c,
             "insert into tsms_send (l_serialno, c_mobile, c_content, c_usepipe) select sendsms_id.nextval, "
             "'16200003333', 'bench', '24,970;' from seq_1_to_" +
                 std::to_string(n));
        done += n;
    }
    Exec(c, "analyze table tsms_send");
}

void BM_ClaimPerRow(benchmark::State& state) {
    const std::string cs = veldar::test::StandConn("VELDAR_PLATFORM_CONN");
    if (cs.empty()) {
        state.SkipWithError("no stand: run scripts/stand up");
        return;
    }
    Connection c;
    c.SetConnectionString(cs);
    Backlog(c, static_cast<int>(state.range(0)));
    StoredProc p(c, "pkg_sms_send.getUnsendSms");
    std::int64_t claimed = 0;
    for (auto _ : state) {
        p.Close();
        p.ClearParameters();
        p.CreateParameter("p_pipe", DataType::String, Direction::Input, 10, BoundValue::Text("24"));
        p.CreateParameter("p_childPipe", DataType::String, Direction::Input, 10, BoundValue::Text(kPipe));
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
        // back to waiting, so the backlog keeps its size
        Exec(c,
             "update tsms_send set c_callstatus = '0', c_clientip = null, c_pipe = null, c_childpipe = null, "
             "c_threadno = null, c_getdatasign = null where l_serialno between ? and ?",
             {BoundValue::Int(first), BoundValue::Int(last)});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(claimed);
    state.counters["us_per_row"] = benchmark::Counter(
        static_cast<double>(claimed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
    Exec(c, "delete from tsms_send where c_usepipe = '24,970;'");
}

BENCHMARK(BM_ClaimPerRow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
