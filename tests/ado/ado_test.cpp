// The database layer against the stand's scratch database.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/fault_seam.h"
#include "os/text.h"
#include "support/private_name.h"
#include "support/stand_database.h"
#include "support/stand_env.h"

namespace veldar::ado {
namespace {

// Gives each test an open connection to the scratch database and an empty temporary table t_text.
// GoogleTest builds a new fixture object for every test, so no test sees the rows or the
// statements of another. The helpers run on conn_ because a temporary table is visible only to the
// session that made it.
class AdoLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        conn_.SetConnectionString(test::StandConn("VELDAR_SCRATCH_CONN"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on without
        // a connection or its table.
        ASSERT_FALSE(conn_.ConnectionString().empty()) << "the stand gives no scratch connection";
        conn_.Open();
        // a table of this session only: test programs run side by side
        Exec(
            "create temporary table t_text (id int not null primary key, c_text varchar(4000), l_num bigint, "
            "d_when datetime) default charset gbk");
    }
    // Binds params to the question marks in their order and returns the count of rows changed. The
    // query lives for this one call, so no text or value of an earlier call can linger in it.
    std::int64_t Exec(const std::string& sql, std::vector<BoundValue> params = {}) {
        Query q(conn_);
        q.SetSql(sql);
        for (auto& p : params) q.AddParam(p);
        return q.ExecSQL();
    }
    // Counts through a query of its own on conn_. Tests therefore also use it to run another
    // statement in the middle of a walk, and to show that the connection still works after an
    // error.
    std::int64_t Count() {
        Query q(conn_);
        q.SetSql("select count(*) as n from t_text");
        q.Open();
        return q.FieldByName("n").AsInt64();
    }
    // A counter of this session's server status ("Com_stmt_prepare", ...).
    std::int64_t SessionCounter(const std::string& name) {
        // One query object serves all readings. Prepared afresh at each call, the reading would
        // itself raise Com_stmt_prepare and spoil the differences that the tests take. The first
        // reading in a session already includes the preparation of this statement.
        status_.SetSql(
            "select variable_value from information_schema.session_status where variable_name = upper(?)");
        status_.ClearParams();
        status_.AddParam(name);
        status_.Open();
        return status_.FieldByIndex(0).AsInt64();
    }
    // The server's own number for the session of conn_, which is what KILL takes.
    std::int64_t SessionId() {
        Query q(conn_);
        q.SetSql("select connection_id() as id");
        q.Open();
        return q.FieldByName("id").AsInt64();
    }
    Connection conn_;
    // Must stay below conn_: members are built in this order and destroyed in reverse, so the
    // query is gone before the connection it refers to.
    Query status_{conn_};
};

// Ends a session of the stand from a connection of its own.
void KillSession(const std::string& connectionString, std::int64_t session) {
    Connection killer;
    killer.SetConnectionString(connectionString);
    Query kill(killer);
    kill.SetSql("KILL " + std::to_string(session));
    // Nothing opens killer by hand, since running a statement opens its connection when it is
    // closed.
    kill.ExecSQL();
}

// Writes three rows: a full one, one with NULL for text and date, and one with an empty text whose
// other columns are left out. They are read back in id order with one Next between them, which
// checks the conversions, the NULL rules and the state after the last row.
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
    // Asked for as ID while the column is called id: names match without regard to case.
    EXPECT_EQ(1, q.FieldByName("ID").AsInteger());
    EXPECT_EQ("abc", q.FieldByName("c_text").AsString());
    // The largest signed 32-bit value is 2147483647, so 9000000000 needs AsInt64. AsInteger has to
    // raise here, not give a cut number.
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
    // AsString gives an empty text for NULL, so IsNull is what tells this row from the third one,
    // which really holds an empty text.
    EXPECT_EQ("", q.FieldByName("c_text").AsString());
    EXPECT_EQ(-5, q.FieldByIndex(2).AsInteger());
    // An empty text can stand for NULL, but no date can, so AsDateTime raises on it.
    EXPECT_THROW(q.FieldByName("d_when").AsDateTime(), AdoError);
    q.Next();
    EXPECT_FALSE(q.FieldByName("c_text").IsNull()) << "an empty text is not NULL";
    // Steps past the third and last row. There is no current row then, and even the name of an
    // existing column raises.
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FieldByName("id"), AdoError);
    // A Field can be made from a bare text, without a query. AsInteger refuses trailing letters
    // but takes leading blanks and a fraction of zeros, so " 12.000" reads as 12.
    EXPECT_THROW(Field(std::string("12a")).AsInteger(), AdoError);
    EXPECT_EQ(12, Field(std::string(" 12.000")).AsInteger());
}

