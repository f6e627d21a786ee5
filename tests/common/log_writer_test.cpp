/*
 * Runs the log writer against real files in a temporary folder and checks what reaches the disk
 * and the display list. The fixture plays the host: it owns the records the writer points to and
 * installs a settable clock that decides stamps, dates and file names. A test picks a rotation
 * mode, opens the log or lets the first line do so, moves the clock between lines and compares the
 * results with exact text. The clock and the default writer are set outside the fixture, so set-up
 * and tear-down reset both.
 */
#include "common/log_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "common/worker_log.h"
#include "os/clock.h"
#include "os/lock.h"
#include "os/paths.h"
#include "os/text.h"
#include "support/platform.h"
#include "support/test_clock.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened reads as
// an empty string, so an empty result alone does not show that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The host's side of the log: writer, file object, display list and locks.
class LogTest : public ::testing::Test {
  protected:
    // The locks are initialised before the writer gets their addresses. CurrentDate points into
    // date_, so the writer's date changes show up there, and it starts on the clock's own day so
    // that daily mode has nothing to rotate yet.
    void SetUp() override {
        root_ = test::MakeTempDir("veldar_log_");
        SetDirectory(root_ / "logs");
        os::InitLock(&fileLock_);
        os::InitLock(&queueLock_);
        list_.Lock = &queueLock_;
        // A handle of zero or less stands for no open file throughout these tests.
        file_.Handle = -1;
        std::strcpy(date_, "20120628");
        file_.CurrentDate = date_;
        writer_.DisplayQueue = &list_;
        writer_.FileLock = &fileLock_;
        writer_.LogFile = &file_;
        clock_.Set(2012, 6, 28, 14, 5, 9, 250);
        os::SetClock(&clock_);
        // A default writer left by another test would receive this test's failure reports.
        SetDefaultLog(nullptr);
    }
    // The clock is taken out first because clock_ dies with the fixture. The log file is closed
    // before its folder is removed.
    void TearDown() override {
        os::SetClock(nullptr);
        SetDefaultLog(nullptr);
        if (file_.Handle > 0) os::CloseHandle(file_.Handle);
        // The list's memory belongs to the host side: each text is freed before the entry that
        // points to it, and the array of entries goes last.
        for (int i = 0; i < list_.Count; ++i) {
            std::free(list_.Entries[i]->Text);
            std::free(list_.Entries[i]);
        }
        std::free(list_.Entries);
        os::DestroyLock(&fileLock_);
        os::DestroyLock(&queueLock_);
        fs::remove_all(root_);
    }

    // Directory is a bare pointer into dirText_. Whoever changes dirText_ must set the pointer
    // again, since the string may move its characters.
    void SetDirectory(const fs::path& dir) {
        dirText_ = dir.string();
        file_.Directory = dirText_.c_str();
    }
    // In daily mode a change of date starts a new file; otherwise reaching maxLines does. With
    // fixedName the current file stays SmsService.log and the old one is renamed; without it each
    // file keeps the stamped name it was opened under.
    void Mode(bool daily, bool fixedName, int maxLines) {
        file_.Daily = daily;
        file_.FixedName = fixedName;
        file_.MaxLines = maxLines;
    }
    fs::path Dir() const { return dirText_; }
    // Maps each file name to its content, so comparing the size or the whole map also catches
    // unexpected extra files. The iterator throws if the folder does not exist.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> out;
        for (auto& e : fs::directory_iterator(Dir())) out[e.path().filename().string()] = ReadFile(e.path());
        return out;
    }
    // Copies the entries without taking queueLock_, so call it only while no thread is logging.
    std::vector<std::pair<int, std::string>> Queue() const {
        std::vector<std::pair<int, std::string>> out;
        for (int i = 0; i < list_.Count; ++i)
            out.emplace_back(list_.Entries[i]->Color, list_.Entries[i]->Text);
        return out;
    }

    fs::path root_;
    std::string dirText_;
    char date_[VELDAR_LOG_DATE_SIZE]{};
    TCriticalSection fileLock_{}, queueLock_{};
    TDisplayList list_{};
    TLogFile file_{};
    TLogWriter writer_{};
    test::TestClock clock_;
};

