// Uplink messages routed per second on the stand, per kind of message: a
// plain task code, a code glued to its parameters, an identity number standing
// for a pattern dummy code, and an answer inside a hall. Each kind runs
// through TUplinkRouter::RouteUplink on one kept router, and beside it through
// a plain loop written directly on ODBC that runs the same lookups for the same
// messages, each statement prepared and bound once: their rates and client
// CPU, repeated, as min / median / max.
//
//   router_bench [MESSAGES [REPETITIONS]]   (default 2000 per kind, 3 repetitions)
//
// The platform is a private database of the stand with 300 tasks, 300 dummy
// codes, 11 pattern dummies, a hall of 40 nodes and 1,000 hall states. The
// stand is started when it is not running. Not part of ctest.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "common/router_statements.h"
#include "common/uplink_router.h"
#include "measure.h"
#include "plain_odbc.h"
#include "support/stand_database.h"
#include "support/stand_env.h"

namespace {

using namespace veldar;
using Clock = std::chrono::steady_clock;
using bench::OdbcConnection;
using bench::PlainRouter;

constexpr int kTasks = 300;
constexpr int kHallStates = 1000;
constexpr const char* kOutside = "13800000000";

std::string Pad(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

void Seed(test::StandDatabase& db) {
    db.Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype) select seq, concat('T', lpad(seq, 4, '0')), "
        "'1' "
        "from seq_1_to_" +
        std::to_string(kTasks));
    db.Exec(
        "insert into tsms_dummycode (c_dummycode, c_taskcode, c_param, c_isuse) "
        "select concat('D', lpad(seq, 4, '0')), concat('T', lpad(seq, 4, '0')), 'p', '1' from seq_1_to_" +
        std::to_string(kTasks));
    // patterns of 4 to 13 characters for other tasks, and identity numbers
    db.Exec(
        "insert into tsms_dummycode (c_dummycode, c_taskcode, c_dummytype, l_dummysubtype, c_isuse) "
        "select rpad('0', seq, '1'), concat('T', lpad(seq, 4, '0')), '1', 2, '1' from seq_4_to_13");
    db.Exec(
        "insert into tsms_dummycode (c_dummycode, c_taskcode, c_param, c_dummytype, l_dummysubtype, c_isuse) "
        "values ('000000000000000000', 'T0001', 'id', '1', 1, '1')");
    db.Exec(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_isuse, c_ishall, c_exitcode, c_returncode) "
        "values (10000, 'HALL', '2', '1', '1', 'EXIT', 'BACK')");
    db.Exec(
        "insert into tsms_hallnode (l_serial, l_hallid, l_parent, c_taskcode, c_type, c_isuse) "
        "select 10000 + seq, 10000, 10000, concat('N', lpad(seq, 2, '0')), '1', '1' from seq_1_to_20");
    db.Exec(
        "insert into tsms_hallnode (l_serial, l_hallid, l_parent, c_taskcode, c_type, c_isuse) "
        "select 10100 + seq, 10000, 10001, concat('M', lpad(seq, 2, '0')), '3', '1' from seq_1_to_20");
    db.Exec(
        "insert into tsms_hall_actionstate (c_mobile, l_hallid, l_curnode, d_alivetime, c_commexit) "
        "select concat('1390000', lpad(seq, 4, '0')), 10000, 10001, sysdate + interval 1 day, '0' "
        "from seq_1_to_" +
        std::to_string(kHallStates));
    db.Exec("analyze table tsms_task, tsms_dummycode, tsms_hallnode, tsms_hall_actionstate");
}

struct Message {
    std::string mobile, text;
    std::string task;  // what the router must answer as TaskCode
};

struct Kind {
    const char* name;
    std::function<Message(int)> message;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"plain task code",
         [](int i) {
             const std::string code = "T" + Pad(i % kTasks + 1, 4);
             return Message{kOutside, code + " a b", code};
         }},
        {"glued code",
         [](int i) {
             const std::string code = "T" + Pad(i % kTasks + 1, 4);
             return Message{kOutside, code + "77 a", code};
         }},
        {"pattern dummy",
         [](int i) {
             return Message{kOutside, "110105" + Pad(i, 9) + " a", "T0001"};
         }},
        {"hall answer",
         [](int i) {
             const std::string code = "M" + Pad(i % 20 + 1, 2);
             return Message{"1390000" + Pad(i % kHallStates + 1, 4), code + " x", code};
         }},
    };
    return kinds;
}

// ---------------------------------------------------------------- runs

using Route = std::function<std::string(const Message&)>;

