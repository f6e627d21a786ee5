// Connection strings of the database test stand, for tests.
//
//   std::string conn = veldar::test::StandConn("VELDAR_PLATFORM_CONN");
//
// Names: VELDAR_PLATFORM_CONN, VELDAR_GW10_ORACLE_CONN, VELDAR_GW13_ORACLE_CONN,
// VELDAR_GW10_ODBC_CONN, VELDAR_GW13_ODBC_CONN, VELDAR_GW13_NOPARAM2_CONN,
// VELDAR_GW13_NOPARAM2_ODBC_CONN, VELDAR_SCRATCH_CONN, VELDAR_STAND_SOCKET.
// A value set in the environment wins; otherwise `scripts/stand up` (found
// through VELDAR_SOURCE_DIR, which veldar_test sets) is run once: it starts the
// stand unless it runs already and prints the export lines read here. Empty
// when neither knows the name.
// StandScript("reset") runs another subcommand and answers its exit status.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace veldar::test {

inline std::string StandScriptPath() {
    const char* src = std::getenv("VELDAR_SOURCE_DIR");
    return std::string(src && *src ? src : ".") + "/scripts/stand";
}

inline int StandScript(const std::string& subcommand) {
    const std::string cmd = "'" + StandScriptPath() + "' " + subcommand + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

inline std::string StandConn(const std::string& name) {
    if (const char* v = std::getenv(name.c_str()); v && *v) return v;
    static std::mutex mutex;
    static std::map<std::string, std::string> values;
    static bool loaded = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!loaded) {
        loaded = true;
        const std::string cmd = "'" + StandScriptPath() + "' up 2>/dev/null";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, p)) {
                std::string s(line);
                // export NAME='value'
                if (s.rfind("export ", 0) != 0) continue;
                size_t eq = s.find('=');
                size_t open = s.find('\'', eq);
                size_t close = s.rfind('\'');
                if (eq == std::string::npos || open == std::string::npos || close <= open) continue;
                values[s.substr(7, eq - 7)] = s.substr(open + 1, close - open - 1);
            }
            pclose(p);
        }
    }
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

}  // namespace veldar::test
