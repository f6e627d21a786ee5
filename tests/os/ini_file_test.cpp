/*
 * Tests the INI reader and writer on real files in temporary folders: a test lays down the bytes,
 * opens an IniFile on the path, and checks what the lookups return or the exact bytes left on
 * disk. Key and NumberedSection turn a table of cases into one section, so that case i is found
 * again under key K followed by i. Two rules run through the tests: a lookup that finds nothing
 * usable returns the caller's default, and a write leaves the lines it does not concern as they
 * were.
 */
#include "os/ini_file.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/text.h"
#include "support/temp_dir.h"

namespace veldar {
namespace {

using os::IniFile;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Key(std::size_t i) {
    return "K" + std::to_string(i);
}

// A section [S] whose keys K0, K1, ... hold the `field` of each case.
template <typename Case, std::size_t N>
std::string NumberedSection(const Case (&cases)[N], const char* Case::*field) {
    // The member pointer picks the column to write, and the values go in raw: the first two
    // integer cases become K0=42 and K1=-5 under [S].
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < N; ++i) text += Key(i) + "=" + cases[i].*field + "\n";
    return text;
}

TEST(IniFile, ReadsWithWindowsRules) {
    TempDir dir;
    const std::string path = dir.File("a.ini");
    WriteFile(path,
              "; comment\r\n"
              "[General]\r\n"
              "  Name  =  some value  \r\n"
              "name=second\r\n"
              "[  pipeset0 ]\r\n"
              "Key=1\r\n"
              "Empty=\r\n"
              "no equals sign here\r\n"
              "[General]\r\n"
              "Other=x\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "pipeset0", "General"}));
    EXPECT_EQ(ini.ReadString("GENERAL", "NAME", "d"), "some value");  // first of the duplicates, trimmed
    EXPECT_EQ(ini.ReadString("PipeSet0", "key", "d"), "1");
    // An empty value is still a value; the default is for a key that is absent, and a line without
    // an equals sign counts as no key.
    EXPECT_EQ(ini.ReadString("PipeSet0", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("PipeSet0", "no equals sign here", "d"), "d");
    EXPECT_EQ(ini.ReadString("PipeSet0", "Other", "d"), "d");
    EXPECT_EQ(ini.ReadString("Missing", "Key", "d"), "d");
    EXPECT_TRUE(ini.SectionExists("pipeSET0"));
    EXPECT_FALSE(ini.SectionExists("PipeSet"));
}

TEST(IniFile, IntegersAndBooleans) {
    struct Case {
        const char* value;
        std::int32_t integer;  // with default -7
        bool boolean;          // with default true
    };
    // A value must be a number from end to end and fit 32 bits. Hexadecimal is taken as a bit
    // pattern, so 0xFFFFFFFF reads as -1, while 0x100000000 needs 33 bits and gives the default,
    // as 2147483648 does. The boolean is true for a readable number other than 0 and the default
    // for unreadable text.
    const Case cases[] = {
        {"42", 42, true},
        {"-5", -5, true},
        {"+3", 3, true},
        {"0", 0, false},
        {"0x1F", 31, true},
        {"0XfF", 255, true},
        {"0xFFFFFFFF", -1, true},
        {"0x100000000", -7, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", -7, true},
        {"abc", -7, true},
        {"12abc", -7, true},
        {"0x", -7, true},
        {"", -7, true},
        {"-", -7, true},
        {"1 2", -7, true},
    };
    TempDir dir;
    const std::string path = dir.File("n.ini");
    WriteFile(path, NumberedSection(cases, &Case::value));
    IniFile ini(path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(ini.ReadInteger("S", Key(i), -7), cases[i].integer);
        EXPECT_EQ(ini.ReadBool("S", Key(i), true), cases[i].boolean);
    }
    // K12 holds 12abc. In the loop the default is true, which could not be told from taking
    // unreadable text as true.
    EXPECT_FALSE(ini.ReadBool("S", "K12", false));  // unreadable keeps a false default too
}

// Folding byte by byte would turn the trail byte 0x61 into 0x41 and merge the first two sections;
// the second lookup would then give upper.
TEST(IniFile, NamesFoldOnlyAsciiLetters) {
    TempDir dir;
    const std::string path = dir.File("g.ini");
    // Two different characters whose trail bytes are 'A' and 'a' (0x81 0x41, 0x81 0x61).
    WriteFile(path, "[\x81\x41]\nk=upper\n[\x81\x61]\nk=lower\n[x\x81]]\nk=bracket\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("\x81\x41", "K", ""), "upper");
    EXPECT_EQ(ini.ReadString("\x81\x61", "K", ""), "lower");
    EXPECT_EQ(ini.ReadString("X\x81]", "k", ""), "bracket");  // the trail byte ']' is part of the name
}

// An operator's hand-edited file: one pair of enclosing quotes goes, as the
// profile functions drop it; values the module writes read back unchanged.
TEST(IniFile, QuotedValues) {
    struct Case {
        const char* written;  // the value as it stands in the file
        const char* read;
    };
    // Blanks around the value go first, then one pair of quotes if both ends carry the same sort.
    // So ""twice"" keeps its inner pair, and a lone quote, an open one or a mixed pair stays as it
    // is.
    const Case cases[] = {
        {"\"\xD6\xF7\xCD\xA8\xB5\xC0\"", "\xD6\xF7\xCD\xA8\xB5\xC0"},  // "主通道"
        {"'single'", "single"},
        {"  \"  padded inside  \"  ", "  padded inside  "},
        {"\"\"", ""},
        {"\"\"twice\"\"", "\"twice\""},
        {"\"a\"b\"", "a\"b"},
        {"\"", "\""},
        {"\"open", "\"open"},
        {"close'", "close'"},
        {"\"mixed'", "\"mixed'"},
        {"in \"the\" middle", "in \"the\" middle"},
        {"\"42\"", "42"},
    };
    TempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, NumberedSection(cases, &Case::written));
    IniFile ini(path);
    const std::vector<os::IniSection> sections = ini.ReadAllSections();
    ASSERT_EQ(sections.size(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = Key(i);
        EXPECT_EQ(ini.ReadString("S", key, "d"), cases[i].read) << cases[i].written;
        EXPECT_EQ(sections[0].ReadString(key, "d"), cases[i].read) << cases[i].written;
    }
    EXPECT_EQ(ini.ReadInteger("S", "K11", -1), 42);

    // what is written reads back as it was given, through both ways of writing
    IniFile out(dir.File("out.ini"));
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = Key(i);
        out.WriteString("One", key, cases[i].read);
        entries.emplace_back(key, cases[i].read);
    }
    // The predicate answers false for each section it is asked about, so [One] stays while [Whole]
    // is added.
    out.ReplaceSections([](const std::string&) { return false; }, {{"Whole", entries}});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = Key(i);
        EXPECT_EQ(out.ReadString("One", key, "d"), cases[i].read) << cases[i].read;
        EXPECT_EQ(out.ReadString("Whole", key, "d"), cases[i].read) << cases[i].read;
    }
    EXPECT_NE(ReadFile(dir.File("out.ini")).find("K0=\xD6\xF7\xCD\xA8\xB5\xC0\n"), std::string::npos)
        << "a plain value is written without quotes";
    // The value already has quotes at both ends, which a read would drop, so the write puts a
    // second pair around it.
    EXPECT_NE(ReadFile(dir.File("out.ini")).find("K4=\"\"twice\"\"\n"), std::string::npos);
}

TEST(IniFile, WritesKeepEverythingElse) {
    TempDir dir;
    const std::string path = dir.File("w.ini");
    const std::string before =
        "; top comment\r\n"
        "[Keep]\r\n"
        "A = spaced  \r\n"
        "b=2\r\n"
        "\r\n"
        "[Target]\r\n"
        "Key=old\r\n"
        "key=duplicate\r\n"
        "\r\n"
        "[Tail]\r\n"
        "z=\xC1\xB0\r\n";
    WriteFile(path, before);
    IniFile ini(path);
    // Names match without regard to case, the first of the duplicates is replaced, and the
    // spelling in the file stays.
    ini.WriteString("TARGET", "KEY", "new");
    ini.WriteInteger("target", "Added", -12);
    // A missing section is added at the end after a blank line, with the CRLF line ends the file
    // already uses.
    ini.WriteBool("New", "Flag", true);
    ini.WriteBool("New", "Off", false);
    EXPECT_EQ(ReadFile(path),
              "; top comment\r\n"
              "[Keep]\r\n"
              "A = spaced  \r\n"
              "b=2\r\n"
              "\r\n"
              "[Target]\r\n"
              "Key=new\r\n"
              "key=duplicate\r\n"
              "Added=-12\r\n"
              "\r\n"
              "[Tail]\r\n"
              "z=\xC1\xB0\r\n"
              "\r\n"
              "[New]\r\n"
              "Flag=1\r\n"
              "Off=0\r\n");
    ini.EraseSection("target");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Keep", "Tail", "New"}));
    EXPECT_EQ(ini.ReadString("Tail", "z", ""), "\xC1\xB0");
    EXPECT_EQ(IniFile(path).ReadInteger("New", "Flag", 0), 1);
}

TEST(IniFile, NewFileIsOwnerOnlyAndLfTerminated) {
    TempDir dir;
    const std::string path = dir.File("new.ini");
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadSections().empty());
    ini.WriteString("S", "K", "v");
    EXPECT_TRUE(test::OwnerOnlyAccess(path));
    EXPECT_EQ(ReadFile(path), "[S]\nK=v\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // An existing file readable by others becomes owner-only when written.
    test::OpenToOthers(path);
    // Without this the last check would pass even if the file had never been opened to others.
    ASSERT_FALSE(test::OwnerOnlyAccess(path));
    ini.WriteString("S", "K", "w");
    EXPECT_TRUE(test::OwnerOnlyAccess(path));
}

// The reader object lives through both changes. The texts one and two have the same length, so the
// file size alone would not reveal the second change.
TEST(IniFile, SeesChangesMadeByOthers) {
    TempDir dir;
    const std::string path = dir.File("c.ini");
    IniFile reader(path);
    EXPECT_EQ(reader.ReadString("S", "K", "none"), "none");
    IniFile(path).WriteString("S", "K", "one");
    EXPECT_EQ(reader.ReadString("S", "K", "none"), "one");
    IniFile(path).WriteString("S", "K", "two");
    EXPECT_EQ(reader.ReadString("S", "K", "none"), "two");
}

TEST(IniFile, UpdateWritesOnceOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.File("u.ini");
    WriteFile(path, "[S]\nK=0\n");
    IniFile ini(path);
    {
        // While the update lives, writes stay in the object; Commit puts them on disk together.
        IniFile::Update update(ini);
        ini.WriteString("S", "K", "1");
        ini.WriteString("T", "K", "2");
        EXPECT_EQ(ini.ReadString("T", "K", ""), "2");  // visible to this object
        EXPECT_EQ(ReadFile(path), "[S]\nK=0\n");       // not yet on disk
        update.Commit();
    }
    EXPECT_EQ(ReadFile(path), "[S]\nK=1\n\n[T]\nK=2\n");
    {
        // Leaving the block without Commit drops the erasure, in the file and in ini itself.
        IniFile::Update update(ini);
        ini.EraseSection("S");
    }
    EXPECT_EQ(ReadFile(path), "[S]\nK=1\n\n[T]\nK=2\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
}

TEST(IniFile, BadInputNeverCrashes) {
    TempDir dir;
    const std::string path = dir.File("bad.ini");
    std::string content = "[Bin]\n";
    // The length is given because the text holds a NUL byte, where the plain constructor would
    // stop: four bytes of Nul= and three of value.
    content += std::string("Nul=a\0b", 7) + "\n";
    content += "Invalid=\xFF\xFE\x80\x81\n";
    content += "Long=" + std::string(200000, 'x') + "\n";
    content += "Num=" + std::string(5000, '9') + "\n";
    content += std::string(3000, '\0') + "\n";
    content += "[Unclosed\n";
    content += "k=v\n";
    content += "Last=\xB0";  // no line end, lone lead byte
    WriteFile(path, content);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Bin", "Nul", ""), std::string("a\0b", 3));
    EXPECT_EQ(ini.ReadString("Bin", "Invalid", ""), "\xFF\xFE\x80\x81");
    EXPECT_EQ(ini.ReadString("Bin", "Long", "").size(), 200000u);
    EXPECT_EQ(ini.ReadInteger("Bin", "Num", 3), 3);
    EXPECT_EQ(ini.ReadInteger("Bin", "Invalid", 4), 4);
    EXPECT_EQ(ini.ReadString("Unclosed", "k", ""), "v");
    EXPECT_EQ(ini.ReadString("Unclosed", "Last", ""), "\xB0");
    // Rewriting one key keeps every other byte.
    ini.WriteString("Bin", "Invalid", "ok");
    // The write also ends the last line, which had no line end.
    std::string expected = content + "\n";
    expected.replace(expected.find("Invalid=\xFF\xFE\x80\x81"), 12, "Invalid=ok");
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(IniFile, RejectsWhatTheFormatCannotHold) {
    TempDir dir;
    const std::string path = dir.File("r.ini");
    IniFile ini(path);
    // Each text would read back as something else: a line break starts a new line, an equals sign
    // ends the key, a blank key is trimmed to nothing, a bracket closes the heading early.
    EXPECT_THROW(ini.WriteString("S", "K", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", " ", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S]", "K", "v"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder that does not exist is a failure of the file system and not a bad argument, hence
    // the other exception type.
    IniFile missingFolder(dir.File("no/such/folder.ini"));
    EXPECT_THROW(missingFolder.WriteString("S", "K", "v"), std::runtime_error);
}

}  // namespace
}  // namespace veldar