// One prepared statement runs again and again with new values, longer and
// shorter texts, GBK texts and NULLs among them; the server prepares it once
// and the rows are exactly those written.
TEST_F(AdoLayer, OnePreparedStatementWritesExactlyTheRowsGiven) {
    // What one row should hold; an unset member stands for NULL, which keeps it apart from an
    // empty text or a zero.
    struct Row {
        std::optional<std::string> text;
        std::optional<std::int64_t> num;
    };
    std::vector<Row> written;
    // i % 6 picks the kind of text and i % 5 decides whether there is a number. 120 is four times
    // 30, so each of the 30 pairings comes up four times.
    for (int i = 0; i < 120; ++i) {
        Row r;
        switch (i % 6) {
            case 0:
                r.text = GBK("中文短信") + std::to_string(i);
                break;
            case 1:
                // The lengths go up and down between neighbouring rows: i = 1 gives 1020 bytes, i
                // = 115 gives 3300, and the rows between them are short, empty or NULL. The column
                // takes 4000 characters, so none is too long.
                r.text = std::string(static_cast<size_t>(1000 + i * 20), 'a' + static_cast<char>(i % 26));
                break;
            case 2:
                r.text = std::nullopt;
                break;
            case 3:
                r.text = "";
                break;
            case 4:
                // A quote and a backslash behind GBK characters: a text that was spliced into the
                // statement or escaped on its way would come back changed.
                r.text = GBK("乗嘰") + "\\'" + std::to_string(i);
                break;
            default:
                r.text = "x";
                break;
        }
        // Odd i gives a negative power of two and even i a positive one: i = 3 gives -8, i = 62
        // gives 2 to the 62nd. i % 63 keeps the shift at 62 or less, inside a signed 64-bit
        // number. Where i % 5 is 1 the number stays unset and is written as NULL.
        if (i % 5 != 1) r.num = (i % 2 ? -1 : 1) * (std::int64_t{1} << (i % 63));
        written.push_back(r);
    }

    Query insert(conn_);
    insert.SetSql("insert into t_text (id, c_text, l_num) values (?, ?, ?)");
    // Read after the insert got its text and before it first runs. The test expects exactly one
    // more at the end, so the preparation belongs to the first execution and not to SetSql.
    const std::int64_t prepares = SessionCounter("Com_stmt_prepare");
    for (size_t i = 0; i < written.size(); ++i) {
        // Close and the same text given again must keep the prepared statement. If either dropped
        // it, the counter would rise with the 120 runs instead of by one.
        insert.Close();
        insert.SetSql("insert into t_text (id, c_text, l_num) values (?, ?, ?)");  // the same text again
        insert.ClearParams();
        insert.AddParam(BoundValue::Int(static_cast<std::int64_t>(i)));
        // An unset text goes as NULL and an empty one as an empty text; the walk below checks that
        // the two are still apart.
        insert.AddParam(written[i].text ? BoundValue::Text(*written[i].text) : BoundValue::Null());
        insert.AddParam(written[i].num ? BoundValue::Int(*written[i].num) : BoundValue::Null());
        // every other one without asking for its count: the rows read back show both wrote
        if (i % 2)
            insert.ExecSQLNoCount();
        else
            ASSERT_EQ(1, insert.ExecSQL()) << i;
    }
    EXPECT_EQ(prepares + 1, SessionCounter("Com_stmt_prepare")) << "prepared once for every execution";
    // Id 0 belongs to the first row written, so this insert has to clash with it. It also leaves
    // no row behind, which the counts below rely on.
    insert.ClearParams();
    insert.AddParam(BoundValue::Int(0));
    insert.AddParam(BoundValue::Null());
    insert.AddParam(BoundValue::Null());
    EXPECT_THROW(insert.ExecSQLNoCount(), AdoError) << "a duplicate key fails uncounted as well";

    Query read(conn_);
    read.SetSql("select id, c_text, l_num from t_text order by id");
    read.Open();
    size_t n = 0;
    for (; !read.Eof(); read.Next(), ++n) {
        // Stops the test at a surplus row, before written[n] is read past its end.
        ASSERT_LT(n, written.size());
        EXPECT_EQ(static_cast<std::int64_t>(n), read.FieldByName("id").AsInt64());
        const Field text = read.FieldByName("c_text"), num = read.FieldByName("l_num");
        EXPECT_EQ(written[n].text.has_value(), !text.IsNull()) << n;
        if (written[n].text) {
            EXPECT_EQ(*written[n].text, text.AsString()) << n;
        }
        EXPECT_EQ(written[n].num.has_value(), !num.IsNull()) << n;
        if (written[n].num) {
            EXPECT_EQ(*written[n].num, num.AsInt64()) << n;
        }
    }
    // The loop alone would not notice missing rows; the count of rows walked does.
    EXPECT_EQ(written.size(), n);

    // a new text prepares anew, and the old one again when it comes back
    Query q(conn_);
    q.SetSql("select count(*) as n from t_text where c_text is null");
    q.Open();
    // The text is NULL where i % 6 is 2, which is 120 / 6 = 20 rows.
    EXPECT_EQ(20, q.FieldByName("n").AsInt64());
    q.SetSql("select count(*) as n from t_text where l_num is null");
    q.Open();
    // The number is NULL where i % 5 is 1, which is 120 / 5 = 24 rows.
    EXPECT_EQ(24, q.FieldByName("n").AsInt64());
}

// A text given again as it was stays bound where it stands; each row still
// gets its own value, a NULL or an empty text in between included.
TEST_F(AdoLayer, ATextGivenAgainGoesAgain) {
    // The order matters: it holds equal neighbours, a changed text, NULL after a text, an empty
    // text after NULL and NULL after an empty text, and ends with the first text again after
    // others came between. Sorting or shortening the list would lose some of these changes.
    const std::optional<std::string> texts[] = {"a", "a",         "b",          "b",          std::nullopt,
                                                "",  "",          std::nullopt, std::nullopt, "",
                                                "b", GBK("中文"), GBK("中文"),  "a"};
    Query insert(conn_);
    insert.SetSql("insert into t_text (id, c_text) values (?, ?)");
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        insert.Close();
        // The values are dropped and added anew for every row, so a text bound for the row before
        // must not show through where this row has NULL or an empty text.
        insert.ClearParams();
        insert.AddParam(BoundValue::Int(static_cast<std::int64_t>(i)));
        if (texts[i])
            insert.AddParam(std::string_view(*texts[i]));
        else
            insert.AddParam(BoundValue::Null());
        insert.ExecSQLNoCount();
    }
    Query read(conn_);
    read.SetSql("select c_text from t_text order by id");
    read.Open();
    std::size_t n = 0;
    for (; !read.Eof(); read.Next(), ++n) {
        // Guards texts[n] against a surplus row, and the count after the loop catches a missing
        // one.
        ASSERT_LT(n, std::size(texts));
        const Field text = read.FieldByName("c_text");
        EXPECT_EQ(texts[n].has_value(), !text.IsNull()) << n;
        if (texts[n]) {
            EXPECT_EQ(*texts[n], text.AsString()) << n;
        }
    }
    EXPECT_EQ(std::size(texts), n);
}

// A statement without rows leaves nothing open, so it runs again without a
// close; whatever text comes next in the same query is told apart afresh,
// rows or none, a failed execution included.
TEST_F(AdoLayer, StatementsWithAndWithoutRowsFollowEachOtherInOneQuery) {
    Query q(conn_);
    // Gives text and value anew at every call, because the same query runs an update, a select and
    // a count in between. Each switch from one kind of statement to another goes through this one
    // object.
    auto insert = [&](std::int64_t id) {
        q.SetSql("insert into t_text (id, c_text) values (?, 'x')");
        q.ClearParams();
        q.AddParam(BoundValue::Int(id));
        return q.ExecSQL();
    };
    EXPECT_EQ(1, insert(1));
    EXPECT_EQ(1, insert(2));
    // Id 2 was written on the line before. The query must come out of the failure ready for use,
    // which the insert of 3 right after it shows.
    EXPECT_THROW(insert(2), AdoError);  // a duplicate key
    EXPECT_EQ(1, insert(3));
    q.SetSql("update t_text set l_num = 7 where id = ?");
    for (const std::int64_t id : {1, 99, 2}) {  // 99 changes no row
        q.ClearParams();
        q.AddParam(BoundValue::Int(id));
        EXPECT_EQ(id == 99 ? 0 : 1, q.ExecSQL()) << id;
    }
    // rows through ExecSQL are passed over, each time
    q.SetSql("select id from t_text");
    q.ClearParams();
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(q.ExecSQL()) << i;
    EXPECT_EQ(1, insert(4));
    q.SetSql("select count(*) as n from t_text where l_num = 7");
    q.ClearParams();
    q.Open();
    // The update reached rows 1 and 2. Row 3 was there but not asked for, and row 4 came later
    // without a number.
    EXPECT_EQ(2, q.FieldByName("n").AsInteger());
    q.Close();
    EXPECT_EQ(1, insert(5));
    // Ids 1 to 5; the refused second 2 added nothing.
    EXPECT_EQ(5, Count());
}

