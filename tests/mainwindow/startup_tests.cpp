// The agenda program as a black box: run as a process, offscreen, in a
// temporary program folder (CADRELLE_HOME), with its message boxes logged
// (CADRELLE_BOX_LOG) and a close after the first paint
// (CADRELLE_QUIT_AFTER_PAINT).
#include "AgendaFixture.h"
#include "ProgramRun.h"

#include "foundation/IniFiles.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/jet/Database.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::AgendaFolder;
using cadrelle::testing::Box;
using cadrelle::testing::ProgramRun;
using cadrelle::testing::runProgram;

namespace {

QStringList tablesOf(const QString& path) {
    QStringList names;
    for (const jet::TableDef& t : jet::Database::open(path, jet::OpenMode::ReadOnly).tableDefs())
        names.append(t.name);
    names.sort();
    return names;
}

} // namespace

TEST(Startup, AgendaTwelveFromEitherSpellingOnAFreshDataFolder) {
    for (const char* plain : {"12", "012"}) {
        AgendaFolder folder(12, "Cabinet Douze");
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine(plain));
        EXPECT_EQ(run.exitCode, 0) << plain;
        EXPECT_TRUE(run.boxes.empty()) << plain;
        EXPECT_EQ(tablesOf(folder.dataFolder() + "Config.mdb"), (QStringList{"Ini", "Regles"}));
        EXPECT_EQ(tablesOf(folder.patientFolder() + "patients.mdb"),
                  (QStringList{"Events", "Mirabeth", "Notes", "Signaletiques"}));
        calendar::CalendarDataProvider store;
        store.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" +
                                  folder.dataFolder() + "Events.mdb';");
        EXPECT_TRUE(store.open()) << store.lastError().toStdString();
        // Shut-down wrote the reminders switch (off by default).
        EXPECT_EQ(folder.readIni("Cabinet Douze", "RemindersManEnabled"), "Faux");
        EXPECT_TRUE(run.userSettings.contains("RemindersEnabled=Faux"))
            << run.userSettings.toStdString();
    }
}

TEST(Startup, RemindersOnAreWrittenBackAsVrai) {
    AgendaFolder folder;
    folder.writeIni("Cabinet", "RemindersManEnabled", "Vrai");
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(folder.readIni("Cabinet", "RemindersManEnabled"), "Vrai");
    EXPECT_TRUE(run.userSettings.contains("RemindersEnabled=Vrai"));
}

TEST(Startup, AgendaNotConfigured) {
    struct Case {
        const char* what;
        QString commandLine;
        bool emptyName;
        size_t boxesBefore; // the cipher's own message first
    };
    const Case cases[] = {
        {"no section for agenda 2", AgendaFolder::commandLine("2"), false, 0},
        {"empty agenda name", AgendaFolder::commandLine("1"), true, 0},
        {"undecipherable command line", "0123456789ABCDEF0123456789ABCDEF", false, 1},
    };
    for (const Case& c : cases) {
        AgendaFolder folder;
        if (c.emptyName)
            folder.writeIni("Agenda1", "AgendaName1", "");
        const ProgramRun run = runProgram(folder, c.commandLine);
        EXPECT_NE(run.exitCode, 0) << c.what;
        ASSERT_EQ(run.boxes.size(), c.boxesBefore + 1) << c.what;
        const Box& box = run.boxes.back();
        EXPECT_EQ(box.text, QString::fromUtf8("Agenda non configuré !")) << c.what;
        EXPECT_EQ(box.title, "Cadrelle");
        EXPECT_EQ(box.style, ui::vbCritical);
        if (c.boxesBefore) {
            EXPECT_TRUE(run.boxes[0].text.startsWith(QString::fromUtf8("Erreur de décryptage")));
        }
        EXPECT_FALSE(QFile::exists(folder.dataFolder() + "Config.mdb")) << c.what;
    }
}

