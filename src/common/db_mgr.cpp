/*
 * Answers small questions for the worker threads: a platform parameter's value, whether a number
 * is valid, which connection string to use, and whether an error means the connection is gone. The
 * two queries run on the caller's connection with a Query that lives for one call. They treat
 * failure differently: GetParameter lets a failed statement through to the caller, while
 * IsValidMobile turns every standard exception into false.
 */
#include "common/db_mgr.h"

#include "common/format.h"
#include "common/log_writer.h"
#include "os/ascii.h"
#include "os/text.h"

namespace veldar {

std::string TDBMgr::GetParameter(ado::Connection& connection, const std::string& item,
                                 const std::string& defaultValue) {
    ado::Query q(connection);
    q.SetSql("select c_value from tsms_parameter where c_item = ?");
    q.AddParam(item);
    q.Open();
    if (q.IsEmpty()) return defaultValue;
    // Open stays outside this try on purpose of the contract: only an unreadable value falls back
    // to the default, while a statement that cannot run raises.
    try {
        return q.FieldByName("c_value").AsString();
    } catch (const std::exception&) {
        return defaultValue;
    }
}

bool TDBMgr::IsValidMobile(ado::Connection& connection, const std::string& number) {
    if (number.empty()) return false;
    try {
        ado::Query q(connection);
        q.SetSql("select f_sms_valid_idx(?) as iValue from dual");
        q.AddParam(number);
        q.Open();
        if (q.IsEmpty()) return false;
        ado::Field f = q.FieldByName("iValue");
        // A NULL answer counts as invalid and is tested before the conversion to a number.
        return !f.IsNull() && f.AsInteger() == 1;
    } catch (const std::exception& e) {
        if (TLogWriter* log = DefaultLog())
            LogError(log, Format(GBK("[f_sms_valid_idx]]校验手机号码出错:%s"), e.what()));
        return false;
    }
}

std::string PlatformConnectionString(const THostContext* ctx) {
    if (ctx == nullptr || ctx->DataModule == nullptr || ctx->DataModule->PlatformConnection == nullptr)
        throw std::runtime_error("no platform connection in the host record");
    // A null string pointer gives empty text, unlike a missing record above, which raises.
    const char* text = ctx->DataModule->PlatformConnection->ConnectionString;
    return text ? text : "";
}

bool TDBErrorType::IsConnectionLost(const std::string& errorText) {
    static const std::string kMarks[] = {
        "ORA-03114", "ORA-12571", "ORA-01098", "ORA-01089", "ORA-03113", "ORA-12535", "ORA-03135",
        "ORA-25408", GBK("连接失败"), GBK("一般性网络错误"), GBK("不存在或拒绝访问"), GBK("会话已超时"),
        GBK("超时已过期"), "LOST CONNECTION TO MYSQL SERVER DURING QUERY", "MYSQL SERVER HAS GONE AWAY",
        "ERRNO: 13", "CAN'T CONNECT TO MYSQL SERVER", "ORA-12710",
        // the MariaDB client and ODBC's connection-exception class
        "SERVER HAS GONE AWAY", "LOST CONNECTION TO SERVER", "CAN'T CONNECT TO LOCAL SERVER",
        "CAN'T CONNECT TO SERVER", "CONNECTION WAS KILLED"};
    // The error text is put in upper case before the search, so a new mark must be written in
    // capitals or it cannot match.
    const std::string u = os::UpperAscii(errorText);
    for (const std::string& m : kMarks)
        if (u.find(m) != std::string::npos) return true;
    return false;
}

bool TDBErrorType::IsConnectionLost(const std::exception& error) {
    // An AdoError whose code does not say the connection was lost still has its text searched,
    // like every other exception.
    if (const auto* db = dynamic_cast<const ado::AdoError*>(&error); db && db->ConnectionLost()) return true;
    return IsConnectionLost(std::string(error.what()));
}

}  // namespace veldar
