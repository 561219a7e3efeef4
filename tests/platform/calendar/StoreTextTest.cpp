// What a store does with awkward text and awkward files: any text of an
// appointment comes back as it was written, never leaving an unreadable
// file behind, one unreadable custom property is reported and the others
// kept, new files are the owner's and the group's, and a file that is not
// a calendar store says so.
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/jet/Database.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

// No time zone is given, so these are local times, in December 2026.
QDateTime at(int day, int hour) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0));
}

// Any kind other than "xml" gives Events.mdb. The path is quoted so that a semicolon or an equals
// sign in the folder's name does not split the string.
QString connectionOf(const QString& kind, const TempFolder& folder) {
    if (kind == "xml")
        return "Provider=XML;Data Source='" + folder.file("agenda.xml") + "';";
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder.file("Events.mdb") + "';";
}

// Reads from Monday 14 December up to Monday 21 December 2026. A failed read is recorded but does
// not stop the test, so callers check the size of the list before using it.
QList<CalendarEventPtr> readWeek(CalendarDataProvider& provider) {
    EXPECT_TRUE(provider.populate(at(14, 0), at(21, 0))) << provider.lastError().toStdString();
    return provider.events();
}

// The parameter is the store kind handed to connectionOf, so one test body covers both formats.
class StoreText : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(StoreText, EveryTextComesBackAsWrittenAndTheFileStaysReadable) {
    TempFolder folder;
    const QString lone = QString(QChar(0xD800)); // a lone surrogate, from a bad paste
    // XML 1.0 has no place for most control characters, lone surrogates or U+FFFE, and its parsers
    // turn a raw CR or CRLF into LF. Written plainly, several of these texts would come back
    // altered or make the file unreadable.
    const QStringList texts = {
        "tab\there", "line\nbreak", "cr\ronly", "crlf\r\nend", "  blanks  ", "bell\x07 and nul-free",
        "escape\x1b[0m", "lone " + lone + " surrogate", "\xef\xbf\xbe noncharacter"};
    {
        // The writer goes out of scope before the reader opens, so what is compared comes from the
        // file and not from the writer's memory.
        CalendarDataProvider writer;
        writer.setConnectionString(connectionOf(GetParam(), folder));
        ASSERT_TRUE(writer.create());
        int hour = 8;
        for (const QString& text : texts) {
            auto event = writer.createEvent();
            event->Subject = text;
            event->Body = text;
            // The location carries the key back to the text: hour 8 is texts[0] and hour 16 is
            // texts[8], whatever order the store returns the events in.
            event->Location = QString::number(hour);
            event->customProperties.setValue("Note", text);
            event->StartDateTime = at(16, hour);
            // The hour moves on here, after the start has used it, so each event lasts half an
            // hour and has an hour to itself.
            event->EndDateTime = at(16, hour++).addSecs(1800);
            EXPECT_TRUE(writer.addEvent(event)) << writer.lastError().toStdString();
        }
    }
    CalendarDataProvider reader;
    reader.setConnectionString(connectionOf(GetParam(), folder));
    ASSERT_TRUE(reader.open()) << reader.lastError().toStdString();
    const auto events = readWeek(reader);
    EXPECT_EQ(events.size(), texts.size());
    for (const auto& event : events) {
        const QString written = texts.value(event->Location.toInt() - 8);
        // Events.mdb keeps its text as UTF-8, where a lone surrogate (no
        // character at all) becomes "?"; the XML file keeps it as it was.
        QString kept = written;
        if (QLatin1String(GetParam()) == QLatin1String("mdb"))
            kept.replace(lone, "?");
        EXPECT_EQ(event->Subject, kept) << event->Location.toStdString();
        EXPECT_EQ(event->Body, kept) << event->Location.toStdString();
        // Compared with the text as written, not with kept: a custom property brings the lone
        // surrogate back even from Events.mdb.
        EXPECT_EQ(event->customProperties.value("Note").toString(), written)
            << event->Location.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreText, testing::Values("mdb", "xml"));

TEST(StoreFiles, OneUnreadableCustomPropertyIsReportedAndTheOthersKept) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString(connectionOf("mdb", folder));
    ASSERT_TRUE(provider.create());
    {
        // As another product might have written the row.
        auto db = cadrelle::jet::Database::open(folder.file("Events.mdb"));
        // The row goes in beside the open provider, which would not itself write "douze" as an
        // Int. The fixed id 7 lets the warning be matched to its event.
        auto insert = db.prepare(
            "INSERT INTO Event (EventID, Subject, StartDateTime, EndDateTime, RecurrenceState, "
            "CustomPropertiesXMLData) VALUES (7, 'Dupont', ?, ?, 0, ?)");
        insert.bind(1, at(16, 9));
        insert.bind(2, at(16, 10));
        insert.bind(3, "<CustomProperties><Property Name=\"Avant\" Type=\"String\">a</Property>"
                       "<Property Name=\"Compteur\" Type=\"Int\">douze</Property>"
                       "<Property Name=\"Apres\" Type=\"Int\">3</Property></CustomProperties>");
        insert.step();
    }
    const auto events = readWeek(provider);
    ASSERT_EQ(events.size(), 1);
    // The properties on both sides of the bad one survive in their order, so reading goes on after
    // the failure instead of stopping at it.
    EXPECT_EQ(events[0]->customProperties.names(), (QStringList{"Avant", "Apres"}));
    EXPECT_EQ(events[0]->customProperties.value("Apres").toInt(), 3);
    const QString warnings = provider.lastWarnings().join("\n");
    EXPECT_TRUE(warnings.contains("Compteur")) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains("7")) << warnings.toStdString();
}

