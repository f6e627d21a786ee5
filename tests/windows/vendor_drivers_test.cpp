// The DLL on a Windows host whose drivers carry vendor names only: this
// program's own driver list (ODBCSYSINI) names the 32-bit MariaDB driver
// "Oracle in OraClient11g_home1" and "SQL Server", and the strings of the
// host and of the pipe name no driver, as an operator's ADO strings do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "dll_send.h"
#include "os/text.h"

namespace veldar {
namespace {

using test::Env;

class VendorDrivers : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(Env("ODBCSYSINI_FILE")))
            GTEST_SKIP() << "no 32-bit MariaDB ODBC driver (scripts/build-dll unpacks it)";
        ASSERT_EQ(ado::InstalledDrivers(),
                  (std::vector<std::string>{"Oracle in OraClient11g_home1", "SQL Server"}))
            << "this program's driver list is not in effect";
    }
    // the ADO keys, and the driver's own ones that the operator's string carries
    static std::string Oracle(const char* database) {
        return std::string("Provider=MSDAORA.1;Data Source=orcl;User ID=veldar;Password=veldar;Server=localhost;") +
               "Database=" + Env(database) + ";Socket=" + Env("VELDAR_STAND_SOCKET") + ";CHARSET=gbk";
    }
};

TEST_F(VendorDrivers, APipeWithoutDriverEntrySendsItsMessages) {
    const test::DllSendRun run =
        test::SendThroughTheDll(Oracle("VELDAR_WINDOWS_PLATFORM_DB"), Oracle("VELDAR_WINDOWS_GATEWAY_DB"), "", 20);
    EXPECT_EQ(run.queued, 20);
    EXPECT_EQ(run.counted, 20);
    EXPECT_EQ(run.left, 0);
    EXPECT_EQ(run.text, GBK("岚禾汇讯通道测试"));
}

TEST_F(VendorDrivers, SqlServerStringReachesTheServerThroughTheBuiltInDriverName) {
    ado::Connection c;
    c.SetConnectionString("Provider=SQLOLEDB.1;Data Source=localhost;Initial Catalog=" +
                          Env("VELDAR_WINDOWS_GATEWAY_DB") + ";User ID=veldar;Password=veldar;Socket=" +
                          Env("VELDAR_STAND_SOCKET") + ";CHARSET=gbk");
    c.Open();
    ado::Query q(c);
    q.SetSql("select database() as db");
    q.Open();
    EXPECT_EQ(q.FieldByName("db").AsString(), Env("VELDAR_WINDOWS_GATEWAY_DB"));
}

// The operator's choice in QORN.ini is the one the DLL's connections take: a
// driver that is not installed stops the pipe's gateway with a line that
// names it (the platform's string names its driver itself).
TEST_F(VendorDrivers, DriverSetInQornIniIsTheOneTheDllUses) {
    const std::string error = "\"Oracle in OraHome92\" set for Oracle is not installed";
    const test::DllSendRun run = test::SendThroughTheDll(
        "Provider=MSDAORA.1;Driver={SQL Server};Server=localhost;Database=" + Env("VELDAR_WINDOWS_PLATFORM_DB") +
            ";Socket=" + Env("VELDAR_STAND_SOCKET") + ";User=veldar;Password=veldar;CHARSET=gbk",
        Oracle("VELDAR_WINDOWS_GATEWAY_DB"),
        "\n[Drivers]\nOracle=Oracle in OraHome92\n", 0, error);
    EXPECT_EQ(run.queued, 0);
    bool named = false;
    for (const std::string& line : run.shown) named = named || line.find(error) != std::string::npos;
    EXPECT_TRUE(named) << (run.shown.empty() ? "nothing shown" : run.shown.front());
}

}  // namespace
}  // namespace veldar
