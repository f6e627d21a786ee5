// The DLL's road to the databases under wine: wine's odbc32, the 32-bit
// unixODBC and MariaDB driver (unpacked by scripts/build-dll), the stand's
// server. The platform database is made for this program by its fixture on
// the Linux side, since a Windows program cannot run the stand's scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ado/ado.h"
#include "dll_send.h"
#include "os/odbc.h"
#include "os/text.h"
#include "support/platform.h"
#include "veldar/exports.h"

namespace veldar {
namespace {

using test::Env;
using test::FreeShown;

class WindowsStand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(Env("ODBCSYSINI_FILE")))
            GTEST_SKIP() << "no 32-bit MariaDB ODBC driver (scripts/build-dll unpacks it)";
        conn_ = "Provider=MSDAORA.1;Driver={MariaDB Unicode};Server=localhost;Socket=" +
                Env("VELDAR_STAND_SOCKET") + ";Database=" + Env("VELDAR_WINDOWS_PLATFORM_DB") +
                ";User=veldar;Password=veldar;CHARSET=gbk";
    }
    std::string conn_;
};

TEST_F(WindowsStand, ChineseTextBoundAndReadBackUnchanged) {
    ado::Connection c;
    c.SetConnectionString(conn_);
    c.Open();
    const std::string text = GBK("岚禾汇讯通道阻塞！") + "'\\";
    ado::Query q(c);
    q.SetSql("insert into tsms_parameter (c_item, c_value) values (?, ?)");
    q.AddParam("windows_text");
    q.AddParam(text);
    EXPECT_EQ(q.ExecSQL(), 1);
    q.SetSql("select c_value, lengthb(c_value) n from tsms_parameter where c_item = ?");
    q.ClearParams();
    q.AddParam("windows_text");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("c_value").AsString(), text);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), static_cast<std::int32_t>(text.size()));
    q.SetSql("delete from tsms_parameter where c_item = ?");
    q.ClearParams();
    q.AddParam("windows_text");
    EXPECT_EQ(q.ExecSQL(), 1);
}

TEST_F(WindowsStand, StoredProcedureOutputAndServerErrors) {
    ado::Connection c;
    c.SetConnectionString(conn_);
    c.Open();
    ado::StoredProc p(c, "pkg_sms_send.GetPublishedDate");
    p.CreateParameter("p_publishedDate", ado::DataType::String, ado::Direction::Output, 50,
                      ado::BoundValue::Text(""));
    p.ExecProc();
    EXPECT_GE(p.ParamByName("p_publishedDate").AsString(), "20110929");

    ado::Query q(c);
    q.SetSql("select c_nothing from tsms_no_such_table");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const ado::AdoError& e) {
        EXPECT_EQ(e.SqlState(), "42S02");
        EXPECT_NE(std::string(e.what()).find("tsms_no_such_table"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(c.Connected());
}

// The host's own connection, opened by the host through odbc32, handed to the
// DLL's version check in the host records.
TEST_F(WindowsStand, VersionCheckOfTheDllOnTheHostsConnection) {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    std::string odbc = ado::ToOdbcConnectionString(conn_);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(odbc.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    {
        const std::filesystem::path dir = test::MakeTempDir("veldar_stand_");
        test::SetEnv("VELDAR_CONFIG_DIR", dir.string());
        const std::filesystem::path copy = dir / std::filesystem::path(VELDAR_MODULE_PATH).filename();
        std::filesystem::copy_file(VELDAR_MODULE_PATH, copy);
        {
            test::SharedLibrary dll(copy);
            auto check = dll.Find<decltype(&CheckVELDARVersion)>("CheckVELDARVersion");
            ASSERT_NE(check, nullptr);
            THostPlatformConnection platform{};
            platform.ConnectionString = conn_.c_str();
            platform.OdbcConnection = dbc;
            TDataModule data{};
            data.PlatformConnection = &platform;
            TDisplayList shown{};
            TLogWriter log{};
            log.DisplayQueue = &shown;
            THostContext ctx{};
            ctx.DataModule = &data;
            ctx.Log = &log;
            EXPECT_EQ(check(0, &ctx), 1);
            EXPECT_EQ(shown.Count, 0) << (shown.Count ? shown.Entries[0]->Text : "");
            FreeShown(shown);
        }
        test::UnsetEnv("VELDAR_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// The send side of the DLL under wine: its thread connects to both databases
// through odbc32, claims the waiting messages, inserts them into tb_queue and
// archives them.
TEST_F(WindowsStand, SendSideOfTheDllMovesWaitingMessagesIntoTheGatewayQueue) {
    const std::string gateway =
        "Provider=MSDAORA.1;Driver={MariaDB Unicode};Server=localhost;Socket=" + Env("VELDAR_STAND_SOCKET") +
        ";Database=" + Env("VELDAR_WINDOWS_GATEWAY_DB") + ";User=veldar;Password=veldar;CHARSET=gbk";
    const test::DllSendRun run = test::SendThroughTheDll(conn_, gateway, "", 20);
    EXPECT_EQ(run.queued, 20);
    EXPECT_EQ(run.counted, 20);
    EXPECT_EQ(run.left, 0);  // every message archived
    EXPECT_EQ(run.text, GBK("岚禾汇讯通道测试"));
}

}  // namespace
}  // namespace veldar
