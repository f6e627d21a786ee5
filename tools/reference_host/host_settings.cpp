/*
 * Produces the host's settings in layers: the defaults in the struct, then a connection string and
 * one advert added here, then whatever the ini file holds. LoadSettings passes each current value
 * as the fallback for its own key, so a key missing from the file leaves the earlier layer in
 * place. Environment variables shape only the default connection string, and a ConnectionString in
 * the file overrides it.
 */
#include "host_settings.h"

#include <cstdlib>

#include "os/ini_file.h"
#include "os/paths.h"
#include "os/text.h"

namespace veldar::host_tool {
namespace {

// The socket `scripts/stand up` names, else the build tree's stand: the
// program lives in build/tools/reference_host/, the stand in build/stand/.
std::string StandSocket() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VELDAR_STAND_SOCKET"); env && *env) return env;
    // Relative to the executable's folder, not the working directory, so the program can be
    // started from anywhere.
    return os::HostExecutableDir() + "../../stand/mysqld.sock";
}

std::string StandConnection() {
    // Replaces the whole string, so VELDAR_STAND_SOCKET has no effect when this is set.
    if (const char* env = std::getenv("VELDAR_PLATFORM_CONN"); env && *env) return env;
    return "Provider=MSDAORA.1;Driver={MariaDB Unicode};Server=localhost;Socket=" + StandSocket() +
           ";Database=platform;User=veldar;Password=veldar;CHARSET=gbk";
}

}  // namespace

HostSettings DefaultSettings() {
    HostSettings s;
    s.platformConnection = StandConnection();
    s.adverts.push_back({GBK("回复TD退订"), ""});
    return s;
}

std::string DefaultSettingsPath() {
    return os::HostExecutableDir() + "veldar-host.ini";
}

HostSettings LoadSettings(const std::string& path) {
    HostSettings s = DefaultSettings();
    if (!os::FileExists(path)) return s;
    os::IniFile ini(path);
    // `value` is both the fallback and the target: with no MaxLength in the file, for example, the
    // integer helper below hands 70 in and gets 70 back.
    auto text = [&](const char* section, const char* key, std::string& value) {
        value = ini.ReadString(section, key, value);
    };
    auto integer = [&](const char* section, const char* key, std::int32_t& value) {
        value = static_cast<std::int32_t>(ini.ReadInteger(section, key, value));
    };
    auto flag = [&](const char* section, const char* key, bool& value) {
        value = ini.ReadBool(section, key, value);
    };

    text("Platform", "ConnectionString", s.platformConnection);
    text("Log", "Directory", s.logDirectory);
    flag("Log", "Daily", s.logDaily);
    flag("Log", "FixedName", s.logFixedName);
    integer("Log", "MaxLines", s.logMaxLines);
    text("Host", "OperatorCode", s.operatorCode);
    text("Host", "UpPackageFlag", s.upPackageFlag);
    integer("SmsRules", "MaxLength", s.maxLength);
    flag("SmsRules", "CutAtLimit", s.cutAtLimit);
    text("SmsRules", "MobilePrefixes", s.mobilePrefixes);
    text("SmsRules", "UnicomPrefixes", s.unicomPrefixes);
    text("SmsRules", "TelecomPrefixes", s.telecomPrefixes);
    flag("SmsRules", "NumberParts", s.numberParts);
    text("SmsRules", "PartPattern", s.partPattern);

    // -1 tells a missing AdvertCount from 0: missing keeps the default advert, 0 leaves no
    // adverts.
    std::int32_t adverts = -1;
    integer("SmsRules", "AdvertCount", adverts);
    if (adverts >= 0) {
        s.adverts.clear();
        // Keys count from 1: a count of 2 reads Advert1, Advert1ValidUntil, Advert2 and
        // Advert2ValidUntil. An absent key still adds an entry, with empty text, so the list
        // length equals the count.
        for (std::int32_t i = 1; i <= adverts; ++i) {
            const std::string key = "Advert" + std::to_string(i);
            AdvertSetting a;
            text("SmsRules", key.c_str(), a.text);
            text("SmsRules", (key + "ValidUntil").c_str(), a.validUntil);
            s.adverts.push_back(a);
        }
    }

    // Ties each ini key to its slot in the host records. A slot without a row here cannot be
    // switched on from the file and stays false.
    static const struct {
        const char* key;
        int slot;
    } kChannels[] = {{"OwnChannelInUse", VELDAR_SWITCH_OWN_CHANNEL},
                     {"TessarInUse", VELDAR_SWITCH_TESSAR},
                     {"MoravaInUse", VELDAR_SWITCH_MORAVA},
                     {"KelpinInUse", VELDAR_SWITCH_KELPIN},
                     {"OstralInUse", VELDAR_SWITCH_OSTRAL}};
    for (const auto& c : kChannels) flag("Modules", c.key, s.channelInUse[c.slot]);
    text("Modules", "OwnChannelPipes", s.ownChannelPipes);
    return s;
}

}  // namespace veldar::host_tool
