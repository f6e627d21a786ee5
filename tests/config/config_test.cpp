/*
 * Checks how pipe settings travel between an ini file and the items a TVELDARConfig holds. A test
 * writes a file into a fresh temporary folder or starts without one, lets the constructor load it
 * and compares the items. Tests that save then read the result back as raw text, through
 * os::IniFile or through a second TVELDARConfig. Where a second object does the reading, only the
 * file links the two, so the check covers both directions.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "common/encrypt.h"
#include "config/untQORNConfig.h"
#include "os/ini_file.h"
#include "os/paths.h"
#include "os/text.h"
#include "support/temp_dir.h"

namespace veldar {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A section is a pipe when its name starts with PipeSet in any mix of case; [PipeSe] and [Pipe]
// are too short to match. The position used when PipeNO is absent or unreadable counts from zero
// over the other sections too: General is 0, pipeset7 is 1, PIPESETX is 2 and PipeSet9 is 5.
TEST(TVELDARConfig, LoadsOnlyPipeSections) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    WriteFile(path,
              "[General]\nA=1\n"
              "[pipeset7]\nPipeName=seven\n"
              "[PIPESETX]\nPipeNO=0x10\nPipeName=x\n"
              "[PipeSe]\nPipeName=no\n"
              "[Pipe]\nPipeName=no\n"
              "[PipeSet9]\nPipeNO=abc\n");
    TVELDARConfig config(path);
    ASSERT_EQ(config.Pipes().Count(), 3);
    EXPECT_EQ(config.Pipes().Items(0).PipeName, "seven");
    EXPECT_EQ(config.Pipes().Items(0).PipeNo, 1);  // second section of the file
    EXPECT_EQ(config.Pipes().Items(1).PipeName, "x");
    EXPECT_EQ(config.Pipes().Items(1).PipeNo, 16);
    EXPECT_EQ(config.Pipes().Items(2).PipeNo, 5);  // unreadable: its position
    EXPECT_EQ(config.Path(), path);
}

// The empty [PipeSet0] shows the fallbacks and [PipeSet1] shows values as read. [A] and [B] push
// the first pipe to position 2, so its fallback number cannot be confused with its index among the
// pipes.
TEST(TVELDARConfig, DefaultsAndReadValues) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    WriteFile(
        path,
        "[A]\n[B]\n"
        "[PipeSet0]\n"
        "[PipeSet1]\nUseSend=2\nUseReceive=0x1\nProcessFail=no\nUseLong=256\nFetchCnt=abc\n"
        "SendThreadCnt=3\nQueueLength=-1\nFetchSep=0x0A\nVersion=1\nMonthMax=100\nTimeOut=20\nSubCnt=7\n"
        "SendMobile=1\nSendUnicome=1\nSendTelecom=0\nSendId=u1\nXTBS=mark\nUseWarn=1\n"
        "JamWarnPhone=13800000000;13900000000\nJamWarnContext=\xD7\xE8\xC8\xFB <c_time>\nJamWarnPipe=1,2\n"
        "[PipeSet2]\nUseLong=5\n");
    TVELDARConfig config(path);
    ASSERT_EQ(config.Pipes().Count(), 3);
    const TVELDARItem& d = config.Pipes().Items(0);
    EXPECT_EQ(d.PipeNo, 2);  // the third section
    EXPECT_EQ(d.PipeName, "");
    EXPECT_EQ(d.ConnStr, "");
    EXPECT_FALSE(d.UseSend || d.UseReceive || d.ProcessFail || d.SendMobile || d.SendUnicome ||
                 d.SendTelecom || d.UseWarn);
    EXPECT_EQ(d.SendThreadCnt, 1);
    EXPECT_EQ(d.UseLong, 0);
    EXPECT_EQ(d.QueueLength, 0);
    EXPECT_EQ(d.FetchCnt, 500);
    EXPECT_EQ(d.FetchSep, 60);
    EXPECT_EQ(d.Version, 0);
    EXPECT_EQ(d.MonthMax, 0);
    EXPECT_EQ(d.TimeOut, 10);
    EXPECT_EQ(d.SubCnt, 5);
    // The fallback text is held in code page 936, not UTF-8. The next check spells out the bytes,
    // so it does not depend on the converter.
    EXPECT_EQ(d.JamWarnContext, os::Utf8ToCp936("岚禾汇讯通道阻塞！"));
    EXPECT_EQ(d.JamWarnContext, "\xE1\xB0\xBA\xCC\xBB\xE3\xD1\xB6\xCD\xA8\xB5\xC0\xD7\xE8\xC8\xFB\xA3\xA1");

    const TVELDARItem& p = config.Pipes().Items(1);
    // A flag is true for a nonzero number: 2 and 0x1 both give true, while "no" is not a number
    // and falls back to false.
    EXPECT_TRUE(p.UseSend);
    EXPECT_TRUE(p.UseReceive);
    EXPECT_FALSE(p.ProcessFail);
    EXPECT_EQ(p.UseLong, 0);  // only the low byte of 256
    EXPECT_EQ(p.FetchCnt, 500);
    EXPECT_EQ(p.SendThreadCnt, 3);
    EXPECT_EQ(p.QueueLength, -1);
    EXPECT_EQ(p.FetchSep, 10);
    EXPECT_EQ(p.Version, 1);
    EXPECT_EQ(p.MonthMax, 100);
    EXPECT_EQ(p.TimeOut, 20);
    EXPECT_EQ(p.SubCnt, 7);
    EXPECT_TRUE(p.SendMobile && p.SendUnicome && !p.SendTelecom && p.UseWarn);
    EXPECT_EQ(p.SendId, "u1");
    EXPECT_EQ(p.XTBS, "mark");
    EXPECT_EQ(p.WarnSet().Phones, "13800000000;13900000000");
    EXPECT_EQ(p.WarnSet().Content, "\xD7\xE8\xC8\xFB <c_time>");
    EXPECT_EQ(p.WarnSet().Pipe, "1,2");

    EXPECT_EQ(config.Pipes().Items(2).UseLong, 5);
}

// A file that is not there is treated like an empty one. The constructor must not throw, because
// SaveWritesKeysInOrder starts from such a path, adds a pipe and saves.
TEST(TVELDARConfig, MissingFileGivesNoPipes) {
    TempDir dir;
    TVELDARConfig config(dir.File("QORN.ini"));
    EXPECT_EQ(config.Pipes().Count(), 0);
}

// A save drops the old pipe sections and writes the items after the sections it keeps, numbered
// from 0 in item order. PipeSet3 and PipeSet9 become PipeSet0 and PipeSet1, while PipeNO stays 3
// and 9.
TEST(TVELDARConfig, SaveRenumbersAndKeepsOtherSections) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    WriteFile(path,
              "[General]\r\nKeep=me\r\n\r\n"
              "[PipeSet3]\r\nPipeNO=3\r\nUseSend=2\r\nStale=1\r\n\r\n"
              "[Other]\r\nX=\xC4\xE3\r\n\r\n"
              "[PipeSet9]\r\nPipeNO=9\r\nUseLong=261\r\n");
    {
        TVELDARConfig config(path);
        ASSERT_EQ(config.Pipes().Count(), 2);
        config.Save();
    }
    os::IniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "Other", "PipeSet0", "PipeSet1"}));
    EXPECT_EQ(ini.ReadString("General", "Keep", ""), "me");
    EXPECT_EQ(ini.ReadString("Other", "X", ""), "\xC4\xE3");
    EXPECT_EQ(ini.ReadInteger("PipeSet0", "PipeNO", -1), 3);
    EXPECT_EQ(ini.ReadInteger("PipeSet1", "PipeNO", -1), 9);
    // Values are written as they were understood, not as they were typed: UseSend=2 was read as
    // true and becomes 1, and UseLong=261 keeps its low byte, 261 - 256 = 5. Stale has no field in
    // the item and is lost with its old section.
    EXPECT_EQ(ini.ReadString("PipeSet0", "UseSend", ""), "1");
    EXPECT_EQ(ini.ReadString("PipeSet0", "Stale", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("PipeSet1", "UseLong", ""), "5");
    EXPECT_EQ(ini.ReadString("PipeSet1", "JamWarnContext", ""), os::Utf8ToCp936("岚禾汇讯通道阻塞！"));
    // The original file's CR LF line ends stay.
    EXPECT_NE(ReadFile(path).find("[PipeSet0]\r\nPipeNO=3\r\n"), std::string::npos);
}

// The whole file is compared, so a key added, dropped or moved in Save has to be changed here too.
// Keys are written even when empty or zero, and the load fallbacks play no part: SendThreadCnt
// stays 0, though a section without that key loads as 1.
TEST(TVELDARConfig, SaveWritesKeysInOrder) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    TVELDARConfig config(path);
    TVELDARItem& item = config.Pipes().Add();
    EXPECT_EQ(item.FetchCnt, 0);  // appended with zeroed fields
    item.PipeNo = 4;
    item.FetchCnt = 500;
    config.Save();
    EXPECT_EQ(
        ReadFile(path),
        "[PipeSet0]\nPipeNO=4\nPipeName=\nConnStr=\nUseSend=0\nUseReceive=0\nProcessFail=0\n"
        "SendThreadCnt=0\nUseLong=0\nSendMobile=0\nSendUnicome=0\nSendTelecom=0\nQueueLength=0\n"
        "FetchCnt=500\nFetchSep=0\nVersion=0\nMonthMax=0\nTimeOut=0\nSubCnt=0\nSendId=\nXTBS=\nUseWarn=0\n"
        "JamWarnPhone=\nJamWarnContext=\nJamWarnPipe=\n");
    EXPECT_TRUE(test::OwnerOnlyAccess(path));
}

// The second string ends with key ^ 0x20, which enciphers to (key ^ 0x20) ^ key = 0x20. That is a
// blank at the end of a value, which ini reading trims, so Save and Load must bring the byte
// through between them.
TEST(TVELDARConfig, ConnStrIsEncipheredInTheFile) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    const std::string connStrs[] = {
        "Provider=SQLOLEDB.1;Password=secret;User ID=sa;Data Source=gw",
        // Ends with the byte the key turns into a blank.
        "Provider=MSDAORA.1;Data Source=gw" + std::string(1, static_cast<char>(TEncrypt::CipherKey() ^ 0x20)),
    };
    {
        TVELDARConfig config(path);
        for (const std::string& c : connStrs) config.Pipes().Add().ConnStr = c;
        config.Save();
    }
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.find("secret"), std::string::npos);
    EXPECT_EQ(file.find("Provider"), std::string::npos);
    EXPECT_EQ(os::IniFile(path).ReadString("PipeSet0", "ConnStr", ""), TEncrypt::XorText(connStrs[0]));
    TVELDARConfig reread(path);
    ASSERT_EQ(reread.Pipes().Count(), 2);
    EXPECT_EQ(reread.Pipes().Items(0).ConnStr, connStrs[0]);
    EXPECT_EQ(reread.Pipes().Items(1).ConnStr, connStrs[1]);
}

// Through the file and back: what the ini reader trims around a value must
// never be what the cipher wrote at either end.
// The operator's ODBC driver per provider family; a save keeps the section.
TEST(TVELDARConfig, DriversSectionNamesTheOperatorsDrivers) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    WriteFile(path,
              "[drivers]\r\nOracle = Oracle in OraHome92 \r\nSQLSERVER=\"SQL Server\"\r\nOther=X\r\n\r\n"
              "[PipeSet0]\r\nPipeNO=1\r\n\r\n"
              "[Drivers]\r\nDB2=second section, not read\r\n");
    TVELDARConfig config(path);
    // Section and key names match in any case, and blanks or a pair of double quotes around the
    // value are dropped. Unlike pipe sections, a second section of the same name is ignored, so
    // db2 stays empty.
    EXPECT_EQ(config.Drivers().oracle, "Oracle in OraHome92");
    EXPECT_EQ(config.Drivers().sqlServer, "SQL Server");
    EXPECT_EQ(config.Drivers().db2, "");
    EXPECT_EQ(config.Drivers().other, "X");
    config.Save();
    EXPECT_EQ(os::IniFile(path).ReadString("Drivers", "Oracle", ""), "Oracle in OraHome92");
    EXPECT_EQ(TVELDARConfig(dir.File("none.ini")).Drivers().oracle, "");
}

// Reading an ini value trims blanks and strips a pair of quotes around it, and cipher text can
// happen to have such bytes at its ends. These must survive a save and a load. The three bytes
// below are built as key ^ wanted, which enciphers to wanted whatever the key is. Blanks that end
// the plain text are the exception: they are dropped on purpose.
TEST(TVELDARConfig, ConnStrsWithGuardedEndsComeBackWhole) {
    const std::string toBlank(1, static_cast<char>(TEncrypt::CipherKey() ^ 0x20));
    const std::string toQuote(1, static_cast<char>(TEncrypt::CipherKey() ^ '"'));
    const std::string toApostrophe(1, static_cast<char>(TEncrypt::CipherKey() ^ '\''));
    struct Case {
        const char* name;
        std::string connStr, readBack;
    };
    const Case cases[] = {
        {"first byte turned into a blank", toBlank + "Provider=MSDASQL.1;Database=gwA2",
         toBlank + "Provider=MSDASQL.1;Database=gwA2"},
        {"both ends", toBlank + "Provider=MSDASQL.1" + toBlank, toBlank + "Provider=MSDASQL.1" + toBlank},
        {"only that byte", toBlank, toBlank},
        {"trailing blanks mean nothing", "Provider=MSDASQL.1;Database=gwA2 \t ",
         "Provider=MSDASQL.1;Database=gwA2"},
        {"only blanks", "   ", ""},
        {"leading blank", " Provider=MSDASQL.1", " Provider=MSDASQL.1"},
        // enciphered into a text between quotes, which reading would drop
        {"both ends enciphered to double quotes", toQuote + "Provider=MSDASQL.1" + toQuote,
         toQuote + "Provider=MSDASQL.1" + toQuote},
        {"both ends enciphered to single quotes", toApostrophe + "x" + toApostrophe,
         toApostrophe + "x" + toApostrophe},
    };
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    {
        TVELDARConfig config(path);
        for (const Case& c : cases) config.Pipes().Add().ConnStr = c.connStr;
        config.Save();
    }
    TVELDARConfig reread(path);
    ASSERT_EQ(reread.Pipes().Count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reread.Pipes().Items(static_cast<int>(i)).ConnStr, cases[i].readBack) << cases[i].name;
}

// The file is put together by hand, not by Save, so the cipher text stands in it bare. The second
// value therefore ends in a real blank, and loading must still give back the last byte of the
// string. Any change to how Save stores ConnStr has to keep such files readable.
TEST(TVELDARConfig, FilesOfEarlierVersionsReadAsBefore) {
    // written with the plain cipher, as earlier versions did
    const std::string connStrs[] = {
        "Provider=SQLOLEDB.1;Password=secret;User ID=sa;Data Source=gw",
        "Provider=MSDAORA.1;Data Source=gw" + std::string(1, static_cast<char>(TEncrypt::CipherKey() ^ 0x20)),
        " Provider=MSDAORA.1;Data Source=gw",
    };
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    std::string file;
    for (size_t i = 0; i < std::size(connStrs); ++i)
        file += "[PipeSet" + std::to_string(i) + "]\nConnStr=" + TEncrypt::XorText(connStrs[i]) + "\n";
    WriteFile(path, file);
    TVELDARConfig config(path);
    ASSERT_EQ(config.Pipes().Count(), static_cast<int>(std::size(connStrs)));
    for (size_t i = 0; i < std::size(connStrs); ++i)
        EXPECT_EQ(config.Pipes().Items(static_cast<int>(i)).ConnStr, connStrs[i]);
}

// Sections of the same name are pipes of their own: each keeps its keys
// through a load and a save.
TEST(TVELDARConfig, DuplicateSectionsKeepTheirOwnSettings) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    WriteFile(path,
              "[PipeSet0]\nPipeNO=1\nPipeName=first\nUseSend=1\nSendThreadCnt=2\n"
              "[General]\nA=1\n"
              "[pipeset0]\nPipeName=second\nFetchCnt=7\nPipeName=ignored\n");
    // The first round reads the file as written, the second reads what the first one saved, with
    // the same expectations. A save that merged the two namesakes or mixed up their keys would
    // show in the second round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as written" : "after a save");
        TVELDARConfig config(path);
        ASSERT_EQ(config.Pipes().Count(), 2);
        const TVELDARItem& first = config.Pipes().Items(0);
        const TVELDARItem& second = config.Pipes().Items(1);
        EXPECT_EQ(first.PipeName, "first");
        EXPECT_EQ(first.PipeNo, 1);
        EXPECT_TRUE(first.UseSend);
        EXPECT_EQ(first.SendThreadCnt, 2);
        EXPECT_EQ(first.FetchCnt, 500);
        EXPECT_EQ(second.PipeName, "second");  // the first of its duplicate keys
        EXPECT_EQ(second.PipeNo, 2);           // its position in the file, then as saved
        EXPECT_FALSE(second.UseSend);
        EXPECT_EQ(second.SendThreadCnt, 1);
        EXPECT_EQ(second.FetchCnt, 7);
        config.Save();
    }
    EXPECT_EQ(os::IniFile(path).ReadSections(),
              (std::vector<std::string>{"General", "PipeSet0", "PipeSet1"}));
}

// A save is all or nothing. The line break in the second name cannot be held in a value of one
// line, so Save throws, and the valid change to the first pipe must not reach the file either.
TEST(TVELDARConfig, FailedSaveLeavesTheFile) {
    TempDir dir;
    const std::string path = dir.File("QORN.ini");
    const std::string before = "[PipeSet0]\nPipeNO=1\nPipeName=old\n";
    WriteFile(path, before);
    TVELDARConfig config(path);
    config.Pipes().Items(0).PipeName = "new";
    config.Pipes().Add().PipeName = "two\nlines";  // cannot be stored
    EXPECT_THROW(config.Save(), std::invalid_argument);
    EXPECT_EQ(ReadFile(path), before);
    // Load replaces what is in memory instead of adding to it: the two edited items give way to
    // the one in the file, so the count is 1, not 3.
    config.Load();
    ASSERT_EQ(config.Pipes().Count(), 1);
    EXPECT_EQ(config.Pipes().Items(0).PipeName, "old");
}

// DefaultPath must follow the environment as it is at each call. A folder given with or without a
// closing separator has to lead to the same path, with exactly one separator before the file name.
// Only the text is compared, so the folder need not exist.
TEST(TVELDARConfig, ItemCopyAndDefaultPath) {
    TVELDARItem a;
    a.PipeNo = 3;
    a.ConnStr = "Provider=MSDASQL.1;DSN=x";
    a.UseLong = 5;
    a.SetWarnSet({"1", "2", "3"});
    TVELDARItem b;
    b.Assign(a);
    EXPECT_EQ(b.PipeNo, 3);
    EXPECT_EQ(b.ConnStr, a.ConnStr);
    EXPECT_EQ(b.UseLong, 5);
    EXPECT_EQ(b.WarnSet().Content, "2");

    const std::string expected = std::string("/some/folder") + os::kPathSeparator + "QORN.ini";
    test::SetEnv("VELDAR_CONFIG_DIR", "/some/folder");
    EXPECT_EQ(TVELDARConfig::DefaultPath(), expected);
    test::SetEnv("VELDAR_CONFIG_DIR", std::string("/some/folder") + os::kPathSeparator);
    EXPECT_EQ(TVELDARConfig::DefaultPath(), expected);
    // Unsetting the variable brings out the fallback beside the host executable. It also keeps the
    // setting, which belongs to the whole process, from reaching later tests.
    test::UnsetEnv("VELDAR_CONFIG_DIR");
    EXPECT_EQ(TVELDARConfig::DefaultPath(), os::HostExecutableDir() + "QORN.ini");
}

}  // namespace
}  // namespace veldar
