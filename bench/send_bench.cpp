// Parts per second and client CPU of the send side on the stand: a fixed
// batch sent through the module's exports with one pipe of 1, 4 and 8 send
// threads, against a plain program written directly on ODBC that does the
// same work (splits each claimed message by the module's rules, runs the same
// statements) with as many threads, each with its own platform and gateway
// connection and each statement prepared once per connection. The
// runs are interleaved (module and plain loop at each thread count, which goes
// first alternating, then the next count, then the next repetition) and
// summed up as min / median / max.
//
//   send_bench [MESSAGES [REPETITIONS [THREADS]]]   (default 20000 messages, a
//                         third of them in 3 parts; 3 repetitions; THREADS runs
//                         that count alone, for a profile of one thread)
//
// Every run has fresh private databases. The stand is started when it is not
// running. Not part of ctest.
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ado/ado.h"
#include "common/format.h"
#include "common/sms_text.h"
#include "host/module_state.h"
#include "host_record_builder.h"
#include "measure.h"
#include "os/clock.h"
#include "plain_odbc.h"
#include "send/gateway_insert.h"
#include "support/stand_database.h"
#include "support/stand_env.h"
#include "veldar/exports.h"

namespace {

using namespace veldar;
using bench::Of;
using bench::Spread;
using test::StandDatabase;
using Clock = std::chrono::steady_clock;

constexpr int kPipeNo = 7;
constexpr int kFetchCnt = 500;
constexpr const char* kSendId = "sender";
constexpr const char* kXtbs = "mark";

struct Batch {
    int messages = 0;
    int split = 0;  // messages of 3 parts
    int Parts() const { return messages - split + 3 * split; }
};

// Every third message is 150 characters (3 parts under the default rules),
// the others 40 (one part); the carriers take turns in runs of three, so each
// carrier gets long and short messages alike.
void Seed(StandDatabase& platform, const Batch& batch) {
    platform.Exec(
        "insert into tsms_send (l_serialno, c_mobile, c_content) "
        "select sendsms_id.nextval, "
        "concat(case mod(floor(seq / 3), 3) when 0 then '138' when 1 then '130' else '133' end, "
        "lpad(seq, 8, '0')), "
        "case when mod(seq, 3) = 0 then rpad(concat('bench message ', seq, ' '), 150, 'x') "
        "else rpad(concat('bench message ', seq, ' '), 40, 'y') end "
        "from seq_1_to_" +
        std::to_string(batch.messages));
    platform.Exec("analyze table tsms_send");
}

struct ProcMemory {
    long hwmKb = 0;
    long rssKb = 0;
};

ProcMemory ReadMemory() {
    ProcMemory m;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) m.hwmKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
    }
    return m;
}

// The same for two runs exactly when they queued the same phone and text
// pairs (serials and times aside).
std::string QueueSum(StandDatabase& gateway) {
    return gateway.Scalar("select concat(count(*), ':', sum(crc32(concat(phone, '|', msg)))) from tb_queue");
}

std::string UniqueName(const std::string& base) {
    return "bench_" + base + "_" + std::to_string(::getpid());
}

struct Result {
    double seconds = 0;
    double cpuSeconds = 0;      // user and system time of the whole process during the run
    double startupSeconds = 0;  // module runs: until the start-up had built every thread
    // module runs: the parts sent after the start-up had ended, and their seconds
    std::int64_t steadyParts = 0;
    double steadySeconds = 0;
    std::int64_t queued = 0;
    std::int64_t archived = 0;
    std::int64_t counted = -1;  // GetVELDARSendCount, module runs only
    std::string queueSum;       // over phone and text of every tb_queue row
    long rssBeforeKb = 0;
    long rssPeakKb = 0;
    bool ok = false;
    std::string problem;
};

double PartsPerSecond(const Result& r, const Batch& batch) {
    return r.seconds > 0 ? batch.Parts() / r.seconds : 0;
}

// Module runs: every thread at work, the start-up's pauses left out.
double SteadyPartsPerSecond(const Result& r) {
    return r.steadySeconds > 0 ? static_cast<double>(r.steadyParts) / r.steadySeconds : 0;
}

double CpuPerThousandParts(const Result& r, const Batch& batch) {
    return r.cpuSeconds * 1000.0 / batch.Parts();
}