// A statement used again after the server killed its session: the use that
// meets the dead session reports a lost connection, and once the connection
// is reopened the same objects run again, prepared anew without being told.
TEST_F(AdoLayer, StatementsRunAgainAfterTheirSessionWasKilledAndTheConnectionReopened) {
    // Both the query and the procedure run once before the kill, so each holds a statement
    // prepared in the session that is about to end.
    Query q(conn_);
    q.SetSql("select ? + 1 as n");
    q.AddParam(BoundValue::Int(1));
    q.Open();
    StoredProc p(conn_, "p_outputs");
    // Creates the four parameters from scratch, calls p_outputs and gives back p_text, which is
    // the input between angle brackets: "a" comes back as "<a>".
    auto call = [&](const std::string& in) {
        p.ClearParameters();
        p.CreateParameter("p_in", DataType::String, Direction::Input, 10, BoundValue::Text(in));
        p.CreateParameter("p_text", DataType::String, Direction::Output, 50, BoundValue::Text(""));
        p.CreateParameter("p_num", DataType::Integer, Direction::Output, 20, BoundValue::Int(0));
        p.CreateParameter("p_null", DataType::String, Direction::Output, 50, BoundValue::Text(""));
        p.ExecProc();
        return p.ParamByName("p_text").AsString();
    };
    EXPECT_EQ("<a>", call("a"));

    // conn_ is asked for its id first, then another connection ends that session. Nothing tells
    // conn_ about it, so the next statement is the one that finds out.
    KillSession(conn_.ConnectionString(), SessionId());
    q.ClearParams();
    // This value outlives the failure and the reconnection. The Open after conn_ is opened again
    // has no new AddParam, and must give 2 + 1 = 3.
    q.AddParam(BoundValue::Int(2));
    try {
        q.Open();
        FAIL() << "the killed session still answers";
    } catch (const AdoError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.what() << " (native " << e.NativeCode() << ")";
    }

    conn_.Close();
    conn_.Open();
    q.Open();
    EXPECT_EQ(3, q.FieldByName("n").AsInteger());
    EXPECT_EQ(GBK("<中>"), call(GBK("中")));
    // Both statements have run in the new session by now, and the reading itself is prepared there
    // too. From here on the counter has to stand still, as the two runs that follow only change
    // values.
    const std::int64_t prepares = SessionCounter("Com_stmt_prepare");
    q.ClearParams();
    q.AddParam(BoundValue::Int(41));
    q.Open();
    EXPECT_EQ(42, q.FieldByName("n").AsInteger());
    EXPECT_EQ("<b>", call("b"));
    EXPECT_EQ(prepares, SessionCounter("Com_stmt_prepare")) << "prepared once after the reconnection";
}

// An execution without rows is still a result: the query is active, and both IsEmpty and Eof are
// true at once.
TEST_F(AdoLayer, EmptyResultAndMissingField) {
    Query q(conn_);
    q.SetSql("select id from t_text where id = ?");
    q.AddParam(BoundValue::Int(42));
    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    // Runs through another query while q still has its empty result open. The new row has id 1 and
    // not 42, so the next Open finds nothing either.
    Exec("insert into t_text (id) values (1)");
    q.Open();  // the same object runs again
    EXPECT_THROW(q.FieldByName("nope"), AdoError);
    // An update that matches no row reports 0 and is no error.
    EXPECT_EQ(0, Exec("update t_text set c_text = 'x' where id = 42"));
}

// Fields asked for in any order, and by a name two columns share, which
// stands for the first of them.
TEST_F(AdoLayer, FieldsByNameInAnyOrderAndSharedNamesTheFirst) {
    Query q(conn_);
    // Names match without regard to case, so b and B are one name for the columns holding 2 and 4.
    // A lookup that simply went on behind the column found last would answer 4 after c; it has to
    // answer 2 each time.
    q.SetSql("select 1 as a, 2 as b, 3 as c, 4 as B");
    q.Open();
    EXPECT_EQ(3, q.FieldByName("c").AsInteger());
    EXPECT_EQ(1, q.FieldByName("A").AsInteger());
    EXPECT_EQ(2, q.FieldByName("b").AsInteger());
    EXPECT_EQ(3, q.FieldByName("c").AsInteger());
    EXPECT_EQ(2, q.FieldByName("B").AsInteger())
        << "after c, the second b is not the one its name stands for";
    Query distinct(conn_);
    distinct.SetSql("select 1 as a, 2 as b, 3 as c");
    // The second pass asks the same names of a new execution, in an order that jumps back from c
    // to a. Positions remembered from the first pass must still lead to the right columns.
    for (int pass = 0; pass < 2; ++pass) {
        distinct.Open();
        EXPECT_EQ(2, distinct.FieldByName("b").AsInteger());
        EXPECT_EQ(3, distinct.FieldByName("c").AsInteger());
        EXPECT_EQ(1, distinct.FieldByName("a").AsInteger());
        EXPECT_EQ(3, distinct.FieldByName("C").AsInteger());
        EXPECT_THROW(distinct.FieldByName("d"), AdoError);
    }
}

// Integer columns come as the numbers they are, at both ends of their ranges
// and NULL, on the first row (read as text) and on the rows after it (bound),
// through a second execution too.
TEST_F(AdoLayer, IntegerColumnsReadTheirWholeRange) {
    Exec("create temporary table t_ints (id int, s bigint, u bigint unsigned, m smallint, t varchar(8))");
    Exec(
        "insert into t_ints values (1, -9223372036854775808, 18446744073709551615, -32768, 'x'), "
        "(2, 9223372036854775807, 0, 32767, '12'), (3, null, null, null, null), (4, -1, 9223372036854775808, "
        "0, "
        "'-0')");
    // The expected texts in id order, with nullptr for NULL. The u values of rows 1 and 4 are 2 to
    // the 64th less one and 2 to the 63rd, both beyond a signed 64-bit number. Column t holds
    // texts that merely look like numbers, and "-0" must not come back as "0".
    const char* want[][4] = {{"-9223372036854775808", "18446744073709551615", "-32768", "x"},
                             {"9223372036854775807", "0", "32767", "12"},
                             {nullptr, nullptr, nullptr, nullptr},
                             {"-1", "9223372036854775808", "0", "-0"}};
    Query q(conn_);
    q.SetSql("select s, u, m, t from t_ints order by id");
    for (int pass = 0; pass < 2; ++pass) {
        q.Open();
        for (const auto& row : want) {
            ASSERT_FALSE(q.Eof()) << pass;
            const char* names[] = {"s", "u", "m", "t"};
            for (int i = 0; i < 4; ++i) {
                const Field f = q.FieldByName(names[i]);
                if (row[i])
                    EXPECT_EQ(row[i], f.AsString()) << pass << " " << names[i];
                else
                    EXPECT_TRUE(f.IsNull()) << pass << " " << names[i];
                // as a number wherever the column is bound as one and the value fits
                const std::optional<std::int64_t> number = q.IntegerField(i);
                std::int64_t fits = 0;
                const std::string_view text = row[i] ? row[i] : "";
                // True for a value that a signed 64-bit number can hold. from_chars reports an
                // error for 18446744073709551615 and 9223372036854775808, NULL is ruled out by
                // row[i], and i < 3 leaves out the text column, so the "12" in t does not count.
                const bool integral =
                    i < 3 && row[i] &&
                    std::from_chars(text.data(), text.data() + text.size(), fits).ec == std::errc();
                if (number) {
                    EXPECT_EQ(text, std::to_string(*number)) << pass << " " << names[i];
                }
                // Demanded in the second pass only, because the first execution reads its first
                // row as text and may have no number for it. In the second pass a number is due
                // exactly where integral says so.
                if (pass == 1) {
                    EXPECT_EQ(integral, number.has_value()) << names[i] << " " << text;
                }
            }
            q.Next();
        }
        EXPECT_TRUE(q.Eof());
    }
}

