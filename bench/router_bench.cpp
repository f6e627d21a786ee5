// Uplink messages routed per second on the stand, per kind of message: a
// plain task code, a code glued to its parameters, an identity number standing
// for a pattern dummy code, and an answer inside a hall. Each kind runs
// through TUplinkRouter::RouteUplink on one kept router, and beside it through
// a plain loop written directly on ODBC that runs the same lookups for the same
// messages, each statement prepared and bound once.
//
//   router_bench [MESSAGES]      (default 2000 per kind and run)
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
#include "plain_odbc.h"
#include "support/stand_database.h"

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

// Messages per second of both routes over the same `count` messages, after a
// short warm-up. The two take turns in rounds, so a change in the load of the
// shared machine falls on both alike.
std::pair<double, double> Measure(const Kind& kind, int count, const Route& first, const Route& second) {
    Time(kind, 0, 50, first);
    Time(kind, 0, 50, second);
    constexpr int kRounds = 10;
    double a = 0, b = 0;
    for (int r = 0; r < kRounds; ++r) {
        const int from = count * r / kRounds, to = count * (r + 1) / kRounds;
        a += Time(kind, from, to, first);
        b += Time(kind, from, to, second);
    }
    return {count / a, count / b};
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: router_bench [MESSAGES]\n");
        return 2;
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

        std::printf("uplink routing, %d messages per kind and run (messages per second)\n", count);
        std::printf("%-18s %12s %12s %8s\n", "kind", "RouteUplink", "plain ODBC", "ratio");
        for (const Kind& kind : Kinds()) {
            const auto [routed, baseline] = Measure(
                kind, count, [&](const Message& m) { return router.RouteUplink(m.mobile, m.text).TaskCode; },
                [&](const Message& m) { return plain.Route(m.mobile, m.text); });
            std::printf("%-18s %12.0f %12.0f %8.2f\n", kind.name, routed, baseline, routed / baseline);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "router_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
