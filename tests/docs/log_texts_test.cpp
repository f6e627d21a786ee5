// What the log-text reader finds in small sources written the ways the
// module's sources log.
#include "docs/log_texts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veldar::test {
namespace {

using Found = std::vector<std::pair<std::string, LogKind>>;

// Feeds the extractor a single in-memory file and drops the places, so a case states just texts
// and kinds. The set is walked in the order of LogText's operator<, which makes the result sorted
// by text and then kind, whatever the order of the calls in the source.
Found Extract(const std::string& source) {
    Found found;
    for (const LogText& t : ExtractLogTexts({{"f.cpp", source}})) found.emplace_back(t.text, t.kind);
    return found;
}

// The comparison is by position, so expected has to be sorted by the bytes of the text, not by the
// order of logging. In the first case 丙 (E4 B8 99) comes before 乙 (E4 B9 99) and 甲 (E7 94 B2),
// although 甲 is logged first.
struct Case {
    const char* name;
    const char* source;
    Found expected;  // in (text, kind) order
};

// The sources are plain strings that no compiler sees, so undeclared names such as e or number do
// no harm. The whole result is compared, which makes a literal left out of expected a check too:
// "delete from t", "[前缀]" and the message box texts must not come back.
const Case kCases[] = {
    {"literals and their kinds",
     R"(void F(TLogWriter* w) {
          LogError(w, GBK("甲"));
          LogInfo(w, "乙");
          veldar::LogToFile(w, GBK("丙"
                                   "丁"));
        })",
     {{"丙丁", LogKind::ToFile}, {"乙", LogKind::Info}, {"甲", LogKind::Error}}},
    {"formats and concatenations on a worker's log",
     R"(void T::Run() {
          log_.Error(Format(GBK("出错：%s"), e.what()));
          log_.Info(GBK("号码:") + number + GBK("无效"));
          log_.ToFile(os::Utf8ToCp936("转换") + std::string(" 之后"));
        })",
     {{"出错：%s", LogKind::Error}, {"号码:%s无效", LogKind::Info}, {"转换 之后", LogKind::ToFile}}},
    {"a local of the function, a member assigned elsewhere in the file",
     R"(void A() {
          const std::string text = Format(GBK("查询出错：%s"), x);
          LogToFile(log, text);
        }
        void B() { batch_ = GBK("批次出错"); }
        void C() { log_.ToFile(batch_); })",
     {{"批次出错", LogKind::ToFile}, {"查询出错：%s", LogKind::ToFile}}},
    {"a local filled by the function it is handed to; a statement's constant is not a text",
     R"(void T::Take(std::string& error) { error = Format(GBK("读取出错: %s"), e.what()); }
        void T::Batch() {
          std::string error;
          Take(error);
          if (bad) error = GBK("批次中断");
          log_.ToFile(error);
          std::string statement = kDelete;
          LogToFile(log, statement);
        }
        const char* const kDelete = "delete from t";)",
     {{"批次中断", LogKind::ToFile}, {"读取出错: %s", LogKind::ToFile}}},
    {"a parameter: what the callers pass in its place; a statement writes no text",
     R"(void T::Failed(const std::exception& e, const std::string& text, const std::string& statement) {
          log_.Error(text);
          LogToFile(log_.Writer(), statement);
        }
        void T::Send() { Failed(e, Format(GBK("发送失败: %s."), e.what()), insert.Describe()); }
        void T::Other() { Failed(e, GBK("归档失败"), query.Describe()); })",
     {{"发送失败: %s.", LogKind::Error}, {"归档失败", LogKind::Error}}},
    {"a parameter of a named lambda",
     R"(void D() {
          auto report = [&](const std::string& text) {
            Box(text);
            LogToFile(log, text);
          };
          report(Format(GBK("更新出错：%s"), e.what()));
        })",
     {{"更新出错：%s", LogKind::ToFile}}},
    {"fields of a struct of texts, by their place in its initialisers",
     R"(struct Texts {
          std::string connecting, failed;
          std::string quiet;
        };
        bool Connect(const WorkerLog& log, const Texts& texts) {
          log.Info(texts.connecting);
          log.Error(Format(texts.failed, e.what()));
          if (!texts.quiet.empty()) log.ToFile(Format(texts.quiet, e.what()));
        }
        const Texts& P() {
          static const Texts* t = new Texts{GBK("开始连接..."), GBK("连接出错：%s"), {}};
          return *t;
        })",
     {{"开始连接...", LogKind::Info}, {"连接出错：%s", LogKind::Error}}},
    {"comments, declarations, other calls and the log operations themselves",
     R"(// LogError(w, GBK("注释"));
        /* log_.Info("块注释"); */
        void LogError(TLogWriter* writer, const std::string& text);
        void WorkerLog::Error(const std::string& text) const { LogError(writer_, GBK("[前缀]") + text); }
        void G() {
          ShowMessageBox(GBK("不是日志"), "提示");
          log_.Error(GBK("括号(内), 逗号"));
          LogError(log_.Writer(), e.what());
        })",
     {{"括号(内), 逗号", LogKind::Error}}},
};

// EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's name
// tells which one it was.
TEST(LogTexts, FoundWhereverTheSourcesLogThem) {
    for (const Case& c : kCases) EXPECT_EQ(Extract(c.source), c.expected) << c.name;
}

// LogText's operator< ignores the place, so equal text and kind from two files are one element of
// the set, and its place must be the one met first.
TEST(LogTexts, EachTextAndKindOnceWithTheFirstPlace) {
    const std::set<LogText> found = ExtractLogTexts({{"a.cpp", "void A() {\n  log_.Info(GBK(\"退出\"));\n}"},
                                                     {"b.cpp", "void B() {\n\n  log_.Info(GBK(\"退出\"));\n"
                                                               "  log_.Error(GBK(\"退出\"));\n}"}});
    // Three calls give two entries, since the two Info calls are one. A smaller set must stop the
    // test here, because the lines below dereference its first two elements.
    ASSERT_EQ(found.size(), 2u);
    // With equal texts the kind decides, and Error is declared before Info in LogKind.
    const LogText& error = *found.begin();
    const LogText& info = *std::next(found.begin());
    EXPECT_EQ(error.kind, LogKind::Error);
    EXPECT_EQ(error.where, "b.cpp:4");
    EXPECT_EQ(info.kind, LogKind::Info);
    // The first file given keeps the place, so b.cpp:3 must not replace it.
    EXPECT_EQ(info.where, "a.cpp:2");
}

}  // namespace
}  // namespace veldar::test
