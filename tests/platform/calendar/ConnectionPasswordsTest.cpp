// Passwords taken out of connection texts before they are kept or shown.
#include "platform/calendar/store/ConnectionString.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

// Connection texts as ODBC and OLE DB write them: braced values with "}}"
// for a brace, quoted values with their quote doubled, blanks around "=",
// any letter case; every password key goes, everything else stays as typed.
TEST(ConnectionPasswords, EveryPasswordKeyIsDroppedWhateverItsQuoting) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"DSN=x;PWD={s3c}}ret;more}", "DSN=x"},
        {"DSN=x;PWD={s3c}}ret;more};UID=u", "DSN=x;UID=u"},
        {"DSN=x;pwd={}}};Server=db", "DSN=x;Server=db"},
        {"DSN=x; Pwd = s3cret ;UID=u", "DSN=x;UID=u"},
        {"DSN=x;PASSWORD=s3cret;", "DSN=x;"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=s3c",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"},
        {"Data Source=a.mdb;jet oledb:new database password = 's3c;x'';y';Mode=Share Deny None",
         "Data Source=a.mdb;Mode=Share Deny None"},
        {"User ID=u;Password=\"s3c;\"\"ret\";Initial Catalog=agenda",
         "User ID=u;Initial Catalog=agenda"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=s3c\";Mode=Read",
         "Provider=MSDASQL;Extended Properties=\"DSN=x\";Mode=Read"},
        {"DRIVER={MariaDB ODBC 3.1 Driver};SERVER=db;OPTION={a=b;PWD=c}",
         "DRIVER={MariaDB ODBC 3.1 Driver};SERVER=db;OPTION={a=b}"},
        // An opening brace that never closes holds the rest of the text.
        {"DSN=x;PWD={s3c;UID=u", "DSN=x"},
        // ODBC ends a key at its first "=": this password is "=s3cret".
        {"DSN=x;PWD==s3cret", "DSN=x"},
        {"DSN=x;PWD==s3cret;UID=u", "DSN=x;UID=u"},
        {"Provider=MSDASQL;Extended Properties='DSN=x;Pwd==s3c';Mode=Read",
         "Provider=MSDASQL;Extended Properties='DSN=x';Mode=Read"},
        // Any key naming a password, whatever surrounds the word.
        {"DSN=x;PWD1=a;UID=u", "DSN=x;UID=u"},
        {"DSN=x;PASSWORD1=a;PASSWORD2=b", "DSN=x"},
        {"DSN=x;ENCRYPTED_PWD=a", "DSN=x"},
        {"DSN=x;Passwd=a", "DSN=x"},
        {"DSN=x;DBPWD=a;UserPassword=b;SSLKEYPASSWORD=c", "DSN=x"},
        {"DSN=x;UserPass=a;SSL Pass=b;Pass=c;PASS_PHRASE=d;KeyPASS=e", "DSN=x"},
        // Words that merely begin or end with "pass" are no password.
        {"DSN=x;PassiveMode=1;Bypass=0;Compass=N;Passthrough=1",
         "DSN=x;PassiveMode=1;Bypass=0;Compass=N;Passthrough=1"},
        // An OLE DB key may hold "=" written twice: kept when no password.
        {"Data Source=a;Key==Name=v", "Data Source=a;Key==Name=v"},
        // Texts without a password come back exactly as typed.
        {"DSN=Calendar_MySQL;UID=agenda;Server=db", "DSN=Calendar_MySQL;UID=agenda;Server=db"},
        {"DSN={a}}b};OPTION=3;", "DSN={a}}b};OPTION=3;"},
        {"cabinet.mdb", "cabinet.mdb"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionWithoutPassword(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.stored))
            << c.typed;
}