TEST_F(LogTest, DailyFixedNameMovesYesterdaysFileAtTheFirstCallAfterMidnight) {
    Mode(true, true, 0);
    clock_.Set(2012, 6, 28, 23, 59, 59, 500);
    log_file::Open(&file_);
    LogInfo(&writer_, "before");
    // The date now differs from date_, so the next line first moves SmsService.log to the name
    // with the old date, 20120628, and then starts a new SmsService.log.
    clock_.Set(2012, 6, 29, 0, 0, 1, 123);
    LogInfo(&writer_, "after");

    EXPECT_STREQ(date_, "20120629");
    auto files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["SmsService_20120628.log"], "[2012-06-28 23:59:59] before\r\n");
    EXPECT_EQ(files["SmsService.log"], "[2012-06-29 00:00:01] after\r\n");
    // The count starts again with the new file: "before" is no longer part of it.
    EXPECT_EQ(file_.LineCount, 1);
}

// The host names its log folder in code page 936, as all its texts: the file
// system gets that folder's own name, the host's file in it is the one
// written and rotated, and no second folder appears.
TEST_F(LogTest, ChineseFolderIsOneFolderOfThatName) {
    // SetDirectory would take the name from an fs::path, but the host hands over code page 936
    // bytes. The folder is therefore joined as bytes and the pointer is set again by hand.
    SetDirectory(root_);
    dirText_ = os::JoinPath(dirText_, GBK("日志"));
    file_.Directory = dirText_.c_str();
    Mode(true, true, 0);
    clock_.Set(2012, 6, 28, 23, 59, 59, 500);
    log_file::Open(&file_);
    LogInfo(&writer_, GBK("岚禾汇讯通道 before"));
    clock_.Set(2012, 6, 29, 0, 0, 1, 123);
    LogInfo(&writer_, "after");

    std::vector<fs::path> folders;
    for (auto& e : fs::directory_iterator(root_)) folders.push_back(e.path().filename());
    // Comparing the whole list fails both when the name is garbled and when a second folder turns
    // up beside the right one.
    ASSERT_EQ(folders, std::vector<fs::path>{fs::path(u8"日志")});
    std::map<fs::path, std::string> files;
    for (auto& e : fs::directory_iterator(root_ / fs::path(u8"日志"))) files[e.path().filename()] = ReadFile(e.path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[fs::path("SmsService_20120628.log")], "[2012-06-28 23:59:59] " + GBK("岚禾汇讯通道 before") + "\r\n");
    EXPECT_EQ(files[fs::path("SmsService.log")], "[2012-06-29 00:00:01] after\r\n");
    // The os functions take the same code page 936 bytes as the writer and must find the same
    // folder.
    EXPECT_TRUE(os::DirectoryExists(dirText_));
    EXPECT_TRUE(os::FileExists(os::JoinPath(dirText_, "SmsService.log")));
}

TEST_F(LogTest, DailyWithoutFixedNameStartsAFileNamedByTodayAndTime) {
    Mode(true, false, 0);
    clock_.Set(2012, 6, 28, 23, 59, 59, 500);
    log_file::Open(&file_);
    LogToFile(&writer_, "before");
    // MaxLines is 0 here, which would rotate before every line in line-count mode. That this line
    // joins the first file shows that daily mode does not go by the count.
    LogToFile(&writer_, "same day");
    clock_.Set(2012, 6, 29, 0, 0, 1, 123);
    LogToFile(&writer_, "after");

    EXPECT_STREQ(date_, "20120629");
    auto files = Files();
    ASSERT_EQ(files.size(), 2u);
    // The name is the moment of opening down to the millisecond: 23:59:59.500 gives 235959500.
    // This file is not renamed at midnight.
    EXPECT_EQ(files["SmsService_20120628235959500.log"],
              "[2012-06-28 23:59:59] before\r\n[2012-06-28 23:59:59] same day\r\n");
    EXPECT_EQ(files["SmsService_20120629000001123.log"], "[2012-06-29 00:00:01] after\r\n");
}

