/*
 * Turns the values of one message part into a tb_queue insert for the gateway's SQL dialect. Each
 * value is first classed as null, current time or marker; that class picks the word in the text
 * and decides whether the value joins the bound list, so markers and values stay in step. The
 * classes, the dialect and the PARAM2 choice are packed into one number, and a caller that keeps
 * its GatewayInsert has the text rebuilt only when that number changes.
 */
#include "send/gateway_insert.h"

#include <cstdint>

#include "os/ascii.h"

namespace veldar {
namespace {

enum class Stands : std::uint32_t { Null, Now, Marker };

// How a value stands in the statement: null, the current time, or a marker.
Stands HowItStands(std::string_view value, bool date) {
    if (value.empty()) return Stands::Null;
    // Only a date is matched against this word: a message text that reads "sysdate" is bound like
    // other text.
    if (date && value == "sysdate") return Stands::Now;
    return Stands::Marker;
}

std::string_view Word(Stands stands, bool date, GatewayKind gatewayKind) {
    switch (stands) {
        case Stands::Null:
            return "null";
        case Stands::Now:
            if (gatewayKind == GatewayKind::SqlServer) return "getdate()";
            if (gatewayKind == GatewayKind::Odbc) return "now()";
            return "sysdate";
        case Stands::Marker:
            break;
    }
    // Oracle gets the date as text with its format spelled out; the other dialects take the bare
    // marker.
    if (date && gatewayKind == GatewayKind::Oracle) return "to_date(?, 'yyyy-mm-dd hh24:mi:ss')";
    return "?";
}

}  // namespace

std::string_view SqlValue(std::string_view value, std::string_view kind, GatewayKind gatewayKind,
                          std::vector<std::string_view>& values) {
    const bool date = kind == "date";
    const Stands stands = HowItStands(value, date);
    if (stands == Stands::Marker) values.emplace_back(value);
    return Word(stands, date, gatewayKind);
}

const char* Param2Probe(GatewayKind gatewayKind) {
    return gatewayKind != GatewayKind::Oracle
               ? "SELECT * FROM syscolumns WHERE id = object_id('TB_QUEUE') AND name = 'PARAM2'"
               : "SELECT * FROM COL WHERE UPPER(TNAME) = 'TB_QUEUE' AND UPPER(CNAME) = 'PARAM2'";
}

bool BuildInsert(GatewayInsert& insert, GatewayKind gatewayKind, bool hasParam2, std::string_view phone,
                 std::string_view msg, std::string_view sendId, std::string_view sendSerial,
                 std::string_view beginTime, std::string_view endTime, std::string_view xtbs) {
    struct Item {
        std::string_view value;
        bool date;
    };
    const Item items[] = {{os::TrimView(phone), false},
                          {msg, false},
                          {os::TrimView(sendId), false},
                          {sendSerial, false},
                          {"sysdate", true},
                          {beginTime, true},
                          {endTime, true},
                          {os::TrimView(xtbs), false}};
    const std::size_t count = hasParam2 ? 8 : 7;
    Stands stands[8];

    // Built for every part: the text only when its shape changed, the values as views.
    std::uint32_t shape = 1u | static_cast<std::uint32_t>(gatewayKind) << 1 | (hasParam2 ? 1u : 0u) << 5;
    // The constant 1 keeps a built shape from equalling the 0 of a fresh GatewayInsert. The kind
    // starts at bit 1, the Param2 flag sits at bit 5 and each item takes two bits from bit 6: an
    // empty msg (i = 1) leaves bits 8 and 9 at 0, a bound one puts 2 there.
    for (std::size_t i = 0; i < count; ++i) {
        stands[i] = HowItStands(items[i].value, items[i].date);
        shape |= static_cast<std::uint32_t>(stands[i]) << (6 + 2 * i);
    }
    std::vector<std::string_view>& v = insert.values;
    if (shape == insert.shape) {
        // An equal shape means the same items are markers, so the list already has the right
        // length and each view is overwritten in place. The old views may point at text that is
        // gone, so all of them must be replaced.
        std::size_t n = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (stands[i] == Stands::Marker) v[n++] = items[i].value;
        return false;
    }
    v.clear();
    v.reserve(count);
    std::string& sql = insert.sql;
    sql = hasParam2 ? "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, "
                      "fix_endtime,Param2) \r\nvalues \r\n("
                    : "insert into tb_queue \r\n(phone, msg, userid, sid, inserttime, fix_begintime, "
                      "fix_endtime) \r\nvalues \r\n(";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) sql += ", ";
        if (stands[i] == Stands::Marker) v.emplace_back(items[i].value);
        sql += Word(stands[i], items[i].date, gatewayKind);
    }
    sql += ")";
    insert.shape = shape;
    return true;
}

GatewayInsert BuildInsert(GatewayKind gatewayKind, bool hasParam2, std::string_view phone,
                          std::string_view msg, std::string_view sendId, std::string_view sendSerial,
                          std::string_view beginTime, std::string_view endTime, std::string_view xtbs) {
    GatewayInsert insert;
    BuildInsert(insert, gatewayKind, hasParam2, phone, msg, sendId, sendSerial, beginTime, endTime, xtbs);
    return insert;
}

// The values follow the text, as in ['a', 'b']; with none, no bracket is written.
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
