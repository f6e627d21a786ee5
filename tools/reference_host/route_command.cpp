// route --mobile NUMBER TEXT: the uplink router's answer for one message, as
// the receive side would hand it to the platform, with the trail of lookups
// that led there. Reads the platform database only.
#include <cstdio>
#include <string>

#include "commands.h"
#include "common/string_mgr.h"
#include "common/uplink_router.h"
#include "os/text.h"

namespace veldar::host_tool {
namespace {

class PrintedTrail : public TRouteObserver {
  public:
    explicit PrintedTrail(std::FILE* out) : out_(out) {}
    void Step(const std::string& step, const std::string& outcome) override {
        std::fprintf(out_, "  %-26s %s\n", (step + ":").c_str(), os::Cp936ToUtf8(outcome).c_str());
    }

  private:
    std::FILE* out_;
};

void PrintResult(std::FILE* out, const char* name, const std::string& value) {
    std::fprintf(out, "%-12s %s\n", name, os::Cp936ToUtf8(value).c_str());
}

}  // namespace

int Route(CommandContext& c) {
    std::string mobile, text;
    bool haveMobile = false, haveText = false;
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (c.args[i] == "--mobile" && i + 1 < c.args.size() && !haveMobile) {
            mobile = c.args[++i];
            haveMobile = true;
        } else if (c.args[i].rfind("--", 0) != 0 && !haveText) {
            text = c.args[i];
            haveText = true;
        } else {
            std::fprintf(c.err, "veldar-host route: unexpected argument %s\n", c.args[i].c_str());
            return 2;
        }
    }
    if (!haveMobile || !haveText) {
        std::fprintf(c.err, "veldar-host route: usage: route --mobile NUMBER TEXT\n");
        return 2;
    }
    if (!OpenPlatform(c)) return 1;

    // as the receive side reads them from the gateway: trimmed, in code page 936
    mobile = TStringMgr::Trim(os::Utf8ToCp936(mobile));
    text = TStringMgr::Trim(os::Utf8ToCp936(text));
    // the text may hold a password: it shows only as the router rewrote it
    std::fprintf(c.out, "routing a message of %zu bytes from %s\n", text.size(),
                 os::Cp936ToUtf8(mobile).c_str());
    PrintedTrail trail(c.out);
    const TUplinkRoute r = TUplinkRouter::RouteUplink(*c.records.Platform(), mobile, text, &trail);
    PrintResult(c.out, "AccountType", std::to_string(r.AccountType));
    PrintResult(c.out, "TaskCode", r.TaskCode);
    PrintResult(c.out, "Account", r.Account);
    // the typed password may be a subscriber's real one: its length only
    PrintResult(
        c.out, "Password",
        r.Password.empty() ? std::string() : "(" + std::to_string(r.Password.size()) + " bytes, not shown)");
    PrintResult(c.out, "Param", r.Param);
    PrintResult(c.out, "DummyCode", r.DummyCode);
    PrintResult(c.out, "HallType", r.HallType);
    PrintResult(c.out, "Content", r.Content);
    return 0;
}

}  // namespace veldar::host_tool
