// Routing one uplink message: which platform task it addresses and how its
// text falls into account, password and parameter words. The hall step comes
// first; a sender outside a hall has a glued code cut off and the task or
// dummy code behind the first word resolved. Only reads the platform
// database, and every lookup reads afresh, so changes to tasks, dummy codes
// and halls count from the next message. Writes and logs nothing; database
// errors end the step concerned with its neutral answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ado/ado.h"
#include "common/hall_router.h"
#include "common/lookup.h"
#include "common/route_trail.h"
#include "common/task_codes.h"

namespace veldar {

// What the platform's doUp takes for one message.
struct TUplinkRoute {
    int AccountType = 3;  // 0 password only, 1 and 2 account and password, 3 no account words
    std::string TaskCode;
    std::string Account;   // types 1 and 2 only
    std::string Password;  // in clear
    std::string Param;     // parameter words joined by single blanks
    std::string DummyCode;
    std::string HallType = "-1";
    std::string Content;  // the text to store, its password masked or encoded
};

// One router per connection: a receive thread keeps its router for its
// platform connection, so each statement is prepared once.
class TUplinkRouter {
  public:
    explicit TUplinkRouter(ado::Connection& connection);

    TUplinkRoute RouteUplink(const std::string& mobile, const std::string& received,
                             TRouteObserver* observer = nullptr);
    // The error of a lookup of the last message that found the platform
    // connection lost, empty when none did: the route is then no answer for
    // the message.
    const std::string& LostConnection() const { return failures_.Lost(); }
    // A lookup of the last message failed: its Content may hold the password
    // in the clear.
    bool LookupFailed() const { return failures_.Any(); }
    // One message on a router of its own.
    static TUplinkRoute RouteUplink(ado::Connection& connection, const std::string& mobile,
                                    const std::string& received, TRouteObserver* observer = nullptr);

    // The password as it goes into the stored text: one "*" per byte when the
    // platform's UpEncodePwdMode is "1", else its one-way code.
    std::string MaskPassword(const std::string& password, TRouteObserver* observer = nullptr);

  private:
    TLookupFailures failures_;
    THallRouter hall_;
    TTaskCodes codes_;
    TLookup passwordMode_;
    std::vector<std::string_view> words_;  // kept from message to message
};

}  // namespace veldar
