// The package version check on the stand's platform database, with the
// message boxes answered and recorded by the hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ado/ado.h"
#include "host/version_check.h"
#include "os/lock.h"
#include "os/text.h"
#include "support/private_name.h"
#include "support/stand_database.h"
#include "support/stand_env.h"
#include "vcl/message_box.h"

namespace veldar::host {
namespace {

// Fixture that builds the host's record by hand: ctx_ points to module_ and writer_, module_ to
// hostConn_, and hostConn_ borrows the characters of connString_ and the ODBC handle of platform_.
// These are plain pointers, so what they point to must outlive each check. A test sets dates with
// Publish, runs the check on ctx_, then looks at the result, at boxes_ and at the lines from
// Logged.
class VersionCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        os::InitLock(&lock_);
        list_ = {nullptr, &lock_, nullptr, 0, 0};
        writer_ = {nullptr, &list_, nullptr, nullptr};
        // a platform of its own: the test changes its published dates
        platformDb_ = std::make_unique<test::StandDatabase>(
            test::PrivateName("vc"), std::vector<std::string>{"platform.sql"}, "MSDAORA.1");
        platform_.SetConnectionString(platformDb_->ConnStr());
        platform_.Open();
        Attach(platform_);
        module_.PlatformConnection = &hostConn_;
        ctx_.DataModule = &module_;
        ctx_.Log = &writer_;
        ctx_.UpPackageFlag = "0";
        // Answering with Ok at once keeps a check from waiting for a person, and the stored
        // request lets the test read the box's text.
        vcl::SetMessageBoxHook([this](const vcl::BoxRequest& r) {
            boxes_.push_back(r);
            return vcl::BoxResult::Ok;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to go before the fixture does.
        vcl::SetMessageBoxHook({});
        for (int i = 0; i < list_.Count; ++i) {
            // Each pointer is read from the block freed after it: the text first, then its entry,
            // then the array.
            std::free(list_.Entries[i]->Text);
            std::free(list_.Entries[i]);
        }
        std::free(list_.Entries);
        os::DestroyLock(&lock_);
    }
    // hostConn_ keeps a bare pointer into connString_, so the text is stored in the fixture first.
    // The handle is borrowed too: c has to stay open while the check uses it.
    void Attach(ado::Connection& c) {
        connString_ = c.ConnectionString();
        hostConn_.ConnectionString = connString_.c_str();
        hostConn_.OdbcConnection = c.Handle();
    }
    // The update reaches packages that already have a row; for another name it changes nothing. No
    // date stores NULL, which the check treats as an error, whereas an empty text is refused like
    // a date that is too old.
    void Publish(const std::string& pkg, std::optional<std::string> date) {
        ado::Query q(platform_);
        q.SetSql("update tsms_published set c_date = ? where c_package = ?");
        q.AddParam(date ? ado::BoundValue::Text(*date) : ado::BoundValue::Null());
        q.AddParam(pkg);
        q.ExecSQL();
    }
    std::vector<std::string> Logged() const {
        std::vector<std::string> lines;
        for (int i = 0; i < list_.Count; ++i) {
            EXPECT_EQ(VELDAR_COLOR_ERROR, list_.Entries[i]->Color);
            std::string t = list_.Entries[i]->Text;
            lines.push_back(t.size() > 22 ? t.substr(22) : t);  // without "[yyyy-mm-dd hh:nn:ss] "
        }
        return lines;
    }

    TCriticalSection lock_{};
    TDisplayList list_{};
    TLogWriter writer_{};
    std::unique_ptr<test::StandDatabase> platformDb_;
    ado::Connection platform_;
    std::string connString_;
    THostPlatformConnection hostConn_{};
    TDataModule module_{};
    THostContext ctx_{};
    std::vector<vcl::BoxRequest> boxes_;
};

// 20110929 is the lowest date that passes: the equal date is accepted and 20110928 is refused. An
// empty or short date is refused in the same way, with one log line and no box.
TEST_F(VersionCheck, PublishedDates) {
    struct Case {
        std::optional<std::string> send, up;
        bool ok;
        std::string logged;  // empty: nothing
    } cases[] = {
        {"20110929", "20110929", true, ""},
        {"20120628", "20991231", true, ""},
        {"20110928", "20120628", false,
         GBK("VELDAR.dll(1.0.3.2)要求pkg_sms_send的版本为20110929当前pkg_sms_send的版本为20110928,"
             "不能运行!")},
        {"", "20120628", false,
         GBK("VELDAR.dll(1.0.3.2)要求pkg_sms_send的版本为20110929当前pkg_sms_send的版本为,不能运行!")},
        // the uplink package is not asked when the first one fails
        {"2011", std::nullopt, false,
         GBK("VELDAR.dll(1.0.3.2)要求pkg_sms_send的版本为20110929当前pkg_sms_send的版本为2011,不能运行!")},
        {"20120628", "20110928", false,
         GBK("VELDAR.dll(1.0.3.2)要求pkg_sms_up的版本为20110929，当前pkg_sms_"
             "up的版本为20110928，不能运行！")},
    };
    for (const Case& c : cases) {
        Publish("pkg_sms_send", c.send);
        Publish("pkg_sms_up", c.up);
        // list_ grows through all the cases, so each one compares against the count it started
        // with.
        const int before = list_.Count;
        boxes_.clear();
        EXPECT_EQ(c.ok, CheckPackageVersions(77, &ctx_)) << c.send.value_or("NULL");
        // front() is evaluated only when the expectation fails, and then boxes_ has an entry.
        EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
        std::vector<std::string> lines = Logged();
        if (c.logged.empty()) {
            EXPECT_EQ(before, list_.Count);
        } else {
            ASSERT_EQ(before + 1, list_.Count);
            EXPECT_EQ(c.logged, lines.back());
        }
    }
    EXPECT_TRUE(platform_.Connected()) << "the host's connection stays open";
}

// A NULL date ends in the error path: unlike an empty date it shows a box, and the same text goes
// to the log.
TEST_F(VersionCheck, NullDateShowsTheBox) {
    Publish("pkg_sms_send", std::nullopt);
    EXPECT_FALSE(CheckPackageVersions(0, &ctx_));
    ASSERT_EQ(1u, boxes_.size());
    const std::string prefix = GBK("获取pkg_sms_send包的版本信息出错：");
    EXPECT_EQ(0u, boxes_[0].text.rfind(prefix, 0)) << boxes_[0].text;
    EXPECT_GT(boxes_[0].text.size(), prefix.size()) << "the error text follows";
    EXPECT_EQ(GBK("提示"), boxes_[0].caption);
    EXPECT_EQ(vcl::BoxButtons::Ok, boxes_[0].buttons);
    ASSERT_EQ(1, list_.Count);
    EXPECT_EQ(boxes_[0].text, Logged()[0]);

    // The first package must pass now, or the check would stop before it asks for pkg_sms_up.
    Publish("pkg_sms_send", "20120628");
    Publish("pkg_sms_up", std::nullopt);
    boxes_.clear();
    EXPECT_FALSE(CheckPackageVersions(0, &ctx_));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(0u, boxes_[0].text.rfind(GBK("获取pkg_sms_up包的版本信息出错："), 0)) << boxes_[0].text;
}

// The first check passes although pkg_sms_up is too old, so that package was not asked; ageing
// pkg_sms_up_base then makes it fail.
TEST_F(VersionCheck, UpPackageFlagOneSelectsTheBasePackage) {
    Publish("pkg_sms_up", "20110101");  // old: only seen with the plain package
    ctx_.UpPackageFlag = "1";
    EXPECT_TRUE(CheckPackageVersions(0, &ctx_));
    Publish("pkg_sms_up_base", "20110101");
    EXPECT_FALSE(CheckPackageVersions(0, &ctx_));
    EXPECT_EQ(
        GBK("VELDAR.dll(1.0.3.2)要求pkg_sms_up_base的版本为20110929，当前pkg_sms_up_base的版本为20110101，"
            "不能运行！"),
        Logged().back());
    // None of these is the exact text "1"; "11" would expose a comparison of the first character
    // alone.
    for (const char* flag : {"0", "11", ""}) {
        ctx_.UpPackageFlag = flag;
        EXPECT_FALSE(CheckPackageVersions(0, &ctx_)) << flag;
        // The character after the name keeps pkg_sms_up_base from matching here.
        EXPECT_NE(std::string::npos, Logged().back().find(GBK("pkg_sms_up的版本"))) << flag;
    }
    ctx_.UpPackageFlag = nullptr;
    // pkg_sms_up_base is still too old here, so passing proves that pkg_sms_up was asked.
    Publish("pkg_sms_up", "20120628");
    EXPECT_TRUE(CheckPackageVersions(0, &ctx_)) << "a missing flag selects pkg_sms_up";
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(VersionCheck, MissingPackageOrConnectionShowsTheBox) {
    ado::Connection other;  // a database without the packages
    other.SetConnectionString(test::StandConn("VELDAR_SCRATCH_CONN"));
    other.Open();
    Attach(other);
    EXPECT_FALSE(CheckPackageVersions(0, &ctx_));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(0u, boxes_[0].text.rfind(GBK("获取pkg_sms_send包的版本信息出错："), 0)) << boxes_[0].text;
    EXPECT_NE(std::string::npos, boxes_[0].text.find("[42")) << "the driver's error: " << boxes_[0].text;

    hostConn_.OdbcConnection = nullptr;  // the host has no open connection
    boxes_.clear();
    EXPECT_FALSE(CheckPackageVersions(0, &ctx_));
    EXPECT_EQ(1u, boxes_.size());
}

}  // namespace
}  // namespace veldar::host
