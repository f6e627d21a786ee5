// The tb_queue row of one message part, in the dialect of the gateway
// database. Outside values are bound to '?' markers in order; only the
// database's own words (its current time, null) stand in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"

namespace veldar {

// Finds the PARAM2 column of tb_queue: a row when the column exists.
const char* Param2Probe(GatewayKind gatewayKind);

struct GatewayInsert {
    std::string sql;
    // one for each '?', in order: views of the values BuildInsert was given,
    // read while those still stand
    std::vector<std::string_view> values;
    std::uint32_t shape = 0;  // what `sql` was built for: dialect, and which values are bound

    // The statement and its values, for the log file.
    std::string Describe() const;
};

// The SQL for one value (words of static storage) of kind "int", "string" or "date": "null" when the
// value is empty, the current-time word of the dialect for the date
// "sysdate", otherwise a marker whose value is appended to `values`.
std::string_view SqlValue(std::string_view value, std::string_view kind, GatewayKind gatewayKind,
                          std::vector<std::string_view>& values);

// `beginTime` and `endTime` are "yyyy-mm-dd hh:mm:ss" or the word "sysdate".
// Phone, send id and XTBS are trimmed here; the message text goes as it is.
// Refills `insert` in place, its text built again only when its shape
// changed; true when it was.
bool BuildInsert(GatewayInsert& insert, GatewayKind gatewayKind, bool hasParam2, std::string_view phone,
                 std::string_view msg, std::string_view sendId, std::string_view sendSerial,
                 std::string_view beginTime, std::string_view endTime, std::string_view xtbs);
GatewayInsert BuildInsert(GatewayKind gatewayKind, bool hasParam2, std::string_view phone,
                          std::string_view msg, std::string_view sendId, std::string_view sendSerial,
                          std::string_view beginTime, std::string_view endTime, std::string_view xtbs);

}  // namespace veldar
