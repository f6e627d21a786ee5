// Uplink messages: rows of tb_control routed to their platform task, handed
// to the platform's doUp and deleted from the gateway.
#include "common/db_mgr.h"
#include "common/format.h"
#include "os/ascii.h"
#include "os/clock.h"
#include "os/text.h"
#include "receive/untReceiveThreadQORN.h"

namespace veldar {

std::string UplinkFetchStatement(std::int32_t version, GatewayKind gatewayKind) {
    if (gatewayKind == GatewayKind::Oracle)
        return IsInterface13(version)
                   ? "select * from \r\n( \r\n  select id, stime, Phone as userid, Msg as detail \r\n  "
                     "from tb_control \r\n  order by id \r\n) \r\nwhere rownum <= 50"
                   : "select * from \r\n( \r\n  select id, stime, userid, detail \r\n  from tb_control "
                     "\r\n  order by id \r\n) \r\nwhere rownum <= 50";
    if (gatewayKind == GatewayKind::SqlServer)
        return IsInterface13(version)
                   ? "select top 50 id, stime, Phone as userid, Msg as detail \r\nfrom tb_control"
                   : "select top 50 id, stime, userid, detail \r\nfrom tb_control";
    return {};
}

std::string UplinkDeleteStatement(std::int64_t id) {
    return Format("delete from tb_control where id = %d", id);
}

TReceiveThread::Uplink TReceiveThread::ReadUplink(const UplinkColumns& at) const {
    Uplink u;
    const std::optional<std::int64_t> id = uplinkQuery_.IntegerField(at.id);
    u.id = id ? *id : uplinkQuery_.FieldByIndex(at.id).AsInt64();
    uplinkQuery_.ReadField(at.mobile, u.mobile);
    os::TrimInPlace(u.mobile);
    uplinkQuery_.ReadField(at.received, u.received);
    os::TrimInPlace(u.received);
    return u;
}

bool TReceiveThread::TakeUplinkMessages() {
    const std::string fetch = UplinkFetchStatement(config_.Version, gatewayKind_);
    if (!OpenFetch(uplinkQuery_, fetch, GBK("获取上行短信出错：%s"))) return true;
    if (uplinkQuery_.IsEmpty() || !CheckPlatform()) return true;

    std::string error;
    try {
        const UplinkColumns at{uplinkQuery_.FieldIndex("id"), uplinkQuery_.FieldIndex("userid"),
                               uplinkQuery_.FieldIndex("detail")};
        ReadBatch(uplinkQuery_, uplinks_, [this, &at] { return ReadUplink(at); }, error);
        for (Uplink& uplink : uplinks_) {
            if (Terminated()) return true;
            uplink.route = router_.RouteUplink(uplink.mobile, uplink.received);
            uplink.routeLost = router_.LostConnection();
            uplink.routeShown = !router_.LookupFailed();
            if (uplink.route.AccountType == 0) uplink.route.Account = uplink.mobile;
            // A message whose hand-over was cut with the platform connection
            // stays in the gateway, and a later cycle takes it again.
            if (HandOverUplink(uplink) == HandOver::Lost) return true;
            if (!DeleteUplink(uplink)) return false;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) log_.ToFile(Format(GBK("处理上行短信时出现错误：%s"), error));
    return true;
}

TReceiveThread::HandOver TReceiveThread::HandOverUplink(const Uplink& uplink) {
    const TUplinkRoute& route = uplink.route;
    if (!uplink.routeLost.empty()) {
        // The router's answers after a lost connection are none, and the
        // unrouted text may hold a password: no hand-over, no row text.
        log_.Error(Format(GBK("处理上行短信出错：%s"), uplink.routeLost));
        os::SleepMs(pause::kAfterErrorMs);
        const HandOver h = LossRepeated(uplinkLosses_, uplink.id);
        if (h == HandOver::Failed) LogUplinkRow(uplink);
        return h;
    }
    try {
        upProc_.Close();
        constexpr bool kFixed = true;  // the same for every uplink: made at the first
        ado::CallParameters& p = upParams_;
        p.Start();
        p.Text("p_orcontent", 4000, uplink.received);
        p.Text("p_mobile", 50, uplink.mobile);
        p.Text("p_content", 4000, route.Content);
        p.Text("p_type", 10, std::to_string(route.AccountType));
        p.Text("p_acco", 50, route.Account);
        p.Text("p_pass", 100, route.Password);
        p.Text("p_taskcode", 500, route.TaskCode);
        p.Text("p_dummycode", 50, route.DummyCode);
        p.Text("p_param", 4000, route.Param);
        p.Text("p_pipe", 10, kChannelCode, kFixed);
        p.Text("p_childpipe", 100, pipeNoText_, kFixed);
        p.Text("p_user", 200, OperatorCode());
        p.Text("p_halltype", 10, route.HallType);
        p.Finish();
        upProc_.ExecProc();
        UpCount.fetch_add(1);
        uplinkLosses_.erase(uplink.id);
        return HandOver::Done;
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("处理上行短信出错：%s"), e.what()));
        LogUplinkRow(uplink);
        return HandOverFailed(e, uplinkLosses_, uplink.id);
    }
}

// The routed text, in which a password is masked or encoded; none when a
// lookup failed and left the text as received.
void TReceiveThread::LogUplinkRow(const Uplink& uplink) const {
    const std::string text = uplink.routeShown ? uplink.route.Content : GBK("内容未记录");
    log_.Error(Format(GBK("[serialno=%d][Mobile=%s][%s]"), uplink.id, uplink.mobile, text));
}

// False when the row stays in the gateway for a reason that needs an
// operator: the thread ends, or the row would be handed over every cycle.
bool TReceiveThread::DeleteUplink(const Uplink& uplink) {
    auto remove = [&] {
        uplinkDeleteQuery_.Close();
        uplinkDeleteQuery_.SetSql("delete from tb_control where id = ?");
        uplinkDeleteQuery_.ClearParams();
        uplinkDeleteQuery_.AddParam(ado::BoundValue::Int(uplink.id));
        uplinkDeleteQuery_.ExecSQLNoCount();
    };
    try {
        RetryDeadlockVictim(remove);
        return true;
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("删除或标记已接收上行短信出错：%s"), e.what()));
        log_.ToFile(uplinkDeleteQuery_.Describe());
        os::SleepMs(pause::kAfterErrorMs);
        if (!Lost(e)) {
            log_.Error(GBK("需要人工处理."));
            return false;
        }
    }
    while (!CheckGateway()) {
        if (Terminated()) {
            log_.Error(GBK("上行短信已接收但删除出错,需要人工执行如下脚本,否则会重复接收该条短信："));
            log_.Error(UplinkDeleteStatement(uplink.id));
            return true;
        }
        os::SleepMs(pause::kGatewayRetryMs);
    }
    try {
        remove();
        log_.Info(GBK("重新删除或标记已接收上行短信成功."));
    } catch (const std::exception& e) {
        log_.Error(Format(GBK("重新删除或标记已接收上行短信失败：%s"), e.what()));
        log_.ToFile(uplinkDeleteQuery_.Describe());
        os::SleepMs(pause::kAfterErrorMs);
    }
    return true;
}

}  // namespace veldar