TEST_F(LogTest, LineCountModeStartsANewFileWithLine10001) {
    for (bool fixedName : {true, false}) {
        SCOPED_TRACE(fixedName ? "fixed name" : "stamped names");
        // The first pass has nothing to close. The second must release the file left by the first
        // before the folder is deleted.
        if (file_.Handle > 0) os::CloseHandle(file_.Handle);
        fs::remove_all(Dir());
        file_.Handle = -1;
        Mode(false, fixedName, 10000);
        clock_.Set(2012, 6, 28, 14, 5, 9, 250);
        // On the second pass LineCount still holds 1 from the first. The 10000 lines below fit
        // into one file only if opening sets the count back to zero.
        log_file::Open(&file_);
        for (int i = 0; i < 10000; ++i) LogToFile(&writer_, "line");
        // Reaching the limit does not rotate by itself; the check comes before the next line is
        // written.
        EXPECT_EQ(Files().size(), 1u);
        clock_.Set(2012, 6, 28, 15, 0, 0, 7);
        LogToFile(&writer_, "line 10001");

        auto files = Files();
        ASSERT_EQ(files.size(), 2u);
        // With a fixed name the full file gets the time it was moved, 15:00:00.007. With stamped
        // names it keeps the time it was opened, 14:05:09.250.
        const std::string first =
            fixedName ? "SmsService_20120628150000007.log" : "SmsService_20120628140509250.log";
        const std::string second = fixedName ? "SmsService.log" : "SmsService_20120628150000007.log";
        std::string full;
        for (int i = 0; i < 10000; ++i) full += "[2012-06-28 14:05:09] line\r\n";
        EXPECT_EQ(files[first], full);
        EXPECT_EQ(files[second], "[2012-06-28 15:00:00] line 10001\r\n");
        EXPECT_EQ(file_.LineCount, 1);
    }
}

TEST_F(LogTest, MaxLinesZeroOrLessStartsANewFileBeforeEveryLine) {
    for (int maxLines : {0, -5}) {
        for (bool fixedName : {true, false}) {
            SCOPED_TRACE(testing::Message() << "MaxLines " << maxLines << " fixed " << fixedName);
            if (file_.Handle > 0) os::CloseHandle(file_.Handle);
            fs::remove_all(Dir());
            file_.Handle = -1;
            // Open is not called in this test, so the count of the previous pass would otherwise
            // carry over. From zero, both 0 and -5 are already reached and the first line opens
            // the file itself.
            file_.LineCount = 0;
            Mode(false, fixedName, maxLines);
            clock_.Set(2012, 6, 28, 14, 5, 9, 1);
            LogToFile(&writer_, "one");
            // One millisecond changes the file name but not the stamp in the line, which ends at
            // seconds. Each rotation thus gets a name of its own.
            clock_.Advance(1);
            LogToFile(&writer_, "two");
            clock_.Advance(1);
            LogToFile(&writer_, "three");

            std::map<std::string, std::string> expected;
            // Fixed names show the time of the move: "one" is written at .001 and moved when "two"
            // arrives at .002. "three" is still in SmsService.log because no later line has pushed
            // it out.
            if (fixedName) {
                expected = {{"SmsService_20120628140509002.log", "[2012-06-28 14:05:09] one\r\n"},
                            {"SmsService_20120628140509003.log", "[2012-06-28 14:05:09] two\r\n"},
                            {"SmsService.log", "[2012-06-28 14:05:09] three\r\n"}};
            } else {
                expected = {{"SmsService_20120628140509001.log", "[2012-06-28 14:05:09] one\r\n"},
                            {"SmsService_20120628140509002.log", "[2012-06-28 14:05:09] two\r\n"},
                            {"SmsService_20120628140509003.log", "[2012-06-28 14:05:09] three\r\n"}};
            }
            EXPECT_EQ(Files(), expected);
        }
    }
}

// Three levels are missing and Open is never called, so the rotation before the first line has to
// create the whole path.
TEST_F(LogTest, MissingDirectoryIsCreatedAtTheNextOpening) {
    SetDirectory(root_ / "a" / "b" / "c");
    Mode(false, true, 100);
    file_.LineCount = 100;  // due for a new file
    LogInfo(&writer_, "first");
    EXPECT_FALSE(file_.OpenFailed);
    EXPECT_EQ(ReadFile(Dir() / "SmsService.log"), "[2012-06-28 14:05:09] first\r\n");
}

