// ADO strings without a Driver entry on a machine whose drivers carry vendor
// names only: this program's own driver list (ODBCSYSINI) names the stand's
// MariaDB driver "Oracle in OraClient11g_home1" and "SQL Server".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/ado.h"
#include "os/ascii.h"
#include "support/stand_env.h"

namespace veldar::ado {
namespace {

TEST(VendorDrivers, AdoStringsReachTheServerThroughTheFamilysDriver) {
    ASSERT_EQ(InstalledDrivers(), (std::vector<std::string>{"Oracle in OraClient11g_home1", "SQL Server"}))
        << "this program's driver list is not in effect";
    const std::string scratch = test::StandConn("VELDAR_SCRATCH_CONN");
    ASSERT_FALSE(scratch.empty()) << "the stand gives no scratch connection";
    const std::string database = os::KeyValue(scratch, "Database");
    const std::string login = "User ID=" + os::KeyValue(scratch, "User") +
                              ";Password=" + os::KeyValue(scratch, "Password");
    // the driver's own keys, as an operator's string for it would carry them
    const std::string own = ";Socket=" + os::KeyValue(scratch, "Socket") + ";CHARSET=gbk";
    const std::string strings[] = {
        "Provider=MSDAORA.1;Data Source=orcl;Server=localhost;Database=" + database + ";" + login + own,
        "Provider=SQLOLEDB.1;Data Source=localhost;Initial Catalog=" + database + ";" + login + own,
    };
    for (const std::string& ado : strings) {
        Connection c;
        c.SetConnectionString(ado);
        ASSERT_NO_THROW(c.Open()) << ado;
        Query q(c);
        q.SetSql("select database() as db");
        q.Open();
        EXPECT_EQ(q.FieldByName("db").AsString(), database) << ado;
    }

    Connection db2;
    db2.SetConnectionString("Provider=IBMDADB2.1;Data Source=SAMPLE;" + login);
    try {
        db2.Open();
        FAIL() << "a DB2 string opened without any DB2 driver";
    } catch (const AdoError& e) {
        EXPECT_STREQ(e.what(),
                     "[IM002] no installed ODBC driver fits provider \"IBMDADB2.1\" "
                     "(installed: Oracle in OraClient11g_home1, SQL Server)");
    }
}

}  // namespace
}  // namespace veldar::ado
