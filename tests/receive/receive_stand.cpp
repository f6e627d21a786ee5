#include "receive_stand.h"

#include "support/private_name.h"

namespace veldar::test {

void ReceiveSideTest::TearDown() {
    EndVELDARReceiveThread();
    WaitFor([] { return !VELDARReceiveThreadIsRun(); }, std::chrono::seconds(30));
    FreeVELDARReceiveThread();
    SendSideTest::TearDown();
}

StandDatabase& ReceiveSideTest::AddReceiveGateway(int version, bool odbc) {
    std::vector<std::string> files{"gateway_queue.sql", version == 1 ? "gateway_13.sql" : "gateway_10.sql",
                                   odbc ? "gateway_odbc.sql" : "gateway_oracle.sql"};
    gateways_.push_back(std::make_unique<StandDatabase>(
        "tr" + std::to_string(gateways_.size()) + "_" + platform_->Name().substr(3), files,
        odbc ? "MSDASQL.1" : "MSDAORA.1"));
    return *gateways_.back();
}

TVELDARItem& ReceiveSideTest::AddReceivePipe(int pipeNo, const StandDatabase& gateway, int version,
                                             bool processFail) {
    TVELDARItem& pipe = host::Pipes().Add();
    pipe.PipeNo = pipeNo;
    pipe.PipeName = "pipe" + std::to_string(pipeNo);
    pipe.ConnStr = gateway.ConnStr();
    pipe.UseReceive = true;
    pipe.ProcessFail = processFail;
    pipe.Version = version;
    return pipe;
}

void ReceiveSideTest::StartReceive() {
    StartVELDARReceiveThread(records_->Context());
}

void ReceiveSideTest::EndAndFree() {
    EndVELDARReceiveThread();
    ASSERT_TRUE(WaitFor([] { return !VELDARReceiveThreadIsRun(); })) << LogText();
    FreeVELDARReceiveThread();
}

int ReceiveSideTest::LogCount(const std::string& text) const {
    const std::string log = LogText();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

void ReceiveSideTest::AddOnceTable(StandDatabase& db) {
    db.Exec("create table fault_once (c_name varchar(50) primary key) engine = MyISAM");
}

}  // namespace veldar::test
