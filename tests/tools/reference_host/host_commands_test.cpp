// The reference host's check and run commands as an operator runs them, on
// the database stand, and veldar-qorn writing pipes the module then reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ado/ado.h"
#include "config/untQORNConfig.h"
#include "os/text.h"
#include "platform_figures.h"
#include "support/stand_database.h"
#include "support/stand_env.h"

namespace {

namespace fs = std::filesystem;
using veldar::test::StandConn;

// A file that does not exist reads as an empty string, which WaitUntilRunning needs: it may look
// before the shell has created the output file.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Nothing is expanded by the shell between single quotes. A quote in the text closes the string,
// adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Outcome {
    int exitCode = -1;  // -1 unless the program exited on its own
    std::string out, err;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A scratch folder with a host settings file pointing at `platform`, and an
// empty configuration folder for the module.
class HostRun {
  public:
    explicit HostRun(const std::string& platform) {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/veldar_hostrun_XXXXXX";
        dir_ = mkdtemp(pattern);
        fs::create_directories(dir_ / "config");
        // The unnamed stream is closed at the end of the statement, so the settings are complete
        // on disk before a program is started.
        std::ofstream(dir_ / "host.ini") << "[Platform]\nConnectionString=" << platform
                                         << "\n[Log]\nDirectory=" << (dir_ / "logs").string() << "\n";
    }
    ~HostRun() { fs::remove_all(dir_); }
    const fs::path& Dir() const { return dir_; }

    // The command line, without a display so that message boxes go to stderr.
    std::string Command(const std::string& program, const std::string& args) const {
        // exec lets env, and then the program, take over the shell's process. The pid that Spawn
        // returns is therefore the program's own: a signal sent to it reaches the program, and
        // Wait sees the program's exit status and not that of a shell around it.
        return "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM NO_COLOR=1 VELDAR_CONFIG_DIR=" +
               Quote((dir_ / "config").string()) + " " + program + " --settings " +
               Quote((dir_ / "host.ini").string()) + " " + args + " >" + Quote((dir_ / "out").string()) +
               " 2>" + Quote((dir_ / "err").string());
    }
    pid_t Start(const std::string& args) const {
        return Spawn(Command("'" VELDAR_HOST_PROGRAM "' --module '" VELDAR_MODULE_PATH "'", args));
    }
    pid_t Spawn(const std::string& cmd) const {
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers or flushing the buffers it copied from the test process.
            _exit(127);
        }
        return pid;
    }
    // Blocks until the program ends and reads the output files only then, when they are complete.
    // Each start truncates both files, so one HostRun can run several commands in turn as long as
    // each is waited for before the next.
    Outcome Wait(pid_t pid) const {
        Outcome o;
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
        o.out = Slurp(dir_ / "out");
        o.err = Slurp(dir_ / "err");
        return o;
    }
    Outcome Run(const std::string& args) const { return Wait(Start(args)); }
    // The running state as the started host reports it, rather than a fixed
    // time: at most 600 looks at its output, `pause` apart.
    bool WaitUntilRunning(std::chrono::milliseconds pause) const {
        // With a pause of 50 ms this gives up after about 30 s, with 20 ms after about 12 s. The
        // line is the one printed when no pipe receives, so it fits only the empty configuration
        // folder. Output of an earlier run in the same folder would match at once, so the callers
        // use a fresh HostRun.
        for (int i = 0; i < 600; ++i) {
            if (Contains(Slurp(dir_ / "out"), "receive side not used")) return true;
            std::this_thread::sleep_for(pause);
        }
        return false;
    }
    // veldar-route on the same settings file.
    Outcome Route(const std::string& args) const {
        return Wait(Spawn(Command("'" VELDAR_ROUTE_PROGRAM "'", args)));
    }

  private:
    fs::path dir_;
};

