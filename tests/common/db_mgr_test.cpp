// The database utilities: parameters, the number check, the lost-connection
// classifier, on texts and on a real lost connection, and the retry of a
// deadlock victim.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "ado/ado.h"
#include "common/db_mgr.h"
#include "common/log_writer.h"
#include "os/text.h"
#include "support/stand_env.h"

namespace veldar {
namespace {

// The string overload must find its marks anywhere in the text and in either letter case, so
// "ora-03135" counts as well as "ORA-03113". The false rows keep the match narrow: ORA-00942 is an
// Oracle error about a table, and "[08]" within a message is not a connection state.
TEST(IsConnectionLost, Texts) {
    struct Case {
        std::string text;
        bool lost;
    } cases[] = {
        {"ORA-03113: end-of-file on communication channel", true},
        {"[Oracle][ODBC]ORA-03114: not connected to ORACLE", true},
        {"ORA-00942: table or view does not exist", false},
        {"ORA-12710 x", true},
        {"ora-03135: connection lost contact", true},
        {GBK("[DBNETLIB][ConnectionWrite (send()).]一般性网络错误。请检查网络文档。"), true},
        {GBK("SQL Server 不存在或拒绝访问。"), true},
        {GBK("连接失败"), true},
        {GBK("会话已超时"), true},
        {GBK("超时已过期"), true},
        {"lost connection to mysql server during query", true},
        {"MySQL server has gone away", true},
        {"Can't connect to MySQL server on 'db' (10061)", true},
        {"Errno: 13", true},
        {"[08S01] [ma-3.1.15]Lost connection to server during query", true},
        {"[HY000] [ma-3.1.15][10.11.19-MariaDB]Server has gone away", true},
        {"[HY000] [ma-3.1.15]Can't connect to local server through socket '/x' (2)", true},
        {"[42S02] [ma-3.1.15]Table 'platform.x' doesn't exist", false},
        {"[HY000] value [08] out of range", false},
        {"[23000] Duplicate entry", false},
        {"", false},
        // a trail byte that is a lower-case letter is not upper-cased into a match
        {"\xb0"
         "a",
         false},
    };
    // A failed expectation does not end the loop, so one run reports each text that is classified
    // wrongly.
    for (const Case& c : cases) EXPECT_EQ(c.lost, TDBErrorType::IsConnectionLost(c.text)) << c.text;
}

// The database layer's codes are asked first; the published texts remain the
// fallback for errors that carry no codes.
TEST(IsConnectionLost, CodesFirstThenTexts) {
    using ado::AdoError;
    using ado::Diagnostic;
    // Each case throws from a function instead of storing an exception, so the object caught below
    // keeps its own type and, for an AdoError, its codes.
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool lost;
    } cases[] = {
        {"broken pipe: a code no text of the list names",
         [] { throw AdoError("HY000", "[ma-3.1.15]Write error: Broken pipe", 5014); }, true},
        {"class 08 in a later record",
         [] {
             // The first record, 42S02, is no connection error. Only a classifier that looks
             // through the later records as well finds 08S01.
             throw AdoError(
                 std::vector<Diagnostic>{{"42S02", 1146, "[ma-3.1.15]Table 'platform.x' doesn't exist"},
                                         {"08S01", 0, "Communication link failure"}});
         },
         true},
        {"too many connections (08004)",
         [] { throw AdoError("08004", "[ma-3.1.15]Too many connections", 1040); }, true},
        {"an Oracle text under another state",
         [] {
             // HY000 is a general state and settles nothing, so the ORA-03113 in the message has
             // to decide.
             throw AdoError("HY000", "[Oracle][ODBC]ORA-03113: end-of-file on communication channel", 3113);
         },
         true},
        {"a text of the list in a plain exception",
         [] { throw std::runtime_error("MySQL server has gone away"); }, true},
        {"a duplicate key",
         [] { throw AdoError("23000", "[ma-3.1.15]Duplicate entry '1' for key 'PRIMARY'", 1062); }, false},
        {"a plain exception", [] { throw std::runtime_error("[08S01] but only as text"); }, false},
    };
    // The handler passes on a plain std::exception reference, so the classifier itself has to find
    // out whether codes are present. The last case shows the limit of the text fallback: "[08S01]"
    // written into a runtime_error has no listed wording beside it and does not count as a lost
    // connection.
    for (const Case& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << c.what;
        } catch (const std::exception& e) {
            EXPECT_EQ(c.lost, TDBErrorType::IsConnectionLost(e)) << c.what << ": " << e.what();
        }
    }
}