TEST_F(LogTest, KindsReachQueueAndFileByTheirKindAndCrLfCountsAsOneLine) {
    Mode(false, true, 100);
    log_file::Open(&file_);
    const std::string chinese = GBK("岚禾汇讯通道阻塞！");
    // The break inside the text adds a line on disk but not to LineCount: three calls give a count
    // of 3, though the file holds four lines.
    LogError(&writer_, "bad\r\nnews");
    LogInfo(&writer_, chinese);
    LogToFile(&writer_, "quiet");

    EXPECT_EQ(file_.LineCount, 3);
    EXPECT_EQ(ReadFile(Dir() / "SmsService.log"),
              "[2012-06-28 14:05:09] bad\r\nnews\r\n"
              "[2012-06-28 14:05:09] " +
                  chinese +
                  "\r\n"
                  "[2012-06-28 14:05:09] quiet\r\n");
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 2u);
    // A queue entry carries the stamp but not the closing CR LF that the file gets. The number is
    // the colour, 255 for errors and 32768 for information.
    EXPECT_EQ(queue[0], (std::pair<int, std::string>{255, "[2012-06-28 14:05:09] bad\r\nnews"}));
    EXPECT_EQ(queue[1], (std::pair<int, std::string>{32768, "[2012-06-28 14:05:09] " + chinese}));
}

// A worker's three helpers put its prefix in front and keep each kind's way:
// errors red, information green, file-only lines never shown.
TEST_F(LogTest, WorkerLogPutsItsPrefixInFrontOfEveryKind) {
    Mode(true, true, 0);
    log_file::Open(&file_);
    const std::string send = GBK("[岚禾汇讯通道7发送线程12]");
    const std::string receive = GBK("[岚禾汇讯通道0接收线程]");
    // The prefixes are checked on their own first, so a failure further down points to the helper
    // and not to the prefix text.
    ASSERT_EQ(SendThreadPrefix(7, 12), send);
    ASSERT_EQ(ReceiveThreadPrefix(0), receive);

    const WorkerLog sender(&writer_, SendThreadPrefix(7, 12));
    const WorkerLog receiver(&writer_, ReceiveThreadPrefix(0));
    // The percent sign must come out unchanged; it would not survive if the text were used as a
    // format string.
    const std::string text = GBK("连接SP数据库出错：100%");
    sender.Error(text);
    receiver.Info("up");
    sender.ToFile("quiet");
    // An empty text still gives a full line of stamp and prefix.
    receiver.ToFile("");

    const std::string stamp = "[2012-06-28 14:05:09] ";
    EXPECT_EQ(ReadFile(Dir() / "SmsService.log"), stamp + send + text + "\r\n" + stamp + receive + "up\r\n" +
                                                      stamp + send + "quiet\r\n" + stamp + receive + "\r\n");
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], (std::pair<int, std::string>{255, stamp + send + text}));
    EXPECT_EQ(queue[1], (std::pair<int, std::string>{32768, stamp + receive + "up"}));

    // without a writer nothing is written and nothing raises
    WorkerLog(nullptr, send).Error("lost");
    EXPECT_EQ(Queue().size(), 2u);
}

TEST_F(LogTest, QueueGrowsPastItsCapacityKeepingEveryEntryInOrder) {
    Mode(true, true, 0);
    log_file::Open(&file_);
    // The list starts with no entries and no capacity, so this covers the first allocation as well
    // as later growth.
    for (int i = 0; i < 100; ++i) LogInfo(&writer_, std::to_string(i));
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(queue[i].second, "[2012-06-28 14:05:09] " + std::to_string(i));
    EXPECT_GE(list_.Capacity, list_.Count);
}

