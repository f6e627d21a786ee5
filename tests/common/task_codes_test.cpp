// Task codes, dummy codes, pattern dummies and glued codes, each case on its
// own small platform fixture.
#include "common/task_codes.h"

#include <gtest/gtest.h>

#include "common/router_stand.h"
#include "os/text.h"

namespace veldar {
namespace {

using test::DummyRow;
using test::RouterStand;
using test::TaskRow;

// Subtype 1 checks identity numbers and subtype 2 compares the code with the pattern one character
// at a time. The result is compared as an int, 1 for a fit and 0 for none.
TEST(MatchCodePattern, Shapes) {
    struct Case {
        std::string pattern, code;
        int subtype, fits;
    };
    const Case cases[] = {
        // identity numbers: the stored pattern plays no part
        {"x", "110105194912310", 1, 1},
        {"x", "11010519491231002X", 1, 1},
        {"x", "440304199001011233", 1, 1},
        {"x", "440304199001011234", 1, 0},  // wrong check character
        {"x", "11010519491231002x", 1, 0},  // "X" in upper case only
        {"x", "1101051949123100", 1, 0},    // 16
        {"x", "11010519491231", 1, 0},      // 14
        {"x", "11010519491231A", 1, 0},     // a letter among the first 17
        {"x", "", 1, 0},
        // character patterns: "0" a digit, "1" no digit, anything else any allowed character
        {"0011", "12AB", 2, 1},
        {"0011", "1AAB", 2, 0},
        {"0011", "1234", 2, 0},
        {"00xx", "12#-", 2, 1},
        {"00xx", "12*z", 2, 1},
        {"00xx", "12.z", 2, 0},                   // a full stop
        {"00xxx", "12" + GBK("中") + "z", 2, 0},  // a Chinese character
        {"0011", "123", 2, 0},                    // shorter than the pattern
        {"0011", "12ABC", 2, 0},                  // longer
        {"    ", "    ", 2, 0},                   // blank after trimming
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " / " + c.code);
        // In "0011" against "1AAB" the second position wants a digit and gets "A", so one wrong
        // character is enough to refuse the code.
        EXPECT_EQ(c.fits, TTaskCodes::MatchCodePattern(c.pattern, c.code, c.subtype));
    }
}

// The last character is derived from the 17 digits before it. For 440304199001011233 the weighted
// sum is 196, which leaves 9 when divided by 11, and 9 maps to "3". For 11010519491231002X the sum
// is 167, the remainder 2, and 2 maps to "X". Changing the last character alone therefore makes a
// valid number fail.
TEST(CheckIdNumber, CheckCharacter) {
    EXPECT_TRUE(TTaskCodes::CheckIdNumber("11010519491231002X"));
    EXPECT_FALSE(TTaskCodes::CheckIdNumber("11010519491231002x"));
    EXPECT_TRUE(TTaskCodes::CheckIdNumber("440304199001011233"));
    EXPECT_FALSE(TTaskCodes::CheckIdNumber("440304199001011230"));
    EXPECT_TRUE(TTaskCodes::CheckIdNumber("110101199003077715"));
    EXPECT_TRUE(TTaskCodes::CheckIdNumber("110101199003076632"));
    EXPECT_FALSE(TTaskCodes::CheckIdNumber("11010119900307663"));  // 17 characters
    EXPECT_FALSE(TTaskCodes::CheckIdNumber(""));
}

// Gives the tests short calls for the two lookups under test. A new TTaskCodes is built over the
// stand's connection for each call, so nothing an object might hold passes from one lookup to the
// next.
class TaskCodes : public RouterStand {
  protected:
    // Joins the returned resolution with the hall type, which ResolveTask hands back through a
    // reference argument.
    struct Resolved {
        TTaskResolution r;
        std::string hallType;
    };
    Resolved Resolve(const std::string& code, const std::string& mobile = "13900000001") {
        TTaskCodes codes(Conn());
        // The hall type starts at "-1", the value the tests expect when no active hall task
        // matches. A "-1" afterwards can thus mean that the lookup left the argument alone.
        Resolved out{{}, "-1"};
        out.r = codes.ResolveTask(mobile, code, out.hallType);
        return out;
    }
    std::string Split(const std::string& text) { return TTaskCodes(Conn()).SplitLeadingCode(text); }
};

// CX exists both as a task and as a dummy, and the task wins: the dummy fields stay empty although
// the dummy row would match. Codes are found whatever their case.
TEST_F(TaskCodes, TaskBeforeDummyAndHallTasks) {
    AddTask({.id = 1, .code = "CX", .validate = "1"});
    AddDummy({.code = "CX", .task = "CX", .param = "p"});
    AddTask({.id = 2, .code = "HALL", .smstype = "2", .ishall = "1"});
    AddTask({.id = 3, .code = "OLDHALL", .smstype = "2", .isuse = "0", .ishall = "1"});

    Resolved task = Resolve("cx");
    EXPECT_TRUE(task.r.NeedsAccount);
    EXPECT_FALSE(task.r.DummyFound);
    EXPECT_EQ("", task.r.DummyCode);
    EXPECT_EQ("-1", task.hallType);

    // An active hall task is reported through the hall type "-3" alone, with neither the account
    // flag nor the dummy flag set.
    Resolved hall = Resolve("hall");
    EXPECT_EQ("-3", hall.hallType);
    EXPECT_FALSE(hall.r.NeedsAccount);
    EXPECT_FALSE(hall.r.DummyFound);

    // Switching a hall task off makes it look like an unknown code, so the hall type keeps its
    // "-1".
    Resolved inactive = Resolve("OLDHALL");
    EXPECT_EQ("-1", inactive.hallType);
    EXPECT_FALSE(inactive.r.DummyFound);
}

TEST_F(TaskCodes, PlainDummies) {
    AddTask({.id = 1, .code = "TQ", .smstype = "3", .validate = "1"});  // found through a dummy only
    AddDummy({.code = "TianQi", .task = "TQ", .param = "city 1"});
    AddDummy({.code = "LOST", .task = "NOSUCHTASK", .param = "x"});
    AddDummy({.code = "OFF", .task = "TQ", .isuse = "0"});
    AddDummy({.code = "ZERO", .task = "TQ", .type = "0"});

    // The code comes back in upper case, not as stored or typed. Whether account words are needed
    // is decided by the task behind the dummy, here TQ with validation "1".
    Resolved dummy = Resolve("tianqi");
    EXPECT_TRUE(dummy.r.DummyFound);
    EXPECT_EQ("TIANQI", dummy.r.DummyCode);
    EXPECT_EQ("TQ", dummy.r.DummyTask);
    EXPECT_EQ("city 1", dummy.r.DummyParam);
    EXPECT_TRUE(dummy.r.NeedsAccount) << "the dummy's task asks for account words";

    // A dummy whose task does not exist counts as not found, and its code, task and parameters all
    // come back empty, so no half-filled result reaches the caller.
    Resolved lost = Resolve("LOST");
    EXPECT_FALSE(lost.r.DummyFound);
    EXPECT_EQ("", lost.r.DummyTask);
    EXPECT_EQ("", lost.r.DummyCode);
    EXPECT_EQ("", lost.r.DummyParam);

    EXPECT_FALSE(Resolve("OFF").r.DummyFound);
    // Type "0" is a plain dummy, matched by its code and not as a pattern.
    EXPECT_TRUE(Resolve("ZERO").r.DummyFound);
}

TEST_F(TaskCodes, PatternDummies) {
    AddTask({.id = 1, .code = "ID", .validate = "0"});
    AddTask({.id = 2, .code = "SHAPE"});
    AddTask({.id = 3, .code = "FLOW", .workflow = "1"});
    // Subtype 1 ignores the stored zeros, which is why a 15-digit number and one ending in "X"
    // still reach this row.
    AddDummy({.code = "000000000000000000", .task = "ID", .param = "id", .type = "1", .subtype = 1});
    AddDummy({.code = "0011", .task = "SHAPE", .type = "1", .subtype = 2});
    // Alternates a non-digit and a digit, six characters in all. Because its task has a workflow,
    // longer codes fit too: "A1B2C3D4" is cut to "A1B2C3" and the rest is left out of DummyCode.
    // "A1B2C" is too short to fill the pattern.
    AddDummy({.code = "101010", .task = "FLOW", .param = "flow", .type = "1", .subtype = 2});
    AddDummy({.code = "1111", .task = "SHAPE", .type = "1", .subtype = 2, .isuse = "0"});
    AddDummy({.code = "   ", .task = "SHAPE", .type = "1", .subtype = 2});  // no pattern: skipped

    struct Case {
        std::string code;
        bool found;
        std::string dummyCode, task;
    };
    const Case cases[] = {
        {"110105194912310", true, "110105194912310", "ID"},
        {"11010519491231002x", true, "11010519491231002X", "ID"},  // upper-cased first
        {"440304199001011234", false, "", ""},
        {"1101051949123100", false, "", ""},
        {"12ab", true, "12AB", "SHAPE"},
        {"abcd", false, "", ""},  // the inactive pattern 1111 would fit
        // the workflow task's pattern compares the leading six characters
        {"A1B2C3D4", true, "A1B2C3", "FLOW"},
        {"A1B2C", false, "", ""},
    };
    // The refused numbers also have to miss the workflow pattern, which looks at the first six
    // characters: "110105" fails at once because the pattern wants a non-digit first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Resolved got = Resolve(c.code);
        EXPECT_EQ(c.found, got.r.DummyFound);
        EXPECT_EQ(c.dummyCode, got.r.DummyCode);
        EXPECT_EQ(c.task, got.r.DummyTask);
    }
    EXPECT_EQ("flow", Resolve("A1B2C3D4").r.DummyParam);
}

