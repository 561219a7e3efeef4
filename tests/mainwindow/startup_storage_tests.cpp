// The agenda program as a black box on awkward storage: folder names that
// connection strings must quote, a damaged Config.mdb, calendar stores that
// cannot be opened, a data folder that cannot be written, what a killed
// creation left behind, and several workstations starting at once on a file
// system without hard links.
#include "AgendaFixture.h"
#include "ProgramRun.h"
#include "StorageFixture.h"

#include "platform/jet/Database.h"
#include "platform/ui/MsgBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::AgendaFolder;
using cadrelle::testing::ProgramRun;
using cadrelle::testing::readBytes;
using cadrelle::testing::runProgram;
using cadrelle::testing::writeBytes;

namespace {

QStringList entries(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QString boxesText(const ProgramRun& run) {
    QString all;
    for (const auto& box : run.boxes)
        all += box.text + QStringLiteral("\n---\n");
    return all;
}

// The agenda's root folder (program, data, patients and log folders in it).
QString rootOf(const AgendaFolder& folder) {
    return QFileInfo(folder.dataFolder() + "..").canonicalFilePath();
}

// Overwrites the pages of table Ini and of its indexes with junk.
void damageIniPages(const QString& path) {
    QList<qint64> pages;
    int pageSize = 0;
    {
        jet::Database db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        jet::Statement roots =
            db.prepare("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'Ini'");
        while (roots.step())
            pages << roots.integer(0);
        jet::Statement size = db.prepare("PRAGMA page_size");
        ASSERT_TRUE(size.step());
        pageSize = int(size.integer(0));
    }
    ASSERT_FALSE(pages.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (qint64 page : pages) {
        f.seek((page - 1) * pageSize);
        f.write(QByteArray(pageSize, '\xA5'));
    }
}

} // namespace

// Folder names as practices name them: blanks, apostrophes, accents, and
// what connection strings use themselves (";" and "="). The store is made
// inside the data folder, and nowhere else.
TEST(StartupStorage, DataFoldersWhateverTheirNames) {
    for (const char* name : {"Cabinet d'Orthophonie", "Dr Müller; salle=2", "l'été 'x' = \"y\""}) {
        AgendaFolder folder;
        const QString data = rootOf(folder) + "/" + QString::fromUtf8(name) + "/";
        QDir().mkpath(data);
        folder.writeIni("Agenda1", "PathDB1", data);
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_TRUE(run.boxes.empty()) << name << ": " << boxesText(run).toStdString();
        EXPECT_EQ(entries(data), (QStringList{"Config.mdb", "Events.mdb"})) << name;
        QStringList expected{QString::fromUtf8(name), "data", "patients", "program"};
        expected.sort();
        EXPECT_EQ(entries(rootOf(folder)), expected) << name;
    }
}

// A Config.mdb whose Ini pages were overwritten: the error while loading is
// shown with its number and text, and the program ends with a non-zero
// status instead of an abort.
TEST(StartupStorage, AnErrorWhileLoadingIsReportedNeverACrash) {
    AgendaFolder folder;
    ASSERT_EQ(runProgram(folder, AgendaFolder::commandLine("1")).exitCode, 0);
    damageIniPages(folder.dataFolder() + "Config.mdb");
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1u) << boxesText(run).toStdString();
    const auto& box = run.boxes[0];
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(
        "Erreur d'exécution '3026' :\r\n\r\nConfig.mdb est endommagé.\r\nConfig.mdb: ")))
        << box.text.toStdString();
    EXPECT_EQ(box.title, "Cadrelle");
    EXPECT_EQ(box.style, ui::vbCritical);
}

// An Events.mdb that exists but cannot be opened is never replaced, and the
// box says why in French (the technical detail after it).
TEST(StartupStorage, ACalendarStoreThatCannotBeOpenedSaysWhy) {
    QByteArray access(256, '\0');
    access.replace(4, 15, "Standard Jet DB");
    QByteArray damaged("SQLite format 3\0", 16);
    damaged.append(QByteArray(84, '\x7f'));
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"text", "not a calendar store", "Events.mdb n'est pas une base de données"},
        {"empty", "", "Events.mdb est vide : ce n'est pas une base de données"},
        {"access", access, "La base "}, // … Events.mdb est endommagée ou illisible.
        {"damaged", damaged, "Events.mdb n'est pas une base de données"},
    };
    for (const auto& c : cases) {
        AgendaFolder folder;
        writeBytes(folder.dataFolder() + "Events.mdb", c.bytes);
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
        EXPECT_EQ(run.exitCode, 1) << c.what;
        ASSERT_EQ(run.boxes.size(), 1u) << c.what << ": " << boxesText(run).toStdString();
        const QString text = run.boxes[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Le calendrier ne peut pas être ouvert : "
                                                       "\r\n  ") +
                                    QString::fromUtf8(c.says)))
            << c.what << ": " << text.toStdString();
        if (c.bytes == access) {
            EXPECT_TRUE(text.contains(QString::fromUtf8("Events.mdb est endommagée ou illisible.")))
                << text.toStdString();
        }
        EXPECT_FALSE(text.contains("already exists")) << text.toStdString();
        EXPECT_EQ(readBytes(folder.dataFolder() + "Events.mdb"), c.bytes) << c.what;
    }
    // A database of the program that is no calendar.
    AgendaFolder folder;
    jet::Database::create(folder.dataFolder() + "Events.mdb").close();
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
    ASSERT_EQ(run.boxes.size(), 1u) << boxesText(run).toStdString();
    EXPECT_TRUE(run.boxes[0].text.contains(
        QString::fromUtf8("Events.mdb n'est pas un calendrier de ce programme")))
        << run.boxes[0].text.toStdString();
}

