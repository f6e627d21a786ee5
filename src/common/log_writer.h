// The three log operations of the module, working directly on the host's log
// writer: its display list (shown and freed by the host) and its log file
// (rotated here by date or by line count).
#pragma once

#include <string>

#include "veldar/host_records.h"

namespace veldar {

// Shown in red and written to the log file.
void LogError(TLogWriter* writer, const std::string& text);
// Shown in green and written to the log file.
void LogInfo(TLogWriter* writer, const std::string& text);
// Written to the log file only.
void LogToFile(TLogWriter* writer, const std::string& text);

// The module-wide writer for the few reports that have no writer of their own
// (a failed opening of a log file, a failed number check). Null drops them.
void SetDefaultLog(TLogWriter* writer);
TLogWriter* DefaultLog();
// Sets it to `writer` unless one is set already; true when this call set it.
bool SetDefaultLogOnce(TLogWriter* writer);

// The operations of the host's TLogFile. Callers hold the writer's FileLock.
namespace log_file {

// Starts a new current file: closes the old one, rotates its name, opens.
void Open(TLogFile* file);
// Rotates first in line-count mode, then writes the bytes, CR and LF.
void WriteLine(TLogFile* file, const std::string& line);

}  // namespace log_file

}  // namespace veldar
