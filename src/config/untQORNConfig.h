// The channel's pipes as configured in QORN.ini, and the process-wide object
// that holds them while the module is loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/ado.h"

namespace veldar {

// This channel's code in the platform (c_pipe, p_pipe).
inline constexpr const char* kChannelCode = "24";

namespace os {
class IniFile;
}

// Jam-warning numbers, text and platform pipe selection of one pipe.
struct TWarnSet {
    std::string Phones;
    std::string Content;
    std::string Pipe;
};

// One pipe. Fields in the order of the settings table; texts are code page 936.
class TVELDARItem {
  public:
    std::int32_t PipeNo = 0;
    std::string PipeName;
    std::string ConnStr;  // deciphered
    bool UseSend = false;
    bool UseReceive = false;
    bool ProcessFail = false;
    std::int32_t SendThreadCnt = 0;
    std::uint8_t UseLong = 0;
    bool SendMobile = false;
    bool SendUnicome = false;
    bool SendTelecom = false;
    std::int32_t QueueLength = 0;
    std::int32_t FetchCnt = 0;
    std::int32_t FetchSep = 0;
    std::string SendId;
    std::string XTBS;
    std::int32_t MonthMax = 0;
    std::int32_t TimeOut = 0;
    std::int32_t SubCnt = 0;
    bool UseWarn = false;
    std::int32_t Version = 0;
    std::string JamWarnPhone;
    std::string JamWarnContext;
    std::string JamWarnPipe;

    TWarnSet WarnSet() const { return {JamWarnPhone, JamWarnContext, JamWarnPipe}; }
    void SetWarnSet(const TWarnSet& w) {
        JamWarnPhone = w.Phones;
        JamWarnContext = w.Content;
        JamWarnPipe = w.Pipe;
    }
    // Copies every field; the working copies of the settings dialog use it.
    void Assign(const TVELDARItem& source) { *this = source; }
};

// The pipes, in configuration order. Items keep their addresses for their whole
// life, since running threads refer to them.
class TVELDAR {
  public:
    TVELDARItem& Add();  // appended with zeroed fields
    TVELDARItem& Items(int index) { return *items_.at(static_cast<size_t>(index)); }
    const TVELDARItem& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::unique_ptr<TVELDARItem>> items_;
};

class TVELDARConfig {
  public:
    // Opens the settings file at `iniPath` and loads it.
    explicit TVELDARConfig(const std::string& iniPath);
    ~TVELDARConfig();
    TVELDARConfig(const TVELDARConfig&) = delete;
    TVELDARConfig& operator=(const TVELDARConfig&) = delete;

    // QORN.ini in the folder named by VELDAR_CONFIG_DIR, else beside the host executable.
    static std::string DefaultPath();

    void Load();
    void Save();

    TVELDAR& Pipes() { return pipes_; }
    const TVELDAR& Pipes() const { return pipes_; }
    const std::string& Path() const;
    // The operator's ODBC driver per provider family, section [Drivers]
    // (keys Oracle, SQLServer, DB2, Other), as last loaded; Save leaves it alone.
    const ado::DriverOverrides& Drivers() const { return drivers_; }

  private:
    TVELDAR pipes_;
    ado::DriverOverrides drivers_;
    std::unique_ptr<os::IniFile> iniFile_;
};

}  // namespace veldar
