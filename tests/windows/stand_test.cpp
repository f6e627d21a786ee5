// The DLL's road to the databases under wine: wine's odbc32, the 32-bit
// unixODBC and MariaDB driver (unpacked by scripts/build-dll), the stand's
// server. The platform database is made for this program by its fixture on
// the Linux side, since a Windows program cannot run the stand's scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "config/untQORNConfig.h"
#include "dll_send.h"
#include "host_record_builder.h"
#include "os/odbc.h"
#include "os/text.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "veldar/exports.h"

namespace veldar {
namespace {

using test::Env;
using test::FreeShown;

// Drives the ado layer and the DLL's exports against a live MariaDB server through odbc32, and
// judges them mainly by what they read back or leave in the tables. The fixtures build the
// connection strings and skip the test when the driver's setup file is absent; the gateway fixture
// also holds one open connection to each database for seeding and checking. The tests of the DLL
// load a fresh copy of it from a temporary folder and pass it host records. Its sending and
// receiving threads follow one order: start, wait for the counts, stop, wait until the thread no
// longer runs, free.
class WindowsStand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(Env("ODBCSYSINI_FILE")))
            GTEST_SKIP() << "no 32-bit MariaDB ODBC driver (scripts/build-dll unpacks it)";
        // CHARSET=gbk makes the connection carry text as GBK bytes, the form in which the tests
        // bind and compare their GBK() literals.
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
    // The quote and the backslash would end or escape a literal if the value were pasted into the
    // statement. As a bound value the text must come back byte for byte.
    const std::string text = GBK("岚禾汇讯通道阻塞！") + "'\\";
    ado::Query q(c);
    q.SetSql("insert into tsms_parameter (c_item, c_value) values (?, ?)");
    q.AddParam("windows_text");
    q.AddParam(text);
    EXPECT_EQ(q.ExecSQL(), 1);
    // lengthb counts the stored bytes: nine two-byte characters and two ASCII ones give 20. A
    // column holding UTF-8 would answer 29, which shows a conversion even when reading turns the
    // text back.
    q.SetSql("select c_value, lengthb(c_value) n from tsms_parameter where c_item = ?");
    // The query object is reused, so the two values of the insert have to go before the single
    // marker of this statement gets its own.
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
    // The output parameter starts as empty text with a size of 50 and is read by name once
    // ExecProc has returned.
    p.CreateParameter("p_publishedDate", ado::DataType::String, ado::Direction::Output, 50,
                      ado::BoundValue::Text(""));
    p.ExecProc();
    // Dates written as yyyymmdd sort as text in calendar order, so a plain string comparison
    // serves. An output left empty sorts below any date and fails here.
    EXPECT_GE(p.ParamByName("p_publishedDate").AsString(), "20110929");

    ado::Query q(c);
    q.SetSql("select c_nothing from tsms_no_such_table");
    try {
        q.Open();
        // Reached only when Open did not throw; FAIL also leaves the test at once.
        FAIL() << "no error";
    } catch (const ado::AdoError& e) {
        // 42S02 is the ODBC state for a missing table. The text is checked as well, since the
        // server's own message has to reach the caller with the table's name in it.
        EXPECT_EQ(e.SqlState(), "42S02");
        EXPECT_NE(std::string(e.what()).find("tsms_no_such_table"), std::string::npos) << e.what();
    }
    // A statement the server refuses must not be taken for a lost connection.
    EXPECT_TRUE(c.Connected());
}

