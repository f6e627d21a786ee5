// The operators' guide lists every log line the module writes: its tables
// of log lines (first column "日志文字") against the texts in the sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "docs/log_texts.h"

namespace veldar::test {
namespace {

// Compares the guide's tables of log lines with the texts extracted from the sources, in both
// directions. The guide is parsed into rows, and each well-formed row becomes a (text, colour) key
// with its line number. Every text found under src/ then strikes its key from that map: a text
// without a key is missing from the guide, and a key left at the end is logged nowhere. Problems
// are gathered and reported together at the end. The source tree comes from an environment
// variable, and this path is relative to it.
const char* const kGuide = "docs/operator-guide.md";

// The words are compared exactly with the second cell of a row. A new LogKind needs an entry here,
// because the lookup uses at(), which throws for a kind that is not in the map.
const std::map<LogKind, std::string>& KindWords() {
    static const std::map<LogKind, std::string> words = {
        {LogKind::Error, "红色"}, {LogKind::Info, "绿色"}, {LogKind::ToFile, "仅写入文件"}};
    return words;
}

struct Row {
    std::vector<std::string> cells;
    int line;
};

// Strips spaces but no other white space. A string of nothing but spaces gives an empty one, which
// is how the test recognises a cell left blank.
std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Cells of a table line; a '|' inside a code span is part of its cell.
std::vector<std::string> Cells(const std::string& line) {
    // A cell is stored when its closing '|' is reached, so text behind the last '|' is dropped. "|
    // `a|b` | 红色 |" gives "`a|b`" and "红色"; the backticks stay, as the test checks for them.
    std::vector<std::string> cells;
    std::string cell;
    bool code = false;
    // Starts at 1 to skip the leading '|', which the caller has already checked.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '`') code = !code;
        if (line[i] == '|' && !code) {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// The body rows of every table headed "| 日志文字 | ...".
std::vector<Row> LogTableRows(const std::string& markdown) {
    std::vector<Row> rows;
    std::istringstream in(markdown);
    std::string line;
    bool inTable = false;
    for (int n = 1; std::getline(in, line); ++n) {
        // A line that does not start with '|' ends the table, so the next table needs its own
        // heading to be read.
        if (line.empty() || line[0] != '|') {
            inTable = false;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (!inTable) {
            inTable = !cells.empty() && cells[0] == "日志文字";
            continue;
        }
        // A first cell made of nothing but dashes, colons and spaces belongs to the line under the
        // heading, not to a log text.
        if (!cells.empty() && cells[0].find_first_not_of("-: ") == std::string::npos) continue;  // the rule
        rows.push_back({cells, n});
    }
    return rows;
}

// A file that cannot be opened gives an empty string, which the test reports as a missing guide.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OperatorGuide, LogTableHoldsEveryLogTextOfTheSources) {
    const char* root = std::getenv("VELDAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "VELDAR_SOURCE_DIR names the source tree";
    const std::string guide = ReadFile(std::string(root) + "/" + kGuide);
    ASSERT_FALSE(guide.empty()) << kGuide << " is missing";

    const std::set<LogText> logged = ExtractLogTexts(ReadSources(std::string(root) + "/src"));
    // Finding nothing would otherwise show up as every row of the guide being superfluous, which
    // hides the real cause.
    ASSERT_FALSE(logged.empty()) << "no log texts found in src/";

    // The colour is part of the key, so a text logged both as Error and as ToFile needs two rows.
    std::map<std::pair<std::string, std::string>, int> listed;  // (text, colour) -> line
    std::ostringstream malformed;
    for (const Row& row : LogTableRows(guide)) {
        const std::string& text = row.cells[0];
        // The length test keeps a lone backtick from counting as both quotes and keeps size() - 2
        // below from wrapping around.
        const bool quoted = text.size() >= 2 && text.front() == '`' && text.back() == '`';
        if (row.cells.size() < 4 || !quoted || Trim(row.cells[2]).empty() || Trim(row.cells[3]).empty()) {
            // A malformed row is not entered in the map, so its text is also reported as missing
            // if the sources log it.
            malformed << "  line " << row.line << ": wants | `text` | colour | meaning | what to do |\n";
            continue;
        }
        const auto key = std::make_pair(text.substr(1, text.size() - 2), row.cells[1]);
        if (!listed.emplace(key, row.line).second)
            malformed << "  line " << row.line << ": listed twice: " << key.first << "\n";
    }

    std::ostringstream missing;
    for (const LogText& t : logged) {
        const std::string& colour = KindWords().at(t.kind);
        // Erasing does two jobs: a count of 0 means the guide lacks the text, and the keys that
        // remain after the loop are the superfluous rows.
        if (listed.erase({t.text, colour}) == 0)
            missing << "| `" << t.text << "` | " << colour << " | | |   <- src/" << t.where << "\n";
    }
    std::ostringstream extra;
    for (const auto& [key, line] : listed)
        extra << "  line " << line << ": | `" << key.first << "` | " << key.second << " |\n";

    EXPECT_TRUE(missing.str().empty()) << "logged by src/ but not in the tables of " << kGuide
                                       << " (add each row, with its meaning and what the operator does):\n"
                                       << missing.str();
    EXPECT_TRUE(extra.str().empty()) << "in the tables of " << kGuide
                                     << " but not logged by src/ with that colour (correct or remove):\n"
                                     << extra.str();
    EXPECT_TRUE(malformed.str().empty()) << "rows of " << kGuide << " that cannot be read:\n" << malformed.str();
}

}  // namespace
}  // namespace veldar::test
