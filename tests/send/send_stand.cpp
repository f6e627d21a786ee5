/*
 * Gives each send test its own databases, log folder, host records and clock, and drives the
 * module's send thread against them. A test adds gateways and pipes, seeds messages, calls Start,
 * waits on a condition and then reads the shown lines or the log. The host records borrow the
 * handle of hostConnection_, so UsePlatform replaces both together. Start passes the records'
 * context to the module, so switch the platform before it, not while the thread runs.
 */
#include "send_stand.h"

#include "os/lock.h"
#include "support/private_name.h"
#include "support/send_pipe.h"
#include "support/temp_dir.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>

namespace veldar::test {

void SendSideTest::SetUp() {
    // The clock goes in first so that module code run during the rest of the set-up already reads
    // test time.
    clockScope_ = std::make_unique<ScopedClock>(clock_);
    platform_ = std::make_unique<StandDatabase>(PrivateName("tp"), std::vector<std::string>{"platform.sql"},
                                                "MSDAORA.1");
    logDir_ = (std::filesystem::temp_directory_path() / PrivateName("sendlog")).string();
    std::filesystem::remove_all(logDir_);
    settings_ = host_tool::DefaultSettings();
    settings_.logDirectory = logDir_;
    settings_.logDaily = true;
    settings_.logFixedName = true;
    settings_.adverts.clear();
    UsePlatform(platform_->ConnStr());
    host::ModuleLoad();
    // The pipe list lives outside the fixture, so pipes from an earlier test would otherwise still
    // be there.
    host::Pipes().Clear();
}

void SendSideTest::UsePlatform(const std::string& connStr) {
    // The old records go before the connection whose handle they hold. Context pointers taken
    // earlier are dead after this.
    records_.reset();
    hostConnection_.reset();
    settings_.platformConnection = connStr;
    records_ = std::make_unique<host_tool::HostRecords>(settings_);
    hostConnection_ = std::make_unique<ado::Connection>();
    hostConnection_->SetConnectionString(connStr);
    hostConnection_->Open();
    records_->Context()->DataModule->PlatformConnection->OdbcConnection = hostConnection_->Handle();
}

std::vector<std::pair<std::int32_t, std::string>> SendSideTest::TakeShown() {
    std::vector<std::pair<std::int32_t, std::string>> shown;
    TDisplayList* list = records_->Display();
    // The lock covers both the reading and the reset of Count, so no line added under the same
    // lock is lost between them.
    os::LockGuard guard(list->Lock);
    for (std::int32_t i = 0; i < list->Count; ++i) {
        shown.emplace_back(list->Entries[i]->Color, os::Cp936ToUtf8(list->Entries[i]->Text));
        std::free(list->Entries[i]->Text);
        std::free(list->Entries[i]);
    }
    // The entries are freed by now; a zero Count keeps them from being read or freed again, and a
    // second call returns only newer lines.
    list->Count = 0;
    return shown;
}

void SendSideTest::TearDown() {
    StopVELDARSendThread();
    // The thread must have ended before it is freed and before the records and databases it works
    // with go away.
    WaitFor([] { return !VELDARSendThreadIsRun(); }, std::chrono::seconds(30));
    FreeVELDARSendThread();
    host::ModuleUnload();
    records_.reset();
    hostConnection_.reset();
    gateways_.clear();
    platform_.reset();
    std::filesystem::remove_all(logDir_);
    platformLink_.reset();
    clockScope_.reset();
}

void SendSideTest::LinkPlatformSocket() {
    platformLink_ = std::make_unique<SocketLink>(platform_->ConnStr(), platform_->Name());
    UsePlatform(platformLink_->ConnStr());
}

StandDatabase& SendSideTest::AddGateway(bool odbc, int version) {
    std::vector<std::string> files{"gateway_queue.sql", version == 1 ? "gateway_13.sql" : "gateway_10.sql",
                                   odbc ? "gateway_odbc.sql" : "gateway_oracle.sql"};
    // The size is read before the push, so names start with tg0, then tg1. Holding pointers keeps
    // returned references valid when the vector grows.
    gateways_.push_back(std::make_unique<StandDatabase>(PrivateName("tg" + std::to_string(gateways_.size())),
                                                        files, odbc ? "MSDASQL.1" : "MSDAORA.1"));
    return *gateways_.back();
}

TVELDARItem& SendSideTest::AddPipeItem(int pipeNo, const StandDatabase& gateway) {
    TVELDARItem& pipe = host::Pipes().Add();
    pipe.PipeNo = pipeNo;
    pipe.PipeName = "pipe" + std::to_string(pipeNo);
    pipe.ConnStr = gateway.ConnStr();
    return pipe;
}

TVELDARItem& SendSideTest::AddPipe(int pipeNo, const StandDatabase& gateway, int threads) {
    TVELDARItem& pipe = AddPipeItem(pipeNo, gateway);
    UseForSending(pipe, threads);
    return pipe;
}

std::int64_t SendSideTest::Seed(const std::string& mobile, const std::string& content,
                                const std::string& begin, const std::string& end) {
    // The serial is drawn before the insert so that it can be returned to the caller.
    std::string serial = platform_->Scalar("select sendsms_id.nextval from dual");
    platform_->Exec(
        "insert into tsms_send (l_serialno, c_mobile, c_content, c_limmitdatebegin, c_limmitdateend) "
        "values (?, ?, ?, ?, ?)",
        {serial, mobile, content, begin, end});
    return std::stoll(serial);
}

void SendSideTest::SeedMany(int count, const std::string& prefix, const std::string& content) {
    // Numbers are padded to fill 11 characters: prefix 139 and row 7 give 13900000007. A count
    // with more digits than the prefix leaves room for is cut by lpad and repeats numbers.
    platform_->Exec(
        "insert into tsms_send (l_serialno, c_mobile, c_content) "
        "select sendsms_id.nextval, concat(?, lpad(seq, 11 - length(?), '0')), ? from seq_1_to_" +
            std::to_string(count),
        {prefix, prefix, content});
}

void SendSideTest::Start() {
    StartVELDARSendThread(records_->Context());
    ASSERT_TRUE(WaitFor([] { return !VELDARSendThreadIsStarting(); }));
    FreeVELDARSendThreadStartingThread();
}

void SendSideTest::StopAndFree() {
    StopVELDARSendThread();
    ASSERT_TRUE(WaitFor([] { return !VELDARSendThreadIsRun(); }));
    FreeVELDARSendThread();
}

bool SendSideTest::WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
    // Real time is used because the test clock jumps ahead with each pause.
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check catches a condition met during the final sleep, and makes a zero timeout
    // still test once.
    return done();
}

std::string SendSideTest::LogText() const {
    return os::Cp936ToUtf8(testing::ReadLogFolder(logDir_));
}

}  // namespace veldar::test
