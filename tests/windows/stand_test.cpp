// The DLL's road to the databases under wine: wine's odbc32, the 32-bit
// unixODBC and MariaDB driver (unpacked by scripts/build-dll), the stand's
// server. The platform database is made for this program by its fixture on
// the Linux side, since a Windows program cannot run the stand's scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ado/ado.h"
#include "config/untQORNConfig.h"
#include "os/lock.h"
#include "os/odbc.h"
#include "os/text.h"
#include "support/platform.h"
#include "support/send_pipe.h"
#include "veldar/exports.h"

namespace veldar {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The host frees what the module queued for its display.
void FreeShown(TDisplayList& shown) {
    for (int i = 0; i < shown.Count; ++i) {
        std::free(shown.Entries[i]->Text);
        std::free(shown.Entries[i]);
    }
    std::free(shown.Entries);
}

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
    ado::Connection platform;
    platform.SetConnectionString(conn_);
    platform.Open();
    ado::Connection gw;
    gw.SetConnectionString(gateway);
    gw.Open();
    ado::Query clear(gw);  // the queue of this program's gateway holds this test's rows only
    clear.SetSql("delete from tb_queue");
    clear.ExecSQL();
    ado::Query q(platform);
    q.SetSql(
        "insert into tsms_send (l_serialno, c_mobile, c_content) "
        "select sendsms_id.nextval, concat('1390000', lpad(seq, 4, '0')), ? from seq_1_to_20");
    q.AddParam(GBK("岚禾汇讯通道测试"));
    ASSERT_EQ(q.ExecSQL(), 20);

    const std::filesystem::path dir = test::MakeTempDir("veldar_send_");
    {
        TVELDARConfig config((dir / "QORN.ini").string());
        TVELDARItem& pipe = config.Pipes().Add();
        pipe.PipeNo = 0;
        pipe.PipeName = "wine";
        pipe.ConnStr = gateway;
        test::UseForSending(pipe, 1);
        config.Save();
    }
    test::SetEnv("VELDAR_CONFIG_DIR", dir.string());
    const std::filesystem::path copy = dir / std::filesystem::path(VELDAR_MODULE_PATH).filename();
    std::filesystem::copy_file(VELDAR_MODULE_PATH, copy);

    TCriticalSection queueLock{};
    os::InitLock(&queueLock);
    TDisplayList shown{};
    shown.Lock = &queueLock;
    TLogWriter log{};
    log.DisplayQueue = &shown;
    TOperatorInfo op{};
    op.OperatorCode = "wine";
    const TAdvertCollection adverts{};
    const std::u16string partPattern = u"(m/n)";
    TSmsRules rules{};
    rules.MaxLength = 70;
    rules.MobilePrefixes = "134,135,136,137,138,139";
    rules.UnicomPrefixes = "130,131,132";
    rules.TelecomPrefixes = "133,153";
    rules.PartPattern = partPattern.c_str();
    rules.Adverts = &adverts;
    THostPlatformConnection host{};
    host.ConnectionString = conn_.c_str();
    TDataModule data{};
    data.PlatformConnection = &host;
    THostContext ctx{};
    ctx.OperatorInfo = &op;
    ctx.DataModule = &data;
    ctx.Log = &log;
    ctx.SmsRules = &rules;
    const std::string upFlag = "0";
    ctx.UpPackageFlag = upFlag.c_str();

    auto waitFor = [](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    auto queued = [&gw] {
        ado::Query count(gw);
        count.SetSql("select count(*) n from tb_queue");
        count.Open();
        return count.FieldByName("n").AsInteger();
    };
    {
        test::SharedLibrary dll(copy);
        auto start = dll.Find<decltype(&StartVELDARSendThread)>("StartVELDARSendThread");
        auto starting = dll.Find<decltype(&VELDARSendThreadIsStarting)>("VELDARSendThreadIsStarting");
        auto freeStarting =
            dll.Find<decltype(&FreeVELDARSendThreadStartingThread)>("FreeVELDARSendThreadStartingThread");
        auto count = dll.Find<decltype(&GetVELDARSendCount)>("GetVELDARSendCount");
        auto stop = dll.Find<decltype(&StopVELDARSendThread)>("StopVELDARSendThread");
        auto isRun = dll.Find<decltype(&VELDARSendThreadIsRun)>("VELDARSendThreadIsRun");
        auto freeSend = dll.Find<decltype(&FreeVELDARSendThread)>("FreeVELDARSendThread");
        start(&ctx);
        EXPECT_TRUE(waitFor([&] { return !starting(); }));
        freeStarting();
        EXPECT_TRUE(waitFor([&] { return queued() == 20 && count() == 20; }))
            << "queued " << queued() << ", counted " << count();
        stop();
        EXPECT_TRUE(waitFor([&] { return !isRun(); }));
        freeSend();
    }
    ado::Query left(platform);
    left.SetSql("select count(*) n from tsms_send where c_mobile like '1390000%'");
    left.Open();
    EXPECT_EQ(left.FieldByName("n").AsInteger(), 0);  // every message archived
    ado::Query text(gw);
    text.SetSql("select distinct msg from tb_queue");
    text.Open();
    ASSERT_FALSE(text.Eof());
    EXPECT_EQ(text.FieldByName("msg").AsString(), GBK("岚禾汇讯通道测试"));

    FreeShown(shown);
    os::DestroyLock(&queueLock);
    test::UnsetEnv("VELDAR_CONFIG_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace veldar