// A column read on every row and one read on every other row, a long value
// among them: each row gives its own values, in both executions.
TEST_F(AdoLayer, ColumnsReadOnSomeRowsOnlyGiveTheirRowsValues) {
    // Writes t1 to t6, except that row 5 gets 3000 letters, so one long value stands among short
    // ones.
    for (int id = 1; id <= 6; ++id)
        Exec("insert into t_text (id, c_text) values (?, ?)",
             {BoundValue::Int(id),
              BoundValue::Text(id == 5 ? std::string(3000, 'L') : "t" + std::to_string(id))});
    Query q(conn_);
    q.SetSql("select id, c_text from t_text order by id");
    for (int pass = 0; pass < 2; ++pass) {
        q.Open();
        for (int id = 1; id <= 6; ++id, q.Next()) {
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(id, q.FieldByName("id").AsInteger());
            // The first pass reads the text on rows 1, 3 and 5, the second on rows 1, 3, 4, 5 and
            // 6. The pattern of reads thus changes within a reused statement, and the text of a
            // skipped row must not turn up on the row after it.
            if (id % 2 == 1 || (pass == 1 && id >= 4)) {
                EXPECT_EQ(id == 5 ? std::string(3000, 'L') : "t" + std::to_string(id),
                          q.FieldByName("c_text").AsString())
                    << pass << " " << id;
            }
        }
        EXPECT_TRUE(q.Eof());
    }
}

// Texts that would break out of a spliced statement, GBK characters whose
// second byte is a backslash among them, go in and out byte for byte and
// change nothing else.
TEST_F(AdoLayer, HostileTextsRoundTripUnchanged) {
    // Quotes, comment marks, ends of statements and control characters. "\x81\x5c" is a single GBK
    // character whose second byte is the backslash; code that goes byte by byte would take that
    // half for an escape sign.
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
    // Distinct ids let the select below fetch just the row written in the same round.
    int id = 100;
    for (const std::string& t : texts) {
        ASSERT_EQ(1, Exec("insert into t_text (id, c_text) values (?, ?)",
                          {BoundValue::Int(id), BoundValue::Text(t)}))
            << t;
        Query q(conn_);
        // lengthb counts the bytes the server holds, so a change made on the way in shows up even
        // if the way out undid it. The column same compares the stored text with the same text
        // bound a second time, now inside a condition.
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
    // One row for each text and no more or fewer: a text that had run as a statement could have
    // emptied or dropped the table.
    EXPECT_EQ(static_cast<std::int64_t>(texts.size()), Count());
}

// The message of an AdoError begins with its SQLSTATE in brackets, and the driver's words follow.
// 42S02 is the ODBC state for a table that does not exist.
TEST_F(AdoLayer, ErrorsCarrySqlStateAndDriverMessage) {
    Query q(conn_);
    q.SetSql("select * from no_such_table");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const AdoError& e) {
        EXPECT_EQ("42S02", e.SqlState());
        // rfind started at position 0 can match at the very beginning only, so this checks a
        // prefix.
        EXPECT_EQ(0u, std::string(e.what()).rfind("[42S02] ", 0)) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find("no_such_table")) << e.what();
    }
    q.SetSql("selec 1");
    EXPECT_THROW(q.Open(), AdoError);
    // the connection stays usable after errors
    EXPECT_EQ(0, Count());
}

// Four connection strings that lead to no driver: one not installed, none named at all, a library
// path that does not exist, and an unknown data source. Each must end in state IM002 with a text
// that points at its own cause.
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
            // Looks for a part of the message only, since the words around it may come from the
            // driver manager.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.expected)) << e.what();
        }
        // A failed Open leaves the object closed, not half open.
        EXPECT_FALSE(conn.Connected());
    }
}

// The process's open sockets: descriptor and inode ("socket:[123]").
std::set<std::pair<int, std::string>> OpenSockets() {
    // Linux shows a process's descriptors as links in /proc/self/fd. A descriptor can be gone by
    // the time its link is read, so that error goes into ec and the entry is skipped. Keeping the
    // inode beside the number tells a new socket from an old one whose number was used again.
    std::set<std::pair<int, std::string>> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind("socket:", 0) == 0)
            sockets.insert({std::stoi(entry.path().filename().string()), target});
    }
    return sockets;
}

// Whether an error means a lost connection, from real failures on the stand:
// the answer comes from the records' codes (the texts of some say nothing of
// a connection).
TEST(AdoConnection, ConnectionLostFromRealFailures) {
    const std::string cs = test::StandConn("VELDAR_SCRATCH_CONN");
    ASSERT_FALSE(cs.empty());
    // The socket's path must occur in cs as written here. Otherwise find answers npos, and replace
    // throws out_of_range in the stopped-server case.
    const std::string socket = test::StandConn("VELDAR_STAND_SOCKET");
    struct Case {
        const char* what;
        // Has to let an AdoError out. It is handed an open connection, which some cases leave
        // alone because they need one of their own, such as those in which the opening itself
        // fails.
        std::function<void(Connection&)> fail;
        bool lost;
    } cases[] = {
        {"a session killed while idle",
         [&](Connection& c) {
             // The session gives its own id and is then ended from outside, so the next statement
             // on c is the first to meet it dead.
             Query id(c);
             id.SetSql("select connection_id()");
             id.Open();
             KillSession(cs, id.FieldByIndex(0).AsInt64());
             Query q(c);
             q.SetSql("select 1");
             q.Open();
         },
         true},
        {"a server that is stopped (nobody listens at the socket)",
         [&](Connection& c) {
             Connection away;
             std::string moved = cs;
             // With ".stopped" added to the path nobody answers there. The case sees a stopped
             // server while the stand's real one goes on serving the other tests.
             moved.replace(moved.find(socket), socket.size(), socket + ".stopped");
             away.SetConnectionString(moved);
             away.Open();
             (void)c;
         },
         true},
        {"a socket that is gone",
         [&](Connection&) {
             // Whatever socket is new after Open belongs to this connection. Shutting it down
             // breaks the link beneath the layer, which still holds the descriptor and has had no
             // sign of the loss.
             const auto before = OpenSockets();
             Connection c;
             c.SetConnectionString(cs);
             c.Open();
             int taken = 0;
             for (const auto& s : OpenSockets())
                 if (!before.count(s)) taken += ::shutdown(s.first, SHUT_RDWR) == 0;
             // The comparison above binds tighter than +=, so taken counts the shutdowns that
             // worked. A failed ASSERT leaves just this lambda, and the loop then reports the
             // missing error as well.
             ASSERT_EQ(1, taken) << "the connection's socket";
             Query q(c);
             q.SetSql("select 1");
             q.Open();
         },
         true},
        {"a syntax error",
         [](Connection& c) {
             Query q(c);
             q.SetSql("selec 1");
             q.Open();
         },
         false},
        {"a constraint violation",
         [](Connection& c) {
             Query q(c);
             // A temporary table ends with its session, so nothing has to be removed after the
             // case. Both rows of the insert carry key 1, which makes the statement clash with
             // itself.
             q.SetSql("create temporary table t_once (id int primary key)");
             q.ExecSQL();
             q.SetSql("insert into t_once values (1), (1)");
             q.ExecSQL();
         },
         false},
        {"a wrong password",
         [&](Connection&) {
             Connection wrong;
             // Keeps everything before the password and replaces all the rest. Whatever stood
             // behind the password is gone, which is why CHARSET is written out again.
             wrong.SetConnectionString(cs.substr(0, cs.find("Password=")) + "Password=wrong;CHARSET=gbk");
             wrong.Open();
         },
         false},
    };
    for (const Case& c : cases) {
        // A new connection for every case, because a case may leave its session dead.
        Connection conn;
        conn.SetConnectionString(cs);
        conn.Open();
        try {
            c.fail(conn);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const AdoError& e) {
            // The answer is compared both ways: a lost link must be known as one, and an ordinary
            // SQL error or a refused login must not pass for one.
            EXPECT_EQ(c.lost, e.ConnectionLost())
                << c.what << ": " << e.what() << " (native " << e.NativeCode() << ")";
            std::cout << "  " << c.what << ": [" << e.SqlState() << "] native " << e.NativeCode() << ": "
                      << e.what() << "\n";
        }
    }
}

