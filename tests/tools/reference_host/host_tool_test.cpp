// The reference host: its display of logged lines, and its commands run as a
// program against the built module.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "log_display.h"
#include "os/lock.h"
#include "os/text.h"

namespace {

namespace fs = std::filesystem;

// Struct and text are separate malloc blocks, and the caller puts them into a list without keeping
// pointers of its own, so releasing them falls to the code that empties the list.
TLogContent* Entry(int colour, const std::string& text) {
    auto* e = static_cast<TLogContent*>(std::malloc(sizeof(TLogContent)));
    e->Header = nullptr;
    e->Color = colour;
    e->Text = static_cast<char*>(std::malloc(text.size() + 1));
    // The extra byte is the terminating zero that c_str() guarantees: "plain" has 5 characters and
    // 6 bytes are copied.
    std::memcpy(e->Text, text.c_str(), text.size() + 1);
    return e;
}

// Runs ShowLogged on a memory stream instead of stdout. The returned text and the count go back
// together, so a test can compare what was written with what was reported.
std::string Shown(TDisplayList& list, bool colours, int& count) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    count = veldar::host_tool::ShowLogged(&list, out, colours);
    // data and size are valid only after a flush or close, so the stream must be closed before the
    // string is built. The buffer then belongs to the caller, hence the free below.
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

TEST(HostDisplay, ShowsEntriesInTheirColoursAsUtf8AndEmptiesTheList) {
    TCriticalSection lock{};
    veldar::os::InitLock(&lock);
    // Showing empties the list, so each pass builds a new one. The lock is shared by both passes
    // and destroyed after the last list has gone.
    for (bool colours : {true, false}) {
        TDisplayList list{};
        list.Lock = &lock;
        list.Capacity = 4;
        list.Entries = static_cast<TLogContent**>(std::malloc(4 * sizeof(TLogContent*)));
        // The text enters in code page 936 and is expected back as UTF-8. Colour 255 must come out
        // as escape 31 and 32768 as escape 32, while 12345 gets no escape even with colours on.
        list.Entries[0] = Entry(255, "[2012-06-28 14:05:09] " + veldar::os::Utf8ToCp936("出错"));
        list.Entries[1] = Entry(32768, "[2012-06-28 14:05:09] ok");
        list.Entries[2] = Entry(12345, "plain");
        list.Count = 3;
        int count = 0;
        const std::string out = Shown(list, colours, count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(out, colours ? "\033[31m[2012-06-28 14:05:09] 出错\033[0m\n"
                                 "\033[32m[2012-06-28 14:05:09] ok\033[0m\n"
                                 "plain\n"
                               : "[2012-06-28 14:05:09] 出错\n[2012-06-28 14:05:09] ok\nplain\n");
        EXPECT_EQ(list.Count, 0);
        EXPECT_EQ(list.Entries, nullptr);
        // A second showing must accept the list as the first one left it, with a null Entries and
        // a Count of 0. count still holds 3 here, so it has to be written again even when there is
        // nothing to show.
        EXPECT_EQ(Shown(list, colours, count), "");
        EXPECT_EQ(count, 0);
    }
    veldar::os::DestroyLock(&lock);
}

// Runs a shell command to its end and returns its standard output. status receives the raw wait
// status from pclose, not the exit code. When popen fails, status is left as it was, which is why
// the tests start it at -1.
std::string RunProgram(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    status = pclose(p);
    return out;
}

TEST(HostProgram, SettingsWithoutADisplayLogsOneLineAndShowsNothing) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/veldar_host_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // The stream is a temporary that closes at the end of this statement, so the settings are on
    // disk before the program starts.
    std::ofstream(dir / "host.ini") << "[Log]\nDirectory=" << (dir / "logs").string() << "\n";
    // The paths stand in single quotes for the shell. The string ends in a space so that an option
    // or a redirection can be appended directly.
    const std::string command = "VELDAR_CONFIG_DIR='" + dir.string() +
                                "' NO_COLOR=1 '" VELDAR_HOST_PROGRAM "' --module '" VELDAR_MODULE_PATH
                                "' --settings '" +
                                (dir / "host.ini").string() + "' settings ";
    // The test may itself run on a desktop, and the child would inherit its display. env removes
    // those variables first and then takes the assignments at the start of command as its own.
    const std::string prefix = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + command;
    int status = -1;
    const std::string shown = RunProgram(prefix + "--service-running 2>/dev/null", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("没有可用的显示"), std::string::npos) << shown;
    // Counting line ends catches extra output that the search above would let pass.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    // a display that cannot be reached is no display either: Qt must not abort the host
    const std::string unreachable = RunProgram(
        "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9999 " + command + "2>/dev/null", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(unreachable.find("没有可用的显示"), std::string::npos) << unreachable;
    RunProgram(prefix + "--bogus 2>/dev/null", status);
    // The raw status holds the exit code in its higher bits: on Linux an exit with 2 arrives as
    // 512, so it has to be unpacked before the comparison.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    fs::remove_all(dir);
}

TEST(HostProgram, VersionAndPipesCommandsPrintTheModulesAnswers) {
    char pattern[] = "/tmp/veldar_host_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "QORN.ini", std::ios::binary)
        << "[PipeSet0]\r\nPipeNO=0\r\nPipeName=" << veldar::os::Utf8ToCp936("主通道") << "\r\n"
        << "[PipeSet1]\r\nPipeNO=1\r\nPipeName=" << veldar::os::Utf8ToCp936("备用,通道") << "\r\n";
    std::ofstream(dir / "host.ini") << "[Log]\nDirectory=" << (dir / "logs").string()
                                    << "\nDaily=0\nFixedName=0\nMaxLines=50\n";
    const std::string prefix = "VELDAR_CONFIG_DIR='" + dir.string() +
                               "' NO_COLOR=1 '" VELDAR_HOST_PROGRAM "' --module '" VELDAR_MODULE_PATH
                               "' --settings '" +
                               (dir / "host.ini").string() + "' ";
    int status = -1;
    EXPECT_EQ(RunProgram(prefix + "version", status), "1.0.3.2;20120628\n");
    EXPECT_EQ(status, 0);
    // In the answer a comma parts number from name and a semicolon parts the pipes. The comma
    // inside the second pipe's name is therefore expected to be gone.
    EXPECT_EQ(RunProgram(prefix + "pipes", status), "0,主通道;1,备用通道\n");
    EXPECT_EQ(status, 0);
    // the host created its log folder and a file named by date and time
    int files = 0;
    // rfind with position 0 matches at the start of the name or not at all, and the result adds 1
    // or 0. The count is taken after two successful runs and before the failing ones below, so
    // those cannot change it.
    for (auto& e : fs::directory_iterator(dir / "logs"))
        files += e.path().filename().string().rfind("SmsService_", 0) == 0;
    EXPECT_EQ(files, 2);

    RunProgram(prefix + "no-such-command 2>/dev/null", status);
    EXPECT_NE(status, 0);
    // The command is valid here, so the failure must come from the module that cannot be loaded.
    RunProgram("'" VELDAR_HOST_PROGRAM "' --module /nonexistent/libVELDAR.so --settings '" +
                   (dir / "host.ini").string() + "' version 2>/dev/null",
               status);
    EXPECT_NE(status, 0);
    fs::remove_all(dir);
}

// Chinese folders, as an operator names them: the log folder in the host's
// settings (code page 936), the folder of QORN.ini in the environment (the
// file system's own encoding). Each is one folder of that name.
TEST(HostProgram, ChineseFoldersAreTheFoldersOfThoseNames) {
    char pattern[] = "/tmp/veldar_host_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path config = dir / fs::path(u8"配置");
    fs::create_directory(config);
    // Number 7 in section 0 shows that the printed number is the PipeNO value and not the
    // section's index.
    std::ofstream(config / "QORN.ini", std::ios::binary)
        << "[PipeSet0]\r\nPipeNO=7\r\nPipeName=" << veldar::os::Utf8ToCp936("主通道") << "\r\n";
    std::ofstream(dir / "host.ini", std::ios::binary)
        << "[Log]\nDirectory=" << dir.string() << "/" << veldar::os::Utf8ToCp936("日志") << "\n";
    int status = -1;
    const std::string shown = RunProgram("VELDAR_CONFIG_DIR='" + config.string() +
                                             "' NO_COLOR=1 '" VELDAR_HOST_PROGRAM
                                             "' --module '" VELDAR_MODULE_PATH "' --settings '" +
                                             (dir / "host.ini").string() + "' pipes",
                                         status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown, "7,主通道\n");
    std::set<fs::path> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    // Comparing the whole set also catches a folder created under a wrongly converted name, which
    // would appear as an additional or different entry.
    EXPECT_EQ(names, (std::set<fs::path>{fs::path(u8"配置"), fs::path(u8"日志"), "host.ini"}));
    // one file, or two when the run crossed midnight and the day's file was archived
    int files = 0;
    for (auto& e : fs::directory_iterator(dir / fs::path(u8"日志")))
        files += e.path().filename().string().rfind("SmsService", 0) == 0;
    EXPECT_GE(files, 1);
    EXPECT_LE(files, 2);
    fs::remove_all(dir);
}

}  // namespace
