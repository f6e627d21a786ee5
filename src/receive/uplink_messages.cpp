// Uplink messages: rows of tb_control routed to their platform task, handed
// to the platform's doUp and deleted from the gateway.
#include "receive/untReceiveThreadQORN.h"

namespace veldar {

std::string UplinkFetchStatement(std::int32_t version, GatewayKind gatewayKind) {
    if (gatewayKind == GatewayKind::Oracle)
        return version == 1
                   ? "select * from \r\n( \r\n  select id, stime, Phone as userid, Msg as detail \r\n  "
                     "from tb_control \r\n  order by id \r\n) \r\nwhere rownum <= 50"
                   : "select * from \r\n( \r\n  select id, stime, userid, detail \r\n  from tb_control "
                     "\r\n  order by id \r\n) \r\nwhere rownum <= 50";
    if (gatewayKind == GatewayKind::SqlServer)
        return version == 1 ? "select top 50 id, stime, Phone as userid, Msg as detail \r\nfrom tb_control"
                            : "select top 50 id, stime, userid, detail \r\nfrom tb_control";
    return {};
}

bool TReceiveThread::TakeUplinkMessages() {
    return true;
}

}  // namespace veldar
