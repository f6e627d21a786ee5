// ADO-style connection texts turned into ODBC ones, and the driver each
// provider family gets among those installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/ado.h"

namespace veldar::ado {
namespace {

// What a 32-bit Windows host often has, beside one Linux name.
const std::vector<std::string> kHost = {"SQL Server", "Oracle in OraClient11g_home1", "Microsoft ODBC for Oracle",
                                        "IBM DB2 ODBC DRIVER - DB2COPY1", "MariaDB Unicode"};

// Leaving out the installed list means kHost, where each of the provider families Oracle, SQL
// Server and DB2 finds a driver. Tests that depend on which drivers are present pass their own
// list. The default overrides are a temporary that lives until the call returns, which is enough
// because the result comes back by value.
std::string Odbc(const std::string& ado, const std::vector<std::string>& installed = kHost,
                 const DriverOverrides& overrides = {}) {
    return ToOdbcConnectionString(ado, installed, overrides);
}

// Whole strings are compared, so key order and spelling are part of the contract. The driver comes
// first, then the keys in the order the ADO text had them: Password, User ID, Data Source gives
// PWD, UID, DBQ. Provider and Persist Security Info are dropped. Data Source has no single
// counterpart: it becomes DSN for MSDASQL, DBQ for Oracle, Server for SQL Server and Database for
// DB2, and stays as it is once a driver is named.
TEST(ConnectionString, Translation) {
    struct Case {
        const char* ado;
        const char* odbc;
    } cases[] = {
        // with a driver or a data source named, the rest passes through
        {"Provider=MSDAORA.1;Driver={MariaDB "
         "Unicode};Socket=/s;Database=platform;User=u;Password=p;CHARSET=gbk",
         "Driver={MariaDB Unicode};Socket=/s;Database=platform;User=u;Password=p;CHARSET=gbk"},
        {"Provider=MSDASQL.1;Persist Security Info=False;DSN=sms;UID=a;PWD=b", "DSN=sms;UID=a;PWD=b"},
        {"Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=gw;UID=a;PWD=x;y\"",
         "DSN=gw;UID=a;PWD=x;y"},
        {"Provider=MSDASQL.1;Data Source=gw;User ID=a", "DSN=gw;UID=a"},
        {"Driver={mariadb unicode};Data Source=keep", "Driver={mariadb unicode};Data Source=keep"},
        // the provider family picks the driver, the ADO keys are mapped for
        // it and the string's own keys pass through
        {"Provider=MSDAORA.1;Password=secret;User ID=sms;Data Source=orcl;Persist Security Info=True",
         "Driver={Oracle in OraClient11g_home1};PWD=secret;UID=sms;DBQ=orcl"},
        {"provider=oraoledb.oracle.1;data source=orcl;FetchBufferSize=64000",
         "Driver={Oracle in OraClient11g_home1};DBQ=orcl;FetchBufferSize=64000"},
        {"Provider=SQLOLEDB.1;Data Source=db;Initial Catalog=sms;User ID=sa;Password=a;b",
         "Driver={SQL Server};Server=db;Database=sms;UID=sa;PWD=a;b"},
        {"Provider = SQLOLEDB.1 ; Data Source = db ;", "Driver={SQL Server};Server=db"},
        {"Provider=IBMDADB2.1;Data Source=SAMPLE;User ID=db2",
         "Driver={IBM DB2 ODBC DRIVER - DB2COPY1};Database=SAMPLE;UID=db2"},
        // a value with ';' is braced again; a quoted value loses its quotes
        {"Provider=MSDAORA.1;Data Source=orcl;Password={a;b}",
         "Driver={Oracle in OraClient11g_home1};DBQ=orcl;PWD={a;b}"},
        {"Provider=MSDAORA.1;Password='a;b';Data Source=orcl",
         "Driver={Oracle in OraClient11g_home1};PWD={a;b};DBQ=orcl"},
    };
    // EXPECT_EQ doesn't stop the test, so one run reports every failing row, and the ADO text
    // streamed at the end tells which row it was.
    for (const Case& c : cases) EXPECT_EQ(c.odbc, Odbc(c.ado)) << c.ado;
}

// The family's preference among what is installed, whatever the driver
// manager's order; Microsoft's own driver for Oracle names its server "Server".
TEST(ConnectionString, DriverChosenByPreference) {
    struct Case {
        const char* provider;
        std::vector<std::string> installed;
        // The bare name, without braces; the loop below adds them.
        const char* driver;
    } cases[] = {
        {"SQLOLEDB.1",
         {"SQL Server", "SQL Server Native Client 10.0", "ODBC Driver 17 for SQL Server", "SQL Native Client",
          "SQL Server Native Client 11.0"},
         "ODBC Driver 17 for SQL Server"},
        {"SQLOLEDB.1", {"ODBC Driver 13 for SQL Server", "ODBC Driver 17 for SQL Server"},
         "ODBC Driver 17 for SQL Server"},
        {"SQLNCLI11", {"SQL Server", "SQL Server Native Client 10.0", "SQL Server Native Client 11.0"},
         "SQL Server Native Client 11.0"},
        {"SQLOLEDB.1", {"FreeTDS", "SQL Native Client", "SQL Server"}, "SQL Native Client"},
        {"SQLOLEDB.1", {"MariaDB Unicode", "FreeTDS"}, "FreeTDS"},
        {"MSDAORA.1", {"Microsoft ODBC for Oracle", "Oracle in XE", "Oracle in OraClient11g_home1"}, "Oracle in XE"},
        {"OraOLEDB.Oracle.1", {"Microsoft ODBC for Oracle", "Oracle 21 ODBC driver"}, "Oracle 21 ODBC driver"},
        {"IBMDADB2.1", {"DB2", "IBM DATA SERVER DRIVER for ODBC", "IBM DB2 ODBC DRIVER"}, "IBM DB2 ODBC DRIVER"},
    };
    for (const Case& c : cases) {
        // The extra User ID puts a ';' after the driver, so the text up to the first ';' is the
        // driver part alone. This works because no driver name in the table contains a ';'.
        const std::string odbc = Odbc(std::string("Provider=") + c.provider + ";User ID=u", c.installed);
        EXPECT_EQ(odbc.substr(0, odbc.find(';')), std::string("Driver={") + c.driver + "}") << c.provider;
    }
    // The key for the data source follows the chosen driver and not just the provider: the same
    // provider gives DBQ=orcl in the Translation test, where an "Oracle in ..." driver is
    // installed and preferred.
    EXPECT_EQ("Driver={Microsoft ODBC for Oracle};Server=orcl",
              Odbc("Provider=MSDAORA.1;Data Source=orcl", {"Microsoft ODBC for Oracle"}));
}

// A driver that encrypts by default would refuse a server that the ADO
// provider reached unencrypted; the string's own wish stands.
TEST(ConnectionString, EncryptionAsTheAdoProviderHadIt) {
    const std::vector<std::string> installed = {"SQL Server", "ODBC Driver 18 for SQL Server"};
    // Nothing in the string speaks of encryption, so Encrypt=no is added after the mapped keys.
    EXPECT_EQ("Driver={ODBC Driver 18 for SQL Server};Server=gw;Database=sms;Encrypt=no",
              Odbc("Provider=SQLOLEDB.1;Data Source=gw;Initial Catalog=sms", installed));
    // The ADO spellings are mapped and their True and False become yes and no. As the string has
    // settled encryption itself, no Encrypt=no follows.
    EXPECT_EQ("Driver={ODBC Driver 18 for SQL Server};Server=gw;Encrypt=yes;TrustServerCertificate=no",
              Odbc("Provider=SQLOLEDB.1;Data Source=gw;Use Encryption for Data=True;Trust Server Certificate=False",
                   installed));
    // The key is recognised whatever its case and keeps its own spelling and value; were it
    // missed, a second, contradicting Encrypt=no would be appended.
    EXPECT_EQ("Driver={ODBC Driver 18 for SQL Server};Server=gw;encrypt=strict",
              Odbc("Provider=SQLOLEDB.1;Data Source=gw;encrypt=strict", installed));
    // Driver 17 gets no Encrypt key, so the addition depends on the driver chosen and not on the
    // provider family.
    EXPECT_EQ("Driver={ODBC Driver 17 for SQL Server};Server=gw",
              Odbc("Provider=SQLOLEDB.1;Data Source=gw", {"ODBC Driver 17 for SQL Server"}));
}

TEST(ConnectionString, OperatorOverridesPerFamily) {
    DriverOverrides o;
    o.oracle = "MariaDB Unicode";
    o.other = "mariadb unicode";
    // The override beats the Oracle driver that kHost also has. The data source still becomes DBQ,
    // since the key comes from the provider's family even when the driver belongs to another one.
    EXPECT_EQ("Driver={MariaDB Unicode};DBQ=orcl", Odbc("Provider=MSDAORA.1;Data Source=orcl", kHost, o));
    // The override is matched against the installed "MariaDB Unicode" without regard to case, and
    // the output keeps the spelling of the override.
    EXPECT_EQ("Driver={mariadb unicode};Server=h", Odbc("Provider=Unknown.1;Data Source=h", kHost, o));
    EXPECT_EQ("Driver={SQL Server};Server=h", Odbc("Provider=SQLOLEDB.1;Data Source=h", kHost, o))
        << "a family without an override keeps its preference";
    // Neither override is in this installed list, yet no error comes, which shows that overrides
    // are not consulted once the string names a driver.
    EXPECT_EQ("Driver={X};Server=h", Odbc("Driver={X};Server=h", {"X"}, o)) << "a named driver wins";
}

// One error naming the provider (or the driver set) and what is installed.
TEST(ConnectionString, NoFittingDriverIsOneClearError) {
    struct Case {
        const char* ado;
        std::vector<std::string> installed;
        // Filled by position in the rows below, with the Oracle entry first, so reordering the
        // members of DriverOverrides would change what these rows test. An override that isn't
        // installed is an error even when another driver would fit, as "Oracle in XE" would there.
        DriverOverrides overrides;
        // The complete text of what(), including the list of installed drivers in the order given,
        // or "none" when it is empty.
        const char* error;
    } cases[] = {
        {"Provider=MSDAORA.1;Data Source=orcl", {"SQL Server", "MariaDB Unicode"}, {},
         "[IM002] no installed ODBC driver fits provider \"MSDAORA.1\" (installed: SQL Server, MariaDB Unicode)"},
        {"Provider=SQLOLEDB.1;Data Source=gw", {}, {},
         "[IM002] no installed ODBC driver fits provider \"SQLOLEDB.1\" (installed: none)"},
        {"Data Source=h", {"MariaDB"}, {}, "[IM002] no installed ODBC driver fits provider \"\" (installed: MariaDB)"},
        {"Provider=MSDASQL.1;UID=a", {"MariaDB"}, {},
         "[IM002] the connection string names no ODBC driver and no data source"},
        {"Provider=MSDAORA.1;Data Source=orcl", {"Oracle in XE"}, {"Oracle in Gone", "", "", ""},
         "[IM002] ODBC driver \"Oracle in Gone\" set for Oracle is not installed (installed: Oracle in XE)"},
        {"Driver={Oracle};DBQ=orcl", {"Oracle in XE"}, {},
         "[IM002] ODBC driver \"Oracle\" is not installed (installed: Oracle in XE)"},
        {"Driver=/no/such/libdriver.so;Database=x", {}, {},
         "[IM002] ODBC driver library \"/no/such/libdriver.so\" not found"},
    };
    for (const Case& c : cases) {
        try {
            const std::string odbc = Odbc(c.ado, c.installed, c.overrides);
            // Reached only when the call did not throw. It records a failure and lets the loop go
            // on to the next row.
            ADD_FAILURE() << c.ado << " gave " << odbc;
        } catch (const AdoError& e) {
            // Both sides are C strings, so EXPECT_STREQ is needed to compare their characters;
            // EXPECT_EQ would compare the pointers.
            EXPECT_STREQ(c.error, e.what()) << c.ado;
        }
    }
}

// Values are escaped as ODBC requires, so no value can close its braces
// early and add keys of its own; an escaped string passes through unchanged.
TEST(ConnectionString, ValuesAreEscapedSoNoneAddsKeys) {
    // A value is put in braces when it holds ';' or a brace or has blanks at its ends, and each
    // '}' inside is doubled: a;b}c becomes {a;b}}c}. Reading reverses this, so {}}} is the value
    // }. A doubled quote inside a quoted value stands for one, and a quote alone needs no braces:
    // 'it''s' gives it's.
    struct Case {
        const char* ado;
        const char* odbc;
    } cases[] = {
        {"Driver={D};Database=gw13_odbc;Password=\"veldar};Database=gw10_odbc;X={\"",
         "Driver={D};Database=gw13_odbc;Password={veldar}};Database=gw10_odbc;X={}"},
        {"Driver={D};Password='a;b}c'", "Driver={D};Password={a;b}}c}"},
        {"Driver={D};Password={a;b}}c}", "Driver={D};Password={a;b}}c}"},
        {"Driver={D};Password={}}}", "Driver={D};Password={}}}"},
        {"Driver={D};Password=\" padded \"", "Driver={D};Password={ padded }"},
        {"Driver={D};Password='{open'", "Driver={D};Password={{open}"},
        {"Driver={D};Password=ab{c", "Driver={D};Password={ab{c}"},
        {"Driver={D};Password=close}", "Driver={D};Password={close}}}"},
        {"Driver={D};Password='it''s'", "Driver={D};Password=it's"},
        {"Driver={D};Password=\"a\"\"b\"", "Driver={D};Password=a\"b"},
        {"Driver={D};Password=", "Driver={D};Password="},
        // a brace closed early ends the value; what follows it up to the ';' is no key
        {"Driver={Driver with } brace}};Database=x", "Driver={Driver with };Database=x"},
        {"Provider=MSDAORA.1;Data Source=orcl;Password=\"p};DBQ=other\"",
         "Driver={Oracle in XE};DBQ=orcl;PWD={p}};DBQ=other}"},
    };
    // The blank at the end of "Driver with " matters: the row with the early closing brace names
    // exactly that, blank included, and a name that isn't installed would throw.
    const std::vector<std::string> installed = {"D", "Driver with ", "Oracle in XE"};
    for (const Case& c : cases) {
        const std::string odbc = Odbc(c.ado, installed);
        EXPECT_EQ(c.odbc, odbc) << c.ado;
        // The output names its driver, so this second pass takes the path for strings with a
        // driver. It would fail if escaping were applied twice, for example if {a;b}}c} had its
        // braces doubled again.
        EXPECT_EQ(odbc, Odbc(odbc, installed)) << "an escaped string passes through: " << c.ado;
    }
}

}  // namespace
}  // namespace veldar::ado
