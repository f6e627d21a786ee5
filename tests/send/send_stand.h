// The send side against the database stand: a private platform database and
// private gateway databases per test, host records as the reference host
// builds them, the module's configuration, and a fast clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ado/ado.h"
#include "host/module_state.h"
#include "host_record_builder.h"
#include "os/text.h"
#include "support/socket_link.h"
#include "support/stand_database.h"
#include "support/test_clock.h"
#include "veldar/exports.h"

namespace veldar::test {

class SendSideTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A gateway database of interface 1.3 (`version` 1) or 1.0 (0), reached
    // with an Oracle provider (or as ODBC with `odbc`).
    StandDatabase& AddGateway(bool odbc = false, int version = 1);
    // A pipe on the gateway that does nothing yet.
    TVELDARItem& AddPipeItem(int pipeNo, const StandDatabase& gateway);
    TVELDARItem& AddPipe(int pipeNo, const StandDatabase& gateway, int threads);
    // One waiting message; its serial.
    std::int64_t Seed(const std::string& mobile, const std::string& content, const std::string& begin = {},
                      const std::string& end = {});
    void SeedMany(int count, const std::string& prefix, const std::string& content);

    void Start();
    // Stop, wait until no thread runs, free; fails the test when that takes long.
    void StopAndFree();
    // Waits (in real time) until `done` holds; false on time-out.
    bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(60));

    // Rebuilds the host records on another platform connection string.
    void UsePlatform(const std::string& connStr);
    // The host records reach the platform through a link to the stand's
    // socket, which the test can take away and give back (platformLink_).
    void LinkPlatformSocket();
    // Takes the lines waiting for the host's display: colour and UTF-8 text.
    std::vector<std::pair<std::int32_t, std::string>> TakeShown();
    // Every line the module wrote to the host's log file so far, as UTF-8.
    std::string LogText() const;

    TestClock clock_;
    std::unique_ptr<ScopedClock> clockScope_;
    std::unique_ptr<StandDatabase> platform_;
    std::vector<std::unique_ptr<StandDatabase>> gateways_;
    std::string logDir_;
    std::unique_ptr<host_tool::HostRecords> records_;
    std::unique_ptr<ado::Connection> hostConnection_;
    host_tool::HostSettings settings_;
    std::unique_ptr<SocketLink> platformLink_;
};

}  // namespace veldar::test
