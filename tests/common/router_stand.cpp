/*
 * Builds and fills the database behind the router tests. SetUp creates it and opens the one
 * connection, the Add methods turn row structs into bound parameters, and Insert runs each
 * statement on that connection. TearDown undoes this in reverse order. Rows can only be added
 * between the two.
 */
#include "common/router_stand.h"

#include <unistd.h>

namespace veldar::test {
namespace {

ado::BoundValue Value(const Nullable& v) {
    return v ? ado::BoundValue::Text(*v) : ado::BoundValue::Null();
}

}  // namespace

// The process id in the name keeps test programs running side by side on separate databases. The
// database must exist before its connection string can be asked for.
void RouterStand::SetUp() {
    db_ = std::make_unique<StandDatabase>("router_" + std::to_string(::getpid()),
                                          std::vector<std::string>{"platform.sql"}, "MSDAORA.1");
    conn_.SetConnectionString(db_->ConnStr());
    conn_.Open();
}

// The connection is closed before the database it points to is dropped.
void RouterStand::TearDown() {
    conn_.Close();
    db_.reset();
}

// Parameters are matched to the question marks by position, so the values must follow the column
// order. SetPasswordMode also runs its delete through here.
void RouterStand::Insert(const std::string& sql, const std::vector<ado::BoundValue>& values) {
    ado::Query q(conn_);
    q.SetSql(sql);
    for (const ado::BoundValue& v : values) q.AddParam(v);
    q.ExecSQL();
}

void RouterStand::AddTask(const TaskRow& t) {
    Insert(
        "insert into tsms_task (l_smsid, c_taskcode, c_smstype, c_isuse, c_ishall, c_cutdistinguish,"
        " c_validate, c_workflow, c_exitcode, c_returncode, c_returnorigincode)"
        " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ado::BoundValue::Int(t.id), ado::BoundValue::Text(t.code), Value(t.smstype), Value(t.isuse),
         Value(t.ishall), Value(t.cut), Value(t.validate), Value(t.workflow), Value(t.exitCode),
         Value(t.returnCode), Value(t.returnOriginCode)});
}

// The subtype is an optional number, which Value does not take, so its NULL is chosen in place.
void RouterStand::AddDummy(const DummyRow& d) {
    Insert(
        "insert into tsms_dummycode (c_dummycode, c_taskcode, c_param, c_dummytype, l_dummysubtype, c_isuse)"
        " values (?, ?, ?, ?, ?, ?)",
        {ado::BoundValue::Text(d.code), ado::BoundValue::Text(d.task), Value(d.param), Value(d.type),
         d.subtype ? ado::BoundValue::Int(*d.subtype) : ado::BoundValue::Null(), Value(d.isuse)});
}

void RouterStand::AddNode(const NodeRow& n) {
    Insert(
        "insert into tsms_hallnode (l_serial, l_hallid, l_parent, c_taskcode, c_type, c_isuse)"
        " values (?, ?, ?, ?, ?, ?)",
        {ado::BoundValue::Int(n.serial), ado::BoundValue::Int(n.hall), ado::BoundValue::Int(n.parent),
         ado::BoundValue::Text(n.code), Value(n.type), Value(n.isuse)});
}

// The expiry is computed in SQL from the database's own time, so a clock set by a test does not
// move it.
void RouterStand::AddHallState(const HallStateRow& s) {
    Insert(std::string(
               "insert into tsms_hall_actionstate (c_mobile, l_hallid, l_curnode, d_alivetime, c_commexit)"
               " values (?, ?, ?, ") +
               (s.alive ? "sysdate + interval 1 hour" : "sysdate - interval 1 hour") + ", ?)",
           {ado::BoundValue::Text(s.mobile), ado::BoundValue::Int(s.hall), ado::BoundValue::Int(s.node),
            Value(s.commexit)});
}

void RouterStand::AddAccount(const std::string& mobile) {
    Insert("insert into taccoinfo (c_mobileno, c_acco) values (?, 'acco')", {ado::BoundValue::Text(mobile)});
}

// Deleting first leaves at most one row for the item, however often the mode is changed.
void RouterStand::SetPasswordMode(const Nullable& mode) {
    Insert("delete from tsms_parameter where c_item = 'UpEncodePwdMode'", {});
    if (mode)
        Insert("insert into tsms_parameter (c_item, c_value) values ('UpEncodePwdMode', ?)", {Value(mode)});
}

}  // namespace veldar::test
