// ADO-style connection texts to ODBC ones.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "ado/ado.h"

namespace veldar::ado {
namespace {

struct Entry {
    std::string key;
    std::string value;
    bool bare = false;  // no '=' at all: passed on as it stands
};

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Entries split at ';' outside {...} and outside quoted values.
std::vector<Entry> Parse(const std::string& text) {
    std::vector<Entry> entries;
    std::string part;
    auto flush = [&] {
        std::string p = Trim(part);
        part.clear();
        if (p.empty()) return;
        size_t eq = p.find('=');
        Entry e;
        e.key = Trim(eq == std::string::npos ? p : p.substr(0, eq));
        e.value = eq == std::string::npos ? std::string() : Trim(p.substr(eq + 1));
        e.bare = eq == std::string::npos;
        if (e.value.size() >= 2 && (e.value.front() == '"' || e.value.front() == '\'') &&
            e.value.back() == e.value.front())
            e.value = e.value.substr(1, e.value.size() - 2);
        entries.push_back(std::move(e));
    };
    char quote = 0;
    int braces = 0;
    bool inValue = false, valueStart = false;  // valueStart: only blanks since '='
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (braces > 0) {
            if (c == '{') ++braces;
            if (c == '}') --braces;
        } else if (c == ';') {
            flush();
            inValue = valueStart = false;
            continue;
        } else if (c == '=' && !inValue) {
            inValue = valueStart = true;
        } else if (valueStart && (c == '"' || c == '\'')) {
            quote = c;
            valueStart = false;
        } else {
            if (c == '{') ++braces;
            if (c != ' ' && c != '\t') valueStart = false;
        }
        part += c;
    }
    flush();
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
    const std::string p = Upper(Trim(provider));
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
    const std::string k = Upper(key);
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

std::string Quote(const std::string& value) {
    if (value.find_first_of(";{}") == std::string::npos) return value;
    if (value.front() == '{' && value.back() == '}') return value;
    return "{" + value + "}";
}

}  // namespace

std::string ToOdbcConnectionString(const std::string& adoConnectionString) {
    std::string provider;
    std::vector<Entry> kept;
    bool hasDriver = false;
    for (Entry& e : Parse(adoConnectionString)) {
        const std::string k = Upper(e.key);
        if (k == "PROVIDER") {
            provider = e.value;
        } else if (k == "EXTENDED PROPERTIES") {
            // the ODBC provider carries the driver's own string here
            for (Entry& inner : Parse(e.value)) {
                const std::string ik = Upper(inner.key);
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
    auto add = [&out](const std::string& key, const std::string& value, bool bare) {
        if (!out.empty()) out += ';';
        out += bare ? key : key + "=" + Quote(value);
    };
    if (hasDriver) {
        for (const Entry& e : kept) add(e.key, e.value, e.bare);
        return out;
    }
    const std::string driver = DriverFor(family);
    if (!driver.empty()) add("Driver", "{" + driver + "}", false);
    for (const Entry& e : kept) add(MapKey(e.key, family), e.value, e.bare);
    return out;
}

}  // namespace veldar::ado