TEST(Startup, SettingsDatabaseThatCannotBeMade) {
    AgendaFolder folder;
    const QString data = "/proc/cadrelle-nowhere/agenda/";
    folder.writeIni("Agenda1", "PathDB1", "  " + data + "  ");
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
    EXPECT_NE(run.exitCode, 0);
    ASSERT_FALSE(run.boxes.empty());
    const Box& box = run.boxes.back();
    EXPECT_EQ(box.text,
              QString::fromUtf8("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                  data);
    EXPECT_EQ(box.title, "Cadrelle");
    EXPECT_EQ(box.style, ui::vbCritical);
}

TEST(Startup, CalendarStoreThatExistsButFailsToOpenIsNeverReplaced) {
    AgendaFolder folder;
    const QByteArray garbage = "not a calendar store, and never to be overwritten";
    cadrelle::testing::writeBytes(folder.dataFolder() + "Events.mdb", garbage);
    const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_TRUE(run.boxes[0].text.startsWith(
        QString::fromUtf8("Le calendrier ne peut pas être ouvert : \r\n  ")))
        << run.boxes[0].text.toStdString();
    EXPECT_EQ(run.boxes[0].style, ui::vbCritical);
    EXPECT_EQ(cadrelle::testing::readBytes(folder.dataFolder() + "Events.mdb"), garbage);
}

// Any account of the practice can plant a FIFO in place of a file every
// workstation reads at start-up: the start ends at once with the message of
// a file that cannot be read or opened, never waits for the FIFO's other
// end (the test's FIFO gives one after a while, to tell), and leaves it.
TEST(Startup, AFifoInPlaceOfASharedFileEndsTheStartWithItsMessage) {
    for (const QString file : {"Agenda.ini", "Config.mdb", "Events.mdb"}) {
        AgendaFolder folder;
        const QString path = file == "Agenda.ini" ? folder.ini() : folder.dataFolder() + file;
        QFile::remove(path);
        cadrelle::testing::PlantedFifo fifo(path, 5000);
        cadrelle::testing::RunOptions options;
        options.deadlineMs = 30000;
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"), options);
        EXPECT_FALSE(fifo.released()) << file.toStdString() << ": the start waited for the FIFO";
        EXPECT_EQ(run.exitCode, 1) << file.toStdString();
        ASSERT_FALSE(run.boxes.empty()) << file.toStdString();
        const QString said = run.boxes.back().text;
        QString expected;
        if (file == "Agenda.ini")
            expected = QString::fromUtf8("Le fichier Agenda.ini ne peut pas être ouvert (ce "
                                         "n'est pas un fichier ordinaire) : ") +
                       path;
        else if (file == "Config.mdb")
            expected =
                QString::fromUtf8("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                folder.dataFolder();
        else
            expected = QString::fromUtf8("Le calendrier ne peut pas être ouvert : \r\n  "
                                         "Events.mdb ne peut pas être ouvert : ") +
                       path;
        EXPECT_TRUE(said.startsWith(expected)) << said.toStdString();
        EXPECT_EQ(run.boxes.back().style, ui::vbCritical) << file.toStdString();
        const QFileInfo info(path);
        EXPECT_TRUE(info.exists() && !info.isFile() && !info.isDir()) << file.toStdString();
    }
}

// An Agenda.ini that is there but is no file the program can read is said
// as such, by its name, and the start stops: never taken for a file without
// the key or without the agenda. What stands in its place is left.
TEST(Startup, AnAgendaIniThatCannotBeOpenedIsSaidByName) {
    struct Case {
        const char* what;
        std::function<void(const QString& path, const QString& scratch)> plant;
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const QString& path, const QString&) { QDir().mkpath(path); },
         "c'est un dossier"},
        {"a link to a device",
         [](const QString& path, const QString&) { QFile::link("/dev/null", path); },
         "ce n'est pas un fichier ordinaire"},
        {"a link that leads nowhere",
         [](const QString& path, const QString& scratch) {
             QFile::link(scratch + "/gone.ini", path);
         },
         "c'est un lien qui ne mène à aucun fichier"},
        {"a link to itself", [](const QString& path, const QString&) { QFile::link(path, path); },
         "c'est un lien qui ne mène à aucun fichier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgendaFolder folder;
        cadrelle::testing::TempFolder scratch;
        const QString path = folder.ini();
        ASSERT_TRUE(QFile::remove(path));
        c.plant(path, scratch.path());
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text,
                  QString::fromUtf8("Le fichier Agenda.ini ne peut pas être ouvert (") +
                      QString::fromUtf8(c.why) + ") : " + path);
        EXPECT_EQ(run.boxes[0].title, "Cadrelle");
        EXPECT_EQ(run.boxes[0].style, ui::vbCritical);
        EXPECT_FALSE(QFile::exists(folder.dataFolder() + "Config.mdb"));
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
}

// Events.mdb as a link that leads nowhere, or round in a loop: the start
// says in French that the calendar file cannot be opened, by its name,
// creates nothing through the link and leaves it.
TEST(Startup, AnEventsMdbLinkThatLeadsNowhereIsSaidByName) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "a loop" : "leads nowhere");
        AgendaFolder folder;
        cadrelle::testing::TempFolder scratch;
        const QString path = folder.dataFolder() + "Events.mdb";
        const QString target = loop ? path : scratch.file("calendar.mdb");
        ASSERT_TRUE(QFile::link(target, path));
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"));
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text,
                  QString::fromUtf8("Le calendrier ne peut pas être ouvert : \r\n  Events.mdb ne "
                                    "peut pas être ouvert ni créé (c'est un lien qui ne mène à "
                                    "aucun fichier) : ") +
                      path);
        EXPECT_EQ(run.boxes[0].style, ui::vbCritical);
        EXPECT_FALSE(QFile::exists(scratch.file("calendar.mdb")));
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
}

