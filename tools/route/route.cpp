// veldar-route --mobile NUMBER TEXT: the uplink router's answer for one
// message, as the receive side would hand it to the platform, with the trail
// of lookups that led there. Reads the platform database of the host
// settings only. A program of its own: it runs a unit of the module, which
// the reference host reaches only through the exports.
#include <cstdio>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "common/uplink_router.h"
#include "host_settings.h"
#include "os/ascii.h"
#include "os/paths.h"
#include "os/text.h"

namespace veldar {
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

int Usage() {
    std::fprintf(stderr,
                 "usage: veldar-route [--settings PATH] --mobile NUMBER TEXT\n\n"
                 "--settings  the host settings file whose [Platform] ConnectionString is read\n"
                 "            (default: %s)\n",
                 host_tool::DefaultSettingsPath().c_str());
    return 2;
}

int Route(const std::vector<std::string>& args) {
    std::string settingsPath = host_tool::DefaultSettingsPath();
    std::string mobile, text;
    bool haveMobile = false, haveText = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--settings" && i + 1 < args.size()) {
            settingsPath = os::PathFromSystem(args[++i]);
        } else if (args[i] == "--mobile" && i + 1 < args.size() && !haveMobile) {
            mobile = args[++i];
            haveMobile = true;
        } else if (args[i].rfind("--", 0) != 0 && !haveText) {
            text = args[i];
            haveText = true;
        } else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "veldar-route: unexpected argument %s\n\n", args[i].c_str());
            return Usage();
        } else {
            // a word of the message, maybe its password: not echoed
            std::fprintf(stderr, "veldar-route: one text only: quote the message as one argument\n\n");
            return Usage();
        }
    }
    if (!haveMobile || !haveText) return Usage();

    ado::Connection platform;
    try {
        platform.SetConnectionString(host_tool::LoadSettings(settingsPath).platformConnection);
        platform.Open();
    } catch (const std::exception& e) {
        // the error names the driver and the server's answer, never the connection string
        std::fprintf(stderr, "veldar-route: cannot connect to the platform database: %s\n",
                     os::Cp936ToUtf8(e.what()).c_str());
        return 1;
    }

    // as the receive side reads them from the gateway: trimmed, in code page 936
    mobile = os::Trim(os::Utf8ToCp936(mobile));
    text = os::Trim(os::Utf8ToCp936(text));
    // the text may hold a password: it shows only as the router rewrote it
    std::fprintf(stdout, "routing a message of %zu bytes from %s\n", text.size(),
                 os::Cp936ToUtf8(mobile).c_str());
    PrintedTrail trail(stdout);
    TUplinkRouter router(platform);
    const TUplinkRoute r = router.RouteUplink(mobile, text, &trail);
    if (!router.LostConnection().empty()) {
        // the neutral answers say nothing, and the text would show unrouted
        std::fprintf(stderr, "veldar-route: the platform connection was lost while routing: %s\n",
                     os::Cp936ToUtf8(router.LostConnection()).c_str());
        return 1;
    }
    PrintResult(stdout, "AccountType", std::to_string(r.AccountType));
    PrintResult(stdout, "TaskCode", r.TaskCode);
    PrintResult(stdout, "Account", r.Account);
    // the typed password may be a subscriber's real one: its length only
    PrintResult(
        stdout, "Password",
        r.Password.empty() ? std::string() : "(" + std::to_string(r.Password.size()) + " bytes, not shown)");
    PrintResult(stdout, "Param", r.Param);
    PrintResult(stdout, "DummyCode", r.DummyCode);
    PrintResult(stdout, "HallType", r.HallType);
    PrintResult(stdout, "Content", r.Content);
    return 0;
}

}  // namespace
}  // namespace veldar

int main(int argc, char** argv) {
    return veldar::Route({argv + 1, argv + argc});
}
