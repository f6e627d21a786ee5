#include "config/untQORNConfig.h"

#include <cstdlib>

#include "common/encrypt.h"
#include "common/string_mgr.h"
#include "os/ini_file.h"
#include "os/paths.h"
#include "os/text.h"

namespace veldar {

namespace {

bool IsPipeSection(const std::string& name) {
    return TStringMgr::UpperAscii(name.substr(0, 7)) == "PIPESET";
}

}  // namespace

TVELDARItem& TVELDAR::Add() {
    items_.push_back(std::make_unique<TVELDARItem>());
    return *items_.back();
}

TVELDARConfig::TVELDARConfig(const std::string& iniPath) : iniFile_(std::make_unique<os::IniFile>(iniPath)) {
    Load();
}

TVELDARConfig::~TVELDARConfig() = default;

std::string TVELDARConfig::DefaultPath() {
    const char* dir = std::getenv("VELDAR_CONFIG_DIR");
    if (dir != nullptr && *dir != '\0') {
        std::string path = dir;
        if (path.back() != os::kPathSeparator) path += os::kPathSeparator;
        return path + "QORN.ini";
    }
    return os::HostExecutableDir() + "QORN.ini";
}

const std::string& TVELDARConfig::Path() const {
    return iniFile_->FileName();
}

void TVELDARConfig::Load() {
    pipes_.Clear();
    const os::IniFile& ini = *iniFile_;
    const std::vector<std::string> sections = ini.ReadSections();
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const std::string& s = sections[k];
        if (!IsPipeSection(s)) continue;
        TVELDARItem& item = pipes_.Add();
        item.PipeNo = ini.ReadInteger(s, "PipeNO", static_cast<std::int32_t>(k));
        item.PipeName = ini.ReadString(s, "PipeName", "");
        item.ConnStr = TEncrypt::XorText(ini.ReadString(s, "ConnStr", ""));
        item.UseSend = ini.ReadBool(s, "UseSend", false);
        item.UseReceive = ini.ReadBool(s, "UseReceive", false);
        item.ProcessFail = ini.ReadBool(s, "ProcessFail", false);
        item.SendThreadCnt = ini.ReadInteger(s, "SendThreadCnt", 1);
        item.UseLong = static_cast<std::uint8_t>(ini.ReadInteger(s, "UseLong", 0) & 0xFF);
        item.SendMobile = ini.ReadBool(s, "SendMobile", false);
        item.SendUnicome = ini.ReadBool(s, "SendUnicome", false);
        item.SendTelecom = ini.ReadBool(s, "SendTelecom", false);
        item.QueueLength = ini.ReadInteger(s, "QueueLength", 0);
        item.FetchCnt = ini.ReadInteger(s, "FetchCnt", 500);
        item.FetchSep = ini.ReadInteger(s, "FetchSep", 60);
        item.Version = ini.ReadInteger(s, "Version", 0);
        item.MonthMax = ini.ReadInteger(s, "MonthMax", 0);
        item.TimeOut = ini.ReadInteger(s, "TimeOut", 10);
        item.SubCnt = ini.ReadInteger(s, "SubCnt", 5);
        item.SendId = ini.ReadString(s, "SendId", "");
        item.XTBS = ini.ReadString(s, "XTBS", "");
        item.UseWarn = ini.ReadBool(s, "UseWarn", false);
        item.JamWarnPhone = ini.ReadString(s, "JamWarnPhone", "");
        item.JamWarnContext = ini.ReadString(s, "JamWarnContext", GBK("岚禾汇讯通道阻塞！"));
        item.JamWarnPipe = ini.ReadString(s, "JamWarnPipe", "");
    }
}

void TVELDARConfig::Save() {
    os::IniFile& ini = *iniFile_;
    // One replacement of the file: a failure half-way leaves it as it was.
    os::IniFile::Update update(ini);
    for (const std::string& s : ini.ReadSections())
        if (IsPipeSection(s)) ini.EraseSection(s);
    for (int i = 0; i < pipes_.Count(); ++i) {
        const TVELDARItem& item = pipes_.Items(i);
        const std::string s = "PipeSet" + std::to_string(i);
        ini.WriteInteger(s, "PipeNO", item.PipeNo);
        ini.WriteString(s, "PipeName", item.PipeName);
        ini.WriteString(s, "ConnStr", TEncrypt::XorText(item.ConnStr));
        ini.WriteBool(s, "UseSend", item.UseSend);
        ini.WriteBool(s, "UseReceive", item.UseReceive);
        ini.WriteBool(s, "ProcessFail", item.ProcessFail);
        ini.WriteInteger(s, "SendThreadCnt", item.SendThreadCnt);
        ini.WriteInteger(s, "UseLong", item.UseLong);
        ini.WriteBool(s, "SendMobile", item.SendMobile);
        ini.WriteBool(s, "SendUnicome", item.SendUnicome);
        ini.WriteBool(s, "SendTelecom", item.SendTelecom);
        ini.WriteInteger(s, "QueueLength", item.QueueLength);
        ini.WriteInteger(s, "FetchCnt", item.FetchCnt);
        ini.WriteInteger(s, "FetchSep", item.FetchSep);
        ini.WriteInteger(s, "Version", item.Version);
        ini.WriteInteger(s, "MonthMax", item.MonthMax);
        ini.WriteInteger(s, "TimeOut", item.TimeOut);
        ini.WriteInteger(s, "SubCnt", item.SubCnt);
        ini.WriteString(s, "SendId", item.SendId);
        ini.WriteString(s, "XTBS", item.XTBS);
        ini.WriteBool(s, "UseWarn", item.UseWarn);
        ini.WriteString(s, "JamWarnPhone", item.JamWarnPhone);
        ini.WriteString(s, "JamWarnContext", item.JamWarnContext);
        ini.WriteString(s, "JamWarnPipe", item.JamWarnPipe);
    }
    update.Commit();
}

}  // namespace veldar