TEST(HostCheck, AnswersTrueOnThePlatformAndFalseWhereThePackagesAreMissing) {
    const std::string platform = StandConn("VELDAR_PLATFORM_CONN");
    ASSERT_FALSE(platform.empty()) << "no stand";
    HostRun good(platform);
    Outcome o = good.Run("check");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // Comparing the whole output also shows that nothing else is written to stdout.
    EXPECT_EQ(o.out, "CheckVELDARVersion: true\n");

    // a gateway database has no pkg_sms_send: the box (on stderr without a
    // display) and the logged line, and a false answer
    HostRun missing(StandConn("VELDAR_GW13_ORACLE_CONN"));
    o = missing.Run("check");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(Contains(o.out, "获取pkg_sms_send包的版本信息出错：")) << o.out;
    // The leading line break pins the answer to the start of a line of its own, after the logged
    // message.
    EXPECT_TRUE(Contains(o.out, "\nCheckVELDARVersion: false\n")) << o.out;
    EXPECT_TRUE(Contains(o.err, "[提示] 获取pkg_sms_send包的版本信息出错：")) << o.err;

    // run stops at the failed check, before either side is started
    o = missing.Run("run --seconds 30");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(Contains(o.out, "did not pass the version check; nothing started\n")) << o.out;
    EXPECT_FALSE(Contains(o.out, "send side")) << o.out;
}

TEST(HostCheck, AConnectionFailureIsAClearErrorWithoutTheConnectionString) {
    // Two ways to fail: a driver that does not exist, and a driver whose server socket is missing.
    // Both strings carry the password hunter2, which the checks below look for in the error text.
    const std::string cases[] = {
        "Provider=MSDAORA.1;Driver={No Such Driver};Database=platform;User=u;Password=hunter2",
        "Provider=MSDAORA.1;Driver={MariaDB "
        "Unicode};Socket=/nonexistent/mysqld.sock;Database=platform;User=u;"
        "Password=hunter2",
    };
    for (const std::string& conn : cases) {
        HostRun run(conn);
        // The time limit makes a run that did connect end by itself instead of holding up the
        // test.
        for (const char* command : {"check", "run --seconds 1"}) {
            Outcome o = run.Run(command);
            EXPECT_EQ(o.exitCode, 1) << command;
            EXPECT_TRUE(Contains(o.err, "veldar-host: cannot connect to the platform database: [")) << o.err;
            EXPECT_FALSE(Contains(o.err, "hunter2"));
            EXPECT_EQ(o.out, "") << command;
        }
        // The router reads the same settings file, so it has to fail in the same way and keep the
        // password out as well.
        Outcome o = run.Route("--mobile 13900000001 cx");
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(Contains(o.err, "veldar-route: cannot connect to the platform database: [")) << o.err;
        EXPECT_FALSE(Contains(o.err, "hunter2"));
        EXPECT_EQ(o.out, "");
    }
}

TEST(HostRunCommand, WithoutPipesStartsNothingStopsAfterItsTimeAndSummarises) {
    HostRun run(StandConn("VELDAR_PLATFORM_CONN"));
    // The configuration folder is empty, so there are no pipes to serve and the host only waits
    // out its two seconds.
    Outcome o = run.Run("run --seconds 2");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Contains(o.out, "veldar-host: send side not used, receive side not used\n")) << o.out;
    EXPECT_TRUE(Contains(o.out, "veldar-host: stopping (time is up)\n")) << o.out;
    // the platform figures count rows of the shared stand: only their presence is certain here
    for (const char* line :
         {"summary after 2 s:\n", "  messages taken from the platform       ",
          "  parts inserted into the gateway queue  0\n", "  parts archived                         ",
          "  messages handed back                   ", "  uplink messages handed over            0\n",
          "  failure reports handed over            0\n"})
        EXPECT_TRUE(Contains(o.out, line)) << line << "\n" << o.out;
    EXPECT_FALSE(Contains(o.out, "n/a")) << o.out;
    // stderr is no terminal: plain counter lines
    EXPECT_TRUE(Contains(o.err, "[veldar-host] 0 s  sent 0  up 0  fail 0\n")) << o.err;
}

