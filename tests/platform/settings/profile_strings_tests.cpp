#include "platform/settings/ProfileStrings.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace cadrelle::settings;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;

TEST(ProfileStrings, MissingFileSectionOrKeyGivesTheDefault) {
    TempFolder tmp;
    const QString ini = tmp.file("Agenda.ini");
    EXPECT_EQ(readProfileString("A", "k", "def", ini), "def");
    writeBytes(ini, "[A]\r\nk=\r\n");
    EXPECT_EQ(readProfileString("B", "k", "def", ini), "def");
    EXPECT_EQ(readProfileString("A", "other", "def", ini), "def");
    // Present but empty: empty, not the default.
    EXPECT_EQ(readProfileString("A", "k", "def", ini), "");
}

TEST(ProfileStrings, ReadsAreCutTo254Characters) {
    TempFolder tmp;
    const QString ini = tmp.file("Agenda.ini");
    const QByteArray longValue(300, 'x');
    writeBytes(ini, "[A]\r\nk=" + longValue + "\r\n");
    EXPECT_EQ(readProfileString("A", "k", "", ini), QString(254, u'x'));
    EXPECT_EQ(readProfileString("A", "none", QString(300, u'd'), ini), QString(254, u'd'));
}

TEST(ProfileStrings, FileNamesMatchWithoutRegardToCase) {
    TempFolder tmp;
    writeBytes(tmp.file("Agenda.ini"), "[A]\r\nk=v\r\n");
    EXPECT_EQ(readProfileString("a", "K", "", tmp.file("AGENDA.INI")), "v");
    ASSERT_TRUE(writeProfileString("A", "k", "w", tmp.file("agenda.ini")));
    EXPECT_EQ(readBytes(tmp.file("Agenda.ini")), QByteArray("[A]\r\nk=w\r\n"));
    EXPECT_FALSE(QFile::exists(tmp.file("agenda.ini")));
}

TEST(ProfileStrings, BareNamesLiveInTheProgramFolder) {
    TempFolder tmp;
    const QByteArray saved = qgetenv("CADRELLE_HOME");
    qputenv("CADRELLE_HOME", tmp.path().toLocal8Bit());
    writeBytes(tmp.file("Zentareg.reg"), "[Mirabeth.32]\r\nPath=/opt/mb\r\n");
    EXPECT_EQ(readProfileString("Mirabeth.32", "Path", "", "Zentareg.reg"), "/opt/mb");
    EXPECT_TRUE(writeProfileString("User", "Port", "32880", "Config.ini"));
    EXPECT_EQ(readBytes(tmp.file("Config.ini")), QByteArray("[User]\r\nPort=32880\r\n"));
    qputenv("CADRELLE_HOME", saved);
}

TEST(ProfileStrings, WritesKeepJunkLinesAndUseWindows1252) {
    TempFolder tmp;
    const QString ini = tmp.file("Agenda.ini");
    const QByteArray junk = "\xef\xbb\xbf garbage ]]] \r\n[Agenda1]\r\n==\r\nnot a key\r\n"
                            "AgendaName1=Old\r\n; note\r\n";
    writeBytes(ini, junk);
    ASSERT_TRUE(writeProfileString("Agenda1", "AgendaName1", "Médecins", ini));
    ASSERT_TRUE(writeProfileString("Agenda1", "PathDB1", "/srv/€/", ini));
    EXPECT_EQ(readBytes(ini), QByteArray("\xef\xbb\xbf garbage ]]] \r\n[Agenda1]\r\n==\r\n"
                                         "not a key\r\nAgendaName1=M\xe9"
                                         "decins\r\n; note\r\n"
                                         "PathDB1=/srv/\x80/\r\n"));
    EXPECT_EQ(readProfileString("Agenda1", "AgendaName1", "", ini), "Médecins");
    EXPECT_EQ(readProfileString("Agenda1", "PathDB1", "", ini), "/srv/€/");
    // No temporary file is left next to it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"Agenda.ini"});
}

TEST(ProfileStrings, WritingTheValueAlreadyThereLeavesTheFileAsItIs) {
    TempFolder tmp;
    const QString ini = tmp.file("Config.ini");
    writeBytes(ini, "[User]\r\nServer=serveur\r\n");
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode();
    EXPECT_TRUE(writeProfileString("User", "Server", "serveur", ini));
    EXPECT_EQ(inode(), before);
    // Read-only, and the value is there already: stored.
    QFile::setPermissions(ini, QFileDevice::ReadOwner);
    EXPECT_TRUE(writeProfileString("User", "Server", "serveur", ini));
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(writeProfileString("User", "Server", "autre", ini));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(readBytes(ini), QByteArray("[User]\r\nServer=autre\r\n"));
}

