// The database layer against the stand's scratch database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/ado.h"
#include "os/text.h"
#include "support/stand_env.h"

namespace veldar::ado {
namespace {

class AdoLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        conn_.SetConnectionString(test::StandConn("VELDAR_SCRATCH_CONN"));
        ASSERT_FALSE(conn_.ConnectionString().empty()) << "the stand gives no scratch connection";
        conn_.Open();
        // a table of this session only: test programs run side by side
        Exec(
            "create temporary table t_text (id int not null primary key, c_text varchar(4000), l_num bigint, "
            "d_when datetime) default charset gbk");
    }
    std::int64_t Exec(const std::string& sql, std::vector<BoundValue> params = {}) {
        Query q(conn_);
        q.SetSql(sql);
        for (auto& p : params) q.AddParam(p);
        return q.ExecSQL();
    }
    std::int64_t Count() {
        Query q(conn_);
        q.SetSql("select count(*) as n from t_text");
        q.Open();
        return q.FieldByName("n").AsInt64();
    }
    Connection conn_;
};

TEST_F(AdoLayer, BoundValuesOfEveryTypeComeBack) {
    EXPECT_EQ(1, Exec("insert into t_text (id, c_text, l_num, d_when) values (?, ?, ?, ?)",
                      {BoundValue::Int(1), BoundValue::Text("abc"), BoundValue::Int(9000000000LL),
                       BoundValue::Date("2012-06-28 13:14:15")}));
    EXPECT_EQ(1, Exec("insert into t_text (id, c_text, l_num, d_when) values (?, ?, ?, ?)",
                      {BoundValue::Int(2), BoundValue::Null(), BoundValue::Int(-5), BoundValue::Null()}));
    EXPECT_EQ(
        1, Exec("insert into t_text (id, c_text) values (?, ?)", {BoundValue::Int(3), BoundValue::Text("")}));

    Query q(conn_);
    q.SetSql("select id, c_text, l_num, d_when from t_text where id >= ? order by id");
    q.AddParam(BoundValue::Int(1));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(1, q.FieldByName("ID").AsInteger());
    EXPECT_EQ("abc", q.FieldByName("c_text").AsString());
    EXPECT_EQ(9000000000LL, q.FieldByName("l_num").AsInt64());
    EXPECT_THROW(q.FieldByName("l_num").AsInteger(), AdoError);  // beyond 32 bits
    os::DateTime t = q.FieldByName("d_when").AsDateTime();
    EXPECT_EQ(2012, t.year);
    EXPECT_EQ(6, t.month);
    EXPECT_EQ(28, t.day);
    EXPECT_EQ(13, t.hour);
    EXPECT_EQ(14, t.minute);
    EXPECT_EQ(15, t.second);
    q.Next();
    EXPECT_TRUE(q.FieldByName("c_text").IsNull());
    EXPECT_EQ("", q.FieldByName("c_text").AsString());
    EXPECT_EQ(-5, q.FieldByIndex(2).AsInteger());
    EXPECT_THROW(q.FieldByName("d_when").AsDateTime(), AdoError);
    q.Next();
    EXPECT_FALSE(q.FieldByName("c_text").IsNull()) << "an empty text is not NULL";
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FieldByName("id"), AdoError);
    EXPECT_THROW(Field(std::string("12a")).AsInteger(), AdoError);
    EXPECT_EQ(12, Field(std::string(" 12.000")).AsInteger());
}

TEST_F(AdoLayer, EmptyResultAndMissingField) {
    Query q(conn_);
    q.SetSql("select id from t_text where id = ?");
    q.AddParam(BoundValue::Int(42));
    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    Exec("insert into t_text (id) values (1)");
    q.Open();  // the same object runs again
    EXPECT_THROW(q.FieldByName("nope"), AdoError);
    EXPECT_EQ(0, Exec("update t_text set c_text = 'x' where id = 42"));
}

