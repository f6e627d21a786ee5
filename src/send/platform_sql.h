// Statements of fixed text that a send thread runs on the platform database;
// the tests of the stand's platform contract run these same texts.
#pragma once

#include <string>

namespace veldar::platform_sql {

// Makes a claimed message waiting again; binds l_serialno.
inline constexpr const char* kGiveBack =
    "update tsms_send set c_callstatus = '0', c_clientip = null, c_pipe = null, c_childpipe = null,"
    "c_threadno = null, c_getdatasign = null where l_serialno = ?";

// The next send serial of an archived part.
inline constexpr const char* kNextSendSerial =
    "select seq_smssendarchive_sendserial.nextval as isendserial from dual";

// The parts a thread may still send this cycle; binds c_pipe, c_childpipe and
// c_clientip. The thread number is the module's own, written in the text.
inline std::string Allowance(int threadNo) {
    return "select nvl(l_sendcnt,0) as l_subcnt from tsms_sendthread_status where c_pipe = ? and "
           "c_childpipe = ? and c_clientip = ? and c_threadno = " +
           std::to_string(threadNo);
}

}  // namespace veldar::platform_sql