// A deadlock or serialization victim runs once more at once; a second
// failure, and every other error, reach the caller after the first attempt.
TEST(RetryDeadlockVictim, RunsAVictimOnceMoreAndNothingElse) {
    using ado::AdoError;
    using ado::Diagnostic;
    // One object serves several cases: each throw copies it, so "a victim twice" can raise it on
    // both attempts.
    const AdoError deadlock("40001", "[ma-3.1.15]Deadlock found when trying to get lock", 1213);
    // State and native code alone do not decide: HY000 with 1213 is retried when the message is
    // the MariaDB driver's and not when it is the Oracle driver's. Losing the connection is no
    // reason for a retry here either; that error goes straight to the caller.
    struct Case {
        const char* what;
        std::vector<std::function<void()>> failures;  // attempt i raises failures[i] while there is one
        // Counts calls of the body, failed ones included.
        int attempts;
        // Whether an exception leaves RetryDeadlockVictim. It is needed beside the count, because
        // one deadlock and two in a row both give 2 attempts and differ only here.
        bool raises;
    } cases[] = {
        {"no error", {}, 1, false},
        {"a deadlock victim", {[&] { throw deadlock; }}, 2, false},
        {"a victim twice", {[&] { throw deadlock; }, [&] { throw deadlock; }}, 2, true},
        {"1213 under another state",
         {[] { throw AdoError("HY000", "[ma-3.1.15]Deadlock found when trying to get lock", 1213); }}, 2, false},
        {"40001 in a later record",
         {[] {
             throw AdoError(std::vector<Diagnostic>{{"HY000", 0, "statement failed"},
                                                    {"40001", 0, "serialization failure"}});
         }},
         2, false},
        {"1213 from another driver",
         {[] { throw AdoError("HY000", "[Oracle][ODBC]error 1213", 1213); }}, 1, true},
        {"a lock wait time-out",
         {[] { throw AdoError("HY000", "[ma-3.1.15]Lock wait timeout exceeded", 1205); }}, 1, true},
        {"a lost connection", {[] { throw AdoError("08S01", "[ma-3.1.15]Server has gone away", 2006); }}, 1, true},
        {"a plain exception naming 40001", {[] { throw std::runtime_error("[40001] as text only"); }}, 1, true},
    };
    for (const Case& c : cases) {
        int attempts = 0;
        bool raised = false;
        try {
            RetryDeadlockVictim([&] {
                // Counted before the throw, so a failing attempt is included. With one listed
                // failure, attempt 0 throws, attempt 1 finds no entry and returns, and the count
                // ends at 2.
                const int i = attempts++;
                if (i < static_cast<int>(c.failures.size())) c.failures[static_cast<size_t>(i)]();
            });
        } catch (const std::exception&) {
            raised = true;
        }
        EXPECT_EQ(c.attempts, attempts) << c.what;
        EXPECT_EQ(c.raises, raised) << c.what;
    }
}

// Each test gets its own connection object. SetUp only gives it the connection string; the first
// statement that runs opens it.
class DbMgr : public ::testing::Test {
  protected:
    void SetUp() override {
        conn_.SetConnectionString(test::StandConn("VELDAR_PLATFORM_CONN"));
        // Without a stand connection the fatal assertion ends SetUp, and the test body is not run.
        ASSERT_FALSE(conn_.ConnectionString().empty());
    }
    // Values are bound to the question marks in the order given. A database error leaves as an
    // exception and ends the calling test.
    void Exec(const std::string& sql, std::vector<ado::BoundValue> params = {}) {
        ado::Query q(conn_);
        q.SetSql(sql);
        for (auto& p : params) q.AddParam(p);
        q.ExecSQL();
    }
    ado::Connection conn_;
};

