// The connection-string prompt's logic: a string taken apart and put together.
#include <gtest/gtest.h>

#include "ui/data_link.h"

namespace veldar::ui {
namespace {

TEST(DataLink, TakesTheKnownEntriesApartAndKeepsTheOthers) {
    // The semicolons inside the quotes and inside the braces must not end an entry. The quotes are
    // dropped from the field's value, while the braces stay.
    const std::string text =
        "Provider=MSDAORA.1;Password=\"p;w\";User ID=sms;Data Source=orcl;Persist Security Info=True;"
        "Extended Properties={a=1;b=2}";
    TDataLink link(text);
    const TDataLinkFields& f = link.Initial();
    EXPECT_EQ(f.Provider, "MSDAORA.1");
    EXPECT_EQ(f.Password, "p;w");
    EXPECT_EQ(f.User, "sms");
    EXPECT_EQ(f.DataSource, "orcl");
    EXPECT_EQ(f.Others, "Persist Security Info=True;Extended Properties={a=1;b=2}");
    // nothing changed: the text as it came, byte for byte
    EXPECT_EQ(link.Compose(f), text);

    TDataLinkFields edited = f;
    edited.Password = "new";
    // An emptied field loses its whole entry, key included. A field without an entry in the
    // original text is added at the end under a default key name.
    edited.User.clear();
    edited.Database = "gw";
    EXPECT_EQ(link.Compose(edited),
              "Provider=MSDAORA.1;Password=new;Data Source=orcl;Persist Security Info=True;"
              "Extended Properties={a=1;b=2};Initial Catalog=gw");
    // edited other entries go after the known ones
    edited.Others = "Mode=Read";
    EXPECT_EQ(link.Compose(edited),
              "Provider=MSDAORA.1;Password=new;Data Source=orcl;Initial Catalog=gw;Mode=Read");
}

TEST(DataLink, KeepsTheKeyNamesItFoundAndQuotesWhereNeeded) {
    // Server, UID and PWD fill the same fields as Data Source, User ID and Password, and are
    // written back under the names found here.
    TDataLink odbc("Provider=MSDASQL.1;Driver={MariaDB Unicode};Server=localhost;UID=u;PWD=x;CHARSET=gbk");
    TDataLinkFields f = odbc.Initial();
    EXPECT_EQ(f.Driver, "{MariaDB Unicode}");
    EXPECT_EQ(f.DataSource, "localhost");
    // A value with a quote mark or outer blanks must be quoted to survive rereading, and a double
    // quote inside is doubled: a'b"c becomes "a'b""c".
    f.Password = "a'b\"c";
    f.User = "o'k";
    f.DataSource = " spaced ";
    EXPECT_EQ(odbc.Compose(f),
              "Provider=MSDASQL.1;Driver={MariaDB Unicode};Server=\" spaced \";UID=\"o'k\";PWD=\"a'b\"\"c\";"
              "CHARSET=gbk");
    // and read back as written
    EXPECT_EQ(TDataLink(odbc.Compose(f)).Initial(), f);

    TDataLink empty("");
    EXPECT_EQ(empty.Initial(), TDataLinkFields{});
    TDataLinkFields fresh;
    // With no text to take key names from, the default names are used, and blank fields produce no
    // entries.
    fresh.Provider = "SQLOLEDB.1";
    fresh.DataSource = "db1";
    EXPECT_EQ(empty.Compose(fresh), "Provider=SQLOLEDB.1;Data Source=db1");
}

}  // namespace
}  // namespace veldar::ui
