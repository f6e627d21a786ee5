// Drives the built module (libVELDAR.so, or VELDAR.dll under wine) the way a
// host does: loaded by path, its exports looked up by name, the records of the
// C header, never the module's internals.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/platform.h"
#include "veldar/exports.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// UTF-8 "主通道", "备用", "通道" in code page 936, as QORN.ini holds them.
const std::string kMain = "\xD6\xF7\xCD\xA8\xB5\xC0";
const std::string kSpare = "\xB1\xB8\xD3\xC3";
const std::string kChannel = "\xCD\xA8\xB5\xC0";

// The built module, or the one VELDAR_MODULE names (an installed package's).
std::string ModulePath() {
    // A variable that is set but empty counts as not set, and the path fixed at build time is
    // used.
    const char* named = std::getenv("VELDAR_MODULE");
    return named && *named ? named : VELDAR_MODULE_PATH;
}

// decltype takes each signature from the C header without referring to the symbol, so nothing is
// linked in and a changed declaration changes the pointer type here too. A new export needs a
// field here, a Resolve line in the constructor and a name in the set of expected symbols.
struct Exports {
    decltype(&StartVELDARSendThread) StartSend;
    decltype(&VELDARSendThreadIsStarting) SendIsStarting;
    decltype(&FreeVELDARSendThreadStartingThread) FreeStarting;
    decltype(&VELDARSendThreadIsRun) SendIsRun;
    decltype(&GetVELDARSendCount) SendCount;
    decltype(&StopVELDARSendThread) StopSend;
    decltype(&FreeVELDARSendThread) FreeSend;
    decltype(&StartVELDARReceiveThread) StartReceive;
    decltype(&VELDARReceiveThreadIsRun) ReceiveIsRun;
    decltype(&GetVELDARUpCount) UpCount;
    decltype(&GetVELDARFailCount) FailCount;
    decltype(&EndVELDARReceiveThread) EndReceive;
    decltype(&FreeVELDARReceiveThread) FreeReceive;
    decltype(&VELDARUseSend) UseSend;
    decltype(&VELDARUseReceive) UseReceive;
    decltype(&VELDARProcessFail) ProcessFail;
    decltype(&GetVELDARPipe) GetPipe;
    decltype(&CheckVELDARVersion) CheckVersion;
    decltype(&GetVELDARVersion) GetVersion;
    decltype(&VELDARSet) Set;
};