// Three results must stay apart: no row gives the default, a row holding NULL gives an empty
// string and not the default, and a stored value comes back with its blanks.
TEST_F(DbMgr, GetParameter) {
    // items of this process only: the platform is shared
    const std::string pid = std::to_string(::getpid());
    const std::string null = "TestNull" + pid, value = "TestValue" + pid;
    Exec("insert into tsms_parameter (c_item, c_value) values (?, null)", {ado::BoundValue::Text(null)});
    Exec("insert into tsms_parameter (c_item, c_value) values (?, ?)",
         {ado::BoundValue::Text(value), ado::BoundValue::Text(" 12 ")});
    EXPECT_EQ("dflt", TDBMgr::GetParameter(conn_, "TestMissing" + pid, "dflt"));
    EXPECT_EQ("", TDBMgr::GetParameter(conn_, null, "dflt"));
    EXPECT_EQ(" 12 ", TDBMgr::GetParameter(conn_, value, "dflt"));
    // Spliced into the statement, this name would make the condition true for every row and return
    // some stored value. The default shows that it is compared as a plain name.
    EXPECT_EQ("dflt", TDBMgr::GetParameter(conn_, "x' or '1'='1", "dflt"));
    EXPECT_TRUE(conn_.Connected()) << "running the statement opened the connection";
    // The expectations above do not stop the test when they fail, so the rows are removed from the
    // shared table even after a mismatch.
    Exec("delete from tsms_parameter where c_item in (?, ?)",
         {ado::BoundValue::Text(null), ado::BoundValue::Text(value)});

    ado::Connection broken;
    broken.SetConnectionString("Provider=MSDAORA.1;Driver={No Such Driver}");
    // A failed connection must not look like a missing parameter, so the error is thrown and the
    // default "0" is not returned.
    EXPECT_THROW(TDBMgr::GetParameter(broken, "SmsSignLen", "0"), ado::AdoError);
}

// The accepted forms are eleven digits, with or without +86. The text ending in a quote is also
// eleven characters long, so length alone is not enough.
TEST_F(DbMgr, IsValidMobile) {
    EXPECT_TRUE(TDBMgr::IsValidMobile(conn_, "13512345678"));
    EXPECT_TRUE(TDBMgr::IsValidMobile(conn_, "+8613512345678"));
    EXPECT_FALSE(TDBMgr::IsValidMobile(conn_, "1351234567"));
    // a quote is the function's business, not the statement's
    EXPECT_FALSE(TDBMgr::IsValidMobile(conn_, "1351234567'"));
    // As part of the statement this text would close the call and add a row holding 1; as a bound
    // value it is merely an invalid number.
    EXPECT_FALSE(TDBMgr::IsValidMobile(conn_, "') from dual union select 1 from dual --"));

    ado::Connection closed;  // an empty number asks nothing, not even to connect
    closed.SetConnectionString("Provider=MSDAORA.1;Driver={No Such Driver}");
    EXPECT_FALSE(TDBMgr::IsValidMobile(closed, ""));
    EXPECT_FALSE(closed.Connected());
    // Unlike GetParameter, this check swallows the connection error, so a caller cannot tell a bad
    // number from an unreachable database.
    EXPECT_FALSE(TDBMgr::IsValidMobile(closed, "13512345678")) << "an error counts as invalid";
}

// A session ended by the server shows up as a lost connection.
TEST_F(DbMgr, KilledSessionIsALostConnection) {
    conn_.Open();
    ado::Query id(conn_);
    id.SetSql("select connection_id() as id from dual");
    id.Open();
    // Read while the session is still alive, since afterwards it can no longer be asked for its
    // id.
    const std::int64_t session = id.FieldByName("id").AsInt64();

    // A second session sends the KILL, so that statement succeeds and the loss appears only on
    // conn_.
    ado::Connection killer;
    killer.SetConnectionString(conn_.ConnectionString());
    ado::Query kill(killer);
    kill.SetSql("KILL " + std::to_string(session));
    kill.ExecSQL();

    ado::Query q(conn_);
    q.SetSql("select 1 from dual");
    try {
        // The client side learns of the kill when it next sends a statement, which is this one.
        q.Open();
        FAIL() << "the killed session still answers";
    } catch (const ado::AdoError& e) {
        EXPECT_TRUE(TDBErrorType::IsConnectionLost(e)) << e.what();
    }
    // closing and opening again is how a worker reconnects
    conn_.Close();
    conn_.Open();
    // The same query object is used again: it keeps its SQL text after the failed Open and runs on
    // the new session.
    q.Open();
    EXPECT_EQ(1, q.FieldByIndex(0).AsInteger());
}

}  // namespace
}  // namespace veldar
