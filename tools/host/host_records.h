// Every record the host hands to the module, built from the host settings and
// owning everything they point at. The log file is opened here, as the host
// opens the first file before the module ever writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host_settings.h"
#include "veldar/host_records.h"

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

  private:
    void OpenFirstLogFile();

    // texts the records point at
    std::string logDirectory_, operatorCode_, upPackageFlag_, platformConnection_;
    std::string mobilePrefixes_, unicomPrefixes_, telecomPrefixes_, ownChannelPipes_;
    std::u16string partPattern_;
    std::vector<std::u16string> advertTexts_;
    std::vector<std::string> advertDates_, moduleLibraries_, moduleFunctions_;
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
    std::vector<TChannelModule> modules_;
    TModuleSwitches switches_{};
    THostContext context_{};
};

}  // namespace veldar::host_tool