TEST(ProfileStrings, AFailedWriteChangesNothing) {
    TempFolder tmp;
    // The folder does not exist: nothing is created.
    EXPECT_FALSE(writeProfileString("A", "k", "v", tmp.file("missing/Agenda.ini")));
    EXPECT_FALSE(QDir(tmp.file("missing")).exists());

    // A value that would add lines of its own is refused; the file stays.
    const QString ini = tmp.file("Agenda.ini");
    writeBytes(ini, "[A]\r\nk=v\r\n");
    EXPECT_FALSE(writeProfileString("A", "k", "x\r\n[B]\r\ny=z", ini));
    EXPECT_EQ(readBytes(ini), QByteArray("[A]\r\nk=v\r\n"));
}

// Run only as a child of the test below, as a user who may write the file
// CADRELLE_INI but not its folder: writes one key and prints the result.
TEST(ProfileStringsHelper, DISABLED_WriteBesideNoTemporaryFile) {
    const QString ini = qEnvironmentVariable("CADRELLE_INI");
    std::printf("written=%d\n", writeProfileString("Cabinet", "RemindersManEnabled", "Vrai", ini));
}

// A root-owned program folder with a shared Agenda.ini the users may write:
// no temporary file can be made beside it, so the file is rewritten in
// place; a file that cannot be written at all is reported and unchanged.
TEST(ProfileStrings, AWritableFileInAFolderThatIsNotIsWrittenInPlace) {
    TempFolder tmp;
    const QString folder = tmp.file("program");
    QDir().mkpath(folder);
    const QString ini = folder + "/Agenda.ini";
    const QByteArray before = "[Cabinet]\r\nRemindersManEnabled=Faux\r\nMAILS=Oui\r\n";
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(tmp.path(), all);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    auto writeAsUser = [&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CADRELLE_INI", ini);
        QProcess p;
        p.setProcessEnvironment(env);
        // As root, as an ordinary user; otherwise as ourselves (the folder is
        // read-only to its owner too).
        p.setChildProcessModifier([] {
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
        });
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=ProfileStringsHelper.*"});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    writeBytes(ini, before);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther);
    EXPECT_TRUE(writeAsUser().contains("written=1"));
    EXPECT_EQ(readBytes(ini), QByteArray("[Cabinet]\r\nRemindersManEnabled=Vrai\r\nMAILS=Oui\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Agenda.ini"});

    writeBytes(ini, before);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(writeAsUser().contains("written=0"));
    EXPECT_EQ(readBytes(ini), before);
    QFile::setPermissions(folder, all);
}

// Any account of the practice can plant a FIFO in place of a shared INI
// file: it reads as a missing file, is never written through or replaced,
// and no read or write waits for its other end.
TEST(ProfileStrings, AFifoInPlaceOfTheFileIsNeitherWaitedForNorReplaced) {
    TempFolder tmp;
    const QString ini = tmp.file("Agenda.ini");
    cadrelle::testing::PlantedFifo fifo(ini, 2000);
    EXPECT_EQ(readProfileString("Agenda1", "PathDB1", "def", ini), "def");
    EXPECT_FALSE(writeProfileString("Agenda1", "PathDB1", "/srv/agenda", ini));
    EXPECT_FALSE(fifo.released()) << "a read or a write waited for the FIFO's other end";
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(tmp.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Agenda.ini"});
}

// A file of the practice's group rewritten by an account whose primary
// group is another keeps its group (here: root rewrites a file of a spare
// group, which only root may give it).
TEST(ProfileStrings, ARewriteKeepsTheFilesGroup) {
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a file a group of one's choice needs root";
    TempFolder tmp;
    const QString ini = tmp.file("Agenda.ini");
    writeBytes(ini, "[A]\r\nk=v\r\n");
    const gid_t practice = 4242;
    ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), uid_t(-1), practice), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0660), 0);
    ASSERT_TRUE(writeProfileString("A", "k", "w", ini));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, practice);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(readBytes(ini), QByteArray("[A]\r\nk=w\r\n"));
}