// The host's own connection, opened by the host through odbc32, handed to the
// DLL's version check in the host records.
TEST_F(WindowsStand, VersionCheckOfTheDllOnTheHostsConnection) {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    // The ODBC version has to be set on the environment before a connection handle is allocated
    // from it; the driver manager refuses the allocation otherwise.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    // A local, mutable copy, because SQLDriverConnect takes its input string as a non-const
    // pointer.
    std::string odbc = ado::ToOdbcConnectionString(conn_);
    // SQL_DRIVER_NOPROMPT turns an incomplete string into an error; a driver dialog would hang an
    // unattended run.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(odbc.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    {
        const std::filesystem::path dir = test::MakeTempDir("veldar_stand_");
        test::SetEnv("VELDAR_CONFIG_DIR", dir.string());
        const std::filesystem::path copy = dir / std::filesystem::path(VELDAR_MODULE_PATH).filename();
        std::filesystem::copy_file(VELDAR_MODULE_PATH, copy);
        {
            // Lives in a block of its own so that it is destroyed before the folder is removed
            // below: Windows does not delete the file of a module that is still loaded.
            test::SharedLibrary dll(copy);
            auto check = dll.Find<decltype(&CheckVELDARVersion)>("CheckVELDARVersion");
            ASSERT_NE(check, nullptr);
            THostPlatformConnection platform{};
            platform.ConnectionString = conn_.c_str();
            // The records carry the already open handle next to the string. The test keeps
            // ownership of the handle and closes it itself at the end.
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
            // The count is tested before the first entry is touched, so an empty list is never
            // indexed; otherwise the first shown line becomes the failure text.
            EXPECT_EQ(shown.Count, 0) << (shown.Count ? shown.Entries[0]->Text : "");
            FreeShown(shown);
        }
        test::UnsetEnv("VELDAR_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // ODBC wants this order: disconnect, free the connection, then free its environment. The DLL's
    // block has ended by now, so the handle is no longer lent out.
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
    // The helper inserts 20 messages of eight characters, well within its MaxLength of 70, so each
    // makes one part and 20 parts are awaited.
    const test::DllSendRun run = test::SendThroughTheDll(conn_, gateway, "", 20);
    EXPECT_EQ(run.queued, 20);
    EXPECT_EQ(run.counted, 20);
    EXPECT_EQ(run.left, 0);  // every message archived
    EXPECT_EQ(run.text, GBK("岚禾汇讯通道测试"));
}

// A host service of the DLL: the reference host's records (its log file in
// a folder of the test's own), QORN.ini in that folder and the DLL loaded
// from there, as a host loads it beside its settings.
class DllHost {
  public:
    // `pipes` adds the test's pipes to the config, which is saved before the DLL is loaded. The
    // records get a log folder inside the same temporary folder, so one removal clears everything.
    DllHost(const std::string& platformConn, const std::function<void(TVELDARConfig&)>& pipes)
        : dir_(test::MakeTempDir("veldar_dll_")), records_(std::in_place, Settings(platformConn, dir_)) {
        {
            TVELDARConfig config((dir_ / "QORN.ini").string());
            pipes(config);
            config.Save();
        }
        const std::filesystem::path copy = dir_ / std::filesystem::path(VELDAR_MODULE_PATH).filename();
        std::filesystem::copy_file(VELDAR_MODULE_PATH, copy);
        // The variable belongs to the whole process. It is set just around the load, so that a
        // later test does not inherit the path of a folder already removed.
        test::SetEnv("VELDAR_CONFIG_DIR", dir_.string());
        dll_.emplace(copy);
        test::UnsetEnv("VELDAR_CONFIG_DIR");
    }
    ~DllHost() {
        // The DLL goes first, because it was handed pointers into the records that are destroyed
        // next.
        dll_.reset();
        records_.reset();  // its log file closed before the folder goes
        // With an error code remove_all reports a failure there; an exception leaving a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would have a second destructor remove the same folder.
    DllHost(const DllHost&) = delete;
    DllHost& operator=(const DllHost&) = delete;

    // The context stays owned by the records and is valid only as long as this object lives.
    THostContext* Context() { return records_->Context(); }
    // F is the export's pointer type, as in decltype(&GetVELDARUpCount). The lookup goes by the
    // string alone, so type and name have to be kept in step by the caller.
    template <class F>
    F Find(const char* name) const {
        return dll_->Find<F>(name);
    }
    std::string LogText() const { return testing::ReadLogFolder(dir_ / "log"); }

  private:
    // Static because it runs in the constructor's initializer list, before the records exist.
    static host_tool::HostSettings Settings(const std::string& platformConn,
                                            const std::filesystem::path& dir) {
        host_tool::HostSettings s = host_tool::DefaultSettings();
        s.platformConnection = platformConn;
        s.logDirectory = (dir / "log").string();
        return s;
    }
    // Has to stay declared ahead of records_: members are initialized in declaration order, and
    // the records' settings are built from this path.
    std::filesystem::path dir_;
    std::optional<host_tool::HostRecords> records_;
    std::optional<test::SharedLibrary> dll_;
};

// Polls `done` for up to a minute.
bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asks once more after the loop, so a condition that came true during the last sleep still
    // counts. `done` is therefore called again after a success and must bear repeating.
    return done();
}

// The statement has to name its result column n. There is no test for an empty result, since a
// count without grouping yields one row.
std::int32_t Count(ado::Connection& c, const std::string& statement) {
    ado::Query q(c);
    q.SetSql(statement);
    q.Open();
    return q.FieldByName("n").AsInteger();
}

class WindowsStandGateway : public WindowsStand {
  protected:
    void SetUp() override {
        WindowsStand::SetUp();
        // GTEST_SKIP returns only from the base SetUp; without this line the connections would be
        // opened with no connection string built.
        if (IsSkipped()) return;
        gatewayConn_ = "Provider=MSDAORA.1;Driver={MariaDB Unicode};Server=localhost;Socket=" +
                       Env("VELDAR_STAND_SOCKET") + ";Database=" + Env("VELDAR_WINDOWS_GATEWAY_DB") +
                       ";User=veldar;Password=veldar;CHARSET=gbk";
        platform_.SetConnectionString(conn_);
        platform_.Open();
        gateway_.SetConnectionString(gatewayConn_);
        gateway_.Open();
    }
    // Binds the values as text, in the order of the question marks.
    void Exec(ado::Connection& c, const std::string& statement, const std::vector<std::string>& values = {}) {
        ado::Query q(c);
        q.SetSql(statement);
        for (const std::string& v : values) q.AddParam(v);
        q.ExecSQL();
    }
    std::string gatewayConn_;
    ado::Connection platform_;
    ado::Connection gateway_;
};

using Rows = std::vector<std::vector<std::string>>;

// Reads the first `columns` fields of each row as text. Rows are compared in sequence, so a
// statement that may yield several needs an order by.
Rows Select(ado::Connection& c, const std::string& statement, int columns) {
    ado::Query q(c);
    q.SetSql(statement);
    q.Open();
    Rows rows;
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i) row.push_back(q.FieldByIndex(i).AsString());
        rows.push_back(row);
    }
    return rows;
}

