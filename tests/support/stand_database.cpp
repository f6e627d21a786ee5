/*
 * Builds a throwaway database by running the stand script through the shell, then opens one ADO
 * connection to it for the test's queries. Schema files and Script go through the stand's
 * command-line client, Exec and Rows use the open connection, and Scalar and Count build on Rows.
 * The database has to be created and filled before the connection opens, and the connection is
 * closed before the drop.
 */
#include "support/stand_database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/stand_env.h"

namespace veldar::test {
namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

void Run(const std::string& command) {
    // system() answers the shell's wait status, which is 0 only when the command exited with 0, so
    // a failed start or a signal throws too.
    int rc = std::system(command.c_str());
    if (rc != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

StandDatabase::StandDatabase(std::string name, const std::vector<std::string>& files,
                             const std::string& provider)
    : name_(std::move(name)) {
    const std::string script = StandScriptPath();
    const std::string source =
        std::string(std::getenv("VELDAR_SOURCE_DIR") ? std::getenv("VELDAR_SOURCE_DIR") : ".");
    // A database of this name left by a run that crashed is dropped first, so the files load into
    // an empty one.
    Run("'" + script + "' sql -e 'DROP DATABASE IF EXISTS " + name_ + "; CREATE DATABASE " + name_ +
        " DEFAULT CHARACTER SET gbk COLLATE gbk_chinese_ci' >/dev/null");
    for (const std::string& file : files)
        Run("'" + script + "' sql --default-character-set=utf8mb4 " + name_ + " < '" + source + "/db/" +
            file + "' >/dev/null");
    std::string platform = StandConn("VELDAR_PLATFORM_CONN");
    if (platform.empty()) throw std::runtime_error("the stand gives no platform connection string");
    // Only the database and the provider change; driver, socket and user stay those of the stand.
    connStr_ = Replace(Replace(platform, "Database=platform", "Database=" + name_), "Provider=MSDAORA.1",
                       "Provider=" + provider);
    connection_ = std::make_unique<ado::Connection>();
    connection_->SetConnectionString(connStr_);
    connection_->Open();
}

StandDatabase::~StandDatabase() {
    connection_.reset();
    // A destructor must not throw, so a failed drop is only reported.
    if (std::system(("'" + StandScriptPath() + "' drop " + name_ + " >/dev/null 2>&1").c_str()) != 0)
        std::fprintf(stderr, "stand database %s was not dropped\n", name_.c_str());
}

void StandDatabase::Script(const std::string& sql) {
    const std::string file = (std::filesystem::temp_directory_path() / (name_ + ".sql")).string();
    {
        // The block closes the file, which flushes it before the client reads it.
        std::ofstream out(file, std::ios::binary);
        // With // as the delimiter, the semicolons inside a trigger body do not end the statement
        // early.
        out << "DELIMITER //\n" << sql << "\n//\n";
    }
    Run("'" + StandScriptPath() + "' sql --default-character-set=utf8mb4 " + name_ + " < '" + file +
        "' >/dev/null");
    std::filesystem::remove(file);
}

std::int64_t StandDatabase::Exec(const std::string& sql, const std::vector<std::string>& values) {
    ado::Query q(*connection_);
    q.SetSql(sql);
    for (const std::string& v : values) q.AddParam(v);
    return q.ExecSQL();
}

std::vector<std::vector<std::string>> StandDatabase::Rows(const std::string& sql,
                                                          const std::vector<std::string>& values) {
    ado::Query q(*connection_);
    q.SetSql(sql);
    for (const std::string& v : values) q.AddParam(v);
    q.Open();
    std::vector<std::vector<std::string>> rows;
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        // No column count is asked for: the first index at which FieldByIndex throws AdoError ends
        // the row.
        for (int i = 0;; ++i) {
            try {
                ado::Field f = q.FieldByIndex(i);
                row.push_back(f.IsNull() ? "<null>" : f.AsString());
            } catch (const ado::AdoError&) {
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string StandDatabase::Scalar(const std::string& sql, const std::vector<std::string>& values) {
    auto rows = Rows(sql, values);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

std::int64_t StandDatabase::Count(const std::string& sql, const std::vector<std::string>& values) {
    // stoll throws when there is no row or the value is NULL ("<null>"), so a query that finds
    // nothing cannot pass for a count of 0.
    return std::stoll(Scalar(sql, values));
}

int StandDatabase::KillOtherSessions() {
    // connection_id() leaves out the session that runs this query, which must survive to send the
    // kills.
    auto ids =
        Rows("select id from information_schema.processlist where db = ? and id <> connection_id()", {name_});
    int killed = 0;
    for (const auto& row : ids) {
        try {
            Exec("kill connection " + row.at(0));
            ++killed;
        } catch (const ado::AdoError&) {
            // the session ended by itself
        }
    }
    return killed;
}

}  // namespace veldar::test
