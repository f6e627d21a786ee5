#include "common/log_writer.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/format.h"
#include "os/clock.h"
#include "os/lock.h"
#include "os/paths.h"
#include "os/text.h"

namespace veldar {
namespace {

constexpr std::int32_t kInvalidHandle = -1;

std::atomic<TLogWriter*> defaultLog{nullptr};

// The file whose failed opening this thread is reporting right now. When the
// report goes through the same writer, its own date check or line count would
// ask for that opening again, without end.
thread_local TLogFile* reportingFile = nullptr;

std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string Stamp(const os::DateTime& now) {
    return FormatDateTime("[yyyy-mm-dd hh:nn:ss] ", now);
}

void ReportOpenFailure(TLogFile* file, const std::string& directory) {
    TLogWriter* writer = DefaultLog();
    if (!writer) return;
    TLogFile* outer = reportingFile;
    reportingFile = file;
    LogError(writer, GBK("打开日志文件") + directory + GBK("出错,无法记录日志"));
    reportingFile = outer;
}

void DateCheck(TLogFile* file, const os::DateTime& now) {
    if (!file->Daily || !file->CurrentDate) return;
    std::string today = FormatDateTime("yyyymmdd", now);
    if (today == file->CurrentDate) return;
    log_file::Open(file);
    std::memcpy(file->CurrentDate, today.c_str(), VELDAR_LOG_DATE_SIZE - 1);
    file->CurrentDate[VELDAR_LOG_DATE_SIZE - 1] = '\0';
}

void Enqueue(TDisplayList* list, std::int32_t color, const std::string& text) {
    if (!list) return;
    auto* entry = static_cast<TLogContent*>(std::malloc(sizeof(TLogContent)));
    if (!entry) return;
    entry->Header = nullptr;
    entry->Color = color;
    entry->Text = static_cast<char*>(std::malloc(text.size() + 1));
    if (!entry->Text) {
        std::free(entry);
        return;
    }
    std::memcpy(entry->Text, text.c_str(), text.size() + 1);

    os::LockGuard guard(list->Lock);
    std::int32_t capacity = list->Entries ? list->Capacity : 0;
    if (list->Count < 0) list->Count = 0;
    if (list->Count >= capacity) {
        if (capacity > INT32_MAX / 2) capacity = INT32_MAX / 2;
        std::int32_t grown = capacity < 16 ? 16 : capacity * 2;
        void* more = std::realloc(list->Entries, static_cast<std::size_t>(grown) * sizeof(TLogContent*));
        if (!more || grown <= list->Count) {
            if (more) list->Entries = static_cast<TLogContent**>(more);
            std::free(entry->Text);
            std::free(entry);
            return;
        }
        list->Entries = static_cast<TLogContent**>(more);
        list->Capacity = grown;
    }
    list->Entries[list->Count++] = entry;
}

void Shown(TLogWriter* writer, std::int32_t color, const std::string& text) {
    if (!writer) return;
    try {
        os::DateTime now = os::LocalNow();
        if (writer->LogFile) {
            os::LockGuard guard(writer->FileLock);
            DateCheck(writer->LogFile, now);
        }
        std::string line = Stamp(now) + text;
        // the queue's lock is taken only while FileLock is not held
        Enqueue(writer->DisplayQueue, color, line);
        if (writer->LogFile) {
            os::LockGuard guard(writer->FileLock);
            log_file::WriteLine(writer->LogFile, line);
        }
    } catch (...) {
        // logging never raises to its caller
    }
}

}  // namespace

void LogError(TLogWriter* writer, const std::string& text) {
    Shown(writer, VELDAR_COLOR_ERROR, text);
}

void LogInfo(TLogWriter* writer, const std::string& text) {
    Shown(writer, VELDAR_COLOR_INFO, text);
}

void LogToFile(TLogWriter* writer, const std::string& text) {
    if (!writer || !writer->LogFile) return;
    try {
        os::DateTime now = os::LocalNow();
        os::LockGuard guard(writer->FileLock);
        DateCheck(writer->LogFile, now);
        log_file::WriteLine(writer->LogFile, Stamp(now) + text);
    } catch (...) {
        // logging never raises to its caller
    }
}

void SetDefaultLog(TLogWriter* writer) {
    defaultLog.store(writer, std::memory_order_release);
}

TLogWriter* DefaultLog() {
    return defaultLog.load(std::memory_order_acquire);
}

bool SetDefaultLogOnce(TLogWriter* writer) {
    if (!writer) return false;
    TLogWriter* expected = nullptr;
    return defaultLog.compare_exchange_strong(expected, writer, std::memory_order_acq_rel);
}

namespace log_file {

void Open(TLogFile* file) {
    if (!file || reportingFile == file) return;
    if (file->Handle > 0) os::CloseHandle(file->Handle);
    file->Handle = kInvalidHandle;
    // Reset before the folder test too: after a failure the next attempt then
    // waits for the next rotation instead of coming with every line.
    file->LineCount = 0;

    const std::string directory = Text(file->Directory);
    if (!os::DirectoryExists(directory) && !os::ForceDirectories(directory)) {
        file->OpenFailed = 1;
        ReportOpenFailure(file, directory);
        return;
    }

    const os::DateTime now = os::LocalNow();
    const std::string prefix = directory + os::kPathSeparator;
    const std::string stamped =
        prefix + "SmsService_" + FormatDateTime("yyyymmdd", now) + FormatDateTime("hhnnsszzz", now) + ".log";
    std::string target;
    if (file->FixedName) {
        target = prefix + "SmsService.log";
        std::string archive =
            file->Daily ? prefix + "SmsService_" + Text(file->CurrentDate) + ".log" : stamped;
        // An archive of that name is never overwritten: the rename counts as
        // failed and the old lines stay in the current file.
        if (os::FileExists(target) && !os::FileExists(archive)) os::RenameFile(target, archive);
    } else {
        target = stamped;
    }

    std::int32_t handle = os::OpenAppendExclusive(target);
    if (handle > 0) {
        file->Handle = handle;
        return;
    }
    if (handle == 0) os::CloseHandle(handle);
    file->Handle = kInvalidHandle;
    file->OpenFailed = 1;
    ReportOpenFailure(file, directory);
}

void WriteLine(TLogFile* file, const std::string& line) {
    if (!file) return;
    if (!file->Daily && file->LineCount >= file->MaxLines) Open(file);
    if (file->Handle > 0) {
        static const char cr = 13, lf = 10;
        // failed writes are ignored: the line is lost, the count still grows
        os::WriteHandle(file->Handle, line.data(), line.size());
        os::WriteHandle(file->Handle, &cr, 1);
        os::WriteHandle(file->Handle, &lf, 1);
    }
    if (file->LineCount < INT32_MAX) ++file->LineCount;
}

}  // namespace log_file
}  // namespace veldar
