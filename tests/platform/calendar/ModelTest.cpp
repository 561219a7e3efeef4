/*
 * Checks the calendar's value types in memory, with no store opened: the text and number forms
 * they are saved in, the events that own a recurrence, the parsing of connection strings and the
 * cached date-times. Most cases write a value out, read it into a fresh object and compare, so a
 * change to a saved form shows up here. Failed loads are followed by a look at the target object,
 * since what it still holds is part of the contract. The last test switches the time zone of the
 * whole process and has to put Paris back for whatever runs after it.
 */
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/CustomIcons.h"
#include "platform/calendar/model/CustomProperties.h"
#include "platform/calendar/model/RecurrenceOptions.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/ConnectionString.h"
#include "platform/calendar/store/StoreColumns.h"
#include "platform/text/OleDate.h"

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

TEST(CustomProperties, SavedAndLoadedWithTheirTypesAndOrder) {
    CustomProperties properties;
    properties.setValue("xtpMarkupText", "<Bold>Dupont</Bold> & cie");
    properties.setValue("Count", 3);
    properties.setValue("Ratio", 0.5);
    properties.setValue("Seen", true);
    properties.setValue("When", QDateTime(QDate(2026, 3, 28), QTime(2, 30)));
    properties.setValue("count", 4); // same name, other case: replaced in place
    CustomProperties loaded;
    QString error;
    ASSERT_TRUE(loaded.loadFromXml(properties.saveToXml(), &error))
        << error.toStdString() << properties.saveToXml().toStdString();
    EXPECT_EQ(loaded.names(), (QStringList{"xtpMarkupText", "Count", "Ratio", "Seen", "When"}));
    // The lookup ignores case, and the second spelling changed only the value: the name stays
    // "Count" in second place. The int 4 comes back as a 64-bit integer, the width the loader
    // gives whole numbers.
    EXPECT_EQ(loaded.value("COUNT"), QVariant(qlonglong(4)));
    EXPECT_EQ(loaded.value("Ratio").toDouble(), 0.5);
    EXPECT_EQ(loaded.value("Seen"), QVariant(true));
    EXPECT_EQ(loaded.value("When").toDateTime().time(), QTime(2, 30));
    EXPECT_EQ(loaded.value("xtpMarkupText").toString(), "<Bold>Dupont</Bold> & cie");
}