TEST(StoreFiles, NewStoreFilesAreTheOwnersAndTheGroups) {
    // They hold patients' names: other accounts read nothing, whatever
    // the umask lets through; the umask still takes its share.
    struct Case {
        mode_t umask;
        unsigned mode;
    };
    // The expected mode is 0660 less the bits of the umask: 0660 without 022 leaves 0640, without
    // 002 stays 0660, and without 077 leaves 0600.
    for (const Case c : {Case{022, 0640}, Case{002, 0660}, Case{077, 0600}}) {
        TempFolder folder;
        const mode_t old = ::umask(c.umask);
        for (const QString kind : {"xml", "mdb"}) {
            // The mask is printed in decimal, so 022 shows as 18 in a failure message.
            SCOPED_TRACE(kind.toStdString() + " " + std::to_string(c.umask));
            CalendarDataProvider provider;
            provider.setConnectionString(connectionOf(kind, folder));
            ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
            auto event = provider.createEvent();
            event->StartDateTime = at(16, 9);
            event->EndDateTime = at(16, 10);
            ASSERT_TRUE(provider.addEvent(event)); // the XML file is replaced by the change
            struct stat info = {};
            const QString file = folder.file(kind == "xml" ? "agenda.xml" : "Events.mdb");
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
            // The mask drops the file type bits and keeps the permissions.
            EXPECT_EQ(info.st_mode & 0777, c.mode);
        }
        ::umask(old);
    }
}

TEST(StoreFiles, AnSqliteFileOfAnotherProgramIsNotACalendarStore) {
    TempFolder folder;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.file("Events.mdb")).constData(), &db),
              SQLITE_OK);
    // A sound SQLite database with a foreign table: the refusal has to come from what the file
    // holds, not from a failure to read it.
    sqlite3_exec(db, "CREATE TABLE Patients (Nom TEXT); INSERT INTO Patients VALUES ('x');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Taken after the close, when SQLite has finished with the file, so a later difference can
    // come only from the provider.
    const QByteArray before = cadrelle::testing::readBytes(folder.file("Events.mdb"));
    CalendarDataProvider provider;
    provider.setConnectionString(connectionOf("mdb", folder));
    EXPECT_FALSE(provider.open());
    EXPECT_TRUE(provider.lastError().contains("not a calendar store"))
        << provider.lastError().toStdString();
    EXPECT_TRUE(provider.lastError().contains("Events.mdb"));
    // Creating must refuse as well, rather than add calendar tables to the other program's data.
    EXPECT_FALSE(provider.create());
    EXPECT_EQ(cadrelle::testing::readBytes(folder.file("Events.mdb")), before);
}
