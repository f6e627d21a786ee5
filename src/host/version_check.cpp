/*
 * Asks the platform database for the published dates of two packages and answers true only when
 * neither is older than kOldestPublished. Both queries go through one StoredProc on the host's
 * connection, and the second runs only after the first has passed. A package that is too old is
 * only logged, while an error during a query is also shown in a message box.
 */
#include "host/version_check.h"

#include <memory>

#include "ado/ado.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "host/version.h"
#include "os/text.h"
#include "vcl/application.h"
#include "vcl/message_box.h"

namespace veldar::host {
namespace {

// Compared as text, which follows date order as long as both sides are eight digits with the year
// first: "20110928" is refused, "20110929" passes. An empty answer sorts before it and is refused
// too.
constexpr const char* kOldestPublished = "20110929";

// p_publishedDate of `proc` ("<package>.GetPublishedDate"); NULL raises.
std::string PublishedDate(ado::StoredProc& proc, const std::string& name) {
    // The same object serves both packages, so the previous call is closed and its parameter
    // cleared before p_publishedDate is created again.
    proc.Close();
    proc.SetProcName(name);
    proc.ClearParameters();
    proc.CreateParameter("p_publishedDate", ado::DataType::String, ado::Direction::Output, 50,
                         ado::BoundValue::Text(""));
    proc.ExecProc();
    ado::Field value = proc.ParamByName("p_publishedDate");
    if (value.IsNull()) throw ado::AdoError("22002", "p_publishedDate is NULL");
    return value.AsString();
}

void ReportError(TLogWriter* log, const std::string& text) {
    vcl::ShowMessageBox(text, GBK("提示"), vcl::BoxIcon::None, vcl::BoxButtons::Ok);
    LogError(log, text);
}

}  // namespace

bool CheckPackageVersions(std::int32_t window, THostContext* ctx) {
    vcl::SetOwnerWindow(window);
    // Tested from the outside in, since each pointer is reached through the one before; a missing
    // link answers false without a report.
    if (!ctx || !ctx->DataModule || !ctx->DataModule->PlatformConnection) return false;
    TLogWriter* log = ctx->Log;
    const THostPlatformConnection* host = ctx->DataModule->PlatformConnection;
    std::unique_ptr<ado::Connection> connection =
        ado::Connection::Borrow(host->OdbcConnection, host->ConnectionString ? host->ConnectionString : "");
    ado::StoredProc proc(*connection);

    try {
        const std::string value = PublishedDate(proc, "pkg_sms_send.GetPublishedDate");
        if (value < kOldestPublished) {
            LogError(
                log,
                Format(GBK("VELDAR.dll(%s)要求pkg_sms_send的版本为%s当前pkg_sms_send的版本为%s,不能运行!"),
                       kModuleVersion, kOldestPublished, value));
            return false;
        }
    } catch (const std::exception& e) {
        ReportError(log, Format(GBK("获取pkg_sms_send包的版本信息出错：%s"), e.what()));
        return false;
    }

    // A null flag is read as empty text, because std::string must not be built from a null
    // pointer, and so selects pkg_sms_up.
    const std::string flag = ctx->UpPackageFlag ? ctx->UpPackageFlag : "";
    const std::string pkg = flag == "1" ? "pkg_sms_up_base" : "pkg_sms_up";
    bool result = false;
    try {
        const std::string value = PublishedDate(proc, pkg + ".GetPublishedDate");
        if (value < kOldestPublished)
            LogError(log, Format(GBK("VELDAR.dll(%s)要求%s的版本为%s，当前%s的版本为%s，不能运行！"),
                                 kModuleVersion, pkg, kOldestPublished, pkg, value));
        else
            result = true;
    } catch (const std::exception& e) {
        ReportError(log, Format(GBK("获取%s包的版本信息出错：%s"), pkg, e.what()));
    }
    proc.Close();
    return result;
}

}  // namespace veldar::host
