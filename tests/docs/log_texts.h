// The texts of the log lines the module writes, read from its sources: every
// call of the log operations (LogError/LogInfo/LogToFile on a writer, Error/
// Info/ToFile on a worker's log) and the literals that reach it, through a
// format, a concatenation, a local, a parameter of the enclosing function or
// lambda (at its callers), or a field of a struct of texts (at its brace
// initialisers). Whatever is not a literal stands as "%s"; a call that gets no
// literal at all (a statement, an error text as it is) writes no fixed text.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace veldar::test {

enum class LogKind { Error, Info, ToFile };

struct SourceFile {
    std::string name;
    std::string text;
};

struct LogText {
    std::string text;  // UTF-8, as written in the sources
    LogKind kind;
    std::string where;  // "file:line" of the log call

    bool operator<(const LogText& o) const { return text != o.text ? text < o.text : kind < o.kind; }
};

// Every distinct (text, kind) with the first place it is logged.
std::set<LogText> ExtractLogTexts(const std::vector<SourceFile>& files);

// The .cpp and .h files under `root`, named relative to it, in name order.
std::vector<SourceFile> ReadSources(const std::string& root);

}  // namespace veldar::test
