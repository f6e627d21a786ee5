// A pipe's connection string whose password holds ';' and braces reaches the
// pipe's own gateway database: the password cannot add keys of its own.
#include <unistd.h>

#include "send_stand.h"

namespace veldar::test {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(SendSideTest, APasswordWithBracesAndSemicolonsReachesThePipesOwnDatabase) {
    StandDatabase& own = AddGateway(true);
    StandDatabase& other = AddGateway(true);
    const std::string user = "vp" + std::to_string(::getpid());
    const std::string password = "veldar};Database=" + other.Name() + ";X={";
    platform_->Script("CREATE OR REPLACE USER '" + user + "'@'localhost' IDENTIFIED BY '" + password +
                      "';\nGRANT ALL ON " + own.Name() + ".* TO '" + user + "'@'localhost';\nGRANT ALL ON " +
                      other.Name() + ".* TO '" + user + "'@'localhost'");
    struct DropUser {
        StandDatabase& db;
        std::string user;
        ~DropUser() { db.Script("DROP USER IF EXISTS '" + user + "'@'localhost'"); }
    } drop{*platform_, user};

    TVELDARItem& pipe = AddPipe(22, own, 1);
    // the ADO text quotes the password, as a value holding ';' must be
    pipe.ConnStr = Replaced(own.ConnStr(), "User=veldar;Password=veldar",
                            "User=" + user + ";Password=\"" + password + "\"");
    ASSERT_NE(pipe.ConnStr, own.ConnStr());
    Seed("13800000001", "to its own database");

    Start();
    ASSERT_TRUE(WaitFor([&] { return own.Count("select count(*) from tb_queue") == 1; })) << LogText();
    StopAndFree();
    EXPECT_EQ(0, other.Count("select count(*) from tb_queue"));
}

}  // namespace
}  // namespace veldar::test
