#include "send/gateway_insert.h"

#include "os/ascii.h"

namespace veldar {

std::string_view SqlValue(std::string_view value, std::string_view kind, GatewayKind gatewayKind,
                          std::vector<std::string>& values) {
    if (value.empty()) return "null";
    if (kind == "date") {
        if (value == "sysdate") {
            if (gatewayKind == GatewayKind::SqlServer) return "getdate()";
            if (gatewayKind == GatewayKind::Odbc) return "now()";
            return "sysdate";
        }
        values.emplace_back(value);
        if (gatewayKind == GatewayKind::Oracle) return "to_date(?, 'yyyy-mm-dd hh24:mi:ss')";
        return "?";
    }
    values.emplace_back(value);
    return "?";
}

const char* Param2Probe(GatewayKind gatewayKind) {
    return gatewayKind != GatewayKind::Oracle
               ? "SELECT * FROM syscolumns WHERE id = object_id('TB_QUEUE') AND name = 'PARAM2'"
               : "SELECT * FROM COL WHERE UPPER(TNAME) = 'TB_QUEUE' AND UPPER(CNAME) = 'PARAM2'";
}

GatewayInsert BuildInsert(GatewayKind gatewayKind, bool hasParam2, std::string_view phone,
                          std::string_view msg, std::string_view sendId, std::string_view sendSerial,
                          std::string_view beginTime, std::string_view endTime, std::string_view xtbs) {
    GatewayInsert insert;
    std::vector<std::string>& v = insert.values;
    v.reserve(8);
    std::string& sql = insert.sql;
    sql.reserve(256);  // built for every part: one allocation
    sql = hasParam2 ? "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, "
                      "fix_endtime,Param2) \r\nvalues \r\n("
                    : "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, "
                      "fix_endtime) \r\nvalues \r\n(";
    sql += SqlValue(os::TrimView(phone), "string", gatewayKind, v);
    for (auto [value, kind] :
         {std::pair{msg, "string"}, std::pair{os::TrimView(sendId), "string"},
          std::pair{sendSerial, "string"}, std::pair{std::string_view("sysdate"), "date"},
          std::pair{beginTime, "date"}, std::pair{endTime, "date"}}) {
        sql += ", ";
        sql += SqlValue(value, kind, gatewayKind, v);
    }
    if (hasParam2) {
        sql += ", ";
        sql += SqlValue(os::TrimView(xtbs), "string", gatewayKind, v);
    }
    sql += ")";
    return insert;
}

std::string GatewayInsert::Describe() const {
    std::string d = sql;
    for (std::size_t i = 0; i < values.size(); ++i) {
        d += i ? ", '" : " ['";
        d += values[i];
        d += "'";
    }
    if (!values.empty()) d += "]";
    return d;
}

}  // namespace veldar
