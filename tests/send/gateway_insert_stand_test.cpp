// The tb_queue statement run on gateways of the stand, reached with an Oracle
// provider and through ODBC: every byte of a hostile text arrives, and each
// dialect's date expressions give the times they stand for. Every test has a
// gateway database of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "os/text.h"
#include "send/gateway_insert.h"
#include "support/private_name.h"
#include "support/stand_database.h"

namespace veldar {
namespace {

// One gateway of the stand to run the tests on: the provider it is reached with, the scripts its
// database is built from and the dialect asked of BuildInsert. The fields must agree with one
// another, because the tests add Param2 to their select lists on the word of hasParam2 alone.
struct Gateway {
    const char* name;
    const char* provider;
    std::vector<std::string> files;  // of db/
    GatewayKind kind;
    bool hasParam2;
};

// Googletest finds this by the argument's type and names the gateway in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Gateway& g, std::ostream* os) {
    *os << g.name;
}

// Upper-case digits, to compare with what the database's hex() returns. The loop variable must be
// unsigned: 0xDF gives the indexes 13 and 15, so "DF", while as a signed char it would be negative
// and index outside the table.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A text's position in this list becomes the end of its sid, which is how a row read back finds
// the text it came from.
std::vector<std::string> HostileTexts() {
    return {
        "it's a 'quoted' text''",
        "back\\slash at the end\\",
        "\\'; delete from tb_queue; -- ",
        // double-byte characters whose second byte is a backslash, before a quote
        "\xDF\x5C' or 1=1 -- \xD5\x5C\x81\x5C",
        "\xDF\x5C",
        ":name :1 ? %s \"double\" ?",
        os::Utf8ToCp936("测试短信，回复TD退订。'运'"),
    };
}

// The connection is declared after the database, so it is destroyed first and no longer uses the
// database when that goes.
class GatewayInsertStand : public ::testing::TestWithParam<Gateway> {
  protected:
    void SetUp() override {
        gateway_ = std::make_unique<test::StandDatabase>(
            test::PrivateName(std::string("gi_") + GetParam().name), GetParam().files, GetParam().provider);
        conn_.SetConnectionString(gateway_->ConnStr());
        conn_.Open();
    }
    // Parameters are bound in the order of ins.values, one for each question mark. The values are
    // views, so the texts behind them must live until ExecSQL returns. A failed ASSERT leaves this
    // helper but not the test that called it.
    void Insert(const GatewayInsert& ins) {
        ado::Query q(conn_);
        q.SetSql(ins.sql);
        for (const std::string_view v : ins.values) q.AddParam(v);
        ASSERT_EQ(1, q.ExecSQL()) << ins.Describe();
    }
    std::unique_ptr<test::StandDatabase> gateway_;
    ado::Connection conn_;
};

TEST_P(GatewayInsertStand, HostileTextsArriveByteForByte) {
    const Gateway g = GetParam();
    const std::vector<std::string> texts = HostileTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string sid = "smstest-" + std::to_string(i);
        // The blanks around the phone and the Param2 value must be gone on arrival, and the empty
        // SendId must arrive as null; the checks below rely on all three.
        Insert(BuildInsert(g.kind, g.hasParam2, " 13512345678 ", texts[i], "", sid, "2012-06-28 00:00:00",
                           "2012-07-28 23:59:59", " x'\\1 "));
    }
    ado::Query q(conn_);
    // The text is read as hex so that no character set conversion on the way back can hide or
    // cause a difference.
    q.SetSql(std::string("select sid, hex(msg) as hmsg, phone, userid, fix_begintime, fix_endtime") +
             (g.hasParam2 ? ", Param2" : "") + " from tb_queue where sid like ? order by sid");
    q.AddParam(std::string("smstest-%"));
    q.Open();
    std::size_t rows = 0;
    for (; !q.Eof(); q.Next(), ++rows) {
        const std::string sid = q.FieldByName("sid").AsString();
        // Skips the eight characters of "smstest-", so "smstest-3" gives index 3.
        const std::size_t i = std::stoul(sid.substr(8));
        ASSERT_LT(i, texts.size());
        EXPECT_EQ(Hex(texts[i]), q.FieldByName("hmsg").AsString()) << sid;
        EXPECT_EQ("13512345678", q.FieldByName("phone").AsString());
        EXPECT_TRUE(q.FieldByName("userid").IsNull());
        if (g.hasParam2) {
            EXPECT_EQ("x'\\1", q.FieldByName("Param2").AsString());
        }
        const os::DateTime b = q.FieldByName("fix_begintime").AsDateTime();
        const os::DateTime e = q.FieldByName("fix_endtime").AsDateTime();
        EXPECT_EQ((std::vector<int>{2012, 6, 28, 0, 0, 0}),
                  (std::vector<int>{b.year, b.month, b.day, b.hour, b.minute, b.second}));
        EXPECT_EQ((std::vector<int>{2012, 7, 28, 23, 59, 59}),
                  (std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second}));
    }
    // The loop checks just the rows it finds; this count notices a text that never arrived.
    EXPECT_EQ(texts.size(), rows);
}

