/*
 * Builds the linked records that the module reads through one context, and keeps alive the
 * strings, locks, log file and database connection behind their raw pointers. The constructor
 * copies the settings, opens the log file and wires the records together, leaving the database
 * handle null. OpenPlatform fills that handle, and RevivePlatform probes the session and replaces
 * it when the probe fails. The records point into this object's own members, so those strings and
 * vectors must not change once their addresses are handed out. The destructor releases what the
 * records still hold.
 */
#include "host_record_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ado/ado.h"
#include "os/clock.h"
#include "os/lock.h"
#include "os/paths.h"
#include "os/text.h"

namespace veldar::host_tool {
namespace {

// The host's own stamps of a log file's name: "yyyymmdd" and "hhnnsszzz".
std::string DayStamp(const os::DateTime& t) {
    char out[16];
    std::snprintf(out, sizeof out, "%04d%02d%02d", t.year, t.month, t.day);
    return out;
}

// Nine digits without separators: 09:05:07.042 gives "090507042".
std::string TimeStamp(const os::DateTime& t) {
    char out[16];
    std::snprintf(out, sizeof out, "%02d%02d%02d%03d", t.hour, t.minute, t.second, t.millisecond);
    return out;
}

}  // namespace

HostRecords::HostRecords(const HostSettings& s)
    : logDirectory_(s.logDirectory.empty() ? os::HostExecutableDir() + "log" : s.logDirectory),
      operatorCode_(s.operatorCode),
      upPackageFlag_(s.upPackageFlag),
      platformConnectionString_(s.platformConnection),
      mobilePrefixes_(s.mobilePrefixes),
      unicomPrefixes_(s.unicomPrefixes),
      telecomPrefixes_(s.telecomPrefixes),
      ownChannelPipes_(s.ownChannelPipes),
      partPattern_(os::Cp936ToUtf16(s.partPattern)) {
    while (logDirectory_.size() > 1 && logDirectory_.back() == os::kPathSeparator) logDirectory_.pop_back();

    os::InitLock(&fileLock_);
    os::InitLock(&displayLock_);
    display_.Lock = &displayLock_;
    // Taken only after the trailing separators are cut, since changing the string may invalidate
    // the pointer.
    file_.Directory = logDirectory_.c_str();
    // Marks "no file": only a handle above 0 is treated as open, here and in the destructor.
    file_.Handle = -1;
    file_.FixedName = s.logFixedName ? 1 : 0;
    file_.Daily = s.logDaily ? 1 : 0;
    file_.MaxLines = s.logMaxLines;
    file_.CurrentDate = currentDate_;
    writer_.DisplayQueue = &display_;
    writer_.FileLock = &fileLock_;
    writer_.LogFile = &file_;
    // Needs the directory and FixedName set above.
    OpenFirstLogFile();

    operatorInfo_.OperatorCode = operatorCode_.c_str();
    platform_.ConnectionString = platformConnectionString_.c_str();
    platform_.OdbcConnection = nullptr;  // until OpenPlatform
    dataModule_.PlatformConnection = &platform_;

    // All texts are stored before any c_str() is taken below. A growing vector moves its strings,
    // and pointers taken in this loop could be left dangling.
    for (const AdvertSetting& a : s.adverts) {
        advertTexts_.push_back(os::Cp936ToUtf16(a.text));
        advertDates_.push_back(a.validUntil);
    }
    // Sized once, before data() is handed to the collection, because a later resize could move the
    // items.
    advertItems_.resize(s.adverts.size());
    for (size_t i = 0; i < advertItems_.size(); ++i) {
        advertItems_[i].Text = advertTexts_[i].c_str();
        advertItems_[i].ValidUntil = advertDates_[i].c_str();
    }
    adverts_.Items = advertItems_.data();
    adverts_.Count = static_cast<std::int32_t>(advertItems_.size());

    rules_.MaxLength = s.maxLength;
    rules_.CutAtLimit = s.cutAtLimit ? 1 : 0;
    rules_.MobilePrefixes = mobilePrefixes_.c_str();
    rules_.UnicomPrefixes = unicomPrefixes_.c_str();
    rules_.TelecomPrefixes = telecomPrefixes_.c_str();
    rules_.NumberParts = s.numberParts ? 1 : 0;
    rules_.PartPattern = partPattern_.c_str();
    rules_.Adverts = &adverts_;

    for (int slot = 0; slot < VELDAR_SWITCH_SLOTS; ++slot)
        switches_.InUse[slot] = s.channelInUse[slot] ? 1 : 0;
    switches_.OwnChannelPipes = ownChannelPipes_.c_str();

    context_.OperatorInfo = &operatorInfo_;
    context_.DataModule = &dataModule_;
    context_.Log = &writer_;
    context_.SmsRules = &rules_;
    context_.ModuleSwitches = &switches_;
    context_.UpPackageFlag = upPackageFlag_.c_str();
    context_.ServiceRunning = 0;
}

HostRecords::~HostRecords() {
    // Cleared before the connection goes, so the record never holds the handle of a destroyed
    // connection.
    platform_.OdbcConnection = nullptr;
    platformConnection_.reset();
    if (file_.Handle > 0) os::CloseHandle(file_.Handle);
    // Entries left in the list are released with free, so whoever adds them must allocate with
    // malloc. The text goes first because it is reached through its entry.
    for (std::int32_t i = 0; i < display_.Count; ++i) {
        std::free(display_.Entries[i]->Text);
        std::free(display_.Entries[i]);
    }
    std::free(display_.Entries);
    os::DestroyLock(&fileLock_);
    os::DestroyLock(&displayLock_);
}

void HostRecords::OpenPlatform() {
    if (platformConnection_ && platformConnection_->Connected()) return;
    // Opened in a local first: if Open raises, the member and the record's handle keep their
    // former values.
    auto connection = std::make_unique<ado::Connection>();
    connection->SetConnectionString(platformConnectionString_);
    connection->Open();
    platformConnection_ = std::move(connection);
    platform_.OdbcConnection = platformConnection_->Handle();
}

bool HostRecords::RevivePlatform() {
    if (platformConnection_ && platformConnection_->Connected()) {
        try {
            // Runs a real statement, because Connected() alone is not taken as proof that the
            // session still answers. An exception here leads on to the reconnect below.
            ado::Query probe(*platformConnection_);
            probe.SetSql("select 1 from dual");
            probe.Open();
            probe.Close();
            return true;
        } catch (const std::exception&) {
        }
    }
    platform_.OdbcConnection = nullptr;
    // Without this reset OpenPlatform would return early whenever the old connection still claims
    // to be connected. If reconnecting fails, handle and connection both stay null and the next
    // call tries again.
    platformConnection_.reset();
    try {
        OpenPlatform();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void HostRecords::OpenFirstLogFile() {
    // One clock reading serves both the stored date and the file name, so they agree even around
    // midnight.
    const os::DateTime now = os::LocalNow();
    const std::string today = DayStamp(now);
    // Leaves the last byte at its initial zero, which ends the string.
    std::memcpy(currentDate_, today.c_str(), VELDAR_LOG_DATE_SIZE - 1);
    // A failure here or at the open below does not raise: it sets OpenFailed, Handle stays -1 and
    // construction goes on.
    if (!os::ForceDirectories(logDirectory_)) {
        file_.OpenFailed = 1;
        return;
    }
    const std::string name =
        file_.FixedName ? std::string("SmsService.log") : "SmsService_" + today + TimeStamp(now) + ".log";
    std::int32_t handle = os::OpenAppendExclusive(logDirectory_ + os::kPathSeparator + name);
    if (handle > 0) {
        file_.Handle = handle;
    } else {
        file_.OpenFailed = 1;
    }
}

}  // namespace veldar::host_tool