TEST(HostRunCommand, StopsCleanlyOnSigterm) {
    HostRun run(StandConn("VELDAR_PLATFORM_CONN"));
    // Without --seconds only the signal ends this run.
    const pid_t pid = run.Start("run");
    // A SIGTERM that arrives before the host handles it would end the process by the default
    // action, and exitCode would stay -1.
    ASSERT_TRUE(run.WaitUntilRunning(std::chrono::milliseconds(50))) << Slurp(run.Dir() / "err");
    kill(pid, SIGTERM);
    Outcome o = run.Wait(pid);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Contains(o.out, "veldar-host: stopping (signal)\n")) << o.out;
    EXPECT_TRUE(Contains(o.out, "  parts inserted into the gateway queue  0\n")) << o.out;
}

TEST(HostRunCommand, RejectsBadArgumentsBeforeTouchingAnything) {
    // This driver does not exist, so any attempt to connect would show as "cannot connect" on
    // stderr. That the words are missing proves the arguments were refused first.
    HostRun run("Provider=MSDAORA.1;Driver={No Such Driver}");
    // In turn: no number, zero, a negative time, a missing value, an unknown option and a stray
    // word.
    for (const char* args : {"run --seconds abc", "run --seconds 0", "run --seconds -3", "run --seconds",
                             "run --minutes 2", "check now"}) {
        Outcome o = run.Run(args);
        // Exit code 2 stands for wrong usage, apart from the 1 of a command that was understood
        // but failed.
        EXPECT_EQ(o.exitCode, 2) << args;
        EXPECT_TRUE(Contains(o.err, "veldar-host ")) << args << ": " << o.err;
        EXPECT_FALSE(Contains(o.err, "cannot connect")) << args;
    }
    // In turn: no arguments, no --mobile, no text, two texts, --mobile given twice, and --text
    // without --mobile.
    for (const char* args :
         {"", "cx", "--mobile 1", "--mobile 1 cx dx", "--mobile 1 --mobile 2 cx", "--text cx"}) {
        Outcome o = run.Route(args);
        EXPECT_EQ(o.exitCode, 2) << args;
        EXPECT_TRUE(Contains(o.err, "veldar-route ")) << args << ": " << o.err;
        EXPECT_FALSE(Contains(o.err, "cannot connect")) << args;
    }
}

// A private copy of the platform database, so that no other test's rows
// reach the counts.
class PrivatePlatform {
  public:
    // The process number keeps test processes that run at the same time off each other's database.
    PrivatePlatform() : name_("hostfig_" + std::to_string(getpid())) {
        const std::string src = std::getenv("VELDAR_SOURCE_DIR") ? std::getenv("VELDAR_SOURCE_DIR") : ".";
        // StandScript answers 0 on success, and && skips loading the tables when the database
        // could not be created.
        ok_ = veldar::test::StandScript("sql -e " +
                                        Quote("DROP DATABASE IF EXISTS " + name_ + "; CREATE DATABASE " +
                                              name_ + " DEFAULT CHARACTER SET gbk")) == 0 &&
              veldar::test::StandScript("sql --default-character-set=utf8mb4 " + name_ + " < " +
                                        Quote(src + "/db/platform.sql")) == 0;
        conn_ = StandConn("VELDAR_PLATFORM_CONN");
        // The closing semicolon keeps a database whose name merely begins with "platform" from
        // matching.
        const std::string from = "Database=platform;";
        // Without this swap the rows would go into the shared platform database, so a string that
        // lacks the part makes Ok() false.
        if (size_t at = conn_.find(from); at != std::string::npos)
            conn_.replace(at, from.size(), "Database=" + name_ + ";");
        else
            ok_ = false;
    }
    ~PrivatePlatform() { veldar::test::StandScript("sql -e " + Quote("DROP DATABASE IF EXISTS " + name_)); }
    // To be asserted before Conn() is used, since after a failure Conn() may still name the shared
    // database.
    bool Ok() const { return ok_; }
    const std::string& Conn() const { return conn_; }

  private:
    std::string name_, conn_;
    bool ok_ = false;
};

