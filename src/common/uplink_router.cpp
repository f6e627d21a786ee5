/*
 * Turns one received message into the task, account, password and parameters for the platform,
 * along with the text to store. The hall step is asked first; when it declines, TTaskCodes splits
 * the text and resolves its first word. Either way `words` is filled, and where account words are
 * due, the byte lengths of the second and third word decide what they are. The stored text is
 * built before a dummy code is swapped for its task, so it keeps the dummy code.
 */
#include "common/uplink_router.h"

#include <vector>

#include "common/encrypt.h"
#include "common/router_statements.h"
#include "common/string_mgr.h"
#include "os/ascii.h"

namespace veldar {
namespace {

std::string Join(const std::vector<std::string_view>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// Digits with an optional sign.
bool IsWholeNumber(const std::string& s) {
    std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A code of 14 or 16 characters whose first six and following characters up
// to the last four are numbers stands for the numbered-code task.
bool IsNumberedCode(const std::string& code) {
    // The first six characters are tested, then the next 4 of a 14-character code or the next 6 of
    // a 16-character one; the last four are not tested.
    const std::size_t n = code.size();
    return (n == 14 || n == 16) && IsWholeNumber(code.substr(0, 6)) && IsWholeNumber(code.substr(6, n - 10));
}

}  // namespace

TUplinkRouter::TUplinkRouter(ado::Connection& connection)
    : hall_(connection, &failures_),
      codes_(connection, &failures_),
      passwordMode_(connection, "password mode", router_sql::kPasswordMode, &failures_) {}

TUplinkRoute TUplinkRouter::RouteUplink(ado::Connection& connection, const std::string& mobile,
                                        const std::string& received, TRouteObserver* observer) {
    TUplinkRouter router(connection);
    return router.RouteUplink(mobile, received, observer);
}

TUplinkRoute TUplinkRouter::RouteUplink(const std::string& mobile, const std::string& received,
                                        TRouteObserver* observer) {
    failures_.Reset();
    TUplinkRoute r;
    std::string working = received;
    // The member keeps its capacity between messages, but its views end with the local `working`.
    // SplitViews must therefore refill it before it is read, and `working` must not change
    // afterwards.
    std::vector<std::string_view>& words = words_;  // views of `working`
    bool needsAccount = false;
    TTaskResolution task;
    if (hall_.RouteByHall(mobile, working, r.HallType, observer)) {
        needsAccount = os::Trim(r.HallType) == "2";
        TStringMgr::SplitViews(working, " ", words);
        if (!words.empty()) r.TaskCode = words[0];
    } else {
        working = codes_.SplitLeadingCode(received, observer);
        TStringMgr::SplitViews(working, " ", words);
        if (!words.empty()) r.TaskCode = words[0];
        if (IsNumberedCode(r.TaskCode)) {
            const std::size_t n = r.TaskCode.size();
            // A 14-character code gives its first 10 characters and its last 4 as two parameters.
            r.Param = r.TaskCode.substr(0, n - 4) + " " + r.TaskCode.substr(n - 4);
            r.TaskCode = "SZSJ";
            Trail(observer, "numbered code", [&] { return "task SZSJ, parameters \"" + r.Param + "\""; });
            codes_.ResolveTask(mobile, r.TaskCode, r.HallType, observer);  // for a hall type only
            r.Content = working;
            return r;
        }
        // an empty text names no task
        if (!r.TaskCode.empty()) task = codes_.ResolveTask(mobile, r.TaskCode, r.HallType, observer);
        needsAccount = task.NeedsAccount;
    }

    if (words.size() >= 2 && needsAccount) {
        const std::size_t length = words[1].size();  // bytes: a Chinese character counts 2
        if (length == 6) {
            r.AccountType = 0;
            r.Password = words[1];
            r.Param = Join(words, 2);
        } else if (length == 10 || length == 12 || length == 15 || length == 18) {
            // Ten or twelve bytes make account type 1, fifteen or eighteen type 2, but only with a
            // six-byte word after them as password. Without one, AccountType stays 3 and the whole
            // text is stored below.
            if (words.size() >= 3 && words[2].size() == 6) {
                r.Account = words[1];
                r.AccountType = length <= 12 ? 1 : 2;
                r.Password = words[2];
            }
            // without a password both words stay out of the parameters
            r.Param = Join(words, 3);
        } else {
            r.Param = Join(words, 1);
        }
        Trail(observer, "account words", [&] {
            return "type " + std::to_string(r.AccountType) +
                   (r.Account.empty() ? std::string() : ", account " + r.Account) +
                   (r.Password.empty() ? std::string()
                                       : ", a password of " + std::to_string(r.Password.size()) + " bytes");
        });
    } else if (words.size() >= 2) {
        r.Param = Join(words, 1);
    }

    if (r.AccountType == 3) {
        r.Content = working;
    } else {
        // With type 0 and mode "1", "AB 123456 x y" is stored as "AB ****** x y". Types 1 and 2
        // put the account word before the password; words[1] exists, since both need three words.
        r.Content = r.TaskCode;
        if (r.AccountType == 1 || r.AccountType == 2) (r.Content += ' ') += words[1];
        r.Content += " " + MaskPassword(r.Password, observer) + " " + r.Param;
    }

    if (task.DummyFound) {
        r.TaskCode = task.DummyTask;
        r.DummyCode = task.DummyCode;
        if (!os::Trim(task.DummyParam).empty())
            r.Param = os::Trim(r.Param).empty() ? task.DummyParam : task.DummyParam + " " + r.Param;
    }
    return r;
}

std::string TUplinkRouter::MaskPassword(const std::string& password, TRouteObserver* observer) {
    // The mode stays "0" when no row comes or the lookup fails, so a database error leads to the
    // encoded password and not to the clear one.
    std::string mode = "0";
    try {
        ado::Query& q = passwordMode_.Run();
        if (!q.IsEmpty()) mode = os::Trim(q.FieldByName("c_value").AsString());
    } catch (const ado::AdoError& e) {
        TrailError(observer, passwordMode_.Name(), e);
    }
    Trail(observer, passwordMode_.Name(),
          [&] { return mode == "1" ? "masked" : "encoded (mode \"" + mode + "\")"; });
    if (mode == "1") return std::string(password.size(), '*');
    return TEncrypt::EncodePassword(password);
}

}  // namespace veldar
