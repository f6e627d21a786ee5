/*
 * Turns the ini file's pipe sections into TVELDARItem objects and back. The constructor opens the
 * file and loads it at once; Load rebuilds the pipe list and the driver overrides from a single
 * read of the sections, and Save hands the whole list back in one call. IsPipeSection is the
 * filter in both directions, so Save replaces the same kind of section that Load takes pipes from.
 * ConnStr is deciphered on the way in and enciphered on the way out, so the items hold it in plain
 * form.
 */
#include "config/untQORNConfig.h"

#include "common/encrypt.h"
#include "os/ascii.h"
#include "os/ini_file.h"
#include "os/paths.h"
#include "os/text.h"

namespace veldar {

namespace {

// Only the first seven characters count, without case: "PipeSet0" and "pipeset" pass, "Drivers"
// does not. A shorter name is compared as it is, since substr stops at its end.
bool IsPipeSection(const std::string& name) {
    return os::UpperAscii(name.substr(0, 7)) == "PIPESET";
}

}  // namespace

// Each item has its own heap block, so a growing vector moves only the pointers and the returned
// reference stays good through later calls, until Clear.
TVELDARItem& TVELDAR::Add() {
    items_.push_back(std::make_unique<TVELDARItem>());
    return *items_.back();
}

TVELDARConfig::TVELDARConfig(const std::string& iniPath) : iniFile_(std::make_unique<os::IniFile>(iniPath)) {
    Load();
}

// Defined here because the header only forward-declares os::IniFile, and unique_ptr needs the
// complete type to delete it.
TVELDARConfig::~TVELDARConfig() = default;

std::string TVELDARConfig::DefaultPath() {
    const std::string dir = os::EnvironmentPath("VELDAR_CONFIG_DIR");
    if (!dir.empty()) return os::JoinPath(dir, "QORN.ini");
    // Plain concatenation: the directory must come back with its trailing separator.
    return os::HostExecutableDir() + "QORN.ini";
}

const std::string& TVELDARConfig::Path() const {
    return iniFile_->FileName();
}

void TVELDARConfig::Load() {
    // Destroys the present items, so no thread may still hold a reference to one when a reload
    // starts.
    pipes_.Clear();
    // Each pipe section by its position, with its own keys: duplicate section
    // names keep their settings apart.
    const std::vector<os::IniSection> sections = iniFile_->ReadAllSections();
    // Reset first, so that overrides from an earlier load do not linger when the section is gone.
    drivers_ = {};
    bool driversRead = false;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const os::IniSection& s = sections[k];
        if (!driversRead && os::UpperAscii(os::Trim(s.Name())) == "DRIVERS") {
            driversRead = true;  // the first of duplicates, as the file's rules say
            drivers_.oracle = os::Trim(s.ReadString("Oracle", ""));
            drivers_.sqlServer = os::Trim(s.ReadString("SQLServer", ""));
            drivers_.db2 = os::Trim(s.ReadString("DB2", ""));
            drivers_.other = os::Trim(s.ReadString("Other", ""));
        }
        if (!IsPipeSection(s.Name())) continue;
        TVELDARItem& item = pipes_.Add();
        // The fallback is the position among all sections, not among the pipes: with [Drivers]
        // first and [PipeSet0] second, a pipe without PipeNO gets 1.
        item.PipeNo = s.ReadInteger("PipeNO", static_cast<std::int32_t>(k));
        item.PipeName = s.ReadString("PipeName", "");
        item.ConnStr = TEncrypt::DecipherConnStr(s.ReadString("ConnStr", ""));
        item.UseSend = s.ReadBool("UseSend", false);
        item.UseReceive = s.ReadBool("UseReceive", false);
        item.ProcessFail = s.ReadBool("ProcessFail", false);
        item.SendThreadCnt = s.ReadInteger("SendThreadCnt", 1);
        // Keeps the low byte only: 257 becomes 1 and -1 becomes 255.
        item.UseLong = static_cast<std::uint8_t>(s.ReadInteger("UseLong", 0) & 0xFF);
        item.SendMobile = s.ReadBool("SendMobile", false);
        item.SendUnicome = s.ReadBool("SendUnicome", false);
        item.SendTelecom = s.ReadBool("SendTelecom", false);
        item.QueueLength = s.ReadInteger("QueueLength", 0);
        // The fallbacks here serve sections that lack the key; an item fresh from Add has 0
        // instead of 500.
        item.FetchCnt = s.ReadInteger("FetchCnt", 500);
        item.FetchSep = s.ReadInteger("FetchSep", 60);
        item.Version = s.ReadInteger("Version", 0);
        item.MonthMax = s.ReadInteger("MonthMax", 0);
        item.TimeOut = s.ReadInteger("TimeOut", 10);
        item.SubCnt = s.ReadInteger("SubCnt", 5);
        item.SendId = s.ReadString("SendId", "");
        item.XTBS = s.ReadString("XTBS", "");
        item.UseWarn = s.ReadBool("UseWarn", false);
        item.JamWarnPhone = s.ReadString("JamWarnPhone", "");
        item.JamWarnContext = s.ReadString("JamWarnContext", GBK("岚禾汇讯通道阻塞！"));
        item.JamWarnPipe = s.ReadString("JamWarnPipe", "");
    }
}

void TVELDARConfig::Save() {
    std::vector<os::IniSectionText> sections;
    sections.reserve(static_cast<std::size_t>(pipes_.Count()));
    for (int i = 0; i < pipes_.Count(); ++i) {
        const TVELDARItem& item = pipes_.Items(i);
        auto number = [](std::int32_t v) { return std::to_string(v); };
        auto flag = [](bool v) { return std::string(v ? "1" : "0"); };
        // Sections are named by list position, not by pipe number: pipes 3 and 7 become PipeSet0
        // and PipeSet1 and keep their numbers in PipeNO. Pipes loaded from sections of the same
        // name thus get distinct ones.
        sections.push_back({"PipeSet" + std::to_string(i),
                            {
                                {"PipeNO", number(item.PipeNo)},
                                {"PipeName", item.PipeName},
                                {"ConnStr", TEncrypt::EncipherConnStr(item.ConnStr)},
                                {"UseSend", flag(item.UseSend)},
                                {"UseReceive", flag(item.UseReceive)},
                                {"ProcessFail", flag(item.ProcessFail)},
                                {"SendThreadCnt", number(item.SendThreadCnt)},
                                {"UseLong", number(item.UseLong)},
                                {"SendMobile", flag(item.SendMobile)},
                                {"SendUnicome", flag(item.SendUnicome)},
                                {"SendTelecom", flag(item.SendTelecom)},
                                {"QueueLength", number(item.QueueLength)},
                                {"FetchCnt", number(item.FetchCnt)},
                                {"FetchSep", number(item.FetchSep)},
                                {"Version", number(item.Version)},
                                {"MonthMax", number(item.MonthMax)},
                                {"TimeOut", number(item.TimeOut)},
                                {"SubCnt", number(item.SubCnt)},
                                {"SendId", item.SendId},
                                {"XTBS", item.XTBS},
                                {"UseWarn", flag(item.UseWarn)},
                                {"JamWarnPhone", item.JamWarnPhone},
                                {"JamWarnContext", item.JamWarnContext},
                                {"JamWarnPipe", item.JamWarnPipe},
                            }});
    }
    // One replacement of the file: a failure half-way leaves it as it was.
    iniFile_->ReplaceSections(IsPipeSection, sections);
}

}  // namespace veldar