TEST_F(TaskCodes, AccountWordsByValidation) {
    AddTask({.id = 1, .code = "ALWAYS", .validate = "1"});
    AddTask({.id = 2, .code = "NOACC", .validate = "2"});
    AddTask({.id = 3, .code = "NEVER"});  // NULL counts as "0"
    AddTask({.id = 4, .code = "ODD", .validate = " 3 "});
    AddAccount("13900000001");

    struct Case {
        std::string code, mobile;
        bool needs;
    };
    // Validation "1" asks for account words even when the mobile has an account, and "2" asks just
    // when it has none. Numbers are compared without a leading "86" or "+86", so "+8613900000001"
    // finds the stored account. Other values, including " 3 " and NULL, ask for nothing.
    const Case cases[] = {
        {"ALWAYS", "13900000001", true},   {"NEVER", "13900000002", false},
        {"ODD", "13900000002", false},     {"NOACC", "13900000001", false},
        {"NOACC", "8613900000001", false}, {"NOACC", "+8613900000001", false},
        {"NOACC", "13900000002", true},    {"NOACC", "+8613900000002", true},
        {"NOACC", "0086139000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " from " + c.mobile);
        EXPECT_EQ(c.needs, Resolve(c.code, c.mobile).r.NeedsAccount);
    }
}

TEST_F(TaskCodes, GluedCodes) {
    AddTask({.id = 1, .code = "CX"});
    AddTask({.id = 2, .code = "CXY"});
    AddTask({.id = 3, .code = "AB"});
    AddDummy({.code = "ABC", .task = "CX"});  // longer, but a dummy code
    AddDummy({.code = "DM", .task = "CX"});
    AddTask({.id = 4, .code = "NOCUT", .cut = "0"});
    AddTask({.id = 5, .code = "CXY1"});  // itself known, begins with CXY
    AddTask({.id = 6, .code = "HL", .smstype = "2", .ishall = "1"});
    AddTask({.id = 7, .code = GBK("查询")});
    AddTask({.id = 8, .code = "Q" + GBK("乤")});  // second byte an ASCII "a"

    struct Case {
        std::string text, split;
    };
    // The longest code that begins the first word is split off in upper case, and blank runs in
    // the rest shrink to one. "CXY12" gives "CXY1 2", not "CX Y12". Task codes go before dummy
    // codes, so "abc1" becomes "AB c1" although the dummy ABC is longer. A first word that is
    // itself a code, or that begins with no code that may be cut, leaves the text untouched, case
    // and blanks included.
    const Case cases[] = {
        {"cx123 a  b", "CX 123 a b"},
        {"CXY9", "CXY 9"},
        {"CXY12", "CXY1 2"},
        {"abc1", "AB c1"},
        {"dm5", "DM 5"},
        {"hl2", "HL 2"},
        {"CXY1", "CXY1"},
        {"cxy1 z", "cxy1 z"},
        {"cx", "cx"},
        {"NOCUT9", "NOCUT9"},
        {"zz9", "zz9"},
        {"", ""},
        {"   ", "   "},
        {GBK("查询") + "123", GBK("查询") + " 123"},
        {"q" + GBK("乤") + "7", "Q" + GBK("乤") + " 7"},
        // the same lead byte with an "A" after it is another character
        {"Q" + GBK("丄") + "7", "Q" + GBK("丄") + "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Upper-casing must skip the second byte of a double-byte character. Done byte by byte, it
        // would turn the "a" inside the stored character into "A" and so confuse the two codes of
        // the last rows.
        EXPECT_EQ(c.split, Split(c.text));
    }
}

TEST_F(TaskCodes, DatabaseErrorsEndWithWhatWasFound) {
    AddTask({.id = 1, .code = "CX", .validate = "1"});
    // Dropping this one table makes the dummy lookup fail while the task lookup still works, which
    // shows what survives an error midway.
    Db().Exec("drop table tsms_dummycode");

    EXPECT_EQ("cx12", Split("cx12")) << "the lookups fail, the text stays";
    EXPECT_TRUE(Resolve("CX").r.NeedsAccount) << "the task lookup comes before the failing one";
    // A code that is no task runs into the failing lookup. The result is the same as for an
    // unknown code, and no exception gets out.
    Resolved missing = Resolve("TQ");
    EXPECT_FALSE(missing.r.DummyFound);
    EXPECT_FALSE(missing.r.NeedsAccount);
    EXPECT_EQ("-1", missing.hallType);
}

}  // namespace
}  // namespace veldar
