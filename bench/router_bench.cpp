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
#include <sql.h>
#include <sqlext.h>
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
#include "common/string_mgr.h"
#include "common/uplink_router.h"
#include "support/stand_database.h"

namespace {

using namespace veldar;
using Clock = std::chrono::steady_clock;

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

// ---------------------------------------------------------------- plain ODBC

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    SQLCHAR state[6] = {0}, text[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len);
    throw std::runtime_error(std::string(what) + ": [" + reinterpret_cast<char*>(state) + "] " +
                             reinterpret_cast<char*>(text));
}

class OdbcConnection {
  public:
    explicit OdbcConnection(const std::string& adoConnStr) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string odbc = ado::ToOdbcConnectionString(adoConnStr);
        Check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(odbc.data()), SQL_NTS, nullptr, 0,
                               nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc_, "SQLDriverConnect");
    }
    ~OdbcConnection() {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    SQLHDBC Dbc() const { return dbc_; }

  private:
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
};

// One statement prepared once, its parameters bound once to buffers that
// each execution refills.
class Prepared {
  public:
    Prepared(SQLHDBC dbc, const std::string& sql, int texts, int integers) {
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        Check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
              SQL_HANDLE_STMT, stmt_, "SQLPrepare");
        texts_.resize(static_cast<std::size_t>(texts));
        integers_.resize(static_cast<std::size_t>(integers));
        SQLUSMALLINT n = 0;
        for (TextParam& t : texts_)
            Check(SQLBindParameter(stmt_, ++n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof t.buffer, 0,
                                   t.buffer, sizeof t.buffer, &t.length),
                  SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
        for (std::int64_t& v : integers_)
            Check(SQLBindParameter(stmt_, ++n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &v, 0,
                                   nullptr),
                  SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
    }
    ~Prepared() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // Runs with the values given; the first row, when there is one, is fetched.
    bool Run(const std::string& text = {}) { return Run({text}, {}); }
    bool Run(const std::vector<std::string>& texts, const std::vector<std::int64_t>& integers) {
        SQLFreeStmt(stmt_, SQL_CLOSE);
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            std::snprintf(texts_[i].buffer, sizeof texts_[i].buffer, "%s", texts[i].c_str());
            texts_[i].length = static_cast<SQLLEN>(texts[i].size());
        }
        for (std::size_t i = 0; i < integers_.size(); ++i) integers_[i] = integers[i];
        Check(SQLExecute(stmt_), SQL_HANDLE_STMT, stmt_, "SQLExecute");
        return Next();
    }
    bool Next() {
        const SQLRETURN rc = SQLFetch(stmt_);
        Check(rc, SQL_HANDLE_STMT, stmt_, "SQLFetch");
        return rc != SQL_NO_DATA;
    }
    std::string Text(SQLUSMALLINT column) {
        char buffer[1024];
        SQLLEN length = 0;
        Check(SQLGetData(stmt_, column, SQL_C_CHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT, stmt_,
              "SQLGetData");
        return length == SQL_NULL_DATA ? std::string() : std::string(buffer);
    }
    std::int64_t Int(SQLUSMALLINT column) {
        std::int64_t v = 0;
        SQLLEN length = 0;
        Check(SQLGetData(stmt_, column, SQL_C_SBIGINT, &v, 0, &length), SQL_HANDLE_STMT, stmt_, "SQLGetData");
        return length == SQL_NULL_DATA ? 0 : v;
    }

  private:
    struct TextParam {
        char buffer[256];
        SQLLEN length = 0;
    };
    SQLHSTMT stmt_ = nullptr;
    std::vector<TextParam> texts_;
    std::vector<std::int64_t> integers_;
};

// The lookups the router makes for these four kinds of message, in its order.
class PlainRouter {
  public:
    explicit PlainRouter(SQLHDBC dbc)
        : hallState_(dbc, router_sql::kHallState, 1, 0),
          taskByCode_(dbc, router_sql::kTaskByCode, 1, 0),
          taskValidation_(dbc, router_sql::kTaskValidation, 1, 0),
          taskValidationAnyType_(dbc, router_sql::kTaskValidationAnyType, 1, 0),
          hallTask_(dbc, router_sql::kHallTask, 1, 0),
          plainDummy_(dbc, router_sql::kPlainDummy, 1, 0),
          patternDummies_(dbc, router_sql::kPatternDummies, 0, 0),
          splitCandidates_(dbc, router_sql::kSplitCandidates, 0, 0),
          currentNode_(dbc, router_sql::kCurrentNode, 0, 2),
          nodeCandidates_(dbc, router_sql::kNodeCandidates, 0, 7) {}

    // The task code the message addresses.
    std::string Route(const Message& m) {
        const std::string first = m.text.substr(0, m.text.find(' '));
        if (hallState_.Run(m.mobile)) return HallAnswer(first);
        std::string code = TStringMgr::UpperAscii(first);
        if (!IsKnown(code)) code = Glued(code);
        if (taskValidation_.Run(code)) return code;
        if (hallTask_.Run(code)) return code;
        if (plainDummy_.Run(code)) return DummyTask(plainDummy_.Text(1));
        for (bool row = patternDummies_.Run({}, {}); row; row = patternDummies_.Next())
            if (patternDummies_.Int(1) == 1 &&
                TTaskCodes::MatchCodePattern(patternDummies_.Text(4), code, 1) == 1)
                return DummyTask(patternDummies_.Text(2));
        return code;
    }

  private:
    std::string HallAnswer(const std::string& first) {
        const std::int64_t hall = hallState_.Int(1), node = hallState_.Int(2);
        const std::int64_t parent = currentNode_.Run({}, {hall, node}) ? currentNode_.Int(2) : 0;
        const std::string answer = TStringMgr::UpperAscii(first);
        for (bool row = nodeCandidates_.Run({}, {hall, hall, hall, node, hall, parent, hall}); row;
             row = nodeCandidates_.Next())
            if (nodeCandidates_.Text(1) == answer) return first;
        return {};
    }
    bool IsKnown(const std::string& code) {
        if (taskByCode_.Run(code)) return true;
        if (plainDummy_.Run(code) && taskByCode_.Run(plainDummy_.Text(1))) return true;
        return hallTask_.Run(code);
    }
    std::string Glued(const std::string& code) {
        for (bool row = splitCandidates_.Run({}, {}); row; row = splitCandidates_.Next()) {
            const std::string candidate = splitCandidates_.Text(1);
            if (!candidate.empty() && TStringMgr::StartsWith(code, candidate)) return candidate;
        }
        return code;
    }
    std::string DummyTask(const std::string& task) {
        return taskValidationAnyType_.Run(task) ? task : std::string();
    }

    Prepared hallState_, taskByCode_, taskValidation_, taskValidationAnyType_, hallTask_, plainDummy_,
        patternDummies_, splitCandidates_, currentNode_, nodeCandidates_;
};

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
                [&](const Message& m) { return plain.Route(m); });
            std::printf("%-18s %12.0f %12.0f %8.2f\n", kind.name, routed, baseline, routed / baseline);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "router_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
