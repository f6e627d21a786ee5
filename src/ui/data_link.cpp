/*
 * Takes a connection string apart into the fields a prompt edits and puts it together again from
 * the edited fields. The constructor splits the text, fills the initial fields and keeps each
 * entry in its order; Compose walks those entries so that places and key spellings survive an
 * edit. Entries whose key is not recognised travel together as one text. A composed string can
 * then be tried on a connection of its own, with the outcome returned or shown.
 */
#include "ui/data_link.h"

#include <array>
#include <exception>

#include "ado/ado.h"
#include "common/string_mgr.h"
#include "os/ascii.h"
#include "os/text.h"
#include "vcl/application.h"
#include "vcl/message_box.h"

namespace veldar::ui {
namespace {

// The entries the prompt edits: the field, the key a new entry is written
// with, and the keys read for it (upper case).
struct Slot {
    std::string TDataLinkFields::*field;
    const char* key;
    std::array<const char*, 3> names;
};
// The order matters: entries that the original string lacked are appended in this order. Unused
// places in names are null, which SlotOf has to skip before comparing.
const Slot kSlots[] = {
    {&TDataLinkFields::Provider, "Provider", {"PROVIDER"}},
    {&TDataLinkFields::DataSource, "Data Source", {"DATA SOURCE", "SERVER"}},
    {&TDataLinkFields::Driver, "Driver", {"DRIVER"}},
    {&TDataLinkFields::Database, "Initial Catalog", {"INITIAL CATALOG", "DATABASE"}},
    {&TDataLinkFields::User, "User ID", {"USER ID", "UID", "USER"}},
    {&TDataLinkFields::Password, "Password", {"PASSWORD", "PWD"}},
};

// The slot an entry's key names; null for every other entry.
const Slot* SlotOf(const std::string& key) {
    // Case and outer blanks do not count, so " uid " finds the User slot. An empty key matches
    // nothing.
    const std::string k = os::UpperAscii(os::Trim(key));
    for (const Slot& slot : kSlots)
        for (const char* name : slot.names)
            if (name && k == name) return &slot;
    return nullptr;
}

// Tells whether a quote at this point would open a value: in Password="a;b" it does, while a quote
// in the middle of a value is an ordinary character.
bool AfterEquals(const std::string& part) {
    const std::string t = os::Trim(part);
    return !t.empty() && t.back() == '=';
}

// Entries split at ';' outside quotes and braces, each as it stood.
std::vector<std::string> SplitEntries(const std::string& text) {
    // Only the quote character that opened a value closes it, and braces are counted so that
    // nested ones stay together. An unclosed quote or brace takes the rest of the text into one
    // entry. Blank entries are dropped: "a=1;;b=2;" gives two.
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

// Strips one matching pair of outer quotes and halves the doubled ones inside: "a""b" becomes a"b.
// A value without such a pair, or a single quote character alone, comes back unchanged.
std::string Unquoted(std::string value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    const std::string quote(1, value.front());
    return TStringMgr::ReplaceAll(value.substr(1, value.size() - 2), quote + quote, quote);
}

// A value that holds a separator or a quote is quoted.
std::string Quoted(const std::string& value) {
    // Outer blanks call for quotes too, because the constructor trims values as it reads them.
    if (value.find_first_of(";\"'") == std::string::npos && value == os::Trim(value)) return value;
    if (value.find('"') == std::string::npos) return "\"" + value + "\"";
    if (value.find('\'') == std::string::npos) return "'" + value + "'";
    // With both kinds of quote inside, the double ones are doubled: it's "x" becomes "it's ""x""".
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
    // Reads original_, since connStr has been moved from by now.
    for (const std::string& part : SplitEntries(original_)) {
        const std::size_t eq = part.find('=');
        Entry e{eq == std::string::npos ? std::string() : os::Trim(part.substr(0, eq)), part};
        // An entry without '=' has an empty key and so goes to Others whole. When several keys
        // name the same slot, the last value wins.
        if (const Slot* slot = SlotOf(e.key))
            initial_.*slot->field = Unquoted(os::Trim(part.substr(eq + 1)));
        else
            initial_.Others += (initial_.Others.empty() ? "" : ";") + part;
        entries_.push_back(std::move(e));
    }
}

std::string TDataLink::Compose(const TDataLinkFields& f) const {
    // Unchanged fields return the original text exactly, with its spacing, quoting and repeated
    // entries.
    if (f == initial_) return original_;
    // the other entries keep their places unless they were edited
    const bool othersInPlace = f.Others == initial_.Others;
    std::string out;
    auto append = [&out](const std::string& entry) { out += (out.empty() ? "" : ";") + entry; };
    std::vector<bool> written(std::size(kSlots), false);
    for (const Entry& e : entries_) {
        const Slot* slot = SlotOf(e.key);
        if (!slot) {
            if (othersInPlace) append(e.raw);
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(slot - kSlots);
        // Only the first entry of a slot is written, under its own key. With the server changed to
        // t, "UID=a;User ID=b;Server=s" becomes "UID=b;Server=t".
        if (written[i]) continue;
        written[i] = true;
        const std::string& value = f.*slot->field;
        // A field that was emptied loses its entry, and since the slot is already marked, the loop
        // below does not add it either.
        if (!value.empty()) append(e.key + "=" + Quoted(value));
    }
    for (std::size_t i = 0; i < std::size(kSlots); ++i) {
        const std::string& value = f.*kSlots[i].field;
        if (!written[i] && !value.empty()) append(std::string(kSlots[i].key) + "=" + Quoted(value));
    }
    // Edited other entries lose their places and go to the end as one block; blank text removes
    // them.
    if (!othersInPlace && !os::Trim(f.Others).empty()) append(os::Trim(f.Others));
    return out;
}

// Returns an empty text on success and the exception's text on failure, so callers need no handler
// for a failed connection.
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

void TDataLink::TestAndShow(const std::string& connStr) {
    std::string error;
    {
        vcl::WaitCursor cursor;
        error = Test(connStr);
    }
    if (error.empty()) {
        vcl::ShowMessageBox(os::Utf8ToCp936("测试连接成功。"), os::Utf8ToCp936("数据库连接"),
                            vcl::BoxIcon::Information, vcl::BoxButtons::Ok);
    } else {
        vcl::ShowMessageBox(os::Utf8ToCp936("测试连接失败：") + error, os::Utf8ToCp936("数据库连接"),
                            vcl::BoxIcon::Warning, vcl::BoxButtons::Ok);
    }
}

}  // namespace veldar::ui