host_tool::HostSettings Settings(const std::string& platformConn, const std::string& logDir) {
    host_tool::HostSettings s = host_tool::DefaultSettings();
    s.platformConnection = platformConn;
    s.logDirectory = logDir;
    s.adverts.clear();  // texts go out as seeded, in both kinds of run
    return s;
}

std::string LogDir(const std::string& tag) {
    std::string dir = (std::filesystem::temp_directory_path() / UniqueName("log_" + tag)).string();
    std::filesystem::remove_all(dir);
    return dir;
}

// How often a run is looked at.
constexpr std::chrono::milliseconds kLook{2};

template <typename Pred>
bool WaitFor(Pred done, std::chrono::seconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

Result RunModule(const Batch& batch, int threads) {
    Result r;
    const std::string tag = "m" + std::to_string(threads);
    StandDatabase platform(UniqueName("p" + tag), {"platform.sql"}, "MSDAORA.1");
    StandDatabase gateway(UniqueName("g" + tag),
                          {"gateway_queue.sql", "gateway_13.sql", "gateway_oracle.sql"}, "MSDAORA.1");
    Seed(platform, batch);

    const std::string logDir = LogDir(tag);
    host_tool::HostRecords records(Settings(platform.ConnStr(), logDir));
    records.OpenPlatform();
    host::ModuleLoad();
    host::Pipes().Clear();
    TVELDARItem& pipe = host::Pipes().Add();
    pipe.PipeNo = kPipeNo;
    pipe.PipeName = "bench";
    pipe.ConnStr = gateway.ConnStr();
    pipe.UseSend = true;
    pipe.SendThreadCnt = threads;
    pipe.SendMobile = pipe.SendUnicome = pipe.SendTelecom = true;
    pipe.FetchCnt = kFetchCnt;
    pipe.FetchSep = 60;
    pipe.QueueLength = 0;  // no ceiling: nothing drains the queue here
    pipe.SendId = kSendId;
    pipe.XTBS = kXtbs;
    pipe.TimeOut = 10;
    pipe.SubCnt = 5;

    r.rssBeforeKb = r.rssPeakKb = ReadMemory().rssKb;
    const double cpuStart = bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    StartVELDARSendThread(records.Context());
    bool startFreed = false;
    std::int64_t waiting = batch.messages;
    auto lastProgress = Clock::now();
    std::int64_t lastWaiting = waiting;
    // Looked at every 2 ms, so that the start-up's end and the last archive
    // are seen within that of when they come (the plain loop's end is its
    // threads' join); the memory every 20 ms, and the count of waiting
    // messages every 100 ms until every part has gone out, then at every look.
    for (int polls = 1; waiting > 0; ++polls) {
        std::this_thread::sleep_for(kLook);
        if (polls % 10 == 0) r.rssPeakKb = std::max(r.rssPeakKb, ReadMemory().rssKb);
        if (!startFreed && !VELDARSendThreadIsStarting()) {
            r.startupSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            // the module's own count: no statement between the clock and the figure
            r.steadyParts = batch.Parts() - GetVELDARSendCount();
            FreeVELDARSendThreadStartingThread();
            startFreed = true;
        }
        if (polls % 50 != 0 && GetVELDARSendCount() < batch.Parts()) continue;
        waiting = platform.Count("select count(*) from tsms_send");
        if (waiting != lastWaiting) {
            lastWaiting = waiting;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > std::chrono::seconds(120)) {
            r.problem = "no progress for 120 s with " + std::to_string(waiting) + " messages waiting";
            break;
        }
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.cpuSeconds = bench::ProcessCpuSeconds() - cpuStart;
    if (startFreed) r.steadySeconds = r.seconds - r.startupSeconds;

    // A stop reaches only the threads built so far, so the start-up ends first.
    if (!startFreed) {
        // the batch was done before every thread was built
        WaitFor([] { return !VELDARSendThreadIsStarting(); }, std::chrono::seconds(30));
        r.startupSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        FreeVELDARSendThreadStartingThread();
    }
    StopVELDARSendThread();
    if (!WaitFor([] { return !VELDARSendThreadIsRun(); }, std::chrono::seconds(30)) && r.problem.empty())
        r.problem = "a send thread still runs 30 s after the stop";
    r.counted = GetVELDARSendCount();
    FreeVELDARSendThread();
    host::ModuleUnload();

    r.queued = gateway.Count("select count(*) from tb_queue");
    r.queueSum = QueueSum(gateway);
    r.archived = platform.Count("select count(*) from tsms_send_archive");
    std::filesystem::remove_all(logDir);
    r.ok = r.problem.empty() && r.queued == batch.Parts() && r.archived == batch.Parts() &&
           r.counted == batch.Parts();
    return r;
}

// The baseline, written directly on ODBC: handles, statements prepared once
// and parameters bound once to buffers that each execution refills.
namespace plain {

using bench::Check;

// A text parameter's buffer; Set refills it before an execution.
struct Text {
    char buffer[4096] = {0};
    SQLLEN length = 0;
    void Set(std::string_view v) {
        std::memcpy(buffer, v.data(), v.size());
        length = static_cast<SQLLEN>(v.size());
    }
};

struct Statement {
    SQLHSTMT handle = nullptr;
    Statement(bench::OdbcConnection& c, const std::string& sql) {
        SQLAllocHandle(SQL_HANDLE_STMT, c.Dbc(), &handle);
        Check(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
              SQL_HANDLE_STMT, handle, "SQLPrepare");
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
    void Bind(SQLUSMALLINT n, Text& t) {
        Check(SQLBindParameter(handle, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof t.buffer - 1, 0,
                               t.buffer, sizeof t.buffer, &t.length),
              SQL_HANDLE_STMT, handle, "SQLBindParameter");
    }
    void Bind(SQLUSMALLINT n, std::int64_t& v) {
        Check(SQLBindParameter(handle, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &v, 0, nullptr),
              SQL_HANDLE_STMT, handle, "SQLBindParameter");
    }
    void Execute() { Check(SQLExecute(handle), SQL_HANDLE_STMT, handle, "SQLExecute"); }
    // A statement with rows is closed; a call is read to its last result; an
    // insert leaves nothing open before its next execution.
    void Close() { SQLFreeStmt(handle, SQL_CLOSE); }
    void Finish() { bench::DrainResults(handle); }
};

struct Part {
    std::string mobile, text;
    int order = 0, count = 0;
    std::int64_t serial = 0;
};

// One send thread's work: claim a batch, split each message by the module's
// rules, then per part the send serial, the tb_queue insert and the archive
// call.
void SendThread(const std::string& platformConn, const std::string& gatewayConn, int threadNo,
                const TSmsRules* rules, const GatewayInsert& shape) {
    bench::OdbcConnection plat(platformConn), gw(gatewayConn);

    Statement claim(plat, "{call pkg_sms_send.getUnsendSms(?, ?, ?, ?, ?, ?, ?, ?)}");
    Text pipe, childPipe, clientIp, thread, segment, mms, specify;
    std::int64_t rowCount = kFetchCnt;
    pipe.Set("24");
    childPipe.Set(std::to_string(kPipeNo));
    clientIp.Set("10.9.9.9");
    thread.Set(std::to_string(threadNo));
    segment.Set("0,1,2,");
    mms.Set("0");
    specify.Set("0");
    claim.Bind(1, pipe);
    claim.Bind(2, childPipe);
    claim.Bind(3, clientIp);
    claim.Bind(4, thread);
    claim.Bind(5, segment);
    claim.Bind(6, rowCount);
    claim.Bind(7, mms);
    claim.Bind(8, specify);
    std::int64_t claimedSerial = 0;
    char claimedMobile[64] = {0};
    std::vector<char> claimedContent(8192);  // 4,000 characters of two bytes at most
    SQLLEN serialInd = 0, mobileInd = 0, contentInd = 0;

    Statement serial(plat, "select seq_smssendarchive_sendserial.nextval as isendserial from dual");
    std::int64_t sendSerial = 0;
    SQLLEN sendSerialInd = 0;
    Check(SQLBindCol(serial.handle, 1, SQL_C_SBIGINT, &sendSerial, 0, &sendSerialInd), SQL_HANDLE_STMT,
          serial.handle, "SQLBindCol");

    Statement insert(gw, shape.sql);
    std::vector<Text> values(shape.values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].Set(shape.values[i]);
        insert.Bind(static_cast<SQLUSMALLINT>(i + 1), values[i]);
    }

    Statement archive(plat, "{call pkg_sms_send.sendArchive(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}");
    Text del, serialText, sendSerialText, content, user, spSeqStr, adContent;
    std::int64_t order = 0, zero = 0, splitCount = 1;
    user.Set("admin");
    spSeqStr.Set("0");
    adContent.Set("");
    archive.Bind(1, del);
    archive.Bind(2, serialText);
    archive.Bind(3, sendSerialText);
    archive.Bind(4, order);
    archive.Bind(5, content);
    archive.Bind(6, user);
    archive.Bind(7, zero);
    archive.Bind(8, zero);
    archive.Bind(9, zero);
    archive.Bind(10, spSeqStr);
    archive.Bind(11, adContent);
    archive.Bind(12, splitCount);

    struct Claimed {
        std::int64_t serial;
        std::string mobile, content;
    };
    std::vector<Claimed> rows;
    std::vector<std::string> texts;
    TSMSInfo info;
    for (;;) {
        claim.Execute();
        Check(SQLBindCol(claim.handle, 1, SQL_C_SBIGINT, &claimedSerial, 0, &serialInd), SQL_HANDLE_STMT,
              claim.handle, "SQLBindCol");
        Check(SQLBindCol(claim.handle, 2, SQL_C_CHAR, claimedMobile, sizeof claimedMobile, &mobileInd),
              SQL_HANDLE_STMT, claim.handle, "SQLBindCol");
        Check(SQLBindCol(claim.handle, 3, SQL_C_CHAR, claimedContent.data(),
                         static_cast<SQLLEN>(claimedContent.size()), &contentInd),
              SQL_HANDLE_STMT, claim.handle, "SQLBindCol");
        rows.clear();
        while (SQLFetch(claim.handle) == SQL_SUCCESS)
            rows.push_back({claimedSerial, claimedMobile, contentInd > 0 ? claimedContent.data() : ""});
        claim.Finish();
        if (rows.empty()) return;

        for (const auto& [rowSerial, mobile, text] : rows) {
            texts.clear();
            ResetInfo(info);
            SplitMessage(rules, texts, text, info);
            const int n = static_cast<int>(texts.size());
            serialText.Set(std::to_string(rowSerial));
            values[0].Set(mobile);
            for (int i = 1; i <= n; ++i) {
                const std::string& part = texts[static_cast<size_t>(i - 1)];
                serial.Execute();
                Check(SQLFetch(serial.handle), SQL_HANDLE_STMT, serial.handle, "SQLFetch");
                serial.Close();
                const std::string sendSerialValue = std::to_string(sendSerial);

                values[1].Set(part);
                values[3].Set(sendSerialValue);
                insert.Execute();

                del.Set(i == n ? "1" : "0");
                sendSerialText.Set(sendSerialValue);
                order = i;
                content.Set(part);
                archive.Execute();
                archive.Finish();
            }
        }
    }
}

}  // namespace plain

Result RunPlain(const Batch& batch, int threads) {
    Result r;
    const std::string tag = "o" + std::to_string(threads);
    StandDatabase platform(UniqueName("p" + tag), {"platform.sql"}, "MSDAORA.1");
    StandDatabase gateway(UniqueName("g" + tag),
                          {"gateway_queue.sql", "gateway_13.sql", "gateway_oracle.sql"}, "MSDAORA.1");
    Seed(platform, batch);

    // the rules the module splits by, so that both runs insert the same rows
    const std::string logDir = LogDir(tag);
    host_tool::HostRecords records(Settings(platform.ConnStr(), logDir));
    const std::string endTime =
        FormatDateTime("yyyy-mm-dd", os::ToLocal(os::Now() + std::chrono::hours(24 * 30))) + " 23:59:59";
    // the module's statement for the interface 1.3 gateway reached with an
    // Oracle provider (phone, text, sender, serial, end, mark), of the same
    // shape for every part
    const GatewayInsert shape = BuildInsert(GatewayKind::Oracle, true, "13800000000", "x", kSendId,
                                            "1000000001", "sysdate", endTime, kXtbs);

    // The module runs are looked at every 2 ms, their memory every 20 ms and
    // a count of tsms_send every 100 ms; the same runs beside this loop, so
    // both carry the same extra load.
    std::atomic<bool> done{false};
    std::atomic<long> peakKb{ReadMemory().rssKb};
    r.rssBeforeKb = peakKb.load();
    std::thread watcher([&] {
        for (int polls = 1; !done.load(); ++polls) {
            std::this_thread::sleep_for(kLook);
            if (polls % 10 == 0) peakKb.store(std::max(peakKb.load(), ReadMemory().rssKb));
            if (polls % 50 == 0) platform.Count("select count(*) from tsms_send");
        }
    });
    const double cpuStart = bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    std::vector<std::string> problems(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            try {
                plain::SendThread(platform.ConnStr(), gateway.ConnStr(), t + 1, records.Context()->SmsRules,
                                  shape);
            } catch (const std::exception& e) {
                problems[static_cast<size_t>(t)] = e.what();
            }
        });
    }
    for (std::thread& th : pool) th.join();
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.cpuSeconds = bench::ProcessCpuSeconds() - cpuStart;
    done.store(true);
    watcher.join();
    r.rssPeakKb = std::max(peakKb.load(), ReadMemory().rssKb);
    for (const std::string& p : problems)
        if (!p.empty() && r.problem.empty()) r.problem = p;

    r.queued = gateway.Count("select count(*) from tb_queue");
    r.queueSum = QueueSum(gateway);
    r.archived = platform.Count("select count(*) from tsms_send_archive");
    const std::int64_t left = platform.Count("select count(*) from tsms_send");
    if (left != 0 && r.problem.empty()) r.problem = std::to_string(left) + " messages left in tsms_send";
    std::filesystem::remove_all(logDir);
    r.ok = r.problem.empty() && r.queued == batch.Parts() && r.archived == batch.Parts();
    return r;
}