// One failed opening must set OpenFailed and add exactly one report, whichever check asked for the
// file.
TEST_F(LogTest, UnopenableFileSetsOpenFailedAndReportsThroughDefaultLogOnce) {
    std::ofstream(root_ / "plain") << "x";
    SetDirectory(root_ / "plain" / "sub");  // below a file: cannot be created
    SetDefaultLog(&writer_);
    // Every mode rotates before the first line here; the report goes through
    // the same broken writer and must not ask for the opening again.
    struct Case {
        bool daily;
        int maxLines;
    };
    for (Case c : {Case{false, 0}, Case{false, 10}, Case{true, 0}}) {
        SCOPED_TRACE(testing::Message() << "daily " << c.daily << " MaxLines " << c.maxLines);
        Mode(c.daily, true, c.maxLines);
        file_.OpenFailed = 0;
        // A count equal to the limit makes the two line-count cases rotate at once. The daily case
        // rotates because the date set below is a day behind the clock.
        file_.LineCount = c.maxLines;
        std::strcpy(date_, "20120627");
        // The list is not emptied between cases, so each one looks only at the entries after this
        // position.
        const int before = list_.Count;
        LogInfo(&writer_, "lost");
        EXPECT_TRUE(file_.OpenFailed);
        EXPECT_LE(file_.Handle, 0);
        // The date check opens before the entry is queued, the line count after.
        const std::pair<int, std::string> report{
            255, "[2012-06-28 14:05:09] " + GBK("打开日志文件") + dirText_ + GBK("出错,无法记录日志")};
        const std::pair<int, std::string> lost{32768, "[2012-06-28 14:05:09] lost"};
        auto queue = Queue();
        // Exactly two new entries, the line and one report. A report that asked for the opening
        // again would add more.
        ASSERT_EQ(queue.size(), static_cast<size_t>(before + 2));
        EXPECT_EQ(queue[before], c.daily ? report : lost);
        EXPECT_EQ(queue[before + 1], c.daily ? lost : report);
    }
    // Without a default writer the report is dropped.
    SetDefaultLog(nullptr);
    Mode(false, true, 0);
    const int before = list_.Count;
    // A file-only line adds nothing to the queue itself, so an unchanged count means that no
    // report arrived either.
    LogToFile(&writer_, "lost too");
    EXPECT_EQ(list_.Count, before);
}

TEST_F(LogTest, FileHeldByAnotherOpenerCannotBeOpened) {
    Mode(false, false, 0);
    ASSERT_TRUE(os::ForceDirectories(Dir().string()));
    // The writer names its file after the clock, 14:05:09.250, so the test can take that very file
    // first. The folder must exist before it can.
    std::int32_t other = os::OpenAppendExclusive((Dir() / "SmsService_20120628140509250.log").string());
    ASSERT_GT(other, 0);
    LogToFile(&writer_, "lost");
    EXPECT_TRUE(file_.OpenFailed);
    EXPECT_LE(file_.Handle, 0);
    // Released before reading, so that the check of the content does not meet the exclusive
    // opening.
    os::CloseHandle(other);
    EXPECT_EQ(ReadFile(Dir() / "SmsService_20120628140509250.log"), "");
}

TEST_F(LogTest, ExistingArchiveIsNeverOverwritten) {
    Mode(true, true, 0);
    ASSERT_TRUE(os::ForceDirectories(Dir().string()));
    std::ofstream(Dir() / "SmsService_20120627.log", std::ios::binary) << "older\r\n";
    std::ofstream(Dir() / "SmsService.log", std::ios::binary) << "yesterday\r\n";
    std::strcpy(date_, "20120627");
    // The date is a day behind, so this line wants to move SmsService.log to
    // SmsService_20120627.log, which is taken. The move is given up and the line is appended to
    // the current file, leaving both older texts intact.
    LogToFile(&writer_, "today");
    auto files = Files();
    EXPECT_EQ(files["SmsService_20120627.log"], "older\r\n");
    EXPECT_EQ(files["SmsService.log"], "yesterday\r\n[2012-06-28 14:05:09] today\r\n");
}