// The receive side of the DLL under wine: its thread takes the failure
// reports and uplink messages of a 1.3 gateway through odbc32, hands them to
// the platform's doFail and doUp, marks the reports and deletes the uplinks.
TEST_F(WindowsStandGateway, ReceiveSideOfTheDllHandsReportsAndUplinksToThePlatform) {
    // The checks below expect exact rows and counts, so leftovers go first. The gateway tables are
    // emptied whole, the platform's only within this test's own serials, numbers and task.
    Exec(gateway_, "delete from tb_history");
    Exec(gateway_, "delete from tb_control");
    Exec(platform_, "delete from tsms_fail where c_sendserial like '7100%'");
    Exec(platform_, "delete from tsms_up where c_mobile like '1390000710%'");
    Exec(platform_, "delete from tsms_task where l_smsid = 71");
    Exec(platform_,
         "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_isuse, c_ishall, c_validate, c_exitcode) "
         "values (71, 'CX', '1', '1', null, null, null)");
    // The phone is stored with a space on either side, " 13800000001 ", and is expected without
    // them in tsms_fail.
    for (const char* n : {"1", "2", "3"})
        Exec(gateway_,
             "insert into tb_history (rpttime, phone, msg, errorcode, sid, readflag, sendflag) "
             "values ('2012-06-01 08:09:10', ?, ?, 'UNDELIV', ?, 0, 3)",
             {std::string(" 1380000000") + n + " ", GBK("未送达的短信") + n, std::string("7100") + n});
    // a delivered message: no failure report
    Exec(gateway_,
         "insert into tb_history (rpttime, phone, msg, errorcode, sid, readflag, sendflag) "
         "values ('2012-06-01 08:09:10', '13800000009', 'ok', 'DELIVRD', '71009', 0, 1)");
    for (const char* n : {"1", "2"})
        Exec(gateway_, "insert into tb_control (stime, Phone, Msg) values (now(), ?, ?)",
             {std::string("1390000710") + n, GBK("cx 北京 天气") + n});

    DllHost host(conn_, [&](TVELDARConfig& config) {
        TVELDARItem& pipe = config.Pipes().Add();
        pipe.PipeNo = 7;
        pipe.PipeName = "wine";
        pipe.ConnStr = gatewayConn_;
        pipe.Version = 1;
        pipe.UseReceive = true;
        pipe.ProcessFail = true;
    });
    auto start = host.Find<decltype(&StartVELDARReceiveThread)>("StartVELDARReceiveThread");
    auto upCount = host.Find<decltype(&GetVELDARUpCount)>("GetVELDARUpCount");
    auto failCount = host.Find<decltype(&GetVELDARFailCount)>("GetVELDARFailCount");
    auto end = host.Find<decltype(&EndVELDARReceiveThread)>("EndVELDARReceiveThread");
    auto isRun = host.Find<decltype(&VELDARReceiveThreadIsRun)>("VELDARReceiveThreadIsRun");
    auto freeReceive = host.Find<decltype(&FreeVELDARReceiveThread)>("FreeVELDARReceiveThread");
    start(host.Context());
    EXPECT_TRUE(isRun());
    // The delivered row 71009 must not raise the failure count, hence three and not four.
    EXPECT_TRUE(WaitFor([&] { return upCount() == 2 && failCount() == 3; }))
        << "up " << upCount() << ", fail " << failCount();
    // The thread is freed only after it reports that it no longer runs.
    end();
    EXPECT_TRUE(WaitFor([&] { return !isRun(); }));
    freeReceive();

    // The report time 2012-06-01 08:09:10 is expected as the bare digits 20120601080910.
    EXPECT_EQ(
        Select(platform_,
               "select c_mobile, c_content, c_errorinfo, c_sendserial, c_pipe, c_sendtime from tsms_fail "
               "where c_sendserial like '7100%' order by c_sendserial",
               6),
        (Rows{{"13800000001", GBK("未送达的短信1"), "UNDELIV", "71001", "24", "20120601080910"},
              {"13800000002", GBK("未送达的短信2"), "UNDELIV", "71002", "24", "20120601080910"},
              {"13800000003", GBK("未送达的短信3"), "UNDELIV", "71003", "24", "20120601080910"}}));
    EXPECT_EQ(Select(gateway_, "select sid, readflag from tb_history order by sid", 2),
              (Rows{{"71001", "1"}, {"71002", "1"}, {"71003", "1"}, {"71009", "0"}}));
    // The uplink splits at its first space: "cx 北京 天气1" gives the task code "cx", in the sender's
    // lower case though the task is stored as CX, and the parameter "北京 天气1", whose inner space
    // stays. The child pipe is the configured PipeNo, 7.
    EXPECT_EQ(Select(platform_,
                     "select c_mobile, c_orcontent, c_taskcode, c_param, c_pipe, c_childpipe from tsms_up "
                     "where c_mobile like '1390000710%' order by c_mobile",
                     6),
              (Rows{{"13900007101", GBK("cx 北京 天气1"), "cx", GBK("北京 天气1"), "24", "7"},
                    {"13900007102", GBK("cx 北京 天气2"), "cx", GBK("北京 天气2"), "24", "7"}}));
    EXPECT_EQ(Count(gateway_, "select count(*) n from tb_control"), 0);
    const std::string log = host.LogText();
    // The log holds code page 936 bytes while these literals are UTF-8, so each expected line is
    // converted before the search.
    for (const char* line : {"开始运行", "连接客服数据库成功.", "连接SP数据库成功.", "退出"})
        EXPECT_NE(log.find(os::Utf8ToCp936(std::string("[岚禾汇讯通道7接收线程]") + line)), std::string::npos)
            << line;
}

}  // namespace
}  // namespace veldar
