// Routing by the hall a sender stands in: states that count, the codes each
// position offers and in which order, glued answers, free input under a
// type-2 node.
#include "common/hall_router.h"

#include <gtest/gtest.h>

#include "common/router_stand.h"
#include "os/text.h"

namespace veldar {
namespace {

using test::HallStateRow;
using test::NodeRow;
using test::RouterStand;
using test::TaskRow;

// Hall 100 (cut flag NULL, so glued codes are cut):
//   root: HALL, EXIT, BACK, HOME (type 0); A(101, type 1), B(102, type 2), AB(104, type 6), lo(105, type 7),
//         Q乤(107, type 4), BX(108, type 10)
//   under A: X(111, type 3), B(113, type 5), 查询(114, type 8)
//   under B: Z(121, type 1)
// Hall 200 (cut flag "0", no exit or return codes): C(201, type 2)
class HallRouter : public RouterStand {
  protected:
    void SetUp() override {
        RouterStand::SetUp();
        AddTask({.id = 100,
                 .code = "HALL",
                 .smstype = "2",
                 .ishall = "1",
                 .exitCode = "EXIT",
                 .returnCode = "back",
                 .returnOriginCode = "HOME"});
        AddNode({.serial = 101, .hall = 100, .parent = 100, .code = "A", .type = "1"});
        AddNode({.serial = 102, .hall = 100, .parent = 100, .code = "B", .type = "2"});
        AddNode({.serial = 104, .hall = 100, .parent = 100, .code = "AB", .type = "6"});
        AddNode({.serial = 105, .hall = 100, .parent = 100, .code = "lo", .type = "7"});
        AddNode({.serial = 107, .hall = 100, .parent = 100, .code = "Q" + GBK("乤"), .type = "4"});
        AddNode({.serial = 106, .hall = 100, .parent = 100, .code = "OFF", .type = "9", .isuse = "0"});
        AddNode({.serial = 108, .hall = 100, .parent = 100, .code = "BX", .type = "10"});
        AddNode({.serial = 111, .hall = 100, .parent = 101, .code = "X", .type = "3"});
        AddNode({.serial = 113, .hall = 100, .parent = 101, .code = " b ", .type = "5"});
        AddNode({.serial = 114, .hall = 100, .parent = 101, .code = GBK("查询"), .type = "8"});
        AddNode({.serial = 121, .hall = 100, .parent = 102, .code = "Z", .type = "1"});
        AddTask({.id = 200, .code = "HALL2", .smstype = "2", .ishall = "1", .cut = "0"});
        AddNode({.serial = 201, .hall = 200, .parent = 200, .code = "C", .type = "2"});
        AddNode({.serial = 211, .hall = 200, .parent = 201, .code = "W", .type = "1"});

        AddHallState({.mobile = "13900000100", .hall = 100, .node = 100});    // at the root
        AddHallState({.mobile = "13900000101", .hall = 100, .node = 101});    // under A
        AddHallState({.mobile = " 13900000102 ", .hall = 100, .node = 102});  // under B, stored with blanks
        AddHallState({.mobile = "13900000200", .hall = 200, .node = 200});
        AddHallState({.mobile = "13900000201", .hall = 200, .node = 201});
        AddHallState({.mobile = "13900000109", .hall = 100, .node = 109});  // a node that does not exist
        AddHallState({.mobile = "13900000900", .hall = 100, .node = 100, .alive = false});
        AddHallState({.mobile = "13900000901", .hall = 100, .node = 100, .commexit = "1"});
        AddHallState({.mobile = "13900000902", .hall = 100, .node = 100, .commexit = std::nullopt});
        AddHallState({.mobile = "12345", .hall = 100, .node = 100});
    }

