// The connection-string prompt's logic: an ADO-style connection string taken
// apart into the entries the prompt edits, and put together again with the
// other entries as they stood.
#pragma once

#include <string>
#include <vector>

namespace veldar::ui {

struct TDataLinkFields {
    std::string Provider;    // "MSDAORA.1", "SQLOLEDB.1", "MSDASQL.1", ...
    std::string DataSource;  // "Data Source" (or "Server")
    std::string Driver;      // an ODBC driver, for the ODBC provider
    std::string Database;    // "Initial Catalog" (or "Database")
    std::string User;        // "User ID" (or "UID", "User")
    std::string Password;    // "Password" (or "PWD")
    std::string Others;      // every other entry, "key=value;..." as it stood

    bool operator==(const TDataLinkFields&) const = default;
};

// The provider names the prompt offers, with a label for each family.
struct TProviderChoice {
    const char* Provider;
    const char* Label;  // UTF-8
};
const std::vector<TProviderChoice>& ProviderChoices();

class TDataLink {
  public:
    explicit TDataLink(std::string connStr);

    const TDataLinkFields& Initial() const { return initial_; }
    // The text for the fields: the text it started from when they are as they
    // were, else the entries in their first order, new ones at the end.
    std::string Compose(const TDataLinkFields& fields) const;

    // Opens and closes a connection with `connStr`; empty when it worked,
    // else the error.
    static std::string Test(const std::string& connStr);
    // The prompt's "测试连接": Test under the busy cursor, the outcome in a box.
    static void TestAndShow(const std::string& connStr);

  private:
    struct Entry {
        std::string key;  // empty for an entry without "="
        std::string raw;  // as it stood
    };
    std::string original_;
    std::vector<Entry> entries_;
    TDataLinkFields initial_;
};

}  // namespace veldar::ui
