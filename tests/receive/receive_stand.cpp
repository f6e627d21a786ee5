#include "receive_stand.h"

namespace veldar::test {

void ReceiveSideTest::TearDown() {
    EndVELDARReceiveThread();
    WaitFor([] { return !VELDARReceiveThreadIsRun(); }, std::chrono::seconds(30));
    FreeVELDARReceiveThread();
    SendSideTest::TearDown();
}

TVELDARItem& ReceiveSideTest::AddReceivePipe(int pipeNo, const StandDatabase& gateway, int version,
                                             bool processFail) {
    TVELDARItem& pipe = AddPipeItem(pipeNo, gateway);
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