// A copy of the program's folder without one of the control libraries
// (CADRELLE_HOME holds none): the push button's library, which the
// program places on its forms, is said at start-up by name and the program
// stops cleanly; a library that no form of the program uses is not missed.
TEST(Startup, AControlLibraryMissingFromTheProgramFolderIsSaidAtStartUp) {
    const struct {
        const char* missing;
        bool stops;
    } cases[] = {{"libknobfest.so", true}, {"libbevelon.so", false}, {"libgaugery.so", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        AgendaFolder folder;
        cadrelle::testing::TempFolder copy;
        const QString bin = cadrelle::testing::binFolder();
        for (const char* file : {"cadrelle", "libknobfest.so", "libbevelon.so", "libgaugery.so"})
            if (QString::fromLatin1(file) != QLatin1String(c.missing)) {
                ASSERT_TRUE(QFile::copy(bin + "/" + file, copy.file(file))) << file;
            }
        ASSERT_FALSE(QFile::exists(folder.programFolder() + c.missing));
        cadrelle::testing::RunOptions options;
        options.program = copy.file("cadrelle");
        const ProgramRun run = runProgram(folder, AgendaFolder::commandLine("1"), options);
        if (!c.stops) {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_TRUE(run.boxes.empty());
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << "a clean stop, no crash";
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text,
                  QString::fromUtf8("La bibliothèque de contrôles libknobfest.so (contrôle "
                                    "Knobfest.Knobwell) manque dans le dossier du programme ou "
                                    "ne peut pas être chargée : ") +
                      QFileInfo(copy.path()).canonicalFilePath() +
                      QString::fromUtf8("\r\nLe programme va s'arrêter."));
        EXPECT_EQ(run.boxes[0].title, "Cadrelle");
        EXPECT_EQ(run.boxes[0].style, ui::vbCritical);
        EXPECT_FALSE(QFile::exists(folder.dataFolder() + "Config.mdb")) << "stopped before";
    }
}