    struct Routed {
        bool inside;
        std::string text, hallType;
    };
    Routed Route(const std::string& mobile, const std::string& text) {
        THallRouter router(Conn());
        Routed r{false, text, "-1"};
        r.inside = router.RouteByHall(mobile, r.text, r.hallType);
        return r;
    }
};

TEST_F(HallRouter, StatesThatCount) {
    struct Case {
        std::string mobile;
        bool inside;
    };
    const Case cases[] = {
        {"13900000100", true},  {"8613900000100", true}, {"+8613900000100", true}, {"13900000102", true},
        {"13900000999", false}, {"13900000900", false},  {"13900000901", false},   {"13900000902", false},
        {"12345", false},  // shorter than 11 characters: no state, even one stored so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile);
        const Routed r = Route(c.mobile, "a 1");
        EXPECT_EQ(c.inside, r.inside);
        if (!c.inside) {
            EXPECT_EQ("a 1", r.text);
            EXPECT_EQ("-1", r.hallType);
        }
    }
    EXPECT_FALSE(Route("13900000100", "").inside) << "no word";
}

TEST_F(HallRouter, CodesOfferedAtEachPosition) {
    struct Case {
        std::string mobile, text, routed, hallType;
    };
    const Case cases[] = {
        // root: the hall's own code and its exit and return codes, the root's children
        {"13900000100", "exit", "exit", "0"},
        {"13900000100", "Hall 7", "Hall 7", "0"},
        {"13900000100", "BACK", "BACK", "0"},
        {"13900000100", "a x", "a x", "1"},
        {"13900000100", "LO", "LO", "7"},  // stored in lower case
        {"13900000100", "x", "x", "-2"},   // a grandchild is not offered
        {"13900000100", "off", "off", "-2"},
        // glued codes: the longest first; the rest of the word goes upper case
        {"13900000100", "ab7 z", "AB 7 z", "6"},
        {"13900000100", "a7b", "A 7B", "1"},
        {"13900000100", "exit2", "EXIT 2", "0"},
        // a double-byte character whose second byte is an ASCII letter stays whole
        {"13900000100", "q" + GBK("乤"), "q" + GBK("乤"), "4"},
        {"13900000100", "q" + GBK("乤") + "5x", "Q" + GBK("乤") + " 5X", "4"},
        {"13900000100", "Q" + GBK("丄"), "Q" + GBK("丄"), "-2"},
        // below the root: no hall code of its own; children, then siblings
        {"13900000101", "hall", "hall", "-2"},
        {"13900000101", "home", "home", "0"},
        {"13900000101", "x", "x", "3"},
        {"13900000101", "B", "B", "5"},
        {"13900000101", "a", "a", "1"},
        {"13900000101", "x9", "X 9", "3"},
        // a child that begins the answer gives way to a sibling that is the answer
        {"13900000101", "bx", "bx", "10"},
        {"13900000101", GBK("查询") + "5 6", GBK("查询") + " 5 6", "8"},
        {"13900000101", "q", "q", "-2"},
        // free input under a type-2 node
        {"13900000102", "z", "z", "1"},
        {"13900000102", "hello  world", "B hello  world", "2"},
        // cut flag "0": never cut; a hall without exit or return codes offers no empty code
        {"13900000200", "c5", "c5", "-2"},
        {"13900000200", "q", "q", "-2"},
        {"13900000201", "w5", "C w5", "2"},
        {"13900000201", "w", "w", "1"},
        // a state at a node that does not exist: only the hall's codes
        {"13900000109", "exit", "exit", "0"},
        {"13900000109", "a", "a", "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile + ": " + c.text);
        const Routed r = Route(c.mobile, c.text);
        EXPECT_TRUE(r.inside);
        EXPECT_EQ(c.routed, r.text);
        EXPECT_EQ(c.hallType, r.hallType);
    }
}

TEST_F(HallRouter, DatabaseErrorsAnswerInside) {
    Db().Exec("drop table tsms_hallnode");
    Routed r = Route("13900000101", "x9");
    EXPECT_TRUE(r.inside);
    EXPECT_EQ("x9", r.text);
    EXPECT_EQ("-1", r.hallType);

    Db().Exec("drop table tsms_hall_actionstate");
    r = Route("13900000999", "a");
    EXPECT_TRUE(r.inside) << "an error in the state lookup routes as a hall answer";
    EXPECT_EQ("-1", r.hallType);
}

}  // namespace
}  // namespace veldar
