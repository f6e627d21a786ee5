/*
 * Measures a run by comparing the platform's tables with a baseline taken before it. The baseline
 * holds the server's clock and the highest archive row, each read on its own, and the later counts
 * use whichever of the two they need. A query that fails leaves its figure empty and does not stop
 * the others.
 */
#include "platform_figures.h"

#include "ado/ado.h"

namespace veldar::host_tool {
namespace {

using ado::BoundValue;

// An empty result counts as 0, a failed query as no value, so the caller can tell "none" from
// "unknown".
std::optional<std::int64_t> Count(ado::Connection& platform, const std::string& sql,
                                  std::initializer_list<BoundValue> values) {
    try {
        ado::Query q(platform);
        q.SetSql(sql);
        for (const BoundValue& v : values) q.AddParam(v);
        q.Open();
        std::int64_t n = q.IsEmpty() ? 0 : q.FieldByIndex(0).AsInt64();
        q.Close();
        return n;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

PlatformBaseline TakeBaseline(ado::Connection& platform) {
    PlatformBaseline b;
    try {
        // the server's clock, not ours: claim times are written by the server
        ado::Query q(platform);
        q.SetSql("select to_char(sysdate, 'yyyy-mm-dd hh24:mi:ss') as now_time from dual");
        q.Open();
        if (!q.IsEmpty() && !q.FieldByIndex(0).IsNull()) b.since = q.FieldByIndex(0).AsString();
        q.Close();
    } catch (const std::exception&) {
    }
    // nvl turns the null maximum of an empty archive into 0, which is still a usable baseline.
    b.lastArchiveId = Count(platform, "select nvl(max(l_id), 0) from tsms_send_archive", {});
    return b;
}

PlatformFigures CountSince(ado::Connection& platform, const PlatformBaseline& b) {
    PlatformFigures f;
    if (b.lastArchiveId)
        f.archived = Count(platform, "select count(*) from tsms_send_archive where l_id > ?",
                           {BoundValue::Int(*b.lastArchiveId)});
    // Without the server's start time, rows claimed by this run can't be told from older ones, so
    // only the archive figure is given.
    if (!b.since) return f;
    const BoundValue since = BoundValue::Date(*b.since);
    f.handedBack =
        Count(platform, "select count(*) from tsms_send where c_callstatus = '0' and d_claim >= ?", {since});
    f.stillClaimed =
        Count(platform, "select count(*) from tsms_send where c_callstatus = '1' and d_claim >= ?", {since});
    // A message may have several archive rows and also still stand in tsms_send; union drops the
    // duplicates. Archive serials 7, 7 and 8 with a claimed 8 give 2.
    if (b.lastArchiveId)
        f.taken = Count(platform,
                        "select count(*) from (select l_serialno from tsms_send_archive where l_id > ? "
                        "union select l_serialno from tsms_send where d_claim >= ?) t",
                        {BoundValue::Int(*b.lastArchiveId), since});
    return f;
}

}  // namespace veldar::host_tool
