/*
 * Tests joining and using paths whose bytes are code page 936 text. JoinPath is checked as plain
 * text; then paths built with it go through the folder, file and INI calls, and std::filesystem
 * confirms which names really appeared on disk.
 */
#include "os/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/ini_file.h"
#include "os/text.h"
#include "support/platform.h"

namespace veldar::os {
namespace {

// A folder that already ends in a separator, a forward slash included, gets no second one. The
// trail byte 0x5C of the character 0xD5 0x5C does not count as a separator, so one is still added
// after it.
TEST(Paths, JoinPathPutsOneSeparatorBetween) {
    const std::string sep(1, kPathSeparator);
    struct Case {
        std::string folder, expected;
    } cases[] = {
        {"dir", "dir" + sep + "QORN.ini"},
        {"dir" + sep, "dir" + sep + "QORN.ini"},
        {"dir/", "dir/QORN.ini"},
        {"", "QORN.ini"},
        // "\xD5\x5C" is one character whose trail byte looks like a backslash
        {"\xB1\xED\xD5\x5C", "\xB1\xED\xD5\x5C" + sep + "QORN.ini"},
        {"\xD5\x5C" + sep, "\xD5\x5C" + sep + "QORN.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(JoinPath(c.folder, "QORN.ini"), c.expected);
    }
}

// Paths are texts of code page 936; the file system sees the names they mean.
TEST(Paths, ChineseNamesReachTheFileSystemAsTheyRead) {
    namespace fs = std::filesystem;
    const fs::path root = test::MakeTempDir("veldar_paths_");
    const std::string folder = JoinPath(JoinPath(root.string(), GBK("日志")), GBK("通道"));
    ASSERT_TRUE(ForceDirectories(folder));
    EXPECT_TRUE(fs::is_directory(root / fs::path(u8"日志") / fs::path(u8"通道")));
    EXPECT_TRUE(DirectoryExists(folder));

    const std::string file = JoinPath(folder, GBK("短信.log"));
    const std::int32_t handle = OpenAppendExclusive(file);
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(WriteHandle(handle, "x", 1));
    // Closed first, since Windows refuses to rename a file that is open without delete sharing.
    CloseHandle(handle);
    EXPECT_TRUE(FileExists(file));
    ASSERT_TRUE(RenameFile(file, JoinPath(folder, GBK("旧.log"))));
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(fs::is_regular_file(root / fs::path(u8"日志") / fs::path(u8"通道") / fs::path(u8"旧.log")));

    const std::string ini = JoinPath(folder, "QORN.ini");
    IniFile(ini).WriteString("PipeSet0", "PipeName", GBK("主通道"));
    EXPECT_TRUE(fs::is_regular_file(root / fs::path(u8"日志") / fs::path(u8"通道") / "QORN.ini"));
    EXPECT_EQ(IniFile(ini).ReadString("PipeSet0", "PipeName", ""), GBK("主通道"));
    // The error code keeps a failed clean-up from throwing.
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace veldar::os
