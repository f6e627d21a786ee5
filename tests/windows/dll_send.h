// The send side of a freshly loaded VELDAR.dll on one pipe, driven as a host
// drives it, for the wine suites on the database stand.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ado/ado.h"
#include "config/untQORNConfig.h"
#include "os/lock.h"
#include "os/text.h"
#include "support/platform.h"
#include "support/send_pipe.h"
#include "veldar/exports.h"

namespace veldar::test {

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The host frees what the module queued for its display; answers its texts.
inline std::vector<std::string> FreeShown(TDisplayList& shown) {
    std::vector<std::string> texts;
    for (int i = 0; i < shown.Count; ++i) {
        texts.emplace_back(shown.Entries[i]->Text);
        std::free(shown.Entries[i]->Text);
        std::free(shown.Entries[i]);
    }
    std::free(shown.Entries);
    shown = {};
    return texts;
}

struct DllSendRun {
    int queued = 0;                  // rows in the gateway's tb_queue
    int counted = 0;                 // GetVELDARSendCount
    int left = 0;                    // test messages still waiting in the platform
    std::string text;                // the one message text queued
    std::vector<std::string> shown;  // lines the module logged for the display
};

// Puts 20 messages into the platform, configures one sending pipe on `gateway`
// in a QORN.ini that also holds `moreIni`, and runs the DLL's send side until
// `expected` parts are queued or, when `awaited` is given, a line holding it is
// shown (at most a minute), then stops and frees it.
inline DllSendRun SendThroughTheDll(const std::string& platformConn, const std::string& gateway,
                                    const std::string& moreIni, int expected,
                                    const std::string& awaited = {}) {
    DllSendRun run;
    ado::Connection platform;
    platform.SetConnectionString(platformConn);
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
    EXPECT_EQ(q.ExecSQL(), 20);

    const std::filesystem::path dir = MakeTempDir("veldar_send_");
    {
        TVELDARConfig config((dir / "QORN.ini").string());
        TVELDARItem& pipe = config.Pipes().Add();
        pipe.PipeNo = 0;
        pipe.PipeName = "wine";
        pipe.ConnStr = gateway;
        UseForSending(pipe, 1);
        config.Save();
    }
    std::ofstream((dir / "QORN.ini").string(), std::ios::app | std::ios::binary) << moreIni;
    SetEnv("VELDAR_CONFIG_DIR", dir.string());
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
    host.ConnectionString = platformConn.c_str();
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
        SharedLibrary dll(copy);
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
        auto seen = [&] {
            os::EnterLock(&queueLock);
            bool found = false;
            for (int i = 0; i < shown.Count && !found; ++i)
                found = std::string(shown.Entries[i]->Text).find(awaited) != std::string::npos;
            os::LeaveLock(&queueLock);
            return found;
        };
        waitFor([&] { return awaited.empty() ? queued() >= expected && count() >= expected : seen(); });
        stop();
        EXPECT_TRUE(waitFor([&] { return !isRun(); }));
        freeSend();
        run.counted = count();
    }
    run.queued = queued();
    ado::Query left(platform);
    left.SetSql("select count(*) n from tsms_send where c_mobile like '1390000%'");
    left.Open();
    run.left = left.FieldByName("n").AsInteger();
    ado::Query text(gw);
    text.SetSql("select distinct msg from tb_queue");
    text.Open();
    if (!text.Eof()) run.text = text.FieldByName("msg").AsString();
    // what a failed run leaves waiting is this test's alone
    ado::Query drop(platform);
    drop.SetSql("delete from tsms_send where c_mobile like '1390000%'");
    drop.ExecSQL();

    run.shown = FreeShown(shown);
    os::DestroyLock(&queueLock);
    UnsetEnv("VELDAR_CONFIG_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}

}  // namespace veldar::test
