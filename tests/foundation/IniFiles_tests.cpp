// INI-file settings on real files: defaults, the 254-character cut, and
// Agenda.ini found in the program folder.
#include "foundation/IniFiles.h"

#include "TestSupport.h"
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cadrelle::foundation;
using cadrelle::testing::TempFolder;

namespace {
// Points the program folder at a temporary folder for one test.
class ProgramFolderFixture : public ::testing::Test {
  protected:
    // The last argument lets setenv replace a value already set, so a CADRELLE_HOME from the outer
    // environment cannot lead the tests to another folder.
    void SetUp() override { setenv("CADRELLE_HOME", home.path().toLocal8Bit().constData(), 1); }
    // The environment belongs to the whole process, so without this the path would outlast the
    // fixture and reach later tests.
    void TearDown() override { unsetenv("CADRELLE_HOME"); }
    TempFolder home;
};
} // namespace

TEST_F(ProgramFolderFixture, MissingFileSectionOrKeyGivesTheDefault) {
    const QString file = home.file("Other.ini");
    // This read runs before the file exists and again after it is written, so a missing file must
    // not be remembered as missing.
    EXPECT_EQ(ReadIniValue("Base", "BasePatientAG", "def", file), "def");
    cadrelle::testing::writeBytes(file, "[Base]\r\nBasePatientAG=/srv/p\r\n");
    EXPECT_EQ(ReadIniValue("Base", "BasePatientAG", "def", file), "/srv/p");
    EXPECT_EQ(ReadIniValue("Base", "Other", "def", file), "def");
    EXPECT_EQ(ReadIniValue("Nope", "BasePatientAG", "def", file), "def");
}

TEST_F(ProgramFolderFixture, LongValueIsCutTo254Characters) {
    // 300 characters go 46 past the limit. The value passes through a write and a read, so the
    // check does not tell which of them cuts.
    const QString value(300, 'v');
    WriteIniValue("S", "K", value, home.file("Long.ini"));
    EXPECT_EQ(ReadIniValue("S", "K", "", home.file("Long.ini")), value.left(254));
}

TEST_F(ProgramFolderFixture, AgendaIniLivesInTheProgramFolder) {
    WriteAgendaIni("Cabinet", "MAILS", "Oui");
    // The é must reach the file as the single byte E9. In the check below, the literal is split
    // after \xe9 because d, e and c are hex digits and would be taken into the escape.
    WriteAgendaIni("Cabinet", "Path1", QStringLiteral("/srv/Médecin"));
    EXPECT_EQ(agendaIniPath(), home.file("Agenda.ini"));
    EXPECT_EQ(ReadAgendaIni("Cabinet", "MAILS", "Non"), "Oui");
    EXPECT_EQ(ReadAgendaIni("Cabinet", "SMS", "Non"), "Non");
    // Windows-1252 bytes in the file.
    EXPECT_TRUE(cadrelle::testing::readBytes(home.file("Agenda.ini"))
                    .contains("/srv/M\xe9"
                              "decin"));
    EXPECT_EQ(ReadAgendaIni("Cabinet", "Path1", ""), QStringLiteral("/srv/Médecin"));
}

TEST_F(ProgramFolderFixture, AgendaIniFoundWhateverItsCase) {
    cadrelle::testing::writeBytes(home.file("AGENDA.INI"), "[Agenda3]\r\nPathDB3= /srv/data \r\n");
    EXPECT_EQ(ReadAgendaIni("Agenda3", "PathDB3", "").trimmed(), "/srv/data");
}

TEST_F(ProgramFolderFixture, FailedWriteIsDropped) {
    // The parent folders do not exist. The write neither returns nor throws anything to the
    // caller, so only the following read shows that nothing was stored.
    WriteIniValue("S", "K", "v", home.file("missing/folder/x.ini"));
    EXPECT_EQ(ReadIniValue("S", "K", "def", home.file("missing/folder/x.ini")), "def");
}