// A refused login has to come back as an error with state 28000, the SQLSTATE for an invalid
// authorization. The password sits in the connection string, and the test replaces everything from
// there on.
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
        // The password tried is the very word searched for, so the check would find it if the
        // error repeated the connection string.
        EXPECT_EQ(std::string::npos, std::string(e.what()).find("wrong")) << "no secret in the error";
    }
}

// Runs p_outputs twice on one object. It gives back the input in angle brackets, the length of the
// input and a NULL, so each kind of output value is read once filled and once more after the
// parameters were made anew.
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
    // The length is in bytes: two for the GBK character and one each for x, the quote and the
    // backslash, so 5.
    EXPECT_EQ(static_cast<int>(in.size()), p.ParamByName("p_num").AsInteger());
    EXPECT_TRUE(p.ParamByName("p_null").IsNull());
    // An input parameter still reads as it was given, whole in spite of its declared size of 2.
    EXPECT_EQ(in, p.ParamByName("p_in").AsString());
    EXPECT_THROW(p.ParamByName("p_missing"), AdoError);
    // Describe writes the input as it is, with quote and backslash unescaped, and shows OUT for
    // the output parameters even after the call has filled them. The line is meant for reading,
    // not for running.
    EXPECT_EQ("{call p_outputs(?, ?, ?, ?)} [p_in='" + in + "', p_text=OUT, p_num=OUT, p_null=OUT]",
              p.Describe());

    // called again with parameters created anew
    p.ClearParameters();
    p.CreateParameter("p_in", DataType::String, Direction::Input, 10, BoundValue::Text(""));
    p.CreateParameter("p_text", DataType::String, Direction::Output, 50, BoundValue::Text(""));
    p.CreateParameter("p_num", DataType::Integer, Direction::Output, 20, BoundValue::Int(0));
    p.CreateParameter("p_null", DataType::String, Direction::Output, 50, BoundValue::Text(""));
    p.ExecProc();
    // An empty input gives bare brackets and length 0, so nothing of the longer first answer is
    // left over.
    EXPECT_EQ("<>", p.ParamByName("p_text").AsString());
    EXPECT_EQ(0, p.ParamByName("p_num").AsInteger());
}

// p_rows gives the rows whose id is p_from or higher: of the ids 1 to 3, a start at 2 gives r2 and
// r3, and a start at 9 gives an empty result, which is no error.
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
    // Ends the first result before the parameters are replaced for the second call.
    p.Close();
    p.ClearParameters();
    p.CreateParameter("p_from", DataType::Integer, Direction::Input, 20, BoundValue::Int(9));
    p.Open();
    EXPECT_TRUE(p.IsEmpty());
    p.Close();
    EXPECT_EQ(3, Count()) << "the connection serves the next statement";
}

// Rows come from the driver as they are walked. A statement run on the same
// connection in the middle of a walk leaves the walk whole: the rest is read
// then, values longer than any buffer the layer keeps among them. A result
// set that is not kept is closed by the next statement instead.
TEST_F(AdoLayer, AWalkGoesOnWholeAcrossOtherStatementsAndLongValues) {
    // i % 5 makes eight rows of each kind: a short text, 8000 bytes, NULL, 3003 to 3038 letters,
    // and an empty text. Long values thus stand next to short and missing ones all through the
    // walk.
    std::vector<std::optional<std::string>> written;
    for (int i = 0; i < 40; ++i) {
        switch (i % 5) {
            case 0:
                written.emplace_back("r" + std::to_string(i));
                break;
            case 1: {  // 8000 bytes in a column declared 4000 characters wide
                std::string wide;
                for (int k = 0; k < 4000; ++k) wide += GBK("中");
                written.emplace_back(wide);
                break;
            }
            case 2:
                written.emplace_back(std::nullopt);
                break;
            case 3:
                written.emplace_back(std::string(static_cast<size_t>(3000 + i), 'x'));
                break;
            default:
                written.emplace_back("");
                break;
        }
        Exec("insert into t_text (id, c_text, l_num) values (?, ?, ?)",
             {BoundValue::Int(i), written.back() ? BoundValue::Text(*written.back()) : BoundValue::Null(),
              BoundValue::Int(i * 10)});
    }
    // The same walk runs twice, first undisturbed and then with Count run while the fourth row, n
    // = 3, is current. Both must read the same rows, so a failure in the second alone points at
    // the interruption.
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "another statement at row 3" : "walked alone");
        Query q(conn_);
        q.SetSql("select id, c_text, l_num from t_text order by id");
        q.Open();
        // The index is found once before the walk and serves ReadField on every row, beside the
        // lookups by name.
        const int textAt = q.FieldIndex("C_TEXT");
        EXPECT_EQ(1, textAt);
        EXPECT_THROW(q.FieldIndex("nope"), AdoError);
        std::string read = "left from before";  // a reused buffer never shows an earlier value
        size_t n = 0;
        for (; !q.Eof(); q.Next(), ++n) {
            ASSERT_LT(n, written.size());
            if (interrupted && n == 3) {
                EXPECT_EQ(40, Count());
            }
            // columns asked out of their order, one of them twice
            EXPECT_EQ(static_cast<std::int64_t>(n) * 10, q.FieldByName("l_num").AsInt64()) << n;
            // Taken after l_num, although c_text comes before it in the select, so the long value
            // is fetched behind a later column.
            const Field text = q.FieldByName("c_text");
            ASSERT_EQ(written[n].has_value(), !text.IsNull()) << n;
            if (written[n]) {
                EXPECT_EQ(*written[n], text.AsString()) << n;
            }
            EXPECT_EQ(static_cast<std::int64_t>(n), q.FieldByIndex(0).AsInt64());
            // ReadField answers false for NULL and empties the buffer as well. The next line
            // expects an empty text there, whatever the row before had left in it.
            EXPECT_EQ(written[n].has_value(), q.ReadField(textAt, read)) << n;
            EXPECT_EQ(written[n].value_or(""), read) << n;
            // Rows 0, 7, 14, 21, 28 and 35 ask for l_num a second time, after the columns before
            // it were read. The value must still be there.
            if (n % 7 == 0) {
                EXPECT_EQ(static_cast<std::int64_t>(n) * 10, q.FieldByName("l_num").AsInt64());
            }
        }
        EXPECT_EQ(written.size(), n);
        EXPECT_THROW(q.FieldByName("id"), AdoError);
    }

    Query lookup(conn_);
    // Rows not kept means that the next statement on the connection ends this result, where q
    // above had the rest of its rows read for it.
    lookup.SetKeepRows(false);
    lookup.SetSql("select id from t_text order by id");
    lookup.Open();
    lookup.Next();
    EXPECT_EQ(1, lookup.FieldByName("id").AsInteger());
    EXPECT_EQ(40, Count());
    EXPECT_FALSE(lookup.Active()) << "closed by the next statement";
    EXPECT_THROW(lookup.FieldByName("id"), AdoError);
    lookup.Open();  // and runs again as before
    // Starts at the first row again, id 0, and not at row 1 where the walk was broken off.
    EXPECT_EQ(0, lookup.FieldByName("id").AsInteger());
}

