/*
 * Builds the bracketed prefixes from the pipe number and, for senders, the thread number, and puts
 * the stored prefix in front of each text before the writer gets it.
 */
#include "common/worker_log.h"

#include "common/format.h"
#include "common/log_writer.h"
#include "os/text.h"

namespace veldar {

std::string SendThreadPrefix(int pipeNo, int threadNo) {
    return Format(GBK("[岚禾汇讯通道%d发送线程%d]"), pipeNo, threadNo);
}

std::string ReceiveThreadPrefix(int pipeNo) {
    return Format(GBK("[岚禾汇讯通道%d接收线程]"), pipeNo);
}

void WorkerLog::Error(const std::string& text) const {
    LogError(writer_, prefix_ + text);
}

void WorkerLog::Info(const std::string& text) const {
    LogInfo(writer_, prefix_ + text);
}

void WorkerLog::ToFile(const std::string& text) const {
    LogToFile(writer_, prefix_ + text);
}

}  // namespace veldar