void Print(const std::string& label, const Result& r, const Batch& batch) {
    std::printf("%-22s: %d parts in %.3f s = %.1f parts/s, CPU %.3f s = %.3f s per 1,000 parts",
                label.c_str(), batch.Parts(), r.seconds, PartsPerSecond(r, batch), r.cpuSeconds,
                CpuPerThousandParts(r, batch));
    if (r.counted >= 0 && r.steadySeconds > 0)
        std::printf(", start-up %.2f s, after it %lld parts in %.3f s = %.1f parts/s", r.startupSeconds,
                    static_cast<long long>(r.steadyParts), r.steadySeconds, SteadyPartsPerSecond(r));
    else if (r.counted >= 0)
        std::printf(", start-up %.2f s, longer than the batch", r.startupSeconds);
    std::printf(", VmRSS %ld -> peak %ld kB", r.rssBeforeKb, r.rssPeakKb);
    std::printf("%s%s\n", r.ok ? "" : "  FAILED: ",
                r.ok ? "" : (r.problem.empty() ? "counts differ" : r.problem.c_str()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Batch batch;
    int repetitions = 0;
    std::vector<int> threadCounts = {1, 4, 8};
    try {
        if (argc > 4) throw std::invalid_argument("too many arguments");
        batch.messages = bench::CountArgument(argc > 1 ? argv[1] : nullptr, 20000, 10000000);
        repetitions = bench::CountArgument(argc > 2 ? argv[2] : nullptr, 3, 100);
        if (argc > 3) threadCounts = {bench::CountArgument(argv[3], 1, 64)};
    } catch (const std::exception&) {
        std::fprintf(stderr,
                     "usage: %s [MESSAGES [REPETITIONS [THREADS]]]   (1 to 10000000 messages, default 20000; "
                     "1 to 100 repetitions, default 3; 1 to 64 threads, default 1, 4 and 8 in turn)\n",
                     argv[0]);
        return 2;
    }
    batch.split = batch.messages / 3;  // seq 3, 6, 9, ...

    // the stand's script and the SQL files are found through the source tree
    setenv("VELDAR_SOURCE_DIR", VELDAR_BENCH_SOURCE_DIR, 0);
    if (test::StandConn("VELDAR_PLATFORM_CONN").empty()) {
        std::fprintf(stderr, "send_bench: the stand did not start (scripts/stand up)\n");
        return 1;
    }

    std::map<int, std::vector<double>> moduleRate, moduleSteadyRate, plainRate, moduleCpu, plainCpu;
    // module ÷ plain within one repetition, the two runs one after the other:
    // steadier than ratios of medians taken at other moments on a machine whose load drifts
    std::map<int, std::vector<double>> pairedCpu, pairedSteadyRate;
    bool allOk = true;
    try {
        std::printf(
            "send bench: %d messages = %d parts (%d of 3 parts, %d of 1), carriers 138/130/133 in turn, "
            "one pipe, FetchCnt %d, %d repetitions\n",
            batch.messages, batch.Parts(), batch.split, batch.messages - batch.split, kFetchCnt, repetitions);
        std::fflush(stdout);
        for (int rep = 1; rep <= repetitions; ++rep) {
            for (int threads : threadCounts) {
                const std::string suffix =
                    ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
                // which of the two goes first alternates, so neither always meets a warmer stand
                const bool moduleFirst = (rep + threads) % 2 == 1;
                Result module, loop;
                if (moduleFirst) module = RunModule(batch, threads);
                loop = RunPlain(batch, threads);
                if (!moduleFirst) module = RunModule(batch, threads);
                Print("module" + suffix, module, batch);
                Print("plain ODBC" + suffix, loop, batch);
                const bool same = module.queueSum == loop.queueSum;
                if (!same)
                    std::printf("  FAILED: the runs queued different rows (count:crc sum %s and %s)\n",
                                module.queueSum.c_str(), loop.queueSum.c_str());
                allOk = allOk && module.ok && loop.ok && same;
                moduleRate[threads].push_back(PartsPerSecond(module, batch));
                if (module.steadySeconds > 0)
                    moduleSteadyRate[threads].push_back(SteadyPartsPerSecond(module));
                plainRate[threads].push_back(PartsPerSecond(loop, batch));
                moduleCpu[threads].push_back(CpuPerThousandParts(module, batch));
                plainCpu[threads].push_back(CpuPerThousandParts(loop, batch));
                if (loop.cpuSeconds > 0) pairedCpu[threads].push_back(module.cpuSeconds / loop.cpuSeconds);
                if (module.steadySeconds > 0 && PartsPerSecond(loop, batch) > 0)
                    pairedSteadyRate[threads].push_back(SteadyPartsPerSecond(module) /
                                                        PartsPerSecond(loop, batch));
            }
        }
        std::printf(
            "\nparts/s and client CPU s per 1,000 parts (min / median / max of %d); the module "
            "also counted from the end of its start-up (one thread built every 200 ms), when every thread "
            "was at work\n",
            repetitions);
        std::printf(
            "| threads | module parts/s | module parts/s after start-up | plain ODBC parts/s | ratio of "
            "medians | ratio after start-up | module CPU | plain CPU | CPU ratio |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|\n");
        for (int threads : threadCounts) {
            const Spread m = Of(moduleRate[threads]), s = Of(moduleSteadyRate[threads]),
                         p = Of(plainRate[threads]), mc = Of(moduleCpu[threads]), pc = Of(plainCpu[threads]);
            auto ratio = [&p](double v) { return p.median > 0 ? v / p.median : 0; };
            // no figure after the start-up when every batch was done before it ended
            const bool steady = !moduleSteadyRate[threads].empty();
            char after[64] = "n/a", afterRatio[16] = "n/a";
            if (steady) {
                std::snprintf(after, sizeof after, "%.0f / %.0f / %.0f", s.min, s.median, s.max);
                std::snprintf(afterRatio, sizeof afterRatio, "%.2f", ratio(s.median));
            }
            std::printf(
                "| %d | %.0f / %.0f / %.0f | %s | %.0f / %.0f / %.0f | %.2f | %s | %.3f / %.3f / %.3f | %.3f "
                "/ "
                "%.3f / %.3f | %.2f |\n",
                threads, m.min, m.median, m.max, after, p.min, p.median, p.max, ratio(m.median), afterRatio,
                mc.min, mc.median, mc.max, pc.min, pc.median, pc.max, mc.median / pc.median);
        }
        std::printf(
            "\nmodule ÷ plain ODBC within each repetition (median / min / max of the pairs)\n"
            "| threads | CPU per part | parts/s after start-up |\n|---|---|---|\n");
        for (int threads : threadCounts) {
            const Spread c = Of(pairedCpu[threads]);
            char rate[48] = "n/a";
            if (!pairedSteadyRate[threads].empty()) {
                const Spread r = Of(pairedSteadyRate[threads]);
                std::snprintf(rate, sizeof rate, "%.2f / %.2f / %.2f", r.median, r.min, r.max);
            }
            std::printf("| %d | %.2f / %.2f / %.2f | %s |\n", threads, c.median, c.min, c.max, rate);
        }
        return allOk ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "send_bench: %s\n", e.what());
        return 1;
    }
}