TEST(HostRunFigures, CountOnlyThisRunsMessagesAndParts) {
    PrivatePlatform db;
    ASSERT_TRUE(db.Ok());
    using veldar::ado::BoundValue;
    veldar::ado::Connection conn;
    conn.SetConnectionString(db.Conn());
    conn.Open();
    veldar::ado::Query q(conn);
    auto exec = [&](const std::string& sql) {
        q.SetSql(sql);
        q.ClearParams();
        q.ExecSQL();
    };
    // `claimed` goes into the statement unquoted, as an SQL expression, so that callers can pass
    // sysdate arithmetic or null.
    auto message = [&](int serial, const char* status, const char* claimed) {
        exec("insert into tsms_send (l_serialno, c_mobile, c_content, c_callstatus, d_claim) values (" +
             std::to_string(serial) + ", '13800000000', 'x', '" + status + "', " + claimed + ")");
    };
    auto archive = [&](int serial) {
        exec("insert into tsms_send_archive (l_serialno, c_content) values (" + std::to_string(serial) +
             ", 'x')");
    };
    // before the run: an archived part and messages claimed long ago
    archive(1);
    message(2, "0", "sysdate - interval 1 day");
    message(3, "1", "sysdate - interval 1 day");
    // Never claimed at all, so it must not count as taken either.
    message(4, "0", "null");

    // Divides the rows: everything inserted above must stay out of the figures, and everything
    // below must be counted.
    const veldar::host_tool::PlatformBaseline b = veldar::host_tool::TakeBaseline(conn);
    ASSERT_TRUE(b.since && b.lastArchiveId);

    archive(10);  // a message of two parts, both archived, gone from tsms_send
    archive(10);
    archive(11);  // one part archived, then handed back
    message(11, "0", "sysdate");
    message(12, "0", "sysdate");  // handed back without an archived part
    message(13, "1", "sysdate");  // taken and left claimed
    const veldar::host_tool::PlatformFigures f = veldar::host_tool::CountSince(conn, b);
    // Taken are 10, 11, 12 and 13, each once, although 10 has two archive rows and 11 stands in
    // both tables. Archived are the three rows 10, 10 and 11. Handed back are 11 and 12, with
    // status 0 and a fresh claim time. Still claimed is 13 alone, since 3 has status 1 too but was
    // claimed a day before.
    EXPECT_EQ(f.taken, 4);
    EXPECT_EQ(f.archived, 3);
    EXPECT_EQ(f.handedBack, 2);
    EXPECT_EQ(f.stillClaimed, 1);
}

TEST(HostRunFigures, AreCountedAfterTheHostsSessionWasKilled) {
    veldar::test::StandDatabase db("hostkill_" + std::to_string(getpid()), {"platform.sql"}, "MSDAORA.1");
    HostRun run(db.ConnStr());
    // Three seconds leave time to end the session while the host is still running; the summary is
    // printed after that.
    const pid_t pid = run.Start("run --seconds 3");
    ASSERT_TRUE(run.WaitUntilRunning(std::chrono::milliseconds(20))) << Slurp(run.Dir() / "err");
    // Were no session ended, the test would prove nothing. The test's own connection is spared by
    // KillOtherSessions, so what it finds here belongs to the host.
    EXPECT_GT(db.KillOtherSessions(), 0);
    Outcome o = run.Wait(pid);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Contains(o.out, "veldar-host: stopping (time is up)\n")) << o.out;
    EXPECT_FALSE(Contains(o.out, "n/a")) << o.out;
    // An exact 0 can be asked for here, unlike on the shared stand, because no other test writes
    // to this database.
    EXPECT_TRUE(Contains(o.out, "  messages taken from the platform       0\n")) << o.out;
}

TEST(HostRunFigures, AreUnknownWhereThePlatformLacksTheTables) {
    veldar::ado::Connection conn;
    conn.SetConnectionString(StandConn("VELDAR_GW13_ORACLE_CONN"));
    conn.Open();
    const veldar::host_tool::PlatformBaseline b = veldar::host_tool::TakeBaseline(conn);
    // The starting time does not depend on the platform's tables, so it is known even here, while
    // the last archive id does and stays empty.
    EXPECT_TRUE(b.since.has_value());
    EXPECT_FALSE(b.lastArchiveId.has_value());
    const veldar::host_tool::PlatformFigures f = veldar::host_tool::CountSince(conn, b);
    EXPECT_FALSE(f.taken || f.archived || f.handedBack || f.stillClaimed);
}

