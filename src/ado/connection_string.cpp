// ADO-style connection texts to ODBC ones, and the driver a provider gets.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ado/internal.h"
#include "os/ascii.h"
#include "os/paths.h"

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
                                           "TAG WITH COLUMN COLLATION WHEN POSSIBLE",
                                           "PLSQLRSET",
                                           "WORKSTATION ID",
                                           "INTEGRATED SECURITY"};
    for (const char* k : kAdoOnly)
        if (upperKey == k) return true;
    return upperKey.rfind("JET OLEDB:", 0) == 0;
}

ProviderFamily FamilyOf(const std::string& provider) {
    const std::string p = os::UpperAscii(os::Trim(provider));
    if (p.find("MSDAORA") != std::string::npos || p.find("ORAOLEDB") != std::string::npos)
        return ProviderFamily::Oracle;
    if (p.find("SQLOLEDB") != std::string::npos || p.find("SQLNCLI") != std::string::npos ||
        p.find("MSOLEDBSQL") != std::string::npos)
        return ProviderFamily::SqlServer;
    if (p.find("MSDASQL") != std::string::npos) return ProviderFamily::Odbc;
    if (p.find("IBMDADB") != std::string::npos) return ProviderFamily::Db2;
    return ProviderFamily::Other;
}

// The family's name as the operator's override names it.
const char* OverrideName(ProviderFamily family) {
    switch (family) {
        case ProviderFamily::Oracle:
            return "Oracle";
        case ProviderFamily::SqlServer:
            return "SQLServer";
        case ProviderFamily::Db2:
            return "DB2";
        case ProviderFamily::Odbc:
        case ProviderFamily::Other:
            break;
    }
    return "Other";
}

bool StartsWith(const std::string& upperName, const char* upperPrefix) {
    return upperName.rfind(upperPrefix, 0) == 0;
}

// The version number standing right after `prefix` ("ODBC DRIVER 18 FOR" gives
// 18, "NATIVE CLIENT 11.0" gives 11.0); -1 without one.
double VersionAfter(const std::string& upperName, const std::string& prefix) {
    if (!StartsWith(upperName, prefix.c_str())) return -1;
    const char* digits = upperName.c_str() + prefix.size();
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return -1;
    return std::strtod(digits, nullptr);
}

// How much the family wants an installed driver: a lower rank first, then a
// higher version; nullopt when the driver is not one of the family's.
struct Rank {
    int rank;
    double version;
};