// One prepared statement and one procedure whose result sets change shape
// between runs: each run reads its own columns by their own names.
TEST(AdoProcedures, ResultSetsOfAnotherShapeAreReadByTheirOwnColumns) {
    test::StandDatabase db(test::PrivateName("ado"), {"scratch.sql"}, "MSDASQL.1");
    Connection conn;
    // The connection gets its string here and is opened by the first statement that runs on it.
    conn.SetConnectionString(db.ConnStr());
    StoredProc p(conn, "p_shape");
    // Each entry holds the shape to ask for and the columns to read, in the order of asking. Shape
    // 1 comes twice in a row with its columns swapped, and again after shapes 2 and 3, so that
    // column names or positions kept from an earlier run would be noticed.
    const std::vector<std::pair<int, std::vector<std::pair<std::string, std::string>>>> calls = {
        {1, {{"c_a", "a1"}, {"c_b", "b1"}}},
        {1, {{"c_b", "b1"}, {"c_a", "a1"}}},
        {2, {{"c_c", "c2"}, {"c_b", "b2"}}},  // as many columns, another name
        {3, {{"c_a", "a3"}, {"c_b", "b3"}, {"c_c", "c3"}}},
        {1, {{"c_a", "a1"}, {"c_b", "b1"}}},
    };
    for (const auto& [shape, values] : calls) {
        p.ClearParameters();
        p.CreateParameter("p_shape", DataType::Integer, Direction::Input, 10, BoundValue::Int(shape));
        p.Open();
        ASSERT_FALSE(p.IsEmpty()) << shape;
        for (const auto& [name, value] : values) EXPECT_EQ(value, p.FieldByName(name).AsString()) << shape;
        // Shape 2 has two columns like shape 1, but no c_a. Names kept because the number of
        // columns had not changed would still find it here.
        if (shape == 2) {
            EXPECT_THROW(p.FieldByName("c_a"), AdoError);
        }
        // Each shape has a single row. The result is walked to its end but not closed, and the
        // next call opens over it.
        p.Next();
        EXPECT_TRUE(p.Eof());
    }
    Query q(conn);
    // Column b is the second one in the first and last text and the first one in the middle text.
    // A position kept from the text before would read the wrong column or none.
    for (const char* sql : {"select 1 as a, 'x' as b", "select 'y' as b", "select 1 as a, 'x' as b"}) {
        q.SetSql(sql);
        q.Open();
        EXPECT_EQ(std::string(sql).find("'x'") != std::string::npos ? "x" : "y",
                  q.FieldByName("b").AsString());
    }
}

// The MariaDB driver gives no diagnostic record for a server error whose
// text it cannot convert; the error still carries the server's state, code
// and words, asked of the server on the same connection.
TEST(AdoProcedures, AServerErrorTheDriverDropsKeepsTheServersWords) {
    test::StandDatabase db(test::PrivateName("ado"), {"scratch.sql"}, "MSDASQL.1");
    Connection conn;
    conn.SetConnectionString(db.ConnStr());
    StoredProc p(conn, "p_refuse");
    // The second attempt shows that asking the server for its words leaves the connection and the
    // procedure fit for another call, and that the error is complete again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            p.ExecProc();
            FAIL() << "the call was not refused";
        } catch (const AdoError& e) {
            EXPECT_EQ("45000", e.SqlState());
            EXPECT_EQ(1644, e.NativeCode());
            EXPECT_EQ("[45000] " + GBK("处理失败：测试"), std::string(e.what()));
            // The server itself refused the call, so the link is alive and the error must not
            // suggest a reconnection.
            EXPECT_FALSE(e.ConnectionLost());
        }
    }
    Query q(conn);
    q.SetSql("select count(*) as n from t_text");
    q.Open();
    EXPECT_EQ(0, q.FieldByName("n").AsInteger()) << "the connection serves the next statement";
}

TEST_F(AdoLayer, BorrowedHandleIsUsedNotOwned) {
    {
        // borrowed works on the handle that conn_ opened. Its Close, and its destructor at the end
        // of the block, may let go of that handle but must not disconnect it, because conn_ goes
        // on using it below.
        auto borrowed = Connection::Borrow(conn_.Handle(), conn_.ConnectionString());
        EXPECT_TRUE(borrowed->Connected());
        Query q(*borrowed);
        q.SetSql("select 7 as n");
        q.Open();
        EXPECT_EQ(7, q.FieldByName("n").AsInteger());
        borrowed->Close();
    }
    EXPECT_EQ(0, Count()) << "the owner's handle is still open";
    // Borrowing a null handle still gives an object. The error comes when a statement is run on
    // it.
    auto none = Connection::Borrow(nullptr, "");
    Query q(*none);
    q.SetSql("select 1");
    EXPECT_THROW(q.Open(), AdoError);
}

TEST_F(AdoLayer, StatementsSurviveCloseAndReopenOfTheirConnection) {
    Query q(conn_);
    q.SetSql("select count(*) as n from t_text");
    q.Open();
    // Closing the connection ends the open result as well, so q is no longer active. Its text
    // stays, and the Open below needs no new SetSql.
    conn_.Close();
    EXPECT_FALSE(conn_.Connected());
    EXPECT_FALSE(q.Active());
    q.Open();  // running a statement opens its connection again
    EXPECT_TRUE(conn_.Connected());
    EXPECT_EQ(0, q.FieldByName("n").AsInteger());
}