// The dry run of the uplink router: the trail of what matched and the eight
// results, read from the platform database of the settings.
TEST(HostRouteCommand, PrintsTheTrailAndTheResults) {
    PrivatePlatform db;
    ASSERT_TRUE(db.Ok());
    veldar::ado::Connection conn;
    conn.SetConnectionString(db.Conn());
    conn.Open();
    veldar::ado::Query q(conn);
    for (const char* sql :
         {"insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_validate) values (1, 'TQ', '1', '1'), "
          "(2, 'KH', '1', '1')",
          "insert into tsms_dummycode (c_dummycode, c_taskcode, c_param, c_isuse) values (?, 'TQ', 'city 7', "
          "'1')"}) {
        q.SetSql(sql);
        q.ClearParams();
        // Only the second statement has a placeholder. The database is in gbk, so the code word is
        // bound as CP936 bytes, while this source file is in UTF-8.
        if (std::string(sql).find('?') != std::string::npos) q.AddParam(veldar::os::Utf8ToCp936("天气"));
        q.ExecSQL();
    }
    HostRun run(db.Conn());
    // The spaces around the number are there on purpose: the first line of the output shows it
    // without them.
    Outcome o = run.Route("--mobile ' 13900000001 ' " + Quote("天气上海 123456 x"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // In CP936 天气上海 takes 4 * 2 = 8 bytes, the length of the unknown first word, and " 123456 x"
    // takes 9, which makes 17. 天气 is then split off as a dummy code of task TQ, and its stored
    // parameters "city 7" are put before the rest of the text.
    EXPECT_EQ(o.out,
              "routing a message of 17 bytes from 13900000001\n"
              "  hall state:                none: not inside a hall\n"
              "  known code:                a word of 8 bytes is no known code\n"
              "  split candidates:          天气 glued to the text (task TQ)\n"
              "  plain dummy:               天气 stands for task TQ, parameters \"city 7\"\n"
              "  task validation, any type: task TQ, validation \"1\"\n"
              "  account words:             type 3\n"
              "AccountType  3\n"
              "TaskCode     TQ\n"
              "Account      \n"
              "Password     \n"
              "Param        city 7 上海 123456 x\n"
              "DummyCode    天气\n"
              "HallType     -1\n"
              "Content      天气 上海 123456 x\n");

    // veldar-host route hands the same arguments and settings to veldar-route
    const Outcome viaHost = run.Run("route --mobile ' 13900000001 ' " + Quote("天气上海 123456 x"));
    EXPECT_EQ(viaHost.exitCode, 0) << viaHost.err;
    EXPECT_EQ(viaHost.out, o.out);

    // In the first message 123456 came after 上海 and was an ordinary parameter, so it was printed.
    // Here it directly follows the task code and is taken as a password, of which only the length
    // may show.
    o = run.Route("--mobile 13900000001 'tq 123456 x'");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Contains(o.out, "  account words:             type 0, a password of 6 bytes\n")) << o.out;
    EXPECT_TRUE(Contains(o.out, "Password     (6 bytes, not shown)\n")) << o.out;
    EXPECT_FALSE(Contains(o.out, "123456"))
        << "the password stays out of the output, also of the stored text";

    // a code glued to its password: the unknown first word shows by its length
    o = run.Route("--mobile 13900000001 'kh123456 x'");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The word is kh123456, 2 + 6 = 8 bytes. Printing it as unknown would give away the password
    // inside it, hence the length alone.
    EXPECT_TRUE(Contains(o.out, "  known code:                a word of 8 bytes is no known code\n"))
        << o.out;
    EXPECT_TRUE(Contains(o.out, "Password     (6 bytes, not shown)\n")) << o.out;
    EXPECT_FALSE(Contains(o.out, "123456")) << o.out;
    // an unquoted message: its stray word is not echoed
    o = run.Route("--mobile 13900000001 kh 123456");
    // The shell splits the message into the two texts kh and 123456, which is refused as wrong
    // usage.
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(Contains(o.err, "one text only")) << o.err;
    EXPECT_FALSE(Contains(o.err, "123456")) << o.err;
}

// veldar-qorn writes pipes through the configuration store: the module's own
// reading gives them back, the password stays out of the listing, and a bad
// value leaves the file as it was.
TEST(QornTool, AddsPipesTheModuleReadsAndRefusesBadValues) {
    char pattern[] = "/tmp/veldar_qorn_XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const fs::path ini = dir / "QORN.ini";
    // Runs the tool on the private file and answers its exit code, or -1 when it did not exit by
    // itself. 2>&1 comes after the redirection of stdout, so that both streams end up in the file
    // that `out` is read from.
    auto qorn = [&](const std::string& args, std::string* out = nullptr) {
        const std::string cmd = "'" VELDAR_QORN_PROGRAM "' --file " + Quote(ini.string()) + " " + args +
                                " >" + Quote((dir / "o").string()) + " 2>&1";
        int status = std::system(cmd.c_str());
        if (out) *out = Slurp(dir / "o");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string conn =
        "Provider=MSDAORA.1;Driver={MariaDB Unicode};Database=gw13_ora;Password=s3cret;CHARSET=gbk";
    // 0x101 is 257, whose low byte is 1; the module reads UseLong back as 1 below.
    EXPECT_EQ(
        qorn("add PipeName=主通道 " + Quote("ConnStr=" + conn) + " UseSend=1 SendThreadCnt=2 UseLong=0x101"),
        0);
    // Switches off one of the three Send flags; the other two are checked below to be on without
    // being named.
    EXPECT_EQ(qorn("add PipeNO=7 SendMobile=0"), 0);
    const std::string before = Slurp(ini);
    EXPECT_FALSE(Contains(before, "s3cret"));  // enciphered in the file
    // In turn: a text where a number belongs, an unknown field, a field without a value, and a
    // number beyond the 32-bit range, whose upper end is 2147483647.
    for (const char* bad :
         {"add FetchCnt=abc", "add Bogus=1", "add PipeName", "add SendThreadCnt=99999999999"})
        EXPECT_EQ(qorn(bad), 1) << bad;
    EXPECT_EQ(Slurp(ini), before);

    veldar::TVELDARConfig config(ini.string());
    ASSERT_EQ(config.Pipes().Count(), 2);
    const veldar::TVELDARItem& first = config.Pipes().Items(0);
    // The first pipe was added without a number and gets 0.
    EXPECT_EQ(first.PipeNo, 0);
    EXPECT_EQ(first.PipeName, veldar::os::Utf8ToCp936("主通道"));
    // The whole string comes back, password included, so what the tool enciphered is readable to
    // the module.
    EXPECT_EQ(first.ConnStr, conn);
    EXPECT_TRUE(first.UseSend);
    EXPECT_EQ(first.SendThreadCnt, 2);
    EXPECT_EQ(first.UseLong, 1);  // low byte only
    // Not given to the tool, so this is the default.
    EXPECT_EQ(first.FetchCnt, 500);
    const veldar::TVELDARItem& second = config.Pipes().Items(1);
    EXPECT_EQ(second.PipeNo, 7);
    // No name was given, so the default name is used, with the pipe's number in brackets.
    EXPECT_EQ(second.PipeName, veldar::os::Utf8ToCp936("岚禾汇讯通道[7]"));
    EXPECT_FALSE(second.SendMobile);
    EXPECT_TRUE(second.SendUnicome && second.SendTelecom);

    std::string listing;
    EXPECT_EQ(qorn("list", &listing), 0);
    EXPECT_TRUE(Contains(listing, "PipeName=主通道\n")) << listing;
    // Only the password's value is masked; the part after it is still listed.
    EXPECT_TRUE(Contains(listing, "Password=***;CHARSET=gbk\n")) << listing;
    EXPECT_FALSE(Contains(listing, "s3cret"));
    EXPECT_EQ(qorn("clear"), 0);
    // A new object reads the file again, so this checks what clear left on disk and not the pipes
    // already loaded in `config`.
    EXPECT_EQ(veldar::TVELDARConfig(ini.string()).Pipes().Count(), 0);
    fs::remove_all(dir);
}

}  // namespace