std::optional<Rank> RankFor(ProviderFamily family, const std::string& driver) {
    const std::string n = os::UpperAscii(os::Trim(driver));
    switch (family) {
        case ProviderFamily::SqlServer: {
            if (const double v = VersionAfter(n, "ODBC DRIVER ");
                v >= 0 && n.find(" FOR SQL SERVER") != n.npos)
                return Rank{0, v};
            if (const double v = VersionAfter(n, "SQL SERVER NATIVE CLIENT "); v >= 0) return Rank{1, v};
            if (n == "SQL NATIVE CLIENT") return Rank{2, 0};
            if (n == "SQL SERVER") return Rank{3, 0};
            if (StartsWith(n, "FREETDS")) return Rank{4, 0};
            return std::nullopt;
        }
        case ProviderFamily::Oracle:
            if (StartsWith(n, "ORACLE IN ")) return Rank{0, 0};
            if (StartsWith(n, "ORACLE")) return Rank{1, 0};  // the instant client's names on Linux
            if (StartsWith(n, "MICROSOFT ODBC FOR ORACLE")) return Rank{2, 0};
            return std::nullopt;
        case ProviderFamily::Db2:
            if (StartsWith(n, "IBM DB2 ODBC DRIVER")) return Rank{0, 0};
            if (StartsWith(n, "IBM DATA SERVER DRIVER")) return Rank{1, 0};
            if (StartsWith(n, "DB2")) return Rank{2, 0};
            return std::nullopt;
        case ProviderFamily::Odbc:
        case ProviderFamily::Other:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string PreferredDriver(ProviderFamily family, const std::vector<std::string>& installed) {
    const std::string* best = nullptr;
    Rank bestRank{};
    for (const std::string& driver : installed) {
        const std::optional<Rank> r = RankFor(family, driver);
        // on a tie the driver manager's order decides
        if (r && (!best || r->rank < bestRank.rank ||
                  (r->rank == bestRank.rank && r->version > bestRank.version))) {
            best = &driver;
            bestRank = *r;
        }
    }
    return best ? *best : std::string();
}

std::string InstalledList(const std::vector<std::string>& installed) {
    std::string list;
    for (const std::string& d : installed) list += (list.empty() ? "" : ", ") + d;
    return list.empty() ? "none" : list;
}

// A driver of the SQL Server family that encrypts unless told otherwise
// (Microsoft's from version 18 on).
bool EncryptsByDefault(const std::string& driver) {
    const std::string n = os::UpperAscii(driver);
    return VersionAfter(n, "ODBC DRIVER ") >= 18 && n.find(" FOR SQL SERVER") != n.npos;
}

std::string YesNo(const std::string& adoBoolean) {
    const std::string v = os::UpperAscii(os::Trim(adoBoolean));
    return v == "TRUE" || v == "YES" || v == "1" || v == "-1" ? "yes" : "no";
}

// The ODBC key (and value) that an ADO entry becomes for the chosen driver.
Entry MapEntry(const Entry& e, ProviderFamily family, const std::string& driver) {
    const std::string k = os::UpperAscii(e.key);
    Entry out = e;
    if (k == "DATA SOURCE") {
        if (family == ProviderFamily::Odbc)
            out.key = "DSN";
        else if (family == ProviderFamily::Oracle)
            out.key = StartsWith(os::UpperAscii(driver), "MICROSOFT") ? "Server" : "DBQ";
        else if (family == ProviderFamily::Db2)
            out.key = "Database";
        else
            out.key = "Server";
    } else if (k == "INITIAL CATALOG") {
        out.key = "Database";
    } else if (k == "USER ID") {
        out.key = "UID";
    } else if (k == "PASSWORD") {
        out.key = "PWD";
    } else if (family == ProviderFamily::SqlServer && k == "USE ENCRYPTION FOR DATA") {
        out.key = "Encrypt";
        out.value = YesNo(e.value);
    } else if (family == ProviderFamily::SqlServer && k == "TRUST SERVER CERTIFICATE") {
        out.key = "TrustServerCertificate";
        out.value = YesNo(e.value);
    }
    return out;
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

const std::string& DriverOverrides::For(ProviderFamily family) const {
    switch (family) {
        case ProviderFamily::Oracle:
            return oracle;
        case ProviderFamily::SqlServer:
            return sqlServer;
        case ProviderFamily::Db2:
            return db2;
        case ProviderFamily::Odbc:
        case ProviderFamily::Other:
            break;
    }
    return other;
}

namespace {

std::mutex overridesLock;
DriverOverrides& CurrentOverrides() {
    static DriverOverrides* overrides = new DriverOverrides;  // outlives threads still opening
    return *overrides;
}

}  // namespace

void SetDriverOverrides(DriverOverrides overrides) {
    const std::lock_guard<std::mutex> hold(overridesLock);
    CurrentOverrides() = std::move(overrides);
}

std::vector<std::string> InstalledDrivers() {
    SQLHENV env = detail::Environment();
    std::vector<std::string> drivers;
    SQLCHAR name[256], attrs[1024];
    SQLSMALLINT nameLen = 0, attrLen = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         detail::Ok(SQLDrivers(env, direction, name, sizeof name, &nameLen, attrs, sizeof attrs, &attrLen));
         direction = SQL_FETCH_NEXT)
        drivers.emplace_back(reinterpret_cast<char*>(name));
    return drivers;
}

std::string ToOdbcConnectionString(const std::string& adoConnectionString) {
    DriverOverrides overrides;
    {
        const std::lock_guard<std::mutex> hold(overridesLock);
        overrides = CurrentOverrides();
    }
    return ToOdbcConnectionString(adoConnectionString, InstalledDrivers(), overrides);
}

std::string ToOdbcConnectionString(const std::string& adoConnectionString,
                                   const std::vector<std::string>& installedDrivers,
                                   const DriverOverrides& overrides) {
    std::string provider;
    std::vector<Entry> kept;
    std::string namedDriver;
    bool hasDriver = false;
    for (Entry& e : Parse(adoConnectionString)) {
        const std::string k = os::UpperAscii(e.key);
        if (k == "PROVIDER") {
            provider = e.value;
        } else if (k == "EXTENDED PROPERTIES") {
            // the ODBC provider carries the driver's own string here
            for (Entry& inner : Parse(e.value)) {
                const std::string ik = os::UpperAscii(inner.key);
                if (ik == "DRIVER") namedDriver = inner.value;
                if (ik == "DRIVER" || ik == "DSN" || ik == "FILEDSN") hasDriver = true;
                kept.push_back(std::move(inner));
            }
        } else if (!IsAdoOnly(k)) {
            if (k == "DRIVER") namedDriver = e.value;
            if (k == "DRIVER" || k == "DSN" || k == "FILEDSN") hasDriver = true;
            kept.push_back(std::move(e));
        }
    }
    std::string out;
    auto add = [&out](const Entry& e) {
        if (!out.empty()) out += ';';
        // a driver's name goes braced, as ODBC's own strings write it
        out += e.bare ? e.key : e.key + "=" + Escape(e.value, e.braced || os::UpperAscii(e.key) == "DRIVER");
    };
    auto installed = [&installedDrivers](const std::string& driver) {
        for (const std::string& d : installedDrivers)
            if (os::SameAscii(d, driver)) return true;
        return false;
    };
    if (hasDriver) {
        // a library path is the driver itself; a name must be installed, or the
        // driver manager answers with a misleading "data source not found"
        if (namedDriver.find_first_of("/\\") != std::string::npos) {
            if (!os::FileExists(namedDriver))
                throw AdoError("IM002", "ODBC driver library \"" + namedDriver + "\" not found");
        } else if (!namedDriver.empty() && !installed(namedDriver)) {
            throw AdoError("IM002", "ODBC driver \"" + namedDriver + "\" is not installed (installed: " +
                                        InstalledList(installedDrivers) + ")");
        }
        for (const Entry& e : kept) add(e);
        return out;
    }
    const ProviderFamily family = FamilyOf(provider);
    const bool dataSourceNamed = std::any_of(
        kept.begin(), kept.end(), [](const Entry& e) { return os::SameAscii(e.key, "Data Source"); });
    if (family == ProviderFamily::Odbc && dataSourceNamed) {
        // the ODBC provider's data source is a data source name
        for (const Entry& e : kept) add(MapEntry(e, family, {}));
        return out;
    }
    std::string driver = overrides.For(family);
    if (!driver.empty() && !installed(driver))
        throw AdoError("IM002", "ODBC driver \"" + driver + "\" set for " + OverrideName(family) +
                                    " is not installed (installed: " + InstalledList(installedDrivers) + ")");
    if (driver.empty()) driver = PreferredDriver(family, installedDrivers);
    if (driver.empty() && family == ProviderFamily::Odbc)
        throw AdoError("IM002", "the connection string names no ODBC driver and no data source");
    if (driver.empty())
        throw AdoError("IM002", "no installed ODBC driver fits provider \"" + os::Trim(provider) +
                                    "\" (installed: " + InstalledList(installedDrivers) + ")");
    add(Entry{"Driver", driver});
    bool encryptGiven = false;
    for (const Entry& e : kept) {
        const Entry mapped = MapEntry(e, family, driver);
        encryptGiven = encryptGiven || os::SameAscii(mapped.key, "Encrypt");
        add(mapped);
    }
    // the ADO provider reached its server unencrypted unless asked otherwise
    if (!encryptGiven && EncryptsByDefault(driver)) add(Entry{"Encrypt", "no"});
    return out;
}

}  // namespace veldar::ado