TEST_F(LogTest, MissingPartsOfTheWriterAreIgnored) {
    LogError(nullptr, "x");
    LogInfo(nullptr, "x");
    LogToFile(nullptr, "x");
    log_file::Open(nullptr);
    log_file::WriteLine(nullptr, "x");

    // This writer has neither locks nor a file. Its error is still shown, while its file-only line
    // has nowhere to go and is dropped.
    TLogWriter queueOnly{};
    queueOnly.DisplayQueue = &list_;
    LogError(&queueOnly, "shown");
    LogToFile(&queueOnly, "nowhere");
    ASSERT_EQ(list_.Count, 1);
    EXPECT_EQ(Queue()[0].second, "[2012-06-28 14:05:09] shown");

    TLogWriter fileOnly{};
    fileOnly.LogFile = &file_;
    Mode(false, true, 10);
    file_.Directory = nullptr;  // the empty folder cannot be created
    // The count has reached the limit, so the next line must try to open a file and fail.
    file_.LineCount = 10;
    LogInfo(&fileOnly, "x");
    EXPECT_TRUE(file_.OpenFailed);
    // The failure adds nothing to the list: this writer has no queue, and set-up cleared the
    // default writer that would take the report.
    EXPECT_EQ(list_.Count, 1);
}

TEST_F(LogTest, ConcurrentLoggingLosesAndInterleavesNoLine) {
    Mode(false, false, 500);
    clock_.SetStep(1);  // every reading a millisecond later: rotations get distinct names
    log_file::Open(&file_);
    // 8 threads with 1500 lines each give 12000 lines, so at 500 per file the log must rotate many
    // times while the threads compete.
    constexpr int kThreads = 8, kLines = 1500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) {
                // The text names its thread and line, and the tail of 0 to 36 marks varies with
                // the line number. A cut or mixed line then fails the comparison below.
                std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i) +
                                   std::string(static_cast<size_t>(i % 37), '#');
                if (i % 2) {
                    LogInfo(&writer_, text);
                } else {
                    LogToFile(&writer_, text);
                }
            }
        });
    }
    // The files and the list are read without locks, so every thread has to be finished first.
    for (auto& th : threads) th.join();

    std::set<std::pair<int, int>> seen;
    size_t lines = 0;
    for (auto& [name, content] : Files()) {
        size_t start = 0, lineCount = 0;
        while (start < content.size()) {
            size_t end = content.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << name;
            std::string line = content.substr(start, end - start);
            start = end + 2;
            ++lines, ++lineCount;
            int t = -1, i = -1, used = 0;
            // The stamp "[2012-06-28 14:05:09] " is 22 characters long, with "] " at index 20. The
            // size is tested first so that the indexes below stay inside the line.
            ASSERT_EQ(line.size() > 22 && line[0] == '[' && line.substr(20, 2) == "] ", true) << line;
            // %n stores how many characters were read and is not counted in the result, hence 2.
            // What follows that point must be the tail of marks.
            ASSERT_EQ(std::sscanf(line.c_str() + 22, "thread %d line %d%n", &t, &i, &used), 2) << line;
            EXPECT_EQ(line.substr(22 + static_cast<size_t>(used)),
                      std::string(static_cast<size_t>(i % 37), '#'))
                << line;
            // insert reports false for a pair already present, which catches a line written twice.
            EXPECT_TRUE(seen.insert({t, i}).second) << line;
        }
        EXPECT_LE(lineCount, 500u) << name;
    }
    EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
    // Only the odd i go to the display: 750 for each of 8 threads, 6000 in all.
    EXPECT_EQ(list_.Count, kThreads * kLines / 2);
}

TEST(DefaultLog, SetOnceKeepsTheFirstWriter) {
    TLogWriter a{}, b{};
    SetDefaultLog(nullptr);
    // A null writer is refused and does not use up the single chance, so the next call still
    // succeeds.
    EXPECT_FALSE(SetDefaultLogOnce(nullptr));
    EXPECT_TRUE(SetDefaultLogOnce(&a));
    EXPECT_FALSE(SetDefaultLogOnce(&b));
    EXPECT_EQ(DefaultLog(), &a);
    // The writers are locals of this test, so the default must not keep pointing to one after it
    // returns.
    SetDefaultLog(nullptr);
    EXPECT_EQ(DefaultLog(), nullptr);
}

}  // namespace
}  // namespace veldar
