// The reference host's own settings: what a real host service would keep in
// its configuration. Texts are code page 936, as the module receives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veldar/host_records.h"

namespace veldar::host_tool {

struct AdvertSetting {
    std::string text;        // code page 936; the host hands it over as UTF-16
    std::string validUntil;  // "yyyy-mm-dd", empty for no end
};

struct HostSettings {
    std::string platformConnection;
    std::string logDirectory;  // empty: "log" beside the executable
    bool logDaily = true;
    bool logFixedName = true;
    std::int32_t logMaxLines = 10000;
    std::string operatorCode = "admin";
    std::string upPackageFlag = "0";
    std::int32_t maxLength = 70;
    bool cutAtLimit = false;
    std::string mobilePrefixes =
        "134,135,136,137,138,139,147,150,151,152,157,158,159,178,182,183,184,187,188,198";
    std::string unicomPrefixes = "130,131,132,145,155,156,166,175,176,185,186";
    std::string telecomPrefixes = "133,149,153,173,177,180,181,189,199,1700";
    bool numberParts = true;
    std::string partPattern = "(m/n)";  // code page 936
    std::vector<AdvertSetting> adverts;
    // which channels of the platform are in use, by the slots of the host records
    bool channelInUse[VELDAR_SWITCH_SLOTS] = {};
    std::string ownChannelPipes;
};

// The defaults, with the platform connection string of the local test stand.
HostSettings DefaultSettings();

// The defaults overlaid with what the file holds; a missing file gives the
// defaults. Integers that cannot be read keep their defaults.
HostSettings LoadSettings(const std::string& path);

// The settings file used when none is named: "veldar-host.ini" beside the executable.
std::string DefaultSettingsPath();

}  // namespace veldar::host_tool
