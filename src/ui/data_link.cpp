#include "ui/data_link.h"

#include <exception>

#include "ado/ado.h"
#include "common/string_mgr.h"
#include "os/ascii.h"

namespace veldar::ui {
namespace {

enum class Slot { Provider, DataSource, Driver, Database, User, Password, Other };

Slot SlotOf(const std::string& key) {
    const std::string k = os::UpperAscii(os::Trim(key));
    if (k == "PROVIDER") return Slot::Provider;
    if (k == "DATA SOURCE" || k == "SERVER") return Slot::DataSource;
    if (k == "DRIVER") return Slot::Driver;
    if (k == "INITIAL CATALOG" || k == "DATABASE") return Slot::Database;
    if (k == "USER ID" || k == "UID" || k == "USER") return Slot::User;
    if (k == "PASSWORD" || k == "PWD") return Slot::Password;
    return Slot::Other;
}

const char* KeyOf(Slot slot) {
    switch (slot) {
        case Slot::Provider:
            return "Provider";
        case Slot::DataSource:
            return "Data Source";
        case Slot::Driver:
            return "Driver";
        case Slot::Database:
            return "Initial Catalog";
        case Slot::User:
            return "User ID";
        case Slot::Password:
            return "Password";
        case Slot::Other:
            break;
    }
    return "";
}

bool AfterEquals(const std::string& part) {
    const std::string t = os::Trim(part);
    return !t.empty() && t.back() == '=';
}

// Entries split at ';' outside quotes and braces, each as it stood.
std::vector<std::string> SplitEntries(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    char quote = 0;
    int braces = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '{') {
            ++braces;
        } else if (c == '}' && braces > 0) {
            --braces;
        } else if (braces == 0 && (c == '"' || c == '\'') && AfterEquals(part)) {
            quote = c;
        } else if (braces == 0 && c == ';') {
            if (!os::Trim(part).empty()) parts.push_back(os::Trim(part));
            part.clear();
            continue;
        }
        part += c;
    }
    if (!os::Trim(part).empty()) parts.push_back(os::Trim(part));
    return parts;
}

std::string Unquoted(std::string value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    const std::string quote(1, value.front());
    return TStringMgr::ReplaceAll(value.substr(1, value.size() - 2), quote + quote, quote);
}

// A value that holds a separator or a quote is quoted.
std::string Quoted(const std::string& value) {
    if (value.find_first_of(";\"'") == std::string::npos && value == os::Trim(value)) return value;
    if (value.find('"') == std::string::npos) return "\"" + value + "\"";
    if (value.find('\'') == std::string::npos) return "'" + value + "'";
    return "\"" + TStringMgr::ReplaceAll(value, "\"", "\"\"") + "\"";
}

}  // namespace

const std::vector<TProviderChoice>& ProviderChoices() {
    static const std::vector<TProviderChoice> choices = {
        {"MSDAORA.1", "Oracle (MSDAORA.1)"},       {"OraOLEDB.Oracle.1", "Oracle (OraOLEDB.Oracle.1)"},
        {"SQLOLEDB.1", "SQL Server (SQLOLEDB.1)"}, {"MSDASQL.1", "ODBC (MSDASQL.1)"},
        {"IBMDADB2.1", "DB2 (IBMDADB2.1)"},
    };
    return choices;
}

TDataLink::TDataLink(std::string connStr) : original_(std::move(connStr)) {
    for (const std::string& part : SplitEntries(original_)) {
        const std::size_t eq = part.find('=');
        Entry e{eq == std::string::npos ? std::string() : os::Trim(part.substr(0, eq)), part};
        std::string* field = nullptr;
        switch (SlotOf(e.key)) {
            case Slot::Provider:
                field = &initial_.Provider;
                break;
            case Slot::DataSource:
                field = &initial_.DataSource;
                break;
            case Slot::Driver:
                field = &initial_.Driver;
                break;
            case Slot::Database:
                field = &initial_.Database;
                break;
            case Slot::User:
                field = &initial_.User;
                break;
            case Slot::Password:
                field = &initial_.Password;
                break;
            case Slot::Other:
                initial_.Others += (initial_.Others.empty() ? "" : ";") + part;
                break;
        }
        if (field) *field = Unquoted(os::Trim(part.substr(eq + 1)));
        entries_.push_back(std::move(e));
    }
}

std::string TDataLink::Compose(const TDataLinkFields& f) const {
    if (f == initial_) return original_;
    const std::pair<Slot, const std::string*> values[] = {
        {Slot::Provider, &f.Provider}, {Slot::DataSource, &f.DataSource},
        {Slot::Driver, &f.Driver},     {Slot::Database, &f.Database},
        {Slot::User, &f.User},         {Slot::Password, &f.Password}};
    // the other entries keep their places unless they were edited
    const bool othersInPlace = f.Others == initial_.Others;
    std::string out;
    auto append = [&out](const std::string& entry) { out += (out.empty() ? "" : ";") + entry; };
    std::vector<bool> written(std::size(values), false);
    for (const Entry& e : entries_) {
        const Slot slot = e.key.empty() ? Slot::Other : SlotOf(e.key);
        if (slot == Slot::Other) {
            if (othersInPlace) append(e.raw);
            continue;
        }
        for (std::size_t i = 0; i < std::size(values); ++i) {
            if (values[i].first != slot || written[i]) continue;
            written[i] = true;
            if (!values[i].second->empty()) append(e.key + "=" + Quoted(*values[i].second));
        }
    }
    for (std::size_t i = 0; i < std::size(values); ++i)
        if (!written[i] && !values[i].second->empty())
            append(std::string(KeyOf(values[i].first)) + "=" + Quoted(*values[i].second));
    if (!othersInPlace && !os::Trim(f.Others).empty()) append(os::Trim(f.Others));
    return out;
}

std::string TDataLink::Test(const std::string& connStr) {
    try {
        ado::Connection connection;
        connection.SetConnectionString(connStr);
        connection.Open();
        connection.Close();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace veldar::ui