// Texts that would break out of a spliced statement, GBK characters whose
// second byte is a backslash among them, go in and out byte for byte and
// change nothing else.
TEST_F(AdoLayer, HostileTextsRoundTripUnchanged) {
    const std::vector<std::string> texts = {
        "it's",
        "''",
        "a\\'b",
        "\\",
        "x'); delete from t_text; --",
        "1' or '1'='1",
        "/* open comment",
        "# hash -- dash",
        "semi;colon;",
        GBK("乗") + "'",
        GBK("嘰") + "\\" + GBK("中文") + "'; drop table t_text; -- ",
        "\x81\x5c",
        std::string("a\nb\r\tc"),
    };
    int id = 100;
    for (const std::string& t : texts) {
        ASSERT_EQ(1, Exec("insert into t_text (id, c_text) values (?, ?)",
                          {BoundValue::Int(id), BoundValue::Text(t)}))
            << t;
        Query q(conn_);
        q.SetSql(
            "select c_text, lengthb(c_text) as n, case when c_text = ? then 1 else 0 end as same "
            "from t_text where id = ?");
        q.AddParam(t);
        q.AddParam(BoundValue::Int(id));
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << t;
        EXPECT_EQ(t, q.FieldByName("c_text").AsString());
        EXPECT_EQ(static_cast<std::int64_t>(t.size()), q.FieldByName("n").AsInt64()) << t;
        EXPECT_EQ(1, q.FieldByName("same").AsInteger()) << t;
        ++id;
    }
    EXPECT_EQ(static_cast<std::int64_t>(texts.size()), Count());
}

TEST_F(AdoLayer, ErrorsCarrySqlStateAndDriverMessage) {
    Query q(conn_);
    q.SetSql("select * from no_such_table");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const AdoError& e) {
        EXPECT_EQ("42S02", e.SqlState());
        EXPECT_EQ(0u, std::string(e.what()).rfind("[42S02] ", 0)) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find("no_such_table")) << e.what();
    }
    q.SetSql("selec 1");
    EXPECT_THROW(q.Open(), AdoError);
    // the connection stays usable after errors
    EXPECT_EQ(0, Count());
}

TEST(AdoConnection, UnusableDriversFailAtOnceWithAClearText) {
    struct Case {
        std::string connection, expected;
    } cases[] = {
        {"Provider=MSDAORA.1;Driver={No Such Driver};Database=x", "\"No Such Driver\" is not installed"},
        {"Provider=MSDASQL.1;Database=x;User=a", "names no ODBC driver and no data source"},
        {"Driver=/nonexistent/libdriver.so;Database=x", "not found"},
        {"Provider=MSDASQL.1;DSN=no_such_dsn", "no_such_dsn"},
    };
    for (const Case& c : cases) {
        Connection conn;
        conn.SetConnectionString(c.connection);
        try {
            conn.Open();
            ADD_FAILURE() << c.connection << " opened";
        } catch (const AdoError& e) {
            EXPECT_EQ("IM002", e.SqlState()) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.expected)) << e.what();
        }
        EXPECT_FALSE(conn.Connected());
    }
}

TEST(AdoConnection, WrongPasswordFailsWithoutPrompt) {
    std::string cs = test::StandConn("VELDAR_SCRATCH_CONN");
    ASSERT_FALSE(cs.empty());
    cs = cs.substr(0, cs.find("Password=")) + "Password=wrong;CHARSET=gbk";
    Connection conn;
    conn.SetConnectionString(cs);
    try {
        conn.Open();
        FAIL() << "opened with a wrong password";
    } catch (const AdoError& e) {
        EXPECT_EQ("28000", e.SqlState()) << e.what();
        EXPECT_EQ(std::string::npos, std::string(e.what()).find("wrong")) << "no secret in the error";
    }
}