// A data folder the user may not write (a read-only share, another owner):
// said at start-up, before an appointment is typed that cannot be saved.
TEST(StartupStorage, AnUnwritableDataFolderIsSaidAtStartUp) {
    AgendaFolder folder;
    ASSERT_EQ(runProgram(folder, AgendaFolder::commandLine("1")).exitCode, 0);
    const auto open = QFile::Permissions(0x7755);
    const auto readOnly = QFile::Permissions(0x5555);
    for (const QString& path :
         {rootOf(folder), folder.programFolder(), folder.patientFolder(), folder.logFolder()})
        QFile::setPermissions(path, open);
    QFile::setPermissions(folder.programFolder() + "Agenda.ini", QFile::Permissions(0x6644));
    for (const QString& name : entries(folder.patientFolder()))
        QFile::setPermissions(folder.patientFolder() + name, QFile::Permissions(0x6666));
    for (const QString& name : entries(folder.dataFolder()))
        QFile::setPermissions(folder.dataFolder() + name, QFile::Permissions(0x4444));
    QFile::setPermissions(folder.dataFolder(), readOnly);
    cadrelle::testing::RunOptions asUser;
    asUser.asOrdinaryUser = true;
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"), asUser);
    QFile::setPermissions(folder.dataFolder(), open);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 1u) << boxesText(run).toStdString();
    EXPECT_EQ(run.boxes[0].text,
              QString::fromUtf8("Les rendez-vous ne pourront pas être enregistrés.\r\nDroits "
                                "insuffisants pour écrire dans le dossier des données : ") +
                  folder.dataFolder());
    EXPECT_EQ(run.boxes[0].style, ui::vbExclamation);
    EXPECT_EQ(run.boxes[0].title, "Cadrelle");
}

// What a creation that died left in the data folder (its temporary file and
// journal, or a claim on the name) is removed at start-up, never taken for a
// database.
TEST(StartupStorage, ALeftoverOfAKilledCreationIsRemovedAtStartUp) {
    AgendaFolder folder;
    const QString data = folder.dataFolder();
    const QString temp = data + ".Config.mdb.0123456789abcdef0123456789abcdef.tmp";
    jet::Database::create(temp).close();
    writeBytes(temp + "-journal", QByteArray(512, '\0'));
    writeBytes(data + "Config.mdb", "Cadrelle: database being created, do not open\n");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    for (const QString& path : {temp, temp + "-journal", data + "Config.mdb"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.boxes.empty()) << boxesText(run).toStdString();
    EXPECT_EQ(entries(data), (QStringList{"Config.mdb", "Events.mdb"}));
    EXPECT_EQ(jet::Database::open(data + "Config.mdb").tableDefs().size(), 2);
}

// Three workstations start together for the first time, on a file system
// without hard links nor renameat2's no-replace: each ends up on the same
// Config.mdb and Events.mdb, without a word.
TEST(StartupStorage, WorkstationsStartingTogetherOnAFileSystemWithoutLinks) {
    for (bool noRenameNoReplace : {false, true}) {
        AgendaFolder folder;
        cadrelle::testing::RunOptions options;
        options.environment = cadrelle::testing::noHardLinksEnvironment(noRenameNoReplace);
        std::vector<std::unique_ptr<cadrelle::testing::RunningProgram>> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(std::make_unique<cadrelle::testing::RunningProgram>(
                folder, AgendaFolder::commandLine("1"), options));
        for (auto& r : runs) {
            const ProgramRun run = r->finish();
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_TRUE(run.boxes.empty()) << boxesText(run).toStdString();
        }
        EXPECT_EQ(entries(folder.dataFolder()), (QStringList{"Config.mdb", "Events.mdb"}));
        EXPECT_EQ(entries(folder.patientFolder()), QStringList{"patients.mdb"});
    }
}
