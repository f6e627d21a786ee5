// Jam warnings: messages queued in the platform for the operators when a
// pipe's gateway queue stays above its ceiling.
#include "common/db_mgr.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "common/string_mgr.h"
#include "os/ascii.h"
#include "os/text.h"
#include "send/untSendThreadQORN.h"

namespace veldar {

// Works on its own copy, so the configured text keeps its placeholders for the next warning. In
// the time pattern nn stands for minutes, mm being the month.
TWarnSet PrepareWarning(TWarnSet warnSet, std::int64_t waiting) {
    warnSet.Content = TStringMgr::ReplaceAll(warnSet.Content, "<c_time>", FormatNow("yyyy-mm-dd hh:nn:ss"));
    warnSet.Content = TStringMgr::ReplaceAll(warnSet.Content, "<c_sendcnt>", std::to_string(waiting));
    return warnSet;
}

// Runs on the thread's own platform connection: the host's connection object
// is the host's, and is not to be shared with a worker thread.
void TSendThread::RaiseJamWarning(const TWarnSet& warnSet) {
    const std::string& channel = GBK("岚禾汇讯通道");
    if (!config_.UseWarn) return;
    if (os::Trim(warnSet.Content).empty()) {
        LogToFile(log_.Writer(), Format(GBK("%s提醒短信内容为空"), channel));
        return;
    }
    const std::vector<std::string> phones = TStringMgr::SplitText(warnSet.Phones, ";");
    if (phones.empty()) {
        LogToFile(log_.Writer(), Format(GBK("%s提醒手机号码为空"), channel));
        return;
    }
    std::vector<std::string> valid;
    std::vector<std::string> invalid;
    // One bad number does not stop the warning: it is logged and set aside, and the rest go on.
    for (const std::string& element : phones) {
        std::string number = os::Trim(element);
        if (TDBMgr::IsValidMobile(platformConn_, number)) {
            valid.push_back(number);
        } else {
            invalid.push_back(number);
            LogToFile(log_.Writer(), GBK("失败号码:") + number + GBK("  原因:验证手机号码失败"));
        }
    }
    if (valid.empty()) {
        LogToFile(log_.Writer(), Format(GBK("%s提醒手机号码通过验证的为空"), channel));
        return;
    }

    // One batch id, down to the millisecond, is shared by all rows of this warning.
    const std::string batch = std::string(OperatorCode()) + "KRVTJamWarn" + FormatNow("yyyymmddhhnnsszzz");
    int inserted = 0;
    try {
        for (const std::string& number : valid) {
            // The inner try is per number: a failed insert is logged and the next number still
            // gets its turn.
            try {
                warnQuery_.Close();
                // The four markers take batch, number, content and pipe in this order, so the
                // AddParam calls below must keep it. The sequence gives each row its own serial.
                warnQuery_.SetSql(
                    "insert into tsms_send\r(   c_batch, l_serialno, c_mobile, c_content, c_priority, "
                    "c_checked, "
                    "c_usepipe,c_finished,c_ismms  )\rvalues (?,sendsms_id.nextval,?,?,'0','1',?,'1','0')");
                warnQuery_.ClearParams();
                warnQuery_.AddParam(batch);
                warnQuery_.AddParam(number);
                warnQuery_.AddParam(warnSet.Content);
                warnQuery_.AddParam(warnSet.Pipe);
                warnQuery_.ExecSQL();
                // Reached only when the insert did not throw. With three valid numbers of which
                // one insert fails, and one invalid number, the summary reports 2 and 1.
                ++inserted;
            } catch (const std::exception& e) {
                LogError(log_.Writer(), Format(GBK("插入%s待发短信时出错：%s"), channel, e.what()));
            }
        }
    } catch (...) {
        // the summary below is written whatever ended the inserts
    }
    std::string invalidList;
    for (const std::string& number : invalid) {
        // Blank entries are left out of the list but still counted: invalid entries "" and "123"
        // give a count of 2 and the list "123;".
        if (!os::Trim(number).empty()) invalidList += number + ";";
    }
    LogToFile(log_.Writer(), Format(GBK("本次共生成提醒短%d信条，由于号码无效的短信%d条,无效号码是：%s"),
                                    inserted, static_cast<int>(invalid.size()), invalidList));
}

}  // namespace veldar