// Seconds for messages `from` to `to` of a kind; fails when an answer is not
// the expected task.
double Time(const Kind& kind, int from, int to, const Route& route) {
    const auto start = Clock::now();
    for (int i = from; i < to; ++i) {
        const Message m = kind.message(i);
        const std::string task = route(m);
        if (task != m.task)
            throw std::runtime_error(std::string(kind.name) + ": \"" + m.text + "\" routed to \"" + task +
                                     "\", not \"" + m.task + "\"");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The figures of one route, one entry per repetition.
struct Figures {
    std::vector<double> rate;  // messages per second
    std::vector<double> cpu;   // CPU seconds per 1,000 messages
};

// One repetition over the same `count` messages for both routes, after a
// short warm-up. They take turns in rounds, which of them goes first
// alternating, so a change in the load of the shared machine falls on both
// alike. Both run on this thread, so its clock is their CPU.
void Measure(const Kind& kind, int count, int repetition, const Route& module, const Route& plain,
             Figures& moduleFigures, Figures& plainFigures) {
    Time(kind, 0, 50, module);
    Time(kind, 0, 50, plain);
    constexpr int kRounds = 10;
    double seconds[2] = {0, 0}, cpu[2] = {0, 0};
    const Route* routes[2] = {&module, &plain};
    for (int r = 0; r < kRounds; ++r) {
        const int from = count * r / kRounds, to = count * (r + 1) / kRounds;
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + r + repetition) % 2;
            const double cpuStart = bench::ThreadCpuSeconds();
            seconds[which] += Time(kind, from, to, *routes[which]);
            cpu[which] += bench::ThreadCpuSeconds() - cpuStart;
        }
    }
    moduleFigures.rate.push_back(count / seconds[0]);
    moduleFigures.cpu.push_back(cpu[0] * 1000.0 / count);
    plainFigures.rate.push_back(count / seconds[1]);
    plainFigures.cpu.push_back(cpu[1] * 1000.0 / count);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0, repetitions = 0;
    try {
        if (argc > 3) throw std::invalid_argument("too many arguments");
        count = bench::CountArgument(argc > 1 ? argv[1] : nullptr, 2000, 10000000);
        repetitions = bench::CountArgument(argc > 2 ? argv[2] : nullptr, 3, 100);
    } catch (const std::exception&) {
        std::fprintf(stderr, "usage: router_bench [MESSAGES [REPETITIONS]]   (defaults 2000 and 3)\n");
        return 2;
    }
    // the stand's script and the SQL files are found through the source tree
    setenv("VELDAR_SOURCE_DIR", VELDAR_BENCH_SOURCE_DIR, 0);
    if (test::StandConn("VELDAR_PLATFORM_CONN").empty()) {
        std::fprintf(stderr, "router_bench: the stand did not start (scripts/stand up)\n");
        return 1;
    }
    try {
        test::StandDatabase db("bench_router_" + std::to_string(::getpid()), {"platform.sql"}, "MSDAORA.1");
        Seed(db);
        ado::Connection connection;
        connection.SetConnectionString(db.ConnStr());
        connection.Open();
        TUplinkRouter router(connection);
        OdbcConnection odbc(db.ConnStr());
        PlainRouter plain(odbc.Dbc());
        const Route module = [&](const Message& m) { return router.RouteUplink(m.mobile, m.text).TaskCode; };
        const Route loop = [&](const Message& m) { return plain.Route(m.mobile, m.text); };

        std::printf("uplink routing, %d messages per kind, %d repetitions\n", count, repetitions);
        std::vector<Figures> moduleFigures(Kinds().size()), plainFigures(Kinds().size());
        for (int rep = 0; rep < repetitions; ++rep)
            for (size_t k = 0; k < Kinds().size(); ++k)
                Measure(Kinds()[k], count, rep, module, loop, moduleFigures[k], plainFigures[k]);

        std::printf(
            "\nmessages/s and client CPU s per 1,000 messages (min / median / max of %d)\n"
            "| kind | RouteUplink msg/s | plain ODBC msg/s | ratio of medians | module CPU | plain CPU | CPU "
            "ratio |\n|---|---|---|---|---|---|---|\n",
            repetitions);
        for (size_t k = 0; k < Kinds().size(); ++k) {
            const bench::Spread m = bench::Of(moduleFigures[k].rate), p = bench::Of(plainFigures[k].rate),
                                mc = bench::Of(moduleFigures[k].cpu), pc = bench::Of(plainFigures[k].cpu);
            std::printf(
                "| %s | %.0f / %.0f / %.0f | %.0f / %.0f / %.0f | %.2f | %.3f / %.3f / %.3f | %.3f / %.3f / "
                "%.3f | %.2f |\n",
                Kinds()[k].name, m.min, m.median, m.max, p.min, p.median, p.max, m.median / p.median, mc.min,
                mc.median, mc.max, pc.min, pc.median, pc.max, mc.median / pc.median);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "router_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
