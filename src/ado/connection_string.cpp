// ADO-style connection texts to ODBC ones.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "os/ascii.h"

namespace veldar::ado {
namespace {

struct Entry {
    std::string key;
    std::string value;    // as meant: braces and quotes undone
    bool bare = false;    // no '=' at all: passed on as it stands
    bool braced = false;  // given in braces, and so passed on
};

// Entries split at ';'. A value may be braced as ODBC writes it ("{a;b}}c}"
// is "a;b}c") or quoted as ADO writes it ("'a;b'", a doubled quote inside
// standing for one); anything else ends at the next ';' and is trimmed.
std::vector<Entry> Parse(const std::string& text) {
    std::vector<Entry> entries;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        while (i < n && (os::IsAsciiBlank(text[i]) || text[i] == ';')) ++i;
        if (i >= n) break;
        Entry e;
        const size_t keyStart = i;
        while (i < n && text[i] != '=' && text[i] != ';') ++i;
        e.key = os::Trim(text.substr(keyStart, i - keyStart));
        if (i >= n || text[i] == ';') {
            e.bare = true;
            entries.push_back(std::move(e));
            continue;
        }
        ++i;  // '='
        while (i < n && text[i] != ';' && os::IsAsciiBlank(text[i])) ++i;
        const char open = i < n ? text[i] : '\0';
        if (open == '{') {
            e.braced = true;
            for (++i; i < n; ++i) {
                if (text[i] != '}') {
                    e.value += text[i];
                } else if (i + 1 < n && text[i + 1] == '}') {
                    e.value += '}';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else if (open == '"' || open == '\'') {
            for (++i; i < n; ++i) {
                if (text[i] != open) {
                    e.value += text[i];
                } else if (i + 1 < n && text[i + 1] == open) {
                    e.value += open;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            const size_t valueStart = i;
            while (i < n && text[i] != ';') ++i;
            e.value = os::Trim(text.substr(valueStart, i - valueStart));
        }
        // whatever stands between a closing brace or quote and the next ';'
        while (i < n && text[i] != ';') ++i;
        entries.push_back(std::move(e));
    }
    return entries;
}

bool IsAdoOnly(const std::string& upperKey) {
    static const char* const kAdoOnly[] = {"PERSIST SECURITY INFO",
                                           "MODE",
                                           "PROMPT",
                                           "OLE DB SERVICES",
                                           "LOCALE IDENTIFIER",
                                           "CONNECT TIMEOUT",
                                           "GENERAL TIMEOUT",
                                           "USE PROCEDURE FOR PREPARE",
                                           "AUTO TRANSLATE",
                                           "PACKET SIZE",
                                           "USE ENCRYPTION FOR DATA",
                                           "TAG WITH COLUMN COLLATION WHEN POSSIBLE",
                                           "PLSQLRSET",
                                           "WORKSTATION ID",
                                           "INTEGRATED SECURITY"};
    for (const char* k : kAdoOnly)
        if (upperKey == k) return true;
    return upperKey.rfind("JET OLEDB:", 0) == 0;
}

enum class Family { Oracle, SqlServer, Odbc, Db2, Other };

Family FamilyOf(const std::string& provider) {
    const std::string p = os::UpperAscii(os::Trim(provider));
    if (p.find("MSDAORA") != std::string::npos || p.find("ORAOLEDB") != std::string::npos)
        return Family::Oracle;
    if (p.find("SQLOLEDB") != std::string::npos || p.find("SQLNCLI") != std::string::npos ||
        p.find("MSOLEDBSQL") != std::string::npos)
        return Family::SqlServer;
    if (p.find("MSDASQL") != std::string::npos) return Family::Odbc;
    if (p.find("IBMDADB") != std::string::npos) return Family::Db2;
    return Family::Other;
}

std::string DriverFor(Family family) {
    auto pick = [](const char* env, const char* fallback) {
        const char* v = std::getenv(env);
        return std::string(v && *v ? v : fallback);
    };
    switch (family) {
        case Family::Oracle:
            return pick("VELDAR_ODBC_DRIVER_ORACLE", "Oracle");
        case Family::SqlServer:
            return pick("VELDAR_ODBC_DRIVER_SQLSERVER", "ODBC Driver 18 for SQL Server");
        case Family::Db2:
            return pick("VELDAR_ODBC_DRIVER_DB2", "IBM DB2 ODBC DRIVER");
        case Family::Odbc:
            return {};
        case Family::Other:
            return pick("VELDAR_ODBC_DRIVER_OTHER", "");
    }
    return {};
}

// The ODBC key that an ADO key becomes for the family's driver.
std::string MapKey(const std::string& key, Family family) {
    const std::string k = os::UpperAscii(key);
    if (k == "DATA SOURCE") {
        if (family == Family::Oracle) return "DBQ";
        if (family == Family::Db2) return "Database";
        return "Server";
    }
    if (k == "INITIAL CATALOG") return "Database";
    if (k == "USER ID") return "UID";
    if (k == "PASSWORD") return "PWD";
    return key;
}

// An ODBC value: braced when it holds ';', '{' or '}', begins or ends with
// a blank, or was braced already, with every '}' inside doubled, so no value
// can close its braces early and add keys of its own.
std::string Escape(const std::string& value, bool brace) {
    brace = brace || value.find_first_of(";{}") != std::string::npos ||
            (!value.empty() && (os::IsAsciiBlank(value.front()) || os::IsAsciiBlank(value.back())));
    if (!brace) return value;
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

}  // namespace

std::string ToOdbcConnectionString(const std::string& adoConnectionString) {
    std::string provider;
    std::vector<Entry> kept;
    bool hasDriver = false;
    for (Entry& e : Parse(adoConnectionString)) {
        const std::string k = os::UpperAscii(e.key);
        if (k == "PROVIDER") {
            provider = e.value;
        } else if (k == "EXTENDED PROPERTIES") {
            // the ODBC provider carries the driver's own string here
            for (Entry& inner : Parse(e.value)) {
                const std::string ik = os::UpperAscii(inner.key);
                if (ik == "DRIVER" || ik == "DSN") hasDriver = true;
                kept.push_back(std::move(inner));
            }
        } else if (!IsAdoOnly(k)) {
            if (k == "DRIVER" || k == "DSN") hasDriver = true;
            kept.push_back(std::move(e));
        }
    }
    const Family family = FamilyOf(provider);
    std::string out;
    auto add = [&out](const std::string& key, const Entry& e) {
        if (!out.empty()) out += ';';
        // a driver's name goes braced, as ODBC's own strings write it
        out += e.bare ? key : key + "=" + Escape(e.value, e.braced || os::UpperAscii(key) == "DRIVER");
    };
    if (hasDriver) {
        for (const Entry& e : kept) add(e.key, e);
        return out;
    }
    const std::string driver = DriverFor(family);
    if (!driver.empty()) add("Driver", Entry{"Driver", driver});
    for (const Entry& e : kept) add(MapKey(e.key, family), e);
    return out;
}

}  // namespace veldar::ado
