// Loading and saving QORN.ini with many pipes: the time of 2,000 and of
// 20,000 pipes side by side. Linear work gives a ratio near 10.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/encrypt.h"
#include "config/untQORNConfig.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file of `pipes` sections with every key the store writes.
void WriteIni(const fs::path& path, int pipes) {
    // The stream closes when the function returns, so the whole file is on hand before the caller
    // starts to time the load. Binary mode keeps the written \r\n pairs as they are.
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < pipes; ++i) {
        // The index makes each section distinct: i = 7 gives [PipeSet7], PipeNO=7, pipe7 and the
        // data source gw7, so no two enciphered connection strings come from the same text.
        out << "[PipeSet" << i << "]\r\nPipeNO=" << i << "\r\nPipeName=pipe" << i << "\r\nConnStr="
            << veldar::TEncrypt::EncipherConnStr("Provider=MSDAORA.1;Data Source=gw" + std::to_string(i) +
                                                 ";User ID=sms;Password=secret")
            << "\r\nUseSend=1\r\nUseReceive=1\r\nProcessFail=0\r\nSendThreadCnt=2\r\nUseLong=5\r\n"
               "SendMobile=1\r\nSendUnicome=1\r\nSendTelecom=1\r\nQueueLength=1000\r\nFetchCnt=500\r\n"
               "FetchSep=60\r\nVersion=1\r\nMonthMax=0\r\nTimeOut=10\r\nSubCnt=5\r\nSendId=sender\r\n"
               "XTBS=mark\r\nUseWarn=0\r\nJamWarnPhone=\r\nJamWarnContext=jam\r\nJamWarnPipe=\r\n";
    }
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Figures {
    double load = 0, save = 0;
};

// Writing the input happens before the clock starts. The constructor does the load, and Save is
// timed on the same object, unchanged since. A wrong pipe count is only reported on stderr; the
// figures are still returned.
Figures Measure(const fs::path& dir, int pipes) {
    const fs::path path = dir / ("QORN_" + std::to_string(pipes) + ".ini");
    WriteIni(path, pipes);
    Figures f;
    auto start = Clock::now();
    veldar::TVELDARConfig config(path.string());
    f.load = Seconds(start);
    if (config.Pipes().Count() != pipes)
        std::fprintf(stderr, "loaded %d of %d pipes\n", config.Pipes().Count(), pipes);
    start = Clock::now();
    config.Save();
    f.save = Seconds(start);
    return f;
}

}  // namespace

int main() {
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/veldar_config_bench_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    const Figures small = Measure(dir, 2000);
    const Figures large = Measure(dir, 20000);
    // The ratio is large over small: 0.1 s and 1.0 s print 10.0, while quadratic work would come
    // near 100.
    std::printf("%-22s %12s %12s %8s\n", "QORN.ini", "2,000 pipes", "20,000 pipes", "ratio");
    std::printf("%-22s %10.3f s %10.3f s %8.1f\n", "load", small.load, large.load, large.load / small.load);
    std::printf("%-22s %10.3f s %10.3f s %8.1f\n", "save", small.save, large.save, large.save / small.save);
    fs::remove_all(dir);
    return 0;
}