TEST_P(GatewayInsertStand, CurrentTimeExpressionsGiveTheServersTime) {
    const Gateway g = GetParam();
    // The validity start is the word sysdate, which has to become the dialect's current-time
    // expression and not a bound text.
    Insert(BuildInsert(g.kind, g.hasParam2, "135", "now", "id", "smstest-now", "sysdate",
                       "2012-07-28 23:59:59", ""));
    ado::Query q(conn_);
    q.SetSql(std::string("select timestampdiff(second, inserttime, now()) as age, ") +
             "timestampdiff(second, fix_begintime, inserttime) as skew, userid" +
             (g.hasParam2 ? ", Param2" : "") + " from tb_queue where sid = ?");
    q.AddParam(std::string("smstest-now"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    const std::int64_t age = q.FieldByName("age").AsInt64();
    EXPECT_GE(age, 0);
    EXPECT_LE(age, 60);
    // Two readings of the clock in one statement; they may straddle a second.
    const std::int64_t skew = q.FieldByName("skew").AsInt64();
    EXPECT_GE(skew, -1);
    EXPECT_LE(skew, 1);
    EXPECT_EQ("id", q.FieldByName("userid").AsString());
    if (g.hasParam2) {
        EXPECT_TRUE(q.FieldByName("Param2").IsNull());
    }
}

// Googletest builds the test's name from this, so the names must be unique and free of blanks and
// punctuation.
std::string GatewayName(const ::testing::TestParamInfo<Gateway>& p) {
    return p.param.name;
}

// Both dialects run with and without the Param2 column; hasParam2 is false for the two entries
// that load gateway_no_param2.sql.
INSTANTIATE_TEST_SUITE_P(
    Gateways, GatewayInsertStand,
    ::testing::Values(
        Gateway{"OracleProvider",
                "MSDAORA.1",
                {"gateway_queue.sql", "gateway_13.sql", "gateway_oracle.sql"},
                GatewayKind::Oracle,
                true},
        Gateway{"Odbc",
                "MSDASQL.1",
                {"gateway_queue.sql", "gateway_13.sql", "gateway_odbc.sql"},
                GatewayKind::Odbc,
                true},
        Gateway{"OracleProviderNoParam2",
                "MSDAORA.1",
                {"gateway_queue.sql", "gateway_13.sql", "gateway_no_param2.sql", "gateway_oracle.sql"},
                GatewayKind::Oracle,
                false},
        Gateway{"OdbcNoParam2",
                "MSDASQL.1",
                {"gateway_queue.sql", "gateway_13.sql", "gateway_no_param2.sql", "gateway_odbc.sql"},
                GatewayKind::Odbc,
                false}),
    GatewayName);

}  // namespace
}  // namespace veldar
