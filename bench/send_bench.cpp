// Parts per second of the send side on the stand: a fixed batch sent through
// the module's exports with one pipe of 1 and of 4 send threads, against a
// plain loop that runs the same statements per part on one connection pair.
//
//   send_bench [messages]      (default 20000; a third of them in 3 parts)
//
// Every run has fresh private databases. The stand is started when it is not
// running. Not part of ctest.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "os/clock.h"
#include "support/stand_database.h"
#include "support/stand_env.h"
#include "veldar/exports.h"

namespace {

using namespace veldar;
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
    const auto start = Clock::now();
    StartVELDARSendThread(records.Context());
    bool startFreed = false;
    std::int64_t waiting = batch.messages;
    auto lastProgress = Clock::now();
    std::int64_t lastWaiting = waiting;
    int polls = 0;
    while (waiting > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r.rssPeakKb = std::max(r.rssPeakKb, ReadMemory().rssKb);
        if (!startFreed && !VELDARSendThreadIsStarting()) {
            FreeVELDARSendThreadStartingThread();
            startFreed = true;
        }
        if (++polls % 5 != 0) continue;  // the count every 100 ms, memory every 20 ms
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

    // A stop reaches only the threads built so far, so the start-up ends first.
    if (!startFreed) {
        WaitFor([] { return !VELDARSendThreadIsStarting(); }, std::chrono::seconds(30));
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

// The statements of one send thread, per part, without the module: claim a
// batch, then for each part the send-serial select, the tb_queue insert and
// the archive call.
Result RunPlain(const Batch& batch) {
    Result r;
    StandDatabase platform(UniqueName("pplain"), {"platform.sql"}, "MSDAORA.1");
    StandDatabase gateway(UniqueName("gplain"), {"gateway_queue.sql", "gateway_13.sql", "gateway_oracle.sql"},
                          "MSDAORA.1");
    Seed(platform, batch);

    // The part texts, made before the clock starts with the rules the module
    // splits by, so that both runs insert the same rows.
    const std::string logDir = LogDir("plain");
    host_tool::HostRecords records(Settings(platform.ConnStr(), logDir));
    std::unordered_map<std::int64_t, std::vector<std::string>> parts;
    for (const auto& row : platform.Rows("select l_serialno, c_content from tsms_send")) {
        TSMSInfo info;
        ResetInfo(info);
        std::vector<std::string>& p = parts[std::stoll(row.at(0))];
        SplitMessage(records.Context()->SmsRules, p, row.at(1), info);
    }
    const std::string endTime =
        FormatDateTime("yyyy-mm-dd", os::ToLocal(os::Now() + std::chrono::hours(24 * 30))) + " 23:59:59";

    ado::Connection plat, gw;
    plat.SetConnectionString(platform.ConnStr());
    gw.SetConnectionString(gateway.ConnStr());
    plat.Open();
    gw.Open();
    ado::StoredProc claim(plat, "pkg_sms_send.getUnsendSms");
    ado::StoredProc archive(plat, "pkg_sms_send.sendArchive");
    ado::Query serial(plat);
    serial.SetSql("select seq_smssendarchive_sendserial.nextval as isendserial from dual");
    ado::Query insert(gw);
    insert.SetSql(
        "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, fix_endtime,Param2) "
        "\r\nvalues \r\n(?, ?, ?, ?, sysdate, sysdate, to_date(?, 'yyyy-mm-dd hh24:mi:ss'), ?)");

    struct Claimed {
        std::int64_t serial;
        std::string mobile;
    };
    auto text = [](ado::StoredProc& proc, const char* name, int size, std::string value) {
        proc.CreateParameter(name, ado::DataType::String, ado::Direction::Input, size,
                             ado::BoundValue::Text(std::move(value)));
    };
    auto num = [](ado::StoredProc& proc, const char* name, std::int64_t value) {
        proc.CreateParameter(name, ado::DataType::Integer, ado::Direction::Input, 10,
                             ado::BoundValue::Int(value));
    };

    // The module runs are watched by a count of tsms_send every 100 ms; the
    // same count runs beside this loop, so both carry the same extra load.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            platform.Count("select count(*) from tsms_send");
        }
    });
    r.rssBeforeKb = r.rssPeakKb = ReadMemory().rssKb;
    const auto start = Clock::now();
    try {
        for (;;) {
            claim.Close();
            claim.ClearParameters();
            text(claim, "p_pipe", 10, "24");
            text(claim, "p_childPipe", 10, std::to_string(kPipeNo));
            text(claim, "p_clientip", 50, "10.9.9.9");
            text(claim, "p_threadno", 10, "1");
            text(claim, "p_segment", 10, "0,1,2,");
            claim.CreateParameter("p_rowcnt", ado::DataType::Integer, ado::Direction::Input, 20,
                                  ado::BoundValue::Int(kFetchCnt));
            text(claim, "p_mms", 10, "0");
            text(claim, "p_specifypipe", 10, "0");
            claim.Open();
            std::vector<Claimed> rows;
            for (; !claim.Eof(); claim.Next())
                rows.push_back(
                    {claim.FieldByName("l_serialno").AsInt64(), claim.FieldByName("c_mobile").AsString()});
            claim.Close();
            if (rows.empty()) break;

            for (const Claimed& row : rows) {
                const std::vector<std::string>& texts = parts.at(row.serial);
                const int n = static_cast<int>(texts.size());
                for (int i = 1; i <= n; ++i) {
                    const std::string& part = texts[static_cast<size_t>(i - 1)];
                    serial.Open();
                    const std::string sendSerial =
                        std::to_string(serial.FieldByName("isendserial").AsInt64());
                    serial.Close();

                    insert.ClearParams();
                    for (const std::string& v :
                         {row.mobile, part, std::string(kSendId), sendSerial, endTime, std::string(kXtbs)})
                        insert.AddParam(v);
                    insert.ExecSQL();

                    archive.Close();
                    archive.ClearParameters();
                    text(archive, "p_del", 10, i == n ? "1" : "0");
                    text(archive, "p_serial", 10, std::to_string(row.serial));
                    text(archive, "p_sendserial", 10, sendSerial);
                    num(archive, "p_order", i);
                    text(archive, "p_content", 4000, part);
                    text(archive, "p_user", 50, "admin");
                    num(archive, "p_serialmode", 0);
                    num(archive, "p_serialresidual", 0);
                    num(archive, "p_spseqint", 0);
                    text(archive, "p_spseqstr", 100, "0");
                    text(archive, "p_adcontent", 4000, "");
                    num(archive, "p_splitcount", 1);
                    archive.ExecProc();
                }
            }
            r.rssPeakKb = std::max(r.rssPeakKb, ReadMemory().rssKb);
        }
    } catch (const std::exception& e) {
        r.problem = e.what();
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done.store(true);
    watcher.join();

    r.queued = gateway.Count("select count(*) from tb_queue");
    r.queueSum = QueueSum(gateway);
    r.archived = platform.Count("select count(*) from tsms_send_archive");
    const std::int64_t left = platform.Count("select count(*) from tsms_send");
    if (left != 0 && r.problem.empty()) r.problem = std::to_string(left) + " messages left in tsms_send";
    std::filesystem::remove_all(logDir);
    r.ok = r.problem.empty() && r.queued == batch.Parts() && r.archived == batch.Parts();
    return r;
}

void Print(const char* label, const Result& r, const Batch& batch) {
    std::printf("%-17s: %d parts in %.3f s = %.1f parts/s (tb_queue %lld, archived %lld", label,
                batch.Parts(), r.seconds, PartsPerSecond(r, batch), static_cast<long long>(r.queued),
                static_cast<long long>(r.archived));
    if (r.counted >= 0) std::printf(", GetVELDARSendCount %lld", static_cast<long long>(r.counted));
    std::printf(")%s%s\n", r.ok ? "" : "  FAILED: ",
                r.ok ? "" : (r.problem.empty() ? "counts differ" : r.problem.c_str()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Batch batch;
    batch.messages = 20000;
    if (argc > 1) {
        char* end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 1 || n > 10000000) {
            std::fprintf(stderr, "usage: %s [messages]   (1 to 10000000, default 20000)\n", argv[0]);
            return 2;
        }
        batch.messages = static_cast<int>(n);
    }
    batch.split = batch.messages / 3;  // seq 3, 6, 9, ...

    // the stand's script and the SQL files are found through the source tree
    setenv("VELDAR_SOURCE_DIR", VELDAR_BENCH_SOURCE_DIR, 0);
    if (test::StandConn("VELDAR_PLATFORM_CONN").empty()) {
        std::fprintf(stderr, "send_bench: the stand did not start (scripts/stand up)\n");
        return 1;
    }

    try {
        std::printf(
            "send bench: %d messages = %d parts (%d of 3 parts, %d of 1), carriers 138/130/133 in turn, "
            "one pipe, FetchCnt %d\n",
            batch.messages, batch.Parts(), batch.split, batch.messages - batch.split, kFetchCnt);
        std::fflush(stdout);
        const ProcMemory before = ReadMemory();
        const Result one = RunModule(batch, 1);
        Print("module, 1 thread", one, batch);
        const Result four = RunModule(batch, 4);
        Print("module, 4 threads", four, batch);
        const ProcMemory after = ReadMemory();
        const Result plain = RunPlain(batch);
        Print("plain loop", plain, batch);

        const bool same = one.queueSum == plain.queueSum && four.queueSum == plain.queueSum;
        std::printf("tb_queue rows (count:crc sum): module 1 thread %s, 4 threads %s, plain loop %s%s\n",
                    one.queueSum.c_str(), four.queueSum.c_str(), plain.queueSum.c_str(),
                    same ? " (the same)" : "  FAILED: the runs queued different rows");
        const double plainRate = PartsPerSecond(plain, batch);
        if (plainRate > 0) {
            std::printf("ratio module / plain loop: 1 thread %.3f, 4 threads %.3f\n",
                        PartsPerSecond(one, batch) / plainRate, PartsPerSecond(four, batch) / plainRate);
        }
        std::printf(
            "module memory: VmHWM %ld kB before the module runs, %ld kB after them (+%ld kB); VmRSS sampled "
            "every "
            "20 ms during each run: 1 thread %ld -> peak %ld kB (+%ld), 4 threads %ld -> peak %ld kB "
            "(+%ld)\n",
            before.hwmKb, after.hwmKb, after.hwmKb - before.hwmKb, one.rssBeforeKb, one.rssPeakKb,
            one.rssPeakKb - one.rssBeforeKb, four.rssBeforeKb, four.rssPeakKb,
            four.rssPeakKb - four.rssBeforeKb);
        std::printf("plain loop memory: VmRSS %ld -> peak %ld kB (+%ld), sampled after each batch\n",
                    plain.rssBeforeKb, plain.rssPeakKb, plain.rssPeakKb - plain.rssBeforeKb);
        return one.ok && four.ok && plain.ok && same ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "send_bench: %s\n", e.what());
        return 1;
    }
}