// A parameter's declared type is the one its value takes: converted where
// nothing is lost, refused at once otherwise, never a silent NULL. The
// converted values reach the server as they were meant.
// The shapes a server writes, and the looser texts read as before.
TEST(AdoFields, DateAndTimeTexts) {
    struct Case {
        const char* text;
        os::DateTime want;
    };
    // A fraction made of digits counts as part of a second: .5 is 500 milliseconds, and .123456789
    // keeps its first three digits. With letters behind them the digits are taken as they stand,
    // so .12ab is 12.
    const Case read[] = {
        {"2012-06-28", {2012, 6, 28, 0, 0, 0, 0}},
        {"2012-06-28 13:14:15", {2012, 6, 28, 13, 14, 15, 0}},
        {"2012-06-28 13:14:15.5", {2012, 6, 28, 13, 14, 15, 500}},
        {"2012-06-28 13:14:15.123456789", {2012, 6, 28, 13, 14, 15, 123}},
        {"2012-6-28 3:14:15", {2012, 6, 28, 3, 14, 15, 0}},
        {"2012-06-28 13:14:15.12ab", {2012, 6, 28, 13, 14, 15, 12}},
    };
    for (const Case& c : read) {
        const os::DateTime t = Field(std::string(c.text)).AsDateTime();
        // Put into vectors so that one comparison covers all seven parts, and a failure prints
        // both dates whole.
        EXPECT_EQ(std::vector<int>({c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute,
                                    c.want.second, c.want.millisecond}),
                  std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}))
            << c.text;
    }
    // Refused are the zero date, a month 13, a time without seconds, an hour 24, an empty text and
    // a plain word. A time may be missing altogether, but not in part.
    for (const char* text :
         {"0000-00-00 00:00:00", "2012-13-01", "2012-06-28 13:14", "2012-06-28 24:00:00", "", "yesterday"})
        EXPECT_THROW(Field(std::string(text)).AsDateTime(), AdoError) << text;
}

TEST(AdoParameters, ADeclaredTypeConvertsTheValueOrRefusesIt) {
    // The process id in the name keeps test programs that run side by side out of each other's
    // database.
    test::StandDatabase db("ado_types_" + std::to_string(::getpid()), {"scratch.sql"}, "MSDASQL.1");
    Connection conn;
    conn.SetConnectionString(db.ConnStr());
    // A case names either the echo or the refusal. Where both are null, as for the GBK text, the
    // value's own text is expected back.
    struct Case {
        DataType declared;
        BoundValue value;
        const char* echoed;   // what the server read, or null
        const char* refusal;  // the SQLSTATE of the refusal, or null
    } cases[] = {
        {DataType::Integer, BoundValue::Int(42), "42", nullptr},
        {DataType::Integer, BoundValue::Text("-17"), "-17", nullptr},
        {DataType::Integer, BoundValue::Text("9000000000"), "9000000000", nullptr},
        {DataType::Integer, BoundValue::Null(), "null", nullptr},
        {DataType::Integer, BoundValue::Text("12a"), nullptr, "22018"},
        {DataType::Integer, BoundValue::Text(""), nullptr, "22018"},
        {DataType::Integer, BoundValue::Text("1.5"), nullptr, "22018"},
        {DataType::Integer, BoundValue::Text("99999999999999999999"), nullptr, "22018"},
        {DataType::Integer, BoundValue::Date("2012-06-28 13:14:15"), nullptr, "07006"},
        {DataType::String, BoundValue::Int(-7), "-7", nullptr},
        {DataType::String, BoundValue::Text(GBK("中文")), nullptr, nullptr},
        {DataType::String, BoundValue::Date("2012-06-28 13:14:15"), "2012-06-28 13:14:15", nullptr},
        {DataType::String, BoundValue::Null(), "null", nullptr},
        {DataType::DateTime, BoundValue::Text("2012-06-28 13:14:15"), "2012-06-28 13:14:15", nullptr},
        {DataType::DateTime, BoundValue::Date("2020-02-29 00:00:01"), "2020-02-29 00:00:01", nullptr},
        {DataType::DateTime, BoundValue::Null(), "null", nullptr},
        {DataType::DateTime, BoundValue::Text("yesterday"), nullptr, "22007"},
        {DataType::DateTime, BoundValue::Date("2012-13-01 00:00:00"), nullptr, "22007"},
        {DataType::DateTime, BoundValue::Int(5), nullptr, "07006"},
    };
    StoredProc p(conn, "p_echo");
    for (const Case& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.declared)) + " <- " +
                                  std::to_string(static_cast<int>(c.value.type)) + " " +
                                  c.value.text.value_or(std::to_string(c.value.integer));
        p.ClearParameters();
        // The inputs of p_echo in their order, one for each type. The value under test goes to the
        // parameter of its declared type and the other two get NULL, so a value that lands in the
        // wrong place is seen.
        const DataType order[] = {DataType::Integer, DataType::DateTime, DataType::String};
        const char* names[] = {"p_num", "p_when", "p_text"};
        try {
            for (int i = 0; i < 3; ++i)
                p.CreateParameter(names[i], order[i], Direction::Input, 100,
                                  order[i] == c.declared ? c.value : BoundValue::Null());
            // Reached when all three parameters were accepted. A refusal has to come from
            // CreateParameter, before anything is sent to the server.
            ASSERT_EQ(nullptr, c.refusal) << label << " was accepted";
        } catch (const AdoError& e) {
            ASSERT_NE(nullptr, c.refusal) << label << ": " << e.what();
            EXPECT_EQ(c.refusal, e.SqlState()) << label;
            // The position of the refused parameter, whose name the message must contain. This
            // takes 1 for Integer and 2 for DateTime, so it hangs on the numbers behind DataType.
            const int at = static_cast<int>(c.declared) == 1 ? 0 : static_cast<int>(c.declared) == 2 ? 1 : 2;
            EXPECT_NE(std::string::npos, std::string(e.what()).find(names[at])) << e.what();
            continue;
        }
        p.CreateParameter("p_out", DataType::String, Direction::Output, 200, BoundValue::Null());
        p.ExecProc();
        const std::string out = p.ParamByName("p_out").AsString();
        // p_out holds the three inputs joined by bars. "42|null|null" has its bars at 2 and 7,
        // which gives 42, null and null.
        const size_t first = out.find('|'), second = out.find('|', first + 1);
        const std::string parts[] = {out.substr(0, first), out.substr(first + 1, second - first - 1),
                                     out.substr(second + 1)};
        const int at = c.declared == DataType::Integer ? 0 : c.declared == DataType::DateTime ? 1 : 2;
        // Without an echo the case must carry a text, since it is read here unchecked.
        const std::string expected = c.echoed ? c.echoed : *c.value.text;
        EXPECT_EQ(expected, parts[at]) << label << ": " << out;
        for (int i = 0; i < 3; ++i) {
            if (i != at) {
                EXPECT_EQ("null", parts[i]) << label << ": " << out;
            }
        }
    }
}

