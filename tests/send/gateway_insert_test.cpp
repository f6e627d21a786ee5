// The tb_queue statement of every gateway dialect, checked on its text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "send/gateway_insert.h"

namespace veldar {
namespace {

// The opening of the seven-column statement. It is compared character by character, so the blanks
// before the line breaks count too.
const std::string kHead7 =
    "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, fix_endtime) \r\nvalues "
    "\r\n(";
// The same with Param2 as the eighth column. No blank stands between the comma and Param2, and the
// tests hold the statement to that.
const std::string kHead8 =
    "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, fix_endtime,Param2) "
    "\r\nvalues \r\n(";

// What the tests expect of a dialect, written out by hand and not taken from the code under test.
// Just Oracle wraps a bound date in to_date; the others bind it bare.
struct Dialect {
    GatewayKind kind;
    const char* now;   // the current-time word
    const char* date;  // a bound date-time
} const kDialects[] = {
    {GatewayKind::Oracle, "sysdate", "to_date(?, 'yyyy-mm-dd hh24:mi:ss')"},
    {GatewayKind::SqlServer, "getdate()", "?"},
    {GatewayKind::Odbc, "now()", "?"},
    {GatewayKind::Db2, "sysdate", "?"},
    {GatewayKind::Other, "sysdate", "?"},
};

// For Oracle with Param2 the expected list is four question marks, sysdate, two to_date calls and
// a last question mark: seven bound values for eight columns, as inserttime takes none.
TEST(GatewayInsert, EveryDialectWithAndWithoutParam2) {
    for (const Dialect& d : kDialects) {
        for (bool param2 : {false, true}) {
            // The phone, SendId and XTBS are given with blanks around them, and the expected
            // values below hold them trimmed.
            GatewayInsert ins = BuildInsert(d.kind, param2, " 13512345678 ", "a'b", " SP01 ", "12345",
                                            "2012-06-28 00:00:00", "2012-07-28 23:59:59", " x1 ");
            std::string list = std::string("?, ?, ?, ?, ") + d.now + ", " + d.date + ", " + d.date;
            std::vector<std::string_view> values = {
                "13512345678", "a'b", "SP01", "12345", "2012-06-28 00:00:00", "2012-07-28 23:59:59"};
            // Param2 is the last column, so its question mark and its value both go to the end;
            // the two orders must stay in step.
            if (param2) {
                list += ", ?";
                values.push_back("x1");
            }
            EXPECT_EQ((param2 ? kHead8 : kHead7) + list + ")", ins.sql)
                << static_cast<int>(d.kind) << " " << param2;
            EXPECT_EQ(values, ins.values) << static_cast<int>(d.kind) << " " << param2;
        }
    }
}

// The current-time word then stands twice, for inserttime and for fix_begintime, and five values
// are bound instead of six.
TEST(GatewayInsert, ValidityStartOfSysdateIsTheCurrentTime) {
    for (const Dialect& d : kDialects) {
        GatewayInsert ins =
            BuildInsert(d.kind, false, "135", "m", "id", "1", "sysdate", "2012-07-28 23:59:59", "");
        EXPECT_EQ(kHead7 + "?, ?, ?, ?, " + d.now + ", " + d.now + ", " + d.date + ")", ins.sql)
            << static_cast<int>(d.kind);
        EXPECT_EQ((std::vector<std::string_view>{"135", "m", "id", "1", "2012-07-28 23:59:59"}), ins.values);
    }
}

// An empty or blank value is written as null in the statement and leaves no entry among the
// values, so the later ones move up: without a SendId the serial number 7 is the third value, not
// the fourth.
TEST(GatewayInsert, EmptyValuesAreNull) {
    struct Case {
        const char* name;
        bool param2;
        const char* sendId;
        const char* xtbs;
        const char* list;
        std::vector<std::string_view> values;
    } cases[] = {
        {"empty SendId", false, "", "x", "?, ?, null, ?, sysdate, sysdate, sysdate", {"135", "m", "7"}},
        {"blank SendId", false, "  \t", "x", "?, ?, null, ?, sysdate, sysdate, sysdate", {"135", "m", "7"}},
        {"empty XTBS",
         true,
         "id",
         "",
         "?, ?, ?, ?, sysdate, sysdate, sysdate, null",
         {"135", "m", "id", "7"}},
        {"blank XTBS",
         true,
         "id",
         " ",
         "?, ?, ?, ?, sysdate, sysdate, sysdate, null",
         {"135", "m", "id", "7"}},
    };
    for (const auto& c : cases) {
        // Both validity dates are the word sysdate, so no date is bound and the expected values
        // hold just the fields under test.
        GatewayInsert ins =
            BuildInsert(GatewayKind::Db2, c.param2, "135", "m", c.sendId, "7", "sysdate", "sysdate", c.xtbs);
        EXPECT_EQ((c.param2 ? kHead8 : kHead7) + c.list + ")", ins.sql) << c.name;
        EXPECT_EQ(c.values, ins.values) << c.name;
    }
    // With everything empty the insert time is still the current time, while empty validity dates
    // become null and not the current time.
    GatewayInsert ins = BuildInsert(GatewayKind::Oracle, false, "", "", "", "", "", "", "");
    EXPECT_EQ(kHead7 + "null, null, null, null, sysdate, null, null)", ins.sql);
    EXPECT_TRUE(ins.values.empty());
}

TEST(GatewayInsert, MessageTextGoesAsGiven) {
    // Only the phone, SendId and XTBS are trimmed; nothing is doubled or escaped.
    const std::string text = " it's \\'; drop table tb_queue; -- :p ? \xB1\x5C ";
    // The values are views, so text is a named string that lives as long as ins does.
    GatewayInsert ins =
        BuildInsert(GatewayKind::Oracle, true, "135", text, "id", "1", "sysdate", "sysdate", "o'k");
    // Phone, text, SendId, serial number and XTBS; the two sysdate dates bind nothing. The
    // assertion also guards the indexes used next.
    ASSERT_EQ(5u, ins.values.size());
    EXPECT_EQ(text, ins.values[1]);
    EXPECT_EQ("o'k", ins.values[4]);
    EXPECT_EQ(std::string::npos, ins.sql.find("drop"));
}

// SqlValue returns the piece of SQL for one value and appends the value to the list just when that
// piece holds a question mark. The kind matters for dates alone: an int is bound like a string,
// and so is a kind the function does not know.
TEST(GatewayInsert, SqlValueKinds) {
    struct Case {
        const char* value;
        const char* kind;
        GatewayKind gateway;
        const char* sql;
        bool bound;
    } cases[] = {
        {"", "string", GatewayKind::Oracle, "null", false},
        {"", "date", GatewayKind::SqlServer, "null", false},
        {"", "int", GatewayKind::Odbc, "null", false},
        {"5", "int", GatewayKind::Oracle, "?", true},
        {"x", "string", GatewayKind::SqlServer, "?", true},
        {"x", "other", GatewayKind::SqlServer, "?", true},
        {"sysdate", "string", GatewayKind::SqlServer, "?", true},  // the word counts only as a date
        {"sysdate", "date", GatewayKind::Oracle, "sysdate", false},
        {"sysdate", "date", GatewayKind::SqlServer, "getdate()", false},
        {"sysdate", "date", GatewayKind::Odbc, "now()", false},
        {"sysdate", "date", GatewayKind::Db2, "sysdate", false},
        {"sysdate", "date", GatewayKind::Other, "sysdate", false},
        {"SYSDATE", "date", GatewayKind::Odbc, "?", true},
        {"2012-06-28 00:00:00", "date", GatewayKind::Oracle, "to_date(?, 'yyyy-mm-dd hh24:mi:ss')", true},
        {"2012-06-28 00:00:00", "date", GatewayKind::SqlServer, "?", true},
    };
    for (const auto& c : cases) {
        // The entry already there shows that SqlValue adds to the list and leaves earlier values
        // alone.
        std::vector<std::string_view> values{"before"};
        EXPECT_EQ(c.sql, SqlValue(c.value, c.kind, c.gateway, values)) << c.value << "/" << c.kind;
        std::vector<std::string_view> expected{"before"};
        if (c.bound) expected.push_back(c.value);
        EXPECT_EQ(expected, values) << c.value << "/" << c.kind;
    }
}

// One insert refilled part after part reads as a fresh one each time, through
// every change of dialect, of PARAM2 and of which values are bound.
TEST(GatewayInsert, ARefilledInsertIsTheFreshOne) {
    // From the second part on, a part is compared with the one before it, so the order of the
    // table matters: same shape, SendId gone, bound dates swapped and XTBS empty, PARAM2 off,
    // another dialect, everything null, and back.
    struct Part {
        GatewayKind kind;
        bool param2;
        const char *phone, *msg, *sendId, *serial, *begin, *end, *xtbs;
    } const parts[] = {
        {GatewayKind::Oracle, true, "135", "first text", "id", "1", "sysdate", "2012-07-28 23:59:59", "x"},
        {GatewayKind::Oracle, true, "136", "second, longer text of the part", "id", "2", "sysdate",
         "2012-07-29 23:59:59", "x"},
        {GatewayKind::Oracle, true, "137", "m", "", "3", "sysdate", "2012-07-29 23:59:59", "x"},
        {GatewayKind::Oracle, true, "137", "m", "id", "4", "2012-06-28 00:00:00", "sysdate", ""},
        {GatewayKind::Oracle, false, "137", "m", "id", "5", "2012-06-28 00:00:00", "sysdate", "x"},
        {GatewayKind::SqlServer, false, "137", "m", "id", "6", "2012-06-28 00:00:00", "sysdate", "x"},
        {GatewayKind::SqlServer, false, "", "", "", "", "", "", ""},
        {GatewayKind::SqlServer, false, "138", "back", "id", "7", "2012-06-28 00:00:00", "sysdate", "x"},
    };
    // Starts empty, so the first part has to build its statement and report a new shape.
    GatewayInsert refilled;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.serial);
        // A copy, since the call below may rewrite refilled.sql in place.
        const std::string before = refilled.sql;
        const bool reshaped = BuildInsert(refilled, p.kind, p.param2, p.phone, p.msg, p.sendId, p.serial,
                                          p.begin, p.end, p.xtbs);
        const GatewayInsert fresh =
            BuildInsert(p.kind, p.param2, p.phone, p.msg, p.sendId, p.serial, p.begin, p.end, p.xtbs);
        EXPECT_EQ(fresh.sql, refilled.sql);
        // The values must be new even when the statement is kept: the second part has the first
        // one's SQL but its own phone, text and serial number.
        EXPECT_EQ(fresh.values, refilled.values);
        // the second part has the first one's shape: its text is kept, and said to be
        EXPECT_EQ(&p != &parts[1], reshaped);
        if (!reshaped) {
            EXPECT_EQ(before, refilled.sql);
        }
    }
}

// Describe puts the values in brackets after the statement, in binding order. The null SendId does
// not appear there, and the quote in a'b is shown as it is, so the result is for reading and not
// for running.
TEST(GatewayInsert, DescribeShowsStatementAndValues) {
    GatewayInsert ins = BuildInsert(GatewayKind::SqlServer, false, "135", "a'b", "", "9", "sysdate",
                                    "2012-07-28 23:59:59", "");
    EXPECT_EQ(kHead7 + "?, ?, null, ?, getdate(), getdate(), ?) ['135', 'a'b', '9', '2012-07-28 23:59:59']",
              ins.Describe());
    // Empty fields and two sysdate dates bind nothing, and then no brackets are added at all.
    GatewayInsert none = BuildInsert(GatewayKind::SqlServer, false, "", "", "", "", "sysdate", "sysdate", "");
    EXPECT_EQ(none.sql, none.Describe());
}

}  // namespace
}  // namespace veldar