TEST(CustomProperties, EmptyTextIsAnEmptySetAndBadTextChangesNothing) {
    CustomProperties properties;
    properties.setValue("a", "b");
    EXPECT_EQ(CustomProperties().saveToXml(), "");
    // In turn: a value that does not fit its type, a foreign root element, and text cut off before
    // its closing tags. None leaves a readable property, so the earlier "a" must survive each one.
    for (const char* bad : {"<CustomProperties><Property Type='Int' Name='n'>x</Property>",
                            "<Other/>", "<CustomProperties><Property Name='n'>1"}) {
        QString error;
        EXPECT_FALSE(properties.loadFromXml(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(properties.value("a").toString(), "b");
    }
    // Blank text is a successful load of nothing, so unlike the failures above it does clear the
    // set.
    EXPECT_TRUE(properties.loadFromXml("  "));
    EXPECT_EQ(properties.count(), 0);
}

TEST(CustomProperties, AnUnreadablePropertyIsNamedAndTheOthersKept) {
    CustomProperties properties;
    QString error;
    EXPECT_FALSE(properties.loadFromXml(
        "<CustomProperties><Property Name='a' Type='Int'>1</Property><Property>sans nom</Property>"
        "<Property Name='n' Type='Int'>x</Property><Property Name='z'>fin</Property>"
        "</CustomProperties>",
        &error));
    // A false return does not mean nothing was loaded: "a" and "z" are in although "n" failed. The
    // property with no name is left out, and "z", which has no type, is accepted.
    EXPECT_EQ(properties.names(), (QStringList{"a", "z"}));
    EXPECT_TRUE(error.contains("\"n\"")) << error.toStdString();
}

TEST(CustomProperties, KeepCarriageReturnsAndCharactersXmlCannotCarry) {
    // An XML parser turns a bare CR or a CR LF into LF, and a lone surrogate is not a legal XML
    // character, so such text survives only if the writer escapes it. Each text also serves as a
    // name, because attribute values lose tabs and line breaks to spaces as well.
    for (const QString& text :
         {QString("a\rb"), QString("c\r\nd\n"), QString("\te\x07f"), QString(QChar(0xDC00))}) {
        CustomProperties properties;
        properties.setValue("Note", text);
        properties.setValue(text, 1);
        CustomProperties loaded;
        ASSERT_TRUE(loaded.loadFromXml(properties.saveToXml()));
        EXPECT_EQ(loaded.value("Note").toString(), text);
        EXPECT_EQ(loaded.names().value(1), text);
    }
}

TEST(CustomIcons, TextFormAndBadText) {
    CustomIcons icons;
    EXPECT_TRUE(icons.loadFromText(" 4, -1 ,12"));
    EXPECT_EQ(icons.saveToText(), "4,-1,12");
    // One bad item refuses the whole list: the 4 before it is not taken, and the three earlier ids
    // stay.
    EXPECT_FALSE(icons.loadFromText("4,x"));
    EXPECT_EQ(icons.ids(), (QList<int>{4, -1, 12}));
    EXPECT_TRUE(icons.loadFromText(""));
    EXPECT_TRUE(icons.ids().isEmpty());
}

TEST(RecurrenceOptions, TheFourWordsRoundTrip) {
    struct Case {
        RecurrenceOptions options;
        std::array<std::int32_t, 4> words;
    };
    RecurrenceOptions workDays;
    workDays.type = RecurrenceDaily;
    workDays.everyWorkDay = true;
    // Cleared because the work-day choice is stored as 128 in the mask word, above the seven
    // weekday bits (1 to 64), and reads back with an empty mask.
    workDays.dayMask = 0;
    RecurrenceOptions lastFebruary;
    lastFebruary.type = RecurrenceYearNth;
    lastFebruary.ordinal = 5;
    lastFebruary.month = 2;
    lastFebruary.dayOfMonth = 29;
    lastFebruary.dayMask = 62;
    // The last word packs ordinal * 10000 + month * 100 + day: 5, 2 and 29 give 50229, and the
    // untouched defaults 1, 1 and 1 give 10101. Mask 62 is 2 + 4 + 8 + 16 + 32, Monday to Friday.
    for (const Case& c :
         {Case{workDays, {1, 1, 128, 10101}}, Case{lastFebruary, {6, 1, 62, 50229}}}) {
        EXPECT_EQ(c.options.toWords(), c.words);
        EXPECT_EQ(RecurrenceOptions::fromWords(c.words), c.options);
    }
}

TEST(CalendarEvent, CreateUpdateAndRemoveARecurrence) {
    auto event = CalendarEvent::create(5);
    event->StartDateTime = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    event->EndDateTime = QDateTime(QDate(2026, 12, 17), QTime(9, 45));
    auto pattern = event->createRecurrence();
    EXPECT_EQ(event->RecurrenceState, RecurrenceMaster);
    EXPECT_EQ(pattern->EventDuration, 45);
    EXPECT_EQ(pattern->EventStartTime, QTime(9, 0));
    EXPECT_EQ(pattern->Options.dayMask, 16); // Thursday
    EXPECT_EQ(pattern->masterEvent(), event);
    // The 21st is a Monday while the mask still says Thursday: the event goes to the pattern's
    // start date as given, not to the next matching weekday. Its end follows from the duration,
    // 14:00 plus 45 minutes.
    pattern->PatternStartDate = QDate(2026, 12, 21);
    pattern->EventStartTime = QTime(14, 0);
    event->updateRecurrence(pattern);
    EXPECT_EQ(event->StartDateTime, QDateTime(QDate(2026, 12, 21), QTime(14, 0)));
    EXPECT_EQ(event->EndDateTime, QDateTime(QDate(2026, 12, 21), QTime(14, 45)));
    auto copy = event->clone();
    copy->recurrencePattern()->EventDuration = 10;
    EXPECT_EQ(pattern->EventDuration, 45); // the copy's series is its own
    event->removeRecurrence();
    EXPECT_EQ(event->RecurrenceState, RecurrenceNone);
    EXPECT_FALSE(event->recurrencePattern());
}

TEST(ConnectionString, KindsAndDataSources) {
    struct Case {
        const char* text;
        StoreKind kind;
        const char* source;
    };
    for (const Case& c :
         {Case{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='C:\\Agenda\\Events.mdb';",
               StoreKind::Access, "C:/Agenda/Events.mdb"},
          Case{"Provider=XML;Data Source='/opt/a b/Cal.xml';Encoding=iso-8859-1;", StoreKind::Xml,
               "/opt/a b/Cal.xml"},
          Case{"Provider=XML;Data Source=/opt/Sample.xtp_cal", StoreKind::Xml,
               "/opt/Sample.xtp_cal"},
          Case{"provider=custom;DSN=Calendar_MySQL", StoreKind::Custom, ""},
          Case{"Provider=MAPI;", StoreKind::Mapi, ""},
          Case{"Provider=SQLOLEDB;", StoreKind::Unknown, ""}}) {
        // Quotes around the path are dropped, backslashes become slashes, and the provider's name
        // matches in any case. A provider that is not recognised gives Unknown rather than an
        // error.
        const ConnectionInfo info = parseConnectionString(c.text);
        EXPECT_EQ(info.kind, c.kind) << c.text;
        EXPECT_EQ(info.dataSource.toStdString(), std::string(c.source)) << c.text;
    }
    EXPECT_EQ(parseConnectionString("Provider=Custom;DSN=Calendar_MySQL").rest,
              "DSN=Calendar_MySQL");
}

// A store keeps the date-times it made from read to read; a change of the
// time zone the C library follows makes them anew: 02:30 on 29 March 2026
// is skipped in Paris (read as the first time after the gap), not in UTC.
TEST(WallClockValues, KeptFromReadToReadUntilTheTimeZoneChanges) {
    const double gap = cadrelle::text::toOleDateTime(QDate(2026, 3, 29), QTime(2, 30));
    WallClockValues times;
    times.beginRead();
    const QDateTime paris = times.at(gap);
    times.beginRead();
    EXPECT_EQ(times.at(gap), paris);
    setenv("TZ", "UTC", 1);
    tzset();
    // The zone is changed before this call because a new read is the point where kept values may
    // be dropped.
    times.beginRead();
    const QDateTime utc = times.at(gap);
    const QDateTime made = cadrelle::text::fromOleDate(gap);
    // Paris is restored before the checks, since the expected 03:00 is a local time and must be
    // built under Paris rules.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    EXPECT_EQ(paris, QDateTime(QDate(2026, 3, 29), QTime(3, 0)));
    EXPECT_TRUE(made.isValid());
    EXPECT_EQ(utc, made);
    EXPECT_EQ(utc.time(), QTime(2, 30));
}
