// Every record the host hands to the module, built from the host settings and
// owning everything they point at. The log file is opened here, as the host
// opens the first file before the module ever writes; the platform connection
// only on request, since most commands never need the database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host_settings.h"
#include "veldar/host_records.h"

namespace veldar::ado {
class Connection;
}

namespace veldar::host_tool {

class HostRecords {
  public:
    explicit HostRecords(const HostSettings& settings);
    ~HostRecords();
    HostRecords(const HostRecords&) = delete;
    HostRecords& operator=(const HostRecords&) = delete;

    THostContext* Context() { return &context_; }
    TLogWriter* Log() { return &writer_; }
    TDisplayList* Display() { return &display_; }
    const TLogFile& LogFile() const { return file_; }
    const std::string& LogDirectory() const { return logDirectory_; }

    // Opens the platform connection of the settings and puts its handle into
    // the platform record, where the module's version check finds it. Raises
    // ado::AdoError when it cannot connect.
    void OpenPlatform();
    // Opens the platform connection anew when its session has ended (a killed
    // session, a restarted server); false when it cannot be reached.
    bool RevivePlatform();
    // The open platform connection, or null before OpenPlatform.
    ado::Connection* Platform() { return platformConnection_.get(); }

  private:
    void OpenFirstLogFile();

    // texts the records point at
    std::string logDirectory_, operatorCode_, upPackageFlag_, platformConnectionString_;
    std::string mobilePrefixes_, unicomPrefixes_, telecomPrefixes_, ownChannelPipes_;
    std::u16string partPattern_;
    std::vector<std::u16string> advertTexts_;
    std::vector<std::string> advertDates_;
    char currentDate_[VELDAR_LOG_DATE_SIZE] = {};

    TCriticalSection fileLock_{}, displayLock_{};
    TDisplayList display_{};
    TLogFile file_{};
    TLogWriter writer_{};
    TOperatorInfo operatorInfo_{};
    THostPlatformConnection platform_{};
    TDataModule dataModule_{};
    std::vector<TAdvertItem> advertItems_;
    TAdvertCollection adverts_{};
    TSmsRules rules_{};
    TModuleSwitches switches_{};
    THostContext context_{};
    std::unique_ptr<ado::Connection> platformConnection_;
};

}  // namespace veldar::host_tool
