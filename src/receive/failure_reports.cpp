// Failure reports: undelivered messages taken out of tb_history, handed to
// the platform's doFail and marked as taken in the gateway.
#include "common/db_mgr.h"
#include "common/format.h"
#include "os/ascii.h"
#include "os/clock.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"

namespace veldar {
// Moves failure reports, at most fifty at a time, from the gateway's tb_history to the platform.
// TakeFailureReports opens the fetch, reads the batch into reports_ through ReadReport, then
// passes each row to HandOverReport and, unless that returns Lost, to MarkReport. The mark writes
// the very column the fetch filters on, so a marked row drops out of later fetches and an unmarked
// one comes back. Fetch and mark must therefore change together, and each fetch must yield id,
// stime, phone, msg, status and sid, by alias where the table's names differ.
std::string ReportFetchStatement(std::int32_t version, GatewayKind gatewayKind) {
    if (IsInterface13(version)) {
        // A null readflag counts as 1 and a null sendflag as 2, so only rows that hold 0 and 3
        // outright qualify. The ordering sits in the inner select because Oracle numbers rows
        // before it sorts them: without the nesting, rownum would cut off fifty arbitrary rows.
        if (gatewayKind == GatewayKind::Oracle)
            return "select * from  \r\n( \r\n  select id, rpttime as stime, phone, msg, errorcode as status, "
                   "sid "
                   "\r\n  from tb_history \r\n  where nvl(readflag, 1) = 0 \r\n    and nvl(sendflag, 2) = 3 "
                   "\r\n  "
                   "order by id \r\n) \r\nwhere rownum <= 50";
        if (gatewayKind == GatewayKind::SqlServer)
            return "select top 50 id, rpttime as stime, phone, msg, errorcode as status, sid \r\nfrom "
                   "tb_history "
                   "\r\nwhere isnull(readflag, 1) = 0\r\n  and isnull(sendflag, 2) = 3";
        return {};
    }
    // A null status counts as '1', a failure, and a null spno still compares as different from
    // 'DONE'; a bare comparison with null would drop both rows. The two like patterns differ only
    // in their comma, ASCII and full-width, hence the GBK conversion.
    if (gatewayKind == GatewayKind::Oracle)
        return GBK(
            "select * from \r\n( \r\n  select id, stime, phone, msg, status, sid \r\n  from tb_history \r\n  "
            "where nvl(upper(trim(status)), '1') not in ('0', 'DELIVRD') \r\n  and nvl(trim(status),'1') "
            "not like '0,DELIVRD%' and nvl(trim(status),'1') not like '0，DELIVRD%' \r\n  and "
            "nvl(trim(spno), 'null') <> 'DONE' \r\n  order by id \r\n) \r\nwhere rownum <= 50");
    if (gatewayKind == GatewayKind::SqlServer)
        return GBK(
            "select top 50 id, stime, phone, msg, status, sid \r\nfrom tb_history \r\nwhere "
            "isnull(upper(status), '1') not in ('0', 'DELIVRD') \r\nand isnull(status,'1') not like "
            "'0,DELIVRD%' and isnull(status,'1') not like '0，DELIVRD%' \r\nand isnull(spno, '') <> 'DONE'");
    // OpenFetch turns this empty text into a logged error and a pause, so such a pipe keeps
    // cycling without reports.
    return {};
}

std::string_view ReportMarkStatement(std::int32_t version) {
    return IsInterface13(version) ? "update tb_history set readflag = 1 where id = ?"
                                  : "update tb_history set spno = 'DONE' where id = ?";
}

// The fields in the fetch's column order, where each name is found at its
// first try.
TReceiveThread::Report TReceiveThread::ReadReport() {
    Report r;
    r.id = reportQuery_.FieldByName("id").AsInt64();
    const ado::Field sent = reportQuery_.FieldByName("stime");
    r.mobile = os::Trim(reportQuery_.FieldByName("phone").AsString());
    r.content = os::Trim(reportQuery_.FieldByName("msg").AsString());
    r.errorInfo = os::Trim(reportQuery_.FieldByName("status").AsString());
    r.sendSerial = os::Trim(reportQuery_.FieldByName("sid").AsString());
    r.reportTime = reportTime_.Text();
    // Stands when stime is null or unreadable, so the platform still gets a time.
    r.sendTime = r.reportTime;
    if (!sent.IsNull()) {
        // Caught here because an exception leaving ReadReport would make ReadBatch end the list,
        // and one bad date would hold back the rows behind it.
        try {
            r.sendTime = FormatDateTime(kTimePattern, sent.AsDateTime());
        } catch (const std::exception&) {
            // a zero date some gateways keep: as good as none
            log_.ToFile(
                Format(GBK("[serialno=%d]发送时间无法识别：%s，以当前时间代替"), r.id, sent.AsString()));
        }
    }
    return r;
}

void TReceiveThread::TakeFailureReports() {
    const std::string fetch = ReportFetchStatement(config_.Version, gatewayKind_);
    if (!OpenFetch(reportQuery_, fetch, GBK("获取失败短信出错：%s"))) return;
    // The platform is checked only when rows are waiting; if it does not answer, they stay
    // unmarked for a later cycle.
    if (reportQuery_.IsEmpty() || !CheckPlatform()) return;

    std::string error;
    try {
        // Rows read before an unreadable one are still handed over; its error waits in `error` for
        // the line after the loop.
        ReadBatch(reportQuery_, reports_, [this] { return ReadReport(); }, error);
        for (const Report& report : reports_) {
            if (Terminated()) return;
            // A report whose hand-over was cut with the platform connection
            // stays unmarked, and a later cycle takes it again.
            if (HandOverReport(report) == HandOver::Lost) return;
            // Reached for Failed as well as Done: a refused report is logged once and marked, not
            // offered again.
            MarkReport(report);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) log_.ToFile(Format(GBK("处理失败短信时出现错误：%s"), error));
}

TReceiveThread::HandOver TReceiveThread::HandOverReport(const Report& report) {
    try {
        if (failProc_.Active()) failProc_.Close();
        constexpr bool kFixed = true;  // the same for every report: made at the first
        ado::CallParameters& p = failParams_;
        p.Start();
        p.Text("p_taskcode", 50, "", kFixed);
        p.Text("p_mobile", 50, report.mobile);
        p.Text("p_content", 4000, report.content);
        p.Text("p_sendtime", 50, report.sendTime);
        p.Text("p_reporttime", 50, report.reportTime);
        p.Text("p_errorcode", 50, "", kFixed);
        p.Text("p_errorinfo", 500, report.errorInfo);
        p.Text("p_pipe", 10, kChannelCode, kFixed);
        p.Text("p_sendserial", 50, report.sendSerial);
        p.Finish();
        failProc_.ExecProc();
        FailCount.fetch_add(1);
        // A success wipes the row's earlier losses.
        reportLosses_.erase(report.id);
        return HandOver::Done;
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("处理失败短信出错：%s"), e.what()));
        log_.ToFile(Format(GBK("[serialno=%d][Mobile=%s][%s]"), report.id, report.mobile, report.content));
        return HandOverFailed(e, reportLosses_, report.id);
    }
}

void TReceiveThread::MarkReport(const Report& report) {
    try {
        // The lambda sets up the statement from the start and clears the parameters, so running it
        // again still binds the id just once.
        RetryDeadlockVictim([&] {
            reportMarkQuery_.Close();
            reportMarkQuery_.SetSql(ReportMarkStatement(config_.Version));
            reportMarkQuery_.ClearParams();
            reportMarkQuery_.AddParam(ado::BoundValue::Int(report.id));
            reportMarkQuery_.ExecSQLNoCount();
        });
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("标记已处理失败短信出错：%s"), e.what()));
        log_.ToFile(reportMarkQuery_.Describe());
        os::SleepMs(pause::kAfterErrorMs);
        // Reconnecting here does not disturb the caller's loop, which walks reports_ and not the
        // open query.
        if (Lost(e)) CheckGateway();
    }
}

}  // namespace veldar
