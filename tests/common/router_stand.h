// The uplink router against the database stand: a private platform database
// per test, filled with the few tasks, dummy codes, halls and accounts a case
// needs, and the connection the router reads it through.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "support/stand_database.h"

namespace veldar::test {

using Nullable = std::optional<std::string>;  // nullopt stores NULL

struct TaskRow {
    std::int64_t id = 0;
    std::string code = {};
    Nullable smstype = "1";
    Nullable isuse = "1";
    Nullable ishall = std::nullopt;
    Nullable cut = std::nullopt;  // c_cutdistinguish; NULL counts as "1"
    Nullable validate = std::nullopt;
    Nullable workflow = std::nullopt;
    Nullable exitCode = std::nullopt;
    Nullable returnCode = std::nullopt;
    Nullable returnOriginCode = std::nullopt;
};

struct DummyRow {
    std::string code = {};  // the pattern for a pattern dummy
    std::string task = {};
    Nullable param = std::nullopt;
    Nullable type = std::nullopt;  // c_dummytype: NULL or "0" plain, "1" pattern
    std::optional<int> subtype = std::nullopt;
    Nullable isuse = "1";
};

struct NodeRow {
    std::int64_t serial = 0;
    std::int64_t hall = 0;
    std::int64_t parent = 0;
    std::string code = {};
    Nullable type = "1";
    Nullable isuse = "1";
};

struct HallStateRow {
    std::string mobile = {};
    std::int64_t hall = 0;
    std::int64_t node = 0;
    bool alive = true;  // d_alivetime an hour ahead, else an hour ago
    Nullable commexit = "0";
};

class RouterStand : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    ado::Connection& Conn() { return conn_; }
    StandDatabase& Db() { return *db_; }

    void AddTask(const TaskRow& t);
    void AddDummy(const DummyRow& d);
    void AddNode(const NodeRow& n);
    void AddHallState(const HallStateRow& s);
    void AddAccount(const std::string& mobile);
    // The UpEncodePwdMode row; nullopt removes it.
    void SetPasswordMode(const Nullable& mode);

  private:
    void Insert(const std::string& sql, const std::vector<ado::BoundValue>& values);

    std::unique_ptr<StandDatabase> db_;
    ado::Connection conn_;
};

}  // namespace veldar::test
