// The log of one worker thread: every line it writes goes to the host's log
// writer behind the prefix that names the worker, built once.
//
//   WorkerLog log(ctx->Log, SendThreadPrefix(pipeNo, threadNo));
//   log.Error(Format(GBK("发送短信失败: %s."), e.what()));
//
// Lines that carry a prefix of their own go to the writer directly
// (LogError(log.Writer(), ...)).
#pragma once

#include <string>

#include "veldar/host_records.h"

namespace veldar {

// "[岚禾汇讯通道<pipe>发送线程<thread>]"
std::string SendThreadPrefix(int pipeNo, int threadNo);
// "[岚禾汇讯通道<pipe>接收线程]"
std::string ReceiveThreadPrefix(int pipeNo);

class WorkerLog {
  public:
    WorkerLog(TLogWriter* writer, std::string prefix) : writer_(writer), prefix_(std::move(prefix)) {}

    // Shown in red and written to the log file.
    void Error(const std::string& text) const;
    // Shown in green and written to the log file.
    void Info(const std::string& text) const;
    // Written to the log file only.
    void ToFile(const std::string& text) const;

    TLogWriter* Writer() const { return writer_; }

  private:
    TLogWriter* writer_;
    std::string prefix_;
};

}  // namespace veldar
