// Whole messages through the router: task codes with their parameters,
// account and password words, the stored text, numbered codes, dummy codes
// and hall answers.
#include "common/uplink_router.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/encrypt.h"
#include "common/router_stand.h"
#include "os/text.h"

namespace veldar {
namespace {

using test::DummyRow;
using test::HallStateRow;
using test::NodeRow;
using test::RouterStand;
using test::TaskRow;

constexpr const char* kOutside = "13900000001";  // no hall state
constexpr const char* kInHall = "13900000100";   // at the root of hall 100

// Sets up one small platform for every test here: ordinary tasks, one task that validates
// accounts, two dummies, two hall tasks, and a hall with two nodes below its root.
class UplinkRouter : public RouterStand {
  protected:
    void SetUp() override {
        // The base set-up runs first because the rows below are added through the stand it
        // prepares.
        RouterStand::SetUp();
        AddTask({.id = 1, .code = "CX"});
        AddTask({.id = 2, .code = "PW", .validate = "1"});
        AddTask({.id = 3, .code = "TQ"});
        AddDummy({.code = "DM", .task = "TQ", .param = "city 7"});
        AddDummy({.code = "BLANK", .task = "TQ", .param = "  "});
        // Numbered codes are routed to this task; its name appears in the expected routes although
        // the sender never types it.
        AddTask({.id = 4, .code = "SZSJ", .smstype = "2", .ishall = "1"});
        AddTask({.id = 100, .code = "HALL", .smstype = "2", .ishall = "1", .exitCode = "EXIT"});
        // Type "2" nodes read account words from the answer and type "1" nodes do not. The type is
        // also what the route reports as HallType.
        AddNode({.serial = 101, .hall = 100, .parent = 100, .code = "B", .type = "2"});
        AddNode({.serial = 102, .hall = 100, .parent = 100, .code = "N", .type = "1"});
        AddHallState({.mobile = kInHall, .hall = 100, .node = 100});
        // This mobile already stands at node B, which has no nodes below it, so its answers are
        // taken as input for B itself.
        AddHallState({.mobile = "13900000101", .hall = 100, .node = 101});
    }
};

// Compares field by field, so a failure names the field that differs.
void ExpectRoute(const TUplinkRoute& want, const TUplinkRoute& got) {
    EXPECT_EQ(want.AccountType, got.AccountType);
    EXPECT_EQ(want.TaskCode, got.TaskCode);
    EXPECT_EQ(want.Account, got.Account);
    EXPECT_EQ(want.Password, got.Password);
    EXPECT_EQ(want.Param, got.Param);
    EXPECT_EQ(want.DummyCode, got.DummyCode);
    EXPECT_EQ(want.HallType, got.HallType);
    EXPECT_EQ(want.Content, got.Content);
}

TEST_F(UplinkRouter, Messages) {
    // Mode "1" stores stars for the password, which keeps the expected Content readable.
    SetPasswordMode("1");
    const std::string chinese6 = GBK("中文字");  // 6 bytes
    const std::string chinese10 = GBK("中文中文中");
    struct Case {
        std::string mobile, text;
        TUplinkRoute want;
    };
    // Each route lists its fields in the order ExpectRoute compares them: account type, task code,
    // account, password, parameters, dummy code, hall type, stored text. Nearly all are strings,
    // so two swapped values would still compile. Type 0 is a password alone, 1 and 2 are an
    // account with a password, and 3 is no account words taken. Word lengths count bytes, so three
    // Chinese characters make a 6-byte password and six stars.
    const Case cases[] = {
        {kOutside, "cx a  b c", {3, "cx", "", "", "a b c", "", "-1", "cx a  b c"}},
        {kOutside, "cx", {3, "cx", "", "", "", "", "-1", "cx"}},
        {kOutside, "", {3, "", "", "", "", "", "-1", ""}},
        {kOutside, "cx123 y", {3, "CX", "", "", "123 y", "", "-1", "CX 123 y"}},
        // account words: a 6-byte password, or an account of 10, 12, 15 or 18 bytes and a password
        {kOutside, "pw 123456 x y", {0, "pw", "", "123456", "x y", "", "-1", "pw ****** x y"}},
        {kOutside, "pw 123456", {0, "pw", "", "123456", "", "", "-1", "pw ****** "}},
        {kOutside,
         "pw 1234567890 654321 p",
         {1, "pw", "1234567890", "654321", "p", "", "-1", "pw 1234567890 ****** p"}},
        {kOutside,
         "pw 123456789012 65432 z w",
         {3, "pw", "", "", "z w", "", "-1", "pw 123456789012 65432 z w"}},
        {kOutside,
         "pw 11010519491231002X 654321",
         {2, "pw", "11010519491231002X", "654321", "", "", "-1", "pw 11010519491231002X ****** "}},
        {kOutside, "pw 123456789012345 ab", {3, "pw", "", "", "", "", "-1", "pw 123456789012345 ab"}},
        {kOutside, "pw 1234567 x", {3, "pw", "", "", "1234567 x", "", "-1", "pw 1234567 x"}},
        {kOutside, "pw " + chinese6 + " x", {0, "pw", "", chinese6, "x", "", "-1", "pw ****** x"}},
        {kOutside,
         "pw " + chinese10 + " abcdef",
         {1, "pw", chinese10, "abcdef", "", "", "-1", "pw " + chinese10 + " ****** "}},
        // numbered codes: the code's parts become the parameters, other words are dropped
        {kOutside,
         "1234561234561234 more",
         {3, "SZSJ", "", "", "123456123456 1234", "", "-3", "1234561234561234 more"}},
        {kOutside, "12345612341234", {3, "SZSJ", "", "", "1234561234 1234", "", "-3", "12345612341234"}},
        {kOutside,
         "+12345-123451234",
         {3, "SZSJ", "", "", "+12345-12345 1234", "", "-3", "+12345-123451234"}},
        {kOutside,
         "123456123a561234 x",
         {3, "123456123a561234", "", "", "x", "", "-1", "123456123a561234 x"}},
        {kOutside, "123456123456123 x", {3, "123456123456123", "", "", "x", "", "-1", "123456123456123 x"}},
        // dummy codes: the task behind them, their parameters in front
        {kOutside, "dm x", {3, "TQ", "", "", "city 7 x", "DM", "-1", "dm x"}},
        {kOutside, "dm", {3, "TQ", "", "", "city 7", "DM", "-1", "dm"}},
        {kOutside, "blank x", {3, "TQ", "", "", "x", "BLANK", "-1", "blank x"}},
        {kOutside, "hall x", {3, "hall", "", "", "x", "", "-3", "hall x"}},
        // hall answers: no code lookups; type 2 reads account words
        {kInHall, "b 123456 rest", {0, "b", "", "123456", "rest", "", "2", "b ****** rest"}},
        {kInHall, "n 123456", {3, "n", "", "", "123456", "", "1", "n 123456"}},
        {kInHall, "dm x", {3, "dm", "", "", "x", "", "-2", "dm x"}},
        {kInHall, "1234561234561234", {3, "1234561234561234", "", "", "", "", "-2", "1234561234561234"}},
        {"13900000101", "hello 123456 x", {3, "B", "", "", "hello 123456 x", "", "2", "B hello 123456 x"}},
        {"13900000101", "123456 x", {0, "B", "", "123456", "x", "", "2", "B ****** x"}},
    };
    // One router serves all rows, so anything left over from one message would show up in the
    // next.
    TUplinkRouter router(Conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile + ": " + c.text);
        ExpectRoute(c.want, router.RouteUplink(c.mobile, c.text));
    }
}

TEST_F(UplinkRouter, PasswordMaskedOrEncoded) {
    TUplinkRouter router(Conn());
    // The mode is changed after the router was built and must still take effect, since it is read
    // when a password is handled. Blanks around the value do not matter.
    SetPasswordMode("1");
    EXPECT_EQ("******", router.MaskPassword("123456"));
    EXPECT_EQ("********", router.MaskPassword("12345678"));
    EXPECT_EQ("", router.MaskPassword(""));
    SetPasswordMode(" 1 ");
    EXPECT_EQ("******", router.MaskPassword("abcdef"));

    // A missing value, "0" and an unknown "2" all store the encoded form. Only "1" masks.
    for (const test::Nullable& mode : {test::Nullable{}, test::Nullable{"0"}, test::Nullable{"2"}}) {
        SCOPED_TRACE(mode.value_or("no row"));
        SetPasswordMode(mode);
        const std::string code = router.MaskPassword("123456");
        EXPECT_EQ(40u, code.size());
        // Comparing with a second call works because the same password gives the same 40-character
        // code each time.
        EXPECT_EQ(TEncrypt::EncodePassword("123456"), code);
        EXPECT_EQ("pw " + code + " x", router.RouteUplink(kOutside, "pw 123456 x").Content);
    }

    // Comes last because the steps above need the table. The fallback is to encode, so a failed
    // read doesn't put the plain password into the stored text.
    Db().Exec("drop table tsms_parameter");
    EXPECT_EQ(TEncrypt::EncodePassword("123456"), router.MaskPassword("123456"))
        << "an error counts as mode 0";
}

TEST_F(UplinkRouter, EveryMessageSeesTheTablesOfItsMoment) {
    // The same router is kept while rows are added, so a table cached between messages would make
    // a later step fail.
    TUplinkRouter router(Conn());
    // NEW is not a task yet, so "123456" is an ordinary parameter and the type is 3. Once the task
    // exists with validation "1", the same text gives type 0.
    EXPECT_EQ(3, router.RouteUplink(kOutside, "new 123456 x").AccountType);
    AddTask({.id = 9, .code = "NEW", .validate = "1"});
    EXPECT_EQ(0, router.RouteUplink(kOutside, "new 123456 x").AccountType);
    AddDummy({.code = "NEW2", .task = "NEW"});
    EXPECT_EQ("NEW", router.RouteUplink(kOutside, "new2 123456").TaskCode);
    // The hall state has to be added last: from here on this mobile's messages are hall answers,
    // and the tasks and dummies added above are no longer looked up.
    AddHallState({.mobile = kOutside, .hall = 100, .node = 100});
    // "new" begins with N, the code of a node under the root, so the answer goes to that node and
    // not to the task NEW.
    const TUplinkRoute inHall = router.RouteUplink(kOutside, "new 123456");
    EXPECT_EQ("1", inHall.HallType) << "the hall's node N is glued to the answer now";
    EXPECT_EQ("N", inHall.TaskCode);
}

// A receive thread keeps its router while it reconnects its connection.
TEST_F(UplinkRouter, KeptRouterWorksAgainAfterAReconnection) {
    // The router works on the stand's own connection object, so reopening that object is enough
    // and no new router is needed.
    TUplinkRouter router(Conn());
    const TUplinkRoute before = router.RouteUplink(kOutside, "dm x");
    EXPECT_EQ("TQ", before.TaskCode);

    // At least one session must have been ended, otherwise the route below would not show how a
    // lost connection is handled.
    ASSERT_GE(Db().KillOtherSessions(), 1);
    // Without a database the text is still cut into a code and parameters, but "dm" is not
    // recognised as a dummy. The message gets a usable route instead of an exception.
    const TUplinkRoute lost = router.RouteUplink(kOutside, "dm x");
    EXPECT_EQ("dm", lost.TaskCode) << "the failed hall step routes as a hall answer, nothing raised";
    EXPECT_EQ("-1", lost.HallType);
    EXPECT_EQ("", lost.DummyCode);

    // The dead session is closed before the connection is opened again; after that the route must
    // equal the first one in every field.
    Conn().Close();
    Conn().Open();
    ExpectRoute(before, router.RouteUplink(kOutside, "dm x"));
}

TEST_F(UplinkRouter, TrailNamesWhatMatched) {
    // Keeps the last outcome for each step name. A step that was never reported reads as an empty
    // string from the map, so the comparison fails with a clear message.
    struct Recorder : TRouteObserver {
        std::map<std::string, std::string> steps;
        void Step(const std::string& step, const std::string& outcome) override { steps[step] = outcome; }
    } trail;
    // The static form takes the connection and an observer, and is used here without a router
    // object.
    const TUplinkRoute r = TUplinkRouter::RouteUplink(Conn(), kOutside, "dm x", &trail);
    EXPECT_EQ("TQ", r.TaskCode);
    // The step names and outcome texts are compared word for word, so rewording one in the router
    // means changing it here too.
    EXPECT_EQ("none: not inside a hall", trail.steps["hall state"]);
    EXPECT_EQ("DM stands for task TQ, parameters \"city 7\"", trail.steps["plain dummy"]);
    EXPECT_EQ("task TQ, validation \"0\"", trail.steps["task validation, any type"]);
}

}  // namespace
}  // namespace veldar