// One loaded instance of the module with its own QORN.ini. The library is
// copied into the instance's folder first: a distinct file is a distinct
// instance, so every test sees the module freshly loaded.
class LoadedModule {
  public:
    // A null ini means that no QORN.ini is written. The file and VELDAR_CONFIG_DIR are in place
    // before the library is loaded, so the module finds them even if it reads its settings while
    // loading. The variable belongs to the whole process, so two instances must not live at the
    // same time.
    explicit LoadedModule(const std::string* ini) : dir_(veldar::test::MakeTempDir("veldar_module_")) {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the module can look for it.
        if (ini) std::ofstream(dir_ / "QORN.ini", std::ios::binary) << *ini;
        const fs::path copy = dir_ / fs::path(ModulePath()).filename();
        fs::copy_file(ModulePath(), copy);
        veldar::test::SetEnv("VELDAR_CONFIG_DIR", dir_.string());
        library_ = std::make_unique<veldar::test::SharedLibrary>(copy);
        // The string is not checked against the field: a wrong name of an existing export would
        // give a pointer of the wrong type without any error.
        e.StartSend = Resolve<decltype(e.StartSend)>("StartVELDARSendThread");
        e.SendIsStarting = Resolve<decltype(e.SendIsStarting)>("VELDARSendThreadIsStarting");
        e.FreeStarting = Resolve<decltype(e.FreeStarting)>("FreeVELDARSendThreadStartingThread");
        e.SendIsRun = Resolve<decltype(e.SendIsRun)>("VELDARSendThreadIsRun");
        e.SendCount = Resolve<decltype(e.SendCount)>("GetVELDARSendCount");
        e.StopSend = Resolve<decltype(e.StopSend)>("StopVELDARSendThread");
        e.FreeSend = Resolve<decltype(e.FreeSend)>("FreeVELDARSendThread");
        e.StartReceive = Resolve<decltype(e.StartReceive)>("StartVELDARReceiveThread");
        e.ReceiveIsRun = Resolve<decltype(e.ReceiveIsRun)>("VELDARReceiveThreadIsRun");
        e.UpCount = Resolve<decltype(e.UpCount)>("GetVELDARUpCount");
        e.FailCount = Resolve<decltype(e.FailCount)>("GetVELDARFailCount");
        e.EndReceive = Resolve<decltype(e.EndReceive)>("EndVELDARReceiveThread");
        e.FreeReceive = Resolve<decltype(e.FreeReceive)>("FreeVELDARReceiveThread");
        e.UseSend = Resolve<decltype(e.UseSend)>("VELDARUseSend");
        e.UseReceive = Resolve<decltype(e.UseReceive)>("VELDARUseReceive");
        e.ProcessFail = Resolve<decltype(e.ProcessFail)>("VELDARProcessFail");
        e.GetPipe = Resolve<decltype(e.GetPipe)>("GetVELDARPipe");
        e.CheckVersion = Resolve<decltype(e.CheckVersion)>("CheckVELDARVersion");
        e.GetVersion = Resolve<decltype(e.GetVersion)>("GetVELDARVersion");
        e.Set = Resolve<decltype(e.Set)>("VELDARSet");
    }
    // The library goes first, because Windows does not delete a DLL that is still loaded. The
    // pointers in e are invalid from then on. The error code overload of remove_all reports a
    // failure without throwing out of the destructor.
    ~LoadedModule() {
        library_.reset();
        veldar::test::UnsetEnv("VELDAR_CONFIG_DIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A copy would delete the folder that the other object still uses.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The answer of GetVELDARPipe, read from a buffer of the documented size
    // (and a guard behind it) filled with a marker byte.
    std::string PipeList() {
        constexpr size_t kGuard = 64;
        // The marker is not zero, so a NUL found later was written by the module, and a changed
        // guard byte shows a write behind the documented size.
        std::vector<char> buffer(VELDAR_PIPE_LIST_SIZE + kGuard, 0x7F);
        e.GetPipe(buffer.data());
        for (size_t i = VELDAR_PIPE_LIST_SIZE; i < buffer.size(); ++i)
            if (buffer[i] != 0x7F) return "<written past the buffer>";
        // The search ends at the documented size, so a NUL in the guard does not count as the
        // terminator. The texts in angle brackets match no expected list and therefore fail the
        // comparison with a readable reason.
        const void* end = std::memchr(buffer.data(), 0, VELDAR_PIPE_LIST_SIZE);
        if (!end) return "<not terminated>";
        return std::string(buffer.data(), static_cast<size_t>(static_cast<const char*>(end) - buffer.data()));
    }

    Exports e{};

  private:
    template <class F>
    F Resolve(const char* name) {
        // Throwing here ends the test with the name of the missing export instead of a later call
        // through a null pointer.
        F symbol = library_->Find<F>(name);
        if (!symbol) throw std::runtime_error(std::string("missing export ") + name);
        return symbol;
    }

    fs::path dir_;
    std::unique_ptr<veldar::test::SharedLibrary> library_;
};

// Each flag is set in one section at most: UseSend in the first, ProcessFail in the second,
// UseReceive in none. The tests can thus see that one pipe is enough to turn a capability on. The
// second name holds a comma, which the pipe list must not repeat.
const std::string kTwoPipes =
    "[General]\r\nSomething=1\r\n"
    "[PipeSet0]\r\nPipeNO=0\r\nPipeName=" +
    kMain +
    "\r\nUseSend=1\r\n"
    "[PipeSet1]\r\nPipeNO=1\r\nPipeName=" +
    kSpare + "," + kChannel + "\r\nProcessFail=1\r\n";

// Used before and after the stop and free calls, to show that these leave the answers unchanged.
void ExpectNothingStarted(Exports& e) {
    EXPECT_EQ(e.SendIsStarting(), 0);
    EXPECT_EQ(e.SendIsRun(), 0);
    EXPECT_EQ(e.SendCount(), 0);
    EXPECT_EQ(e.ReceiveIsRun(), 0);
    EXPECT_EQ(e.UpCount(), 0);
    EXPECT_EQ(e.FailCount(), 0);
}

TEST(Module, QueriesBeforeAnyStartAnswerFalseOrZero) {
    LoadedModule m(&kTwoPipes);
    ExpectNothingStarted(m.e);
    // stop and free of sides never started do nothing
    m.e.FreeStarting();
    // These follow the order in which a host winds down: stop a side, then free it, here with
    // nothing behind the calls.
    m.e.StopSend();
    m.e.FreeSend();
    m.e.EndReceive();
    m.e.FreeReceive();
    ExpectNothingStarted(m.e);
}

TEST(Module, VersionIsWrittenExactlyWithItsTerminator) {
    LoadedModule m(nullptr);
    char buffer[64];
    std::memset(buffer, 0x7F, sizeof buffer);
    m.e.GetVersion(buffer);
    // The text has 16 characters, so sizeof gives 17 with the NUL. The comparison covers bytes 0
    // to 16, and byte 17 must still hold the marker.
    const char expected[] = "1.0.3.2;20120628";
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    EXPECT_EQ(buffer[sizeof expected], 0x7F);  // nothing written behind the NUL
    // Nothing can be checked after this call except that it returns.
    m.e.GetVersion(nullptr);
}

TEST(Module, CapabilitiesAndPipeListComeFromQornIni) {
    // The added section is spelled in lower case and must still be recognised. Its number comes
    // from PipeNO, not from the section's name, and the separators vanish from its name: PipeNO=7
    // with "a;b,c;" is listed as "7,abc". It also turns on UseReceive, which the other two leave
    // off.
    const std::string withSemicolon =
        kTwoPipes + "[pipeset9]\r\nPipeNO=7\r\nPipeName=a;b,c;\r\nUseReceive=1\r\n";
    struct Case {
        const char* name;
        const std::string* ini;
        TByteBool useSend, useReceive, processFail;
        std::string pipes;
    };
    // A PipeName outside a pipe section must not create a pipe.
    const std::string noPipes = "[General]\r\nPipeName=x\r\n";
    const Case cases[] = {
        {"two pipes", &kTwoPipes, 1, 0, 1, "0," + kMain + ";1," + kSpare + kChannel},
        {"separators removed", &withSemicolon, 1, 1, 1, "0," + kMain + ";1," + kSpare + kChannel + ";7,abc"},
        {"no pipe sections", &noPipes, 0, 0, 0, ""},
        {"no file", nullptr, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in every round, as the settings belong to one loaded instance; the previous
        // one is unloaded at the end of its round.
        LoadedModule m(c.ini);
        EXPECT_EQ(m.e.UseSend(), c.useSend);
        EXPECT_EQ(m.e.UseReceive(), c.useReceive);
        EXPECT_EQ(m.e.ProcessFail(), c.processFail);
        EXPECT_EQ(m.PipeList(), c.pipes);
        m.e.GetPipe(nullptr);
    }
}

// A pipe list longer than the host's buffer keeps its leading whole items.
TEST(Module, PipeListStaysWithinItsDocumentedSize) {
    // Writes one section whose number is both in its heading and in PipeNO.
    auto pipe = [](int no, const std::string& name) {
        return "[PipeSet" + std::to_string(no) + "]\r\nPipeNO=" + std::to_string(no) +
               "\r\nPipeName=" + name + "\r\n";
    };
    // One byte of the buffer is kept for the terminating NUL.
    const size_t room = VELDAR_PIPE_LIST_SIZE - 1;
    const std::string exact = pipe(0, std::string(room - 2, 'x'));  // "0," and the name fill it exactly
    // "0," and this name take room + 1 bytes. An item is listed whole or not at all, so the
    // expected answer is empty and not a cut name.
    const std::string oneOver = pipe(0, std::string(room - 1, 'x'));
    // "after" would fit by itself, but the list ends at the first item that does not, so it is not
    // listed either.
    const std::string huge = pipe(0, std::string(70000, 'x')) + pipe(1, "after");
    std::string many, full;
    // full is the list without any limit, "0,pipe0;1,pipe1;..." up to pipe 1999, 25,779 bytes
    // long; the expected answer is cut from it.
    for (int i = 0; i < 2000; ++i) {
        many += pipe(i, "pipe" + std::to_string(i));
        full += (i ? ";" : "") + std::to_string(i) + ",pipe" + std::to_string(i);
    }
    struct Case {
        const char* name;
        const std::string* ini;
        std::string expected;
    };
    // For the 2,000 pipes, rfind looks for the last ';' at or before index room. Everything in
    // front of it is whole items of at most room bytes; a ';' exactly at room means that the items
    // before it fill the buffer completely.
    const Case cases[] = {
        {"exactly full", &exact, "0," + std::string(room - 2, 'x')},
        {"one byte over", &oneOver, ""},
        {"a name of 70,000 characters", &huge, ""},
        {"2,000 pipes", &many, full.substr(0, full.rfind(';', room))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedModule m(c.ini);
        EXPECT_EQ(m.PipeList(), c.expected);
    }
}

TEST(Module, UnreadableSettingsLeaveTheModuleWithoutPipes) {
    // QORN.ini is a folder here: loading fails, the host lives on.
    const fs::path dir = veldar::test::MakeTempDir("veldar_module_");
    // A folder under the file's name exists but cannot be read as a file, which is a different
    // case from a missing QORN.ini. LoadedModule can write a file or none, so this test builds its
    // own folder.
    fs::create_directory(dir / "QORN.ini");
    const fs::path copy = dir / fs::path(ModulePath()).filename();
    fs::copy_file(ModulePath(), copy);
    veldar::test::SetEnv("VELDAR_CONFIG_DIR", dir.string());
    {
        // The block around this unloads the library before the folder with its copy is deleted.
        veldar::test::SharedLibrary library(copy);
        auto useSend = library.Find<decltype(&VELDARUseSend)>("VELDARUseSend");
        auto getPipe = library.Find<decltype(&GetVELDARPipe)>("GetVELDARPipe");
        ASSERT_TRUE(useSend && getPipe);
        EXPECT_EQ(useSend(), 0);
        // Filled with x so that an untouched buffer fails the check. The expected empty list needs
        // a single byte, the NUL.
        char buffer[8] = "xxxxxxx";
        getPipe(buffer);
        EXPECT_STREQ(buffer, "");
    }
    veldar::test::UnsetEnv("VELDAR_CONFIG_DIR");
    fs::remove_all(dir);
}

TEST(Module, HostRecordExportsSurviveMissingRecords) {
    LoadedModule m(&kTwoPipes);
    TLogFile file{};
    file.Handle = -1;
    TLogWriter log{};
    log.LogFile = &file;
    // Everything but Log stays null, so the exports meet a record with most of its parts absent.
    THostContext ctx{};
    ctx.Log = &log;
    m.e.Set(42, &ctx);
    m.e.Set(0, nullptr);
    // Starting without a host record must not crash. Either side may have a thread running after
    // this, which is why the test winds both down below.
    m.e.StartSend(nullptr);
    m.e.StartReceive(nullptr);
    // and the sides stop and go as a host ends them before unloading: on
    // Windows a thread left running at the end of the process may die holding
    // a lock the process's end still needs
    while (m.e.SendIsStarting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Freed once SendIsStarting answers 0, so the starting thread is no longer at work.
    m.e.FreeStarting();
    // Both sides are told to end before the loop waits for either, so they can finish side by
    // side.
    m.e.StopSend();
    m.e.EndReceive();
    while (m.e.SendIsRun() || m.e.ReceiveIsRun()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Freed after the loop has seen both sides report that they no longer run.
    m.e.FreeSend();
    m.e.FreeReceive();
}

// The DLL's export table is read with objdump in the Windows build (dll_exports).
#if !defined(_WIN32)
TEST(Module, DynamicSymbolsAreExactlyTheTwentyExports) {
    // The sets are compared for equality, so an internal symbol that becomes visible fails the
    // test just as a lost export does.
    const std::set<std::string> expected = {"StartVELDARSendThread",
                                            "VELDARSendThreadIsStarting",
                                            "FreeVELDARSendThreadStartingThread",
                                            "VELDARSendThreadIsRun",
                                            "GetVELDARSendCount",
                                            "StopVELDARSendThread",
                                            "FreeVELDARSendThread",
                                            "StartVELDARReceiveThread",
                                            "VELDARReceiveThreadIsRun",
                                            "GetVELDARUpCount",
                                            "GetVELDARFailCount",
                                            "EndVELDARReceiveThread",
                                            "FreeVELDARReceiveThread",
                                            "VELDARUseSend",
                                            "VELDARUseReceive",
                                            "VELDARProcessFail",
                                            "GetVELDARPipe",
                                            "CheckVELDARVersion",
                                            "GetVELDARVersion",
                                            "VELDARSet"};
    // -D reads the dynamic symbols, the ones a loader sees, and --defined-only leaves out those
    // the module imports. The quotes keep a path with spaces in one piece.
    const std::string command = std::string("nm -D --defined-only '") + ModulePath() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[900] = {};
        // "address type name"
        ASSERT_EQ(std::sscanf(line, "%*s %c %899s", &type, name), 2) << line;
        // nm marks a global symbol in the code section with T; exported data or a weak symbol has
        // another letter.
        EXPECT_EQ(type, 'T') << name;
        names.insert(name);
    }
    // A failed nm, or one that is not installed, ends with a status other than 0 and is reported
    // here rather than as a list of missing names.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, expected);
}
#endif

#if defined(_WIN32)
// The DLL's properties as Windows shows them: its version resource.
std::wstring VersionValue(const std::vector<char>& info, const wchar_t* name) {
    // value is set to point into info, so the text is copied into the returned string and stays
    // valid without it. The block named in the path has to be the one the resource was built with;
    // otherwise the lookup fails and "<missing>" appears in the comparison.
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

std::wstring Wide(const char* utf8) {
    // Room for 63 characters and the NUL. With a length of -1 the conversion counts the NUL as
    // well, hence the - 1. A longer text makes the call return 0 and the resize throw.
    std::wstring out(64, L'\0');
    out.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), 64) - 1));
    return out;
}

TEST(Module, VersionResourceCarriesTheProjectVersion) {
    const std::wstring path = fs::path(ModulePath()).wstring();
    DWORD ignored = 0;
    // Windows answers 0 when the file has no version resource.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed part of the resource. fixed points into info, which must
    // outlive its use.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16,
                  fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
    EXPECT_STREQ(numbers, VELDAR_PROJECT_VERSION);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    // The strings are stored apart from the fixed numbers and could differ from them, so both are
    // checked.
    EXPECT_EQ(VersionValue(info, L"FileVersion"), Wide(VELDAR_PROJECT_VERSION));
    EXPECT_EQ(VersionValue(info, L"ProductVersion"), Wide(VELDAR_PROJECT_VERSION));
    EXPECT_EQ(VersionValue(info, L"ProductName"), L"VELDAR");
    EXPECT_EQ(VersionValue(info, L"FileDescription"), Wide(VELDAR_PROJECT_DESCRIPTION));

    // the same version as the module answers the host
    LoadedModule m(nullptr);
    char answer[64] = {};
    m.e.GetVersion(answer);
    EXPECT_EQ(std::string(answer).substr(0, std::strlen(VELDAR_PROJECT_VERSION) + 1),
              std::string(VELDAR_PROJECT_VERSION) + ";");
}
#endif

}  // namespace
