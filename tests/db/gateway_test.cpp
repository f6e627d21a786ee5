// The gateway databases of the stand run the module's gateway statements in
// each flavour, and the simulator turns queued rows into reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ado/ado.h"
#include "common/worker_connection.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"
#include "send/gateway_insert.h"
#include "support/stand_database.h"
#include "support/stand_env.h"

namespace veldar::ado {
namespace {

// One stand gateway: the environment variable that holds its connection string, the dialect of its
// statements and its table layout. Layout 13 has columns such as rpttime and errorcode where
// layout 10 has stime and status; param2 tells whether Param2Probe should find a row.
struct Flavour {
    const char* env;
    bool oracle;
    int version;  // 10 or 13
    bool param2;
};

// Layout 10 is listed only with Param2, layout 13 with and without it, and each of these in both
// dialects, which makes six entries.
const Flavour kFlavours[] = {
    {"VELDAR_GW10_ORACLE_CONN", true, 10, true},    {"VELDAR_GW13_ORACLE_CONN", true, 13, true},
    {"VELDAR_GW10_ODBC_CONN", false, 10, true},     {"VELDAR_GW13_ODBC_CONN", false, 13, true},
    {"VELDAR_GW13_NOPARAM2_CONN", true, 13, false}, {"VELDAR_GW13_NOPARAM2_ODBC_CONN", false, 13, false},
};

// veldar-gwsim of this build: VELDAR_BINARY_DIR, else two folders above this program.
std::string Simulator() {
    if (const char* bin = std::getenv("VELDAR_BINARY_DIR"); bin && *bin)
        return std::string(bin) + "/tools/gwsim/veldar-gwsim";
    // The link names the running program, so the result does not depend on the working directory.
    // The first parent_path drops the file name and the next two climb two folders:
    // /b/tests/db/prog gives /b.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return std::filesystem::path(self).parent_path().parent_path().parent_path().string() +
           "/tools/gwsim/veldar-gwsim";
}

// Opens the query anew and leaves it at the end, so a caller has to reopen it before reading
// fields.
int Rows(Query& q) {
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next()) ++n;
    return n;
}

TEST(Gateway, ModuleStatementsRunInEveryFlavour) {
    for (const Flavour& f : kFlavours) {
        SCOPED_TRACE(f.env);
        Connection conn;
        conn.SetConnectionString(test::StandConn(f.env));
        conn.Open();
        Query q(conn);
        const GatewayKind kind = f.oracle ? GatewayKind::Oracle : GatewayKind::Odbc;
        const std::int32_t version = f.version == 13 ? 1 : 0;  // as QORN.ini holds it
        q.SetSql(GatewayCheckStatement(kind));
        EXPECT_EQ(1, Rows(q));
        q.SetSql(Param2Probe(kind));
        EXPECT_EQ(f.param2 ? 1 : 0, Rows(q));

        // the queue insert in the flavour's dialect, every value bound
        // rows of this process only: the gateways are shared
        const std::string marker = std::string("t-") + f.env + "-" + std::to_string(::getpid());
        // In GBK the first character ends in the byte 0x5C, the same as a backslash, with a quote
        // right after it, and another backslash closes the text. As a bound value it must come
        // back byte for byte.
        const std::string msg = GBK("乗") + "'; delete from tb_queue; --\\";
        const GatewayInsert insert =
            BuildInsert(kind, f.param2, "13500001111", msg, "sp1", marker,
                        f.oracle ? "sysdate" : "2012-06-28 00:00:00", "2012-07-28 23:59:59", "x");
        q.SetSql(insert.sql);
        q.ClearParams();
        for (const std::string_view v : insert.values) q.AddParam(v);
        EXPECT_EQ(1, q.ExecSQL());
        q.SetSql("select msg, fix_endtime from tb_queue where sid = ?");
        q.ClearParams();
        q.AddParam(marker);
        q.Open();
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(msg, q.FieldByName("msg").AsString());
        // An hour of 23 shows that the time of day is stored with the date, so the period does not
        // end at midnight.
        EXPECT_EQ(23, q.FieldByName("fix_endtime").AsDateTime().hour);
        q.SetSql("select count(*) from tb_queue");
        q.ClearParams();
        q.Open();
        // Other processes may have rows in the shared queue, so the count has a lower bound and no
        // exact value.
        EXPECT_GE(q.FieldByIndex(0).AsInteger(), 1);
        q.SetSql("delete from tb_queue where sid = ?");
        q.AddParam(marker);
        q.ExecSQL();

        if (!f.oracle) continue;  // the receive side reads Oracle gateways only here
        q.ClearParams();
        // Either row is one the report fetch must pick up: layout 13 needs readflag 0 and sendflag
        // 3, layout 10 gets a null status.
        q.SetSql(f.version == 13
                     ? "insert into tb_history (rpttime, phone, msg, errorcode, sid, readflag, sendflag) "
                       "values (now(), '135', 'm', 'UNDELIV', ?, 0, 3)"
                     : "insert into tb_history (stime, phone, msg, status, sid) values (now(), '135', "
                       "'m', null, ?)");
        q.AddParam(marker);
        q.ExecSQL();
        // No new value is bound here. The marker from the insert before stays bound across SetSql
        // and now lands in Phone or userid, which is how the uplink is found again.
        q.SetSql(f.version == 13 ? "insert into tb_control (stime, Phone, Msg) values (now(), ?, 'up')"
                                 : "insert into tb_control (stime, userid, detail) values (now(), ?, 'up')");
        q.ExecSQL();
        q.ClearParams();
        q.SetSql(ReportFetchStatement(version, kind));
        q.Open();
        std::int64_t reportId = 0;
        for (; !q.Eof(); q.Next())
            if (q.FieldByName("sid").AsString() == marker) reportId = q.FieldByName("id").AsInt64();
        EXPECT_NE(reportId, 0) << "the failure row is taken";
        q.SetSql(UplinkFetchStatement(version, kind));
        q.Open();
        bool found = false;
        for (; !q.Eof(); q.Next()) found = found || q.FieldByName("userid").AsString() == marker;
        EXPECT_TRUE(found) << "the uplink row is read under the 1.0 names";
        // The mark goes by the id just fetched and must touch one row; the fetch after it proves
        // that the row is then out of reach.
        q.SetSql(ReportMarkStatement(version));
        q.AddParam(BoundValue::Int(reportId));
        EXPECT_EQ(1, q.ExecSQL());
        q.SetSql(ReportFetchStatement(version, kind));
        q.ClearParams();
        q.Open();
        for (; !q.Eof(); q.Next())
            EXPECT_NE(q.FieldByName("sid").AsString(), marker) << "a marked row is not taken again";
        q.SetSql("delete from tb_history where sid = ?");
        q.AddParam(marker);
        q.ExecSQL();
        q.SetSql(f.version == 13 ? "delete from tb_control where Phone = ?"
                                 : "delete from tb_control where userid = ?");
        q.ExecSQL();
    }
}

// The simulator on a gateway of its own without Param2 (the probe's only user).
TEST(Gateway, SimulatorReportsQueuedRowsAndInjectsUplinks) {
    // The process number in the name keeps parallel runs apart. The exact counts below hold only
    // because nobody else fills or empties this queue.
    test::StandDatabase gateway(
        "gwsim_" + std::to_string(::getpid()),
        {"gateway_queue.sql", "gateway_13.sql", "gateway_no_param2.sql", "gateway_oracle.sql"}, "MSDAORA.1");
    const std::string cs = gateway.ConnStr();
    Connection conn;
    conn.SetConnectionString(cs);
    conn.Open();
    Query q(conn);
    for (int i = 0; i < 20; ++i) {
        q.SetSql("insert into tb_queue (phone, msg, sid, inserttime) values ('13500001111', ?, ?, now())");
        q.ClearParams();
        q.AddParam(GBK("消息") + std::to_string(i));
        q.AddParam(std::to_string(9000 + i));
        q.ExecSQL();
    }
    const std::string sim = Simulator();
    // Single quotes keep the shell from cutting the command at the semicolons of the connection
    // string or at the blank in the uplink text.
    const std::string cmd = std::string("'") + sim + "' --conn '" + cs +
                            "' --version 13 --fail 100 --count 15 --up '13500002222=cx 你好' >/dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    q.ClearParams();
    q.SetSql("select count(*) from tb_queue");
    q.Open();
    EXPECT_EQ(5, q.FieldByIndex(0).AsInteger()) << "bounded by the count";
    q.SetSql(
        "select * from  \r\n( \r\n  select id, rpttime as stime, phone, msg, errorcode as status, sid \r\n  "
        "from "
        "tb_history \r\n  where nvl(readflag, 1) = 0 \r\n    and nvl(sendflag, 2) = 3 \r\n  order by id "
        "\r\n) "
        "\r\nwhere rownum <= 50");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ("9000", q.FieldByName("sid").AsString());
    EXPECT_EQ(GBK("消息0"), q.FieldByName("msg").AsString());
    // Rows reopens the query, so the row already read is counted again. With --fail 100 the 15
    // reports are all failures.
    EXPECT_EQ(15, Rows(q));
    q.SetSql("select id, stime, Phone as userid, Msg as detail from tb_control");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ("13500002222", q.FieldByName("userid").AsString());
    // The text went in on the command line as UTF-8 and must be GBK once stored.
    EXPECT_EQ(GBK("cx 你好"), q.FieldByName("detail").AsString());

    // no failures asked: every report is a delivery
    const std::string rest = std::string("'") + sim + "' --conn '" + cs + "' --version 13 >/dev/null";
    // This run takes the 5 rows left over, 20 - 15. They get sendflag 2 and DELIVRD, while the 15
    // earlier failures have sendflag 3 and stay out of the count.
    ASSERT_EQ(0, std::system(rest.c_str()));
    q.SetSql("select count(*) from tb_history where sendflag = 2 and errorcode = 'DELIVRD'");
    q.Open();
    EXPECT_EQ(5, q.FieldByIndex(0).AsInteger());
    // Without --conn the simulator has no gateway to work on and must end with a failure code.
    EXPECT_NE(0, std::system((std::string("'") + sim + "' --version 13 2>/dev/null").c_str()));
}

}  // namespace
}  // namespace veldar::ado
