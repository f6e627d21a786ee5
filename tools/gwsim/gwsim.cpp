// veldar-gwsim: plays the SMS gateway on a stand gateway database. It moves
// waiting tb_queue rows into tb_history as delivered or failed reports and
// puts uplink messages into tb_control.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ado/ado.h"
#include "os/text.h"

namespace {

// Inserts the given uplink messages first, then drains tb_queue in batches of up to 100 rows,
// lowest id first. Each row is written to tb_history in the column layout of the chosen version
// and then deleted from the queue. A seeded draw per row decides between DELIVRD and UNDELIV, so a
// run can be repeated with the same outcome. The loop ends at the row limit, at the time limit or,
// when no time is given, at the first empty batch.
const char* kUsage =
    "usage: veldar-gwsim --conn CONNECTION --version 10|13 [options]\n"
    "  --fail PERCENT     share of failed reports (default 0)\n"
    "  --count N          move at most N queue rows\n"
    "  --seconds S        keep draining for S seconds (default: until the queue is empty)\n"
    "  --seed N           seed of the failure draw (default 1)\n"
    "  --up PHONE=TEXT    insert one uplink message (repeatable; TEXT in UTF-8)\n"
    "  --uplink FILE      insert one uplink message per line \"PHONE<TAB>TEXT\" (UTF-8)\n";

// A negative count or seconds means that no limit was given, which differs from 0: a count of 0
// moves nothing. Version 0 means none was recognized, and Parse rejects it.
struct Options {
    std::string conn;
    int version = 0;
    // A fraction, not a percentage: "--fail 25" is kept as 0.25.
    double failShare = 0;
    long count = -1;
    double seconds = -1;
    unsigned seed = 1;
    std::vector<std::pair<std::string, std::string>> uplinks;
};

// Answers false for an unknown option or a missing connection or version, and throws for a missing
// or malformed value. The caller prints the usage and exits with 2 either way.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop's own index onto the value, so the next round starts at the option after
        // it.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--conn") {
            o.conn = next();
        } else if (a == "--version") {
            std::string v = next();
            o.version = (v == "13" || v == "1.3" || v == "1")   ? 13
                        : (v == "10" || v == "1.0" || v == "0") ? 10
                                                                : 0;
        } else if (a == "--fail") {
            o.failShare = std::stod(next()) / 100.0;
        } else if (a == "--count") {
            o.count = std::stol(next());
        } else if (a == "--seconds") {
            o.seconds = std::stod(next());
        } else if (a == "--seed") {
            o.seed = static_cast<unsigned>(std::stoul(next()));
        } else if (a == "--up") {
            std::string v = next();
            // Only the first equals sign separates, so "139=a=b" gives the phone 139 and the text
            // "a=b".
            size_t eq = v.find('=');
            if (eq == std::string::npos) throw std::runtime_error("--up wants PHONE=TEXT");
            o.uplinks.emplace_back(v.substr(0, eq), veldar::os::Utf8ToCp936(v.substr(eq + 1)));
        } else if (a == "--uplink") {
            std::ifstream in(next());
            if (!in) throw std::runtime_error("cannot read the uplink file");
            for (std::string line; std::getline(in, line);) {
                // A file with Windows line ends would otherwise leave a carriage return at the end
                // of each text.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                size_t tab = line.find('\t');
                // Lines without a tab are passed over silently, while a malformed --up is an
                // error.
                if (line.empty() || tab == std::string::npos) continue;
                o.uplinks.emplace_back(line.substr(0, tab), veldar::os::Utf8ToCp936(line.substr(tab + 1)));
            }
        } else {
            return false;
        }
    }
    return !o.conn.empty() && o.version != 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veldar::ado;
    Options o;
    try {
        if (!Parse(argc, argv, o)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veldar-gwsim: %s\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        Connection conn;
        conn.SetConnectionString(o.conn);
        conn.Open();
        Query q(conn);
        for (const auto& [phone, text] : o.uplinks) {
            q.SetSql(o.version == 13 ? "insert into tb_control (stime, Phone, Msg) values (now(), ?, ?)"
                                     : "insert into tb_control (stime, userid, detail) values (now(), ?, ?)");
            // One query object serves all uplinks, so the previous pair of values has to be
            // dropped first.
            q.ClearParams();
            q.AddParam(phone);
            q.AddParam(text);
            q.ExecSQL();
        }

        std::mt19937 random(o.seed);
        // The distribution requires a probability from 0 to 1, so a share outside is clamped:
        // "--fail 150" fails every row.
        std::bernoulli_distribution fails(o.failShare < 0 ? 0 : o.failShare > 1 ? 1 : o.failShare);
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        long moved = 0, failed = 0;
        // Separate query objects, so that writing a report and deleting a row do not disturb the
        // batch still being walked.
        Query waiting(conn), report(conn), remove(conn);
        for (;;) {
            if (o.count >= 0 && moved >= o.count) break;
            waiting.SetSql("select id, phone, msg, sid from tb_queue order by id limit 100");
            waiting.Open();
            if (waiting.IsEmpty()) {
                // An empty queue ends the run unless a time was given and is not yet used up; then
                // it is polled again every 200 ms.
                if (o.seconds < 0 || elapsed() >= o.seconds) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            // The limit is checked before each row, so a count of 150 takes one full batch of 100
            // and 50 rows of the next.
            for (; !waiting.Eof() && (o.count < 0 || moved < o.count); waiting.Next()) {
                const bool fail = fails(random);
                report.ClearParams();
                if (o.version == 13) {
                    report.SetSql(
                        "insert into tb_history (rpttime, phone, msg, errorcode, sid, readflag, sendflag) "
                        "values (now(), ?, ?, ?, ?, 0, ?)");
                    report.AddParam(waiting.FieldByName("phone").AsString());
                    report.AddParam(waiting.FieldByName("msg").AsString());
                    report.AddParam(std::string(fail ? "UNDELIV" : "DELIVRD"));
                    report.AddParam(waiting.FieldByName("sid").AsString());
                    report.AddParam(BoundValue::Int(fail ? 3 : 2));
                } else {
                    report.SetSql(
                        "insert into tb_history (stime, phone, msg, status, sid) values (now(), ?, ?, ?, ?)");
                    report.AddParam(waiting.FieldByName("phone").AsString());
                    report.AddParam(waiting.FieldByName("msg").AsString());
                    report.AddParam(std::string(fail ? "UNDELIV" : "DELIVRD"));
                    report.AddParam(waiting.FieldByName("sid").AsString());
                }
                // The report is written before the queue row is deleted. If the insert throws, the
                // message is still waiting in tb_queue; the other order would lose it.
                report.ExecSQL();
                remove.SetSql("delete from tb_queue where id = ?");
                remove.ClearParams();
                remove.AddParam(BoundValue::Int(waiting.FieldByName("id").AsInt64()));
                remove.ExecSQL();
                ++moved;
                failed += fail ? 1 : 0;
            }
            // Needed besides the check on an empty queue: a queue refilled all the time would
            // never get there. Time is looked at between batches, so "--seconds 0" still moves up
            // to one batch.
            if (o.seconds >= 0 && elapsed() >= o.seconds) break;
        }
        std::printf("moved %ld (failed %ld), uplinks %zu\n", moved, failed, o.uplinks.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veldar-gwsim: %s\n", e.what());
        return 1;
    }
}