TEST_F(AdoLayer, StoredProcedureOutputValues) {
    StoredProc p(conn_, "p_outputs");
    const std::string in = GBK("乗") + "x'\\";
    // a declared size smaller than the value does not cut it
    p.CreateParameter("p_in", DataType::String, Direction::Input, 2, BoundValue::Text(in));
    p.CreateParameter("p_text", DataType::String, Direction::Output, 50, BoundValue::Text(""));
    p.CreateParameter("p_num", DataType::Integer, Direction::Output, 20, BoundValue::Int(0));
    p.CreateParameter("p_null", DataType::String, Direction::Output, 50, BoundValue::Text(""));
    p.ExecProc();
    EXPECT_EQ("<" + in + ">", p.ParamByName("P_TEXT").AsString());
    EXPECT_EQ(static_cast<int>(in.size()), p.ParamByName("p_num").AsInteger());
    EXPECT_TRUE(p.ParamByName("p_null").IsNull());
    EXPECT_EQ(in, p.ParamByName("p_in").AsString());
    EXPECT_THROW(p.ParamByName("p_missing"), AdoError);
    EXPECT_EQ("{call p_outputs(?, ?, ?, ?)} [p_in='" + in + "', p_text=OUT, p_num=OUT, p_null=OUT]",
              p.Describe());

    // called again with parameters created anew
    p.ClearParameters();
    p.CreateParameter("p_in", DataType::String, Direction::Input, 10, BoundValue::Text(""));
    p.CreateParameter("p_text", DataType::String, Direction::Output, 50, BoundValue::Text(""));
    p.CreateParameter("p_num", DataType::Integer, Direction::Output, 20, BoundValue::Int(0));
    p.CreateParameter("p_null", DataType::String, Direction::Output, 50, BoundValue::Text(""));
    p.ExecProc();
    EXPECT_EQ("<>", p.ParamByName("p_text").AsString());
    EXPECT_EQ(0, p.ParamByName("p_num").AsInteger());
}

TEST_F(AdoLayer, StoredProcedureResultSet) {
    for (int i = 1; i <= 3; ++i)
        Exec("insert into t_text (id, c_text) values (?, ?)",
             {BoundValue::Int(i), BoundValue::Text("r" + std::to_string(i))});
    StoredProc p(conn_, "p_rows");
    p.CreateParameter("p_from", DataType::Integer, Direction::Input, 20, BoundValue::Int(2));
    p.Open();
    std::vector<std::string> got;
    for (; !p.Eof(); p.Next()) got.push_back(p.FieldByName("c_text").AsString());
    EXPECT_EQ((std::vector<std::string>{"r2", "r3"}), got);
    p.Close();
    p.ClearParameters();
    p.CreateParameter("p_from", DataType::Integer, Direction::Input, 20, BoundValue::Int(9));
    p.Open();
    EXPECT_TRUE(p.IsEmpty());
    p.Close();
    EXPECT_EQ(3, Count()) << "the connection serves the next statement";
}

TEST_F(AdoLayer, BorrowedHandleIsUsedNotOwned) {
    {
        auto borrowed = Connection::Borrow(conn_.Handle(), conn_.ConnectionString());
        EXPECT_TRUE(borrowed->Connected());
        Query q(*borrowed);
        q.SetSql("select 7 as n");
        q.Open();
        EXPECT_EQ(7, q.FieldByName("n").AsInteger());
        borrowed->Close();
    }
    EXPECT_EQ(0, Count()) << "the owner's handle is still open";
    auto none = Connection::Borrow(nullptr, "");
    Query q(*none);
    q.SetSql("select 1");
    EXPECT_THROW(q.Open(), AdoError);
}

TEST_F(AdoLayer, StatementsSurviveCloseAndReopenOfTheirConnection) {
    Query q(conn_);
    q.SetSql("select count(*) as n from t_text");
    q.Open();
    conn_.Close();
    EXPECT_FALSE(conn_.Connected());
    EXPECT_FALSE(q.Active());
    q.Open();  // running a statement opens its connection again
    EXPECT_TRUE(conn_.Connected());
    EXPECT_EQ(0, q.FieldByName("n").AsInteger());
}

TEST(AdoDescribe, ShowsBoundValuesBesideTheText) {
    Connection conn;
    Query q(conn);
    q.SetSql("update t set a = ?, b = ?, c = ? where id = ?");
    q.AddParam(std::string("it's"));
    q.AddParam(BoundValue::Null());
    q.AddParam(BoundValue::Date("2012-06-28 00:00:00"));
    q.AddParam(BoundValue::Int(12));
    EXPECT_EQ("update t set a = ?, b = ?, c = ? where id = ? ['it's', NULL, '2012-06-28 00:00:00', 12]",
              q.Describe());
    q.SetSql("select 1");
    q.ClearParams();
    EXPECT_EQ("select 1", q.Describe());
}

}  // namespace
}  // namespace veldar::ado