// A call made once and run again with some values changed in place: each new
// value takes its parameter's declared type, a refused one leaves the value it
// had, and the others stay.
TEST(AdoParameters, SetParameterChangesOneValueInItsDeclaredType) {
    test::StandDatabase db("ado_set_" + std::to_string(::getpid()), {"scratch.sql"}, "MSDASQL.1");
    Connection conn;
    conn.SetConnectionString(db.ConnStr());
    StoredProc p(conn, "p_echo");
    p.CreateParameter("p_num", DataType::Integer, Direction::Input, 10, BoundValue::Int(1));
    p.CreateParameter("p_when", DataType::DateTime, Direction::Input, 19, "2012-06-28 13:14:15");
    p.CreateParameter("p_text", DataType::String, Direction::Input, 10, "first");
    p.CreateParameter("p_out", DataType::String, Direction::Output, 200, BoundValue::Null());
    ASSERT_EQ(4u, p.ParameterCount());
    // Runs the call with the parameters as they stand and gives back all three inputs in one text,
    // so each check covers the changed value and the untouched ones together.
    auto echo = [&p] {
        p.ExecProc();
        return p.ParamByName("p_out").AsString();
    };
    EXPECT_EQ("1|2012-06-28 13:14:15|first", echo());

    // The text "7" becomes an integer for p_num and the integer 5 a text for p_text. p_when is not
    // touched and must keep its date through every run.
    p.SetParameter(0, "7");
    p.SetParameter(2, std::int64_t{5});
    EXPECT_EQ("7|2012-06-28 13:14:15|5", echo());
    p.SetParameter(2, "a text longer than the declared size, never cut");
    EXPECT_EQ("7|2012-06-28 13:14:15|a text longer than the declared size, never cut", echo());

    // "x" is no number, "yesterday" is no date, an integer is not taken for a date, and index 4
    // lies behind the four parameters 0 to 3. Each kind has its own SQLSTATE.
    const struct {
        std::size_t index;
        const char* text;  // else the integer 3
        const char* refusal;
    } refused[] = {{0, "x", "22018"}, {1, "yesterday", "22007"}, {1, nullptr, "07006"}, {4, "a", "07009"}};
    for (const auto& r : refused) {
        try {
            if (r.text)
                p.SetParameter(r.index, r.text);
            else
                p.SetParameter(r.index, std::int64_t{3});
            ADD_FAILURE() << r.index << " took " << (r.text ? r.text : "3");
        } catch (const AdoError& e) {
            EXPECT_EQ(r.refusal, e.SqlState()) << r.index << ": " << e.what();
        }
    }
    // The same echo as before the four refusals: none of them left a half-changed value or an
    // extra parameter.
    EXPECT_EQ("7|2012-06-28 13:14:15|a text longer than the declared size, never cut", echo());
    EXPECT_EQ(4u, p.ParameterCount());

    Query q(conn);
    q.SetSql("select ?");
    q.AddParam("kept");
    EXPECT_THROW(q.AddParam(BoundValue::Date("not a date")), AdoError);
    EXPECT_EQ("select ? ['kept']", q.Describe()) << "a refused parameter is not added";
}

// Made at the first call; a later call sets its values but a fixed one, whose
// first value stays; a call with other parameters raises and makes the next
// call make them anew.
TEST(AdoParameters, CallParametersAreMadeOnceAndSetAfter) {
    test::StandDatabase db("ado_call_" + std::to_string(::getpid()), {"scratch.sql"}, "MSDASQL.1");
    Connection conn;
    conn.SetConnectionString(db.ConnStr());
    StoredProc p(conn, "p_note");
    CallParameters params(p);
    // Each call goes through Start, the parameters in their order, and Finish before the procedure
    // runs. withText = false leaves out p_text, which makes a call of another form.
    auto call = [&](std::int64_t num, const char* when, const char* text, bool withText = true) {
        params.Start();
        params.Integer("p_num", 10, num);
        // The last argument marks p_when as fixed: later calls pass over the date they bring as
        // long as the parameters are not made anew.
        params.Text("p_when", 19, when, true);
        if (withText) params.Text("p_text", 50, text);
        params.Finish();
        p.ExecProc();
    };
    call(1, "2012-06-28 13:14:15", "one");
    call(2, "2020-01-01 00:00:00", "two, a longer text");
    EXPECT_EQ(3u, p.ParameterCount());
    // Two parameters where three were made. The call raises and writes no row, so the result below
    // goes from 2 to 4.
    EXPECT_THROW(call(3, "2020-01-01 00:00:00", "", false), AdoError);
    call(4, "2021-02-03 04:05:06", "four");
    // Row 2 shows the date of call 1, because p_when is fixed. Row 4 shows its own, because the
    // failed call before it had the parameters made anew.
    EXPECT_EQ(
        "1|2012-06-28 13:14:15|one;2|2012-06-28 13:14:15|two, a longer text;4|2021-02-03 04:05:06|four;",
        db.Scalar("select group_concat(id, '|', date_format(d_when, '%Y-%m-%d %H:%i:%s'), '|', c_text, ';' "
                  "order by id separator '') from t_text"));
}

#ifdef VELDAR_FAULT_SEAM
// The seam fails the next execution of a matching statement once, with the
// diagnostic chosen, and leaves every other statement alone.
TEST_F(AdoLayer, FaultSeamFailsTheNextMatchingExecutionOnce) {
    // Two faults are armed together, each with a piece of the statement to look for and the state,
    // words and native code to raise. P_OUTPUTS is meant for p_outputs, so the match does not
    // depend on case.
    fault::FailNextExecution({"insert into t_text", "08S01", "link cut by the test", 2013});
    fault::FailNextExecution({"P_OUTPUTS", "23000", "refused by the test", 1062});
    // A running total, so the end of the test expects this number plus two and not a bare two.
    const int fired = fault::FiredFaults();
    EXPECT_EQ(0, Count()) << "a statement that does not match runs";
    auto insert = [&](int id) { return Exec("insert into t_text (id) values (?)", {BoundValue::Int(id)}); };
    try {
        insert(1);
        FAIL() << "the armed fault did not fire";
    } catch (const AdoError& e) {
        EXPECT_EQ("08S01", e.SqlState());
        EXPECT_EQ(2013, e.NativeCode());
        EXPECT_EQ("[08S01] link cut by the test", std::string(e.what()));
        EXPECT_TRUE(e.ConnectionLost());
    }
    // Counting is not an insert, so it reaches the server even right after the fault and can show
    // that no row was written.
    EXPECT_EQ(0, Count()) << "the failed execution reached no server";
    EXPECT_EQ(1, insert(1)) << "fired once";
    StoredProc p(conn_, "p_outputs");
    p.CreateParameter("p_in", DataType::String, Direction::Input, 10, BoundValue::Text("a"));
    for (const char* name : {"p_text", "p_num", "p_null"})
        p.CreateParameter(name, DataType::String, Direction::Output, 50, BoundValue::Null());
    try {
        p.ExecProc();
        FAIL() << "the armed fault did not fire";
    } catch (const AdoError& e) {
        EXPECT_EQ("23000", e.SqlState());
        EXPECT_FALSE(e.ConnectionLost());
    }
    // The same object runs again with the parameters it already has, which shows that the fault
    // was used up and left the procedure intact.
    p.ExecProc();
    EXPECT_EQ("<a>", p.ParamByName("p_text").AsString());
    EXPECT_EQ(fired + 2, fault::FiredFaults());
    fault::FailNextExecution({"never matches", "HY000", "x", 0});
    // ClearFaults tells how many faults were still armed. It is this last one alone, as the other
    // two have fired, and clearing it keeps it from any later test.
    EXPECT_EQ(1, fault::ClearFaults());
}
#endif

// conn has no connection string and is never opened, so Describe works from the text and the
// values alone. Texts and dates stand in single quotes, NULL and integers without them, and the
// brackets go when there are no parameters.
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
