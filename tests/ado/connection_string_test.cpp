// ADO-style connection texts turned into ODBC ones.
#include <gtest/gtest.h>

#include "ado/ado.h"
#include "support/platform.h"

namespace veldar::ado {
namespace test = veldar::test;
namespace {

TEST(ConnectionString, Translation) {
    test::UnsetEnv("VELDAR_ODBC_DRIVER_ORACLE");
    test::UnsetEnv("VELDAR_ODBC_DRIVER_SQLSERVER");
    test::UnsetEnv("VELDAR_ODBC_DRIVER_DB2");
    test::UnsetEnv("VELDAR_ODBC_DRIVER_OTHER");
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
        {"Driver={X};Data Source=keep", "Driver={X};Data Source=keep"},
        // the provider family picks the driver and the ADO keys are mapped
        {"Provider=MSDAORA.1;Password=secret;User ID=sms;Data Source=orcl;Persist Security Info=True",
         "Driver={Oracle};PWD=secret;UID=sms;DBQ=orcl"},
        {"provider=oraoledb.oracle.1;data source=orcl", "Driver={Oracle};DBQ=orcl"},
        {"Provider=SQLOLEDB.1;Data Source=db;Initial Catalog=sms;User ID=sa;Password=a;b",
         "Driver={ODBC Driver 18 for SQL Server};Server=db;Database=sms;UID=sa;PWD=a;b"},
        {"Provider = SQLOLEDB.1 ; Data Source = db ;", "Driver={ODBC Driver 18 for SQL Server};Server=db"},
        {"Provider=IBMDADB2.1;Data Source=SAMPLE;User ID=db2",
         "Driver={IBM DB2 ODBC DRIVER};Database=SAMPLE;UID=db2"},
        {"Provider=Unknown.1;Data Source=x", "Server=x"},
        {"Provider=MSDASQL.1;Data Source=x", "Server=x"},
        {"", ""},
        // a value with ';' is braced again; a quoted value loses its quotes
        {"Provider=MSDAORA.1;Data Source=orcl;Password={a;b}", "Driver={Oracle};DBQ=orcl;PWD={a;b}"},
        {"Provider=MSDAORA.1;Password='a;b';Data Source=orcl", "Driver={Oracle};PWD={a;b};DBQ=orcl"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.odbc, ToOdbcConnectionString(c.ado)) << c.ado;
}

// Values are escaped as ODBC requires, so no value can close its braces
// early and add keys of its own; an escaped string passes through unchanged.
TEST(ConnectionString, ValuesAreEscapedSoNoneAddsKeys) {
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
         "Driver={Oracle};DBQ=orcl;PWD={p}};DBQ=other}"},
    };
    test::UnsetEnv("VELDAR_ODBC_DRIVER_ORACLE");
    for (const Case& c : cases) {
        const std::string odbc = ToOdbcConnectionString(c.ado);
        EXPECT_EQ(c.odbc, odbc) << c.ado;
        EXPECT_EQ(odbc, ToOdbcConnectionString(odbc)) << "an escaped string passes through: " << c.ado;
    }
}

TEST(ConnectionString, DriverDefaultsOverriddenByEnvironment) {
    test::SetEnv("VELDAR_ODBC_DRIVER_ORACLE", "MariaDB Unicode");
    test::SetEnv("VELDAR_ODBC_DRIVER_OTHER", "Generic");
    EXPECT_EQ("Driver={MariaDB Unicode};DBQ=orcl",
              ToOdbcConnectionString("Provider=MSDAORA.1;Data Source=orcl"));
    EXPECT_EQ("Driver={Generic};Server=h", ToOdbcConnectionString("Data Source=h"));
    test::UnsetEnv("VELDAR_ODBC_DRIVER_ORACLE");
    test::UnsetEnv("VELDAR_ODBC_DRIVER_OTHER");
}

}  // namespace
}  // namespace veldar::ado
