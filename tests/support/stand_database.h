// A private database of the stand, made afresh from files of db/ and dropped
// again at the end, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/ado.h"

namespace veldar::test {

class StandDatabase {
  public:
    // `provider` replaces the Oracle provider of the stand's platform string.
    StandDatabase(std::string name, const std::vector<std::string>& files, const std::string& provider);
    ~StandDatabase();
    StandDatabase(const StandDatabase&) = delete;
    StandDatabase& operator=(const StandDatabase&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& ConnStr() const { return connStr_; }
    // Runs statements through the stand's client (the driver cannot prepare
    // every kind of DDL, triggers among them).
    void Script(const std::string& sql);
    // Runs one statement with bound text values; rows affected.
    std::int64_t Exec(const std::string& sql, const std::vector<std::string>& values = {});
    // The first column of the first row as text (empty when no row).
    std::string Scalar(const std::string& sql, const std::vector<std::string>& values = {});
    std::int64_t Count(const std::string& sql, const std::vector<std::string>& values = {});
    // All rows, each column as text ("<null>" for NULL).
    std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                               const std::vector<std::string>& values = {});
    // Ends every session of this database but the test's own.
    int KillOtherSessions();

  private:
    std::string name_;
    std::string connStr_;
    std::unique_ptr<ado::Connection> connection_;
};

}  // namespace veldar::test
