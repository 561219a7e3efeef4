// Range reads that touch only what can meet the range: the Events.mdb
// queries are served by indexes bounded on both sides (their plans), a file
// made without those indexes gains them when opened, and on every store a
// range read gives exactly what a read of the whole calendar shows in that
// range and nothing else: boundaries, midnight (an appointment ending at
// midnight is not on the next day), daylight-saving days, long appointments
// (months, decades, a length changed by edits), series starting long
// before the range, ended by a date, a count or never, twenty years of a
// series with its moved and deleted occurrences, occurrences moved outside
// their series, and rows that older builds or other programs wrote: a time
// in the hour the spring change skips, an end before the start (also as
// the store's only appointment).
#include "CalendarOnStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/text/OleDate.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

QString mdbConnection(const TempFolder& folder) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder.file("Events.mdb") + "';";
}

// Raw SQLite on a store file: what another program (or an older build)
// sees and does.
class RawFile {
  public:
    explicit RawFile(const QString& path) {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db_), SQLITE_OK);
    }
    ~RawFile() { sqlite3_close(db_); }
    void exec(const QString& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message),
                  SQLITE_OK)
            << (message ? message : "") << " in " << sql.toStdString();
        sqlite3_free(message);
    }
    QStringList column(const QString& sql) {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql.toStdString();
        const int last = sqlite3_column_count(statement) - 1;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, last)));
        sqlite3_finalize(statement);
        return values;
    }

  private:
    sqlite3* db_ = nullptr;
};

// A calendar on a store of the kind under test ("mdb", "xml", or "custom":
// the custom store with a handler that answers as the SQL stores do).
struct Calendar : CalendarOnStore {
    Calendar(const QString& kind, const TempFolder& folder)
        : CalendarOnStore(kind, folder.path()) {}
};

// Plain appointments written as another program or an older build writes
// rows (values as stored: date-times as text "yyyy-MM-ddThh:mm:ss"), behind
// the calendar's back.
struct RawRow {
    int id;
    const char* subject;
    const char* start;
    const char* end;
};

void writeRaw(const QString& kind, const TempFolder& folder, const QList<RawRow>& rows) {
    const auto ole = [](const char* text) {
        const QString t = QString::fromLatin1(text);
        return QString::number(
            cadrelle::text::toOleDateTime(QDate::fromString(t.left(10), Qt::ISODate),
                                          QTime::fromString(t.mid(11), "hh:mm:ss")),
            'f', 8);
    };
    if (kind == "xml") {
        const QString path = folder.file("agenda.xml");
        QString text = QString::fromUtf8(cadrelle::testing::readBytes(path));
        QString added;
        for (const RawRow& r : rows)
            added += QStringLiteral("<Event EventID=\"%1\" Subject=\"%2\" StartDateTime=\"%3\" "
                                    "EndDateTime=\"%4\" RecurrenceState=\"0\"/>\n")
                         .arg(r.id)
                         .arg(QString::fromUtf8(r.subject), QString::fromLatin1(r.start),
                              QString::fromLatin1(r.end));
        if (!text.contains("</CadrelleCalendar>")) {
            // An empty store's root element closes itself.
            const qsizetype root = text.indexOf("<CadrelleCalendar");
            ASSERT_GE(root, 0);
            const qsizetype close = text.indexOf("/>", root);
            ASSERT_GT(close, root);
            text.replace(close, 2, ">\n</CadrelleCalendar>");
        }
        const qsizetype end = text.lastIndexOf("</CadrelleCalendar>");
        ASSERT_GT(end, 0);
        text.insert(end, added);
        cadrelle::testing::writeBytes(path, text.toUtf8());
        return;
    }
    RawFile file(folder.file(kind == "custom" ? "calendar.db" : "Events.mdb"));
    for (const RawRow& r : rows)
        file.exec(
            QStringLiteral("INSERT INTO Event (EventID, Subject, StartDateTime, EndDateTime, "
                           "RecurrenceState, RecurrencePatternID) VALUES (%1, '%2', %3, %4, "
                           "0, 0)")
                .arg(r.id)
                .arg(QString::fromUtf8(r.subject).replace("'", "''"), ole(r.start), ole(r.end)));
}

CalendarEventPtr plain(const QString& subject, const QDateTime& start, const QDateTime& end) {
    auto event = CalendarEvent::create();
    event->Subject = subject;
    event->StartDateTime = start;
    event->EndDateTime = end;
    return event;
}

struct Series {
    const char* subject;
    QDate start;
    QTime time;
    int minutes;
    std::function<void(RecurrencePattern&)> shape;
};

void everyDay(RecurrencePattern& p, int interval = 1) {
    p.Options.type = RecurrenceDaily;
    p.Options.interval = interval;
}

// The calendar of the table: plain appointments and series around the
// ranges read, and ten years of history before them.
void fill(CalendarDataProvider& provider, const QString& kind, const TempFolder& folder) {
    const auto add = [&](const CalendarEventPtr& e) {
        ASSERT_TRUE(provider.addEvent(e)) << provider.lastError().toStdString();
    };
    for (QDate day(2014, 1, 6); day < QDate(2024, 1, 1); day = day.addDays(91))
        add(plain("histoire", QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(9, 20))));
    add(plain("finit au début", at(2024, 3, 10, 23), at(2024, 3, 11)));
    add(plain("commence à la fin", at(2024, 3, 12), at(2024, 3, 12, 0, 30)));
    add(plain("minuit", at(2024, 3, 11, 23, 30), at(2024, 3, 12, 0, 30)));
    add(plain("sans durée", at(2024, 3, 11), at(2024, 3, 11)));
    add(plain("long", at(2024, 1, 15, 8), at(2024, 4, 20, 18)));
    add(plain("printemps", at(2024, 3, 31, 1, 30), at(2024, 3, 31, 3, 30)));
    add(plain("automne", at(2024, 10, 27, 1, 30), at(2024, 10, 27, 3, 30)));
    add(plain("ordinaire", at(2024, 3, 13, 10), at(2024, 3, 13, 10, 20)));
    // Ending at midnight: a whole day, three whole days, an evening.
    for (const auto& [subject, start, end] :
         {std::tuple{"jour entier", at(2024, 3, 9), at(2024, 3, 10)},
          std::tuple{"trois jours entiers", at(2024, 3, 9), at(2024, 3, 12)},
          std::tuple{"soirée", at(2024, 3, 9, 22), at(2024, 3, 10)}}) {
        const CalendarEventPtr e = plain(subject, start, end);
        e->IsAllDayEvent = start.time() == QTime(0, 0);
        add(e);
    }
    // An end typed with a wrong year, three years of all-day leave.
    add(plain("trente-six ans", at(2026, 12, 18, 9), at(2062, 12, 18, 9, 30)));
    const CalendarEventPtr leave = plain("congé de trois ans", at(2027, 1, 1), at(2030, 1, 1));
    leave->IsAllDayEvent = true;
    add(leave);
    // Lengths changed by edits: one grows, shrinks, and grows again; one
    // made a year long, then three quarters of an hour.
    const CalendarEventPtr elastic = plain("élastique", at(2024, 3, 14, 9), at(2024, 3, 14, 9, 30));
    add(elastic);
    const CalendarEventPtr shrunk = plain("rétréci", at(2024, 3, 15, 14), at(2025, 3, 15, 14));
    add(shrunk);
    for (const QDateTime& end : {at(2024, 9, 1, 9), at(2024, 3, 14, 10), at(2024, 3, 20, 12)}) {
        elastic->EndDateTime = end;
        ASSERT_TRUE(provider.changeEvent(elastic)) << provider.lastError().toStdString();
    }
    shrunk->EndDateTime = at(2024, 3, 15, 14, 45);
    ASSERT_TRUE(provider.changeEvent(shrunk)) << provider.lastError().toStdString();

    const Series series[] = {
        {"lundi jeudi sans fin", QDate(2019, 1, 7), QTime(9, 0), 30,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceWeekly;
             p.Options.interval = 1;
             p.Options.dayMask = 2 | 16;
             p.PatternEndMethod = PatternNoEnd;
         }},
        {"cinq jours", QDate(2024, 3, 8), QTime(11, 0), 45,
         [](RecurrencePattern& p) {
             everyDay(p);
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 5;
         }},
        {"trois jours de février", QDate(2024, 2, 1), QTime(12, 0), 30,
         [](RecurrencePattern& p) {
             everyDay(p);
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 3;
         }},
        {"le 31 douze fois", QDate(2023, 5, 31), QTime(16, 0), 60,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceMonthly;
             p.Options.interval = 1;
             p.Options.dayOfMonth = 31;
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 12;
         }},
        {"chaque 11 mars", QDate(2020, 3, 11), QTime(14, 0), 60,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceYearly;
             p.Options.interval = 1;
             p.Options.dayOfMonth = 11;
             p.Options.month = 3;
             p.PatternEndMethod = PatternEndByDate;
             p.PatternEndDate = QDate(2030, 12, 31);
         }},
        {"jours ouvrés", QDate(2024, 3, 28), QTime(2, 30), 60,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceDaily;
             p.Options.everyWorkDay = true;
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 10;
         }},
        {"deuxième mardi", QDate(2016, 1, 12), QTime(10, 0), 30,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceMonthNth;
             p.Options.interval = 1;
             p.Options.ordinal = 2;
             p.Options.dayMask = 4;
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 99;
         }},
        {"tous les trois jours", QDate(2024, 3, 25), QTime(2, 30), 30,
         [](RecurrencePattern& p) {
             everyDay(p, 3);
             p.PatternEndMethod = PatternEndByDate;
             p.PatternEndDate = QDate(2024, 10, 30);
         }},
        {"nuits", QDate(2024, 3, 5), QTime(23, 0), 120,
         [](RecurrencePattern& p) {
             everyDay(p);
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 20;
         }},
        {"séjour", QDate(2024, 1, 1), QTime(8, 0), 60 * 24 * 80,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceYearly;
             p.Options.interval = 1;
             p.Options.dayOfMonth = 1;
             p.Options.month = 1;
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 1;
         }},
        {"vingt ans", QDate(2004, 1, 5), QTime(17, 0), 30,
         [](RecurrencePattern& p) {
             p.Options.type = RecurrenceWeekly;
             p.Options.interval = 1;
             p.Options.dayMask = 2;
             p.PatternEndMethod = PatternEndByDate;
             p.PatternEndDate = QDate(2023, 12, 25);
         }},
        // Its first day's time is in the hour the spring change skips.
        {"série d'été", QDate(2026, 3, 29), QTime(2, 30), 60,
         [](RecurrencePattern& p) {
             everyDay(p);
             p.PatternEndMethod = PatternEndAfterCount;
             p.PatternEndAfterOccurrences = 3;
         }},
    };
    for (const Series& s : series) {
        const QDateTime start = wallClockTime(s.start, s.time);
        auto master = plain(QString::fromUtf8(s.subject), start, wallClockAdd(start, s.minutes));
        const RecurrencePatternPtr p = master->createRecurrence();
        p->PatternStartDate = s.start;
        p->EventStartTime = s.time;
        p->EventDuration = s.minutes;
        s.shape(*p);
        add(master);
    }

    // Occurrences moved far from their series, and one deleted.
    const auto occurrence = [&](const QString& subject, const QDateTime& start) {
        EXPECT_TRUE(provider.populate(QDateTime(start.date(), QTime(0, 0)),
                                      QDateTime(start.date().addDays(1), QTime(0, 0))));
        for (const CalendarEventPtr& e : provider.events())
            if (e->Subject == subject && e->StartDateTime == start)
                return e;
        ADD_FAILURE() << "no occurrence " << subject.toStdString();
        return CalendarEventPtr();
    };
    const auto move = [&](const QString& subject, const QDateTime& start, const QDateTime& to,
                          int minutes) {
        const CalendarEventPtr e = occurrence(subject, start);
        ASSERT_TRUE(e);
        e->Subject = subject + " déplacé";
        e->StartDateTime = to;
        e->EndDateTime = to.addSecs(60 * minutes);
        ASSERT_TRUE(provider.changeEvent(e)) << provider.lastError().toStdString();
    };
    move("trois jours de février", at(2024, 2, 2, 12), at(2024, 3, 11, 15), 30);
    move("cinq jours", at(2024, 3, 9, 11), at(2024, 6, 1, 9), 30);
    move("chaque 11 mars", at(2020, 3, 11, 14), at(2019, 1, 8, 10), 60 * 24 * 3);
    const CalendarEventPtr gone = occurrence("lundi jeudi sans fin", at(2024, 3, 11, 9));
    ASSERT_TRUE(gone);
    ASSERT_TRUE(provider.deleteEvent(gone)) << provider.lastError().toStdString();

    // Twenty years of a weekly series: its first occurrence moved before its
    // start, its last after its end, and in each year one moved by an hour
    // and one deleted.
    move("vingt ans", at(2004, 1, 5, 17), at(2003, 6, 2, 10), 30);
    move("vingt ans", at(2023, 12, 25, 17), at(2026, 5, 4, 10), 30);
    for (int year = 2005; year <= 2022; ++year) {
        QDate june(year, 6, 1), october(year, 10, 1);
        while (june.dayOfWeek() != 1)
            june = june.addDays(1);
        while (october.dayOfWeek() != 1)
            october = october.addDays(1);
        move("vingt ans", QDateTime(june, QTime(17, 0)), QDateTime(june, QTime(18, 0)), 30);
        const CalendarEventPtr cancelled =
            occurrence("vingt ans", QDateTime(october, QTime(17, 0)));
        ASSERT_TRUE(cancelled);
        ASSERT_TRUE(provider.deleteEvent(cancelled)) << provider.lastError().toStdString();
    }

    // Rows of another program: one in the skipped hour of the spring change,
    // one ending the day before it starts.
    writeRaw(kind, folder,
             {{900001, "heure d'été", "2026-03-29T02:30:00", "2026-03-29T03:30:00"},
              {900002, "à l'envers", "2024-03-13T15:00:00", "2024-03-12T16:00:00"}});
}

QString describe(const CalendarEvent& e) {
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(e.Subject)
        .arg(e.RecurrenceState)
        .arg(e.StartDateTime.toString(Qt::ISODate), e.EndDateTime.toString(Qt::ISODate));
}

QStringList shown(const QList<CalendarEventPtr>& events, const QDateTime& from,
                  const QDateTime& to) {
    QStringList list;
    for (const CalendarEventPtr& e : events)
        if (overlapsRange(e->StartDateTime, e->EndDateTime, from, to))
            list << describe(*e);
    std::sort(list.begin(), list.end());
    return list;
}

class BoundedReads : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(BoundedReads, ARangeReadShowsWhatTheWholeCalendarShowsThere) {
    const QString kind = GetParam();
    TempFolder folder;
    {
        Calendar writer(kind, folder);
        fill(writer.provider, kind, folder);
    }
    // The whole calendar: one read of a century; the custom store reads at
    // most a year at once, so there each range is compared with the read of
    // its whole year.
    Calendar whole(kind, folder);
    std::map<int, QList<CalendarEventPtr>> years;
    const auto everything = [&](const QDateTime& from) {
        const int year = kind == "custom" ? from.date().year() : 0;
        if (!years.count(year)) {
            const QDateTime first = year ? at(year, 1, 1) : at(1990, 1, 1);
            const QDateTime last = year ? at(year + 1, 1, 1) : at(2100, 1, 1);
            EXPECT_TRUE(whole.provider.populate(first, last))
                << whole.provider.lastError().toStdString();
            years[year] = whole.provider.events();
        }
        return years[year];
    };

    const struct {
        const char* name;
        QDateTime from, to;
        QStringList mustShow;
    } ranges[] = {
        {"day",
         at(2024, 3, 11),
         at(2024, 3, 12),
         {"minuit", "sans durée", "long", "trois jours de février déplacé", "cinq jours", "nuits",
          "chaque 11 mars", "séjour"}},
        {"day after",
         at(2024, 3, 12),
         at(2024, 3, 13),
         {"commence à la fin", "minuit", "long", "deuxième mardi", "cinq jours", "nuits"}},
        {"ending before it starts", at(2024, 3, 13), at(2024, 3, 14), {"à l'envers", "ordinaire"}},
        {"week",
         at(2024, 3, 11),
         at(2024, 3, 18),
         {"ordinaire", "lundi jeudi sans fin", "élastique", "rétréci", "à l'envers"}},
        {"month",
         at(2024, 3, 1),
         at(2024, 4, 1),
         {"printemps", "jours ouvrés", "le 31 douze fois", "élastique"}},
        {"six weeks", at(2024, 2, 26), at(2024, 4, 8), {"jours ouvrés", "long"}},
        {"spring change",
         at(2024, 3, 31),
         at(2024, 4, 1),
         {"printemps", "long", "le 31 douze fois", "tous les trois jours"}},
        {"autumn change", at(2024, 10, 27), at(2024, 10, 28), {"automne", "tous les trois jours"}},
        {"moved after its series", at(2024, 6, 1), at(2024, 6, 2), {"cinq jours déplacé"}},
        {"moved before its series", at(2019, 1, 9), at(2019, 1, 10), {"chaque 11 mars déplacé"}},
        {"once as long", at(2024, 8, 1), at(2024, 8, 2), {}},
        {"years later", at(2031, 6, 2), at(2031, 6, 9), {"lundi jeudi sans fin"}},
        {"afternoon",
         at(2024, 3, 11, 14, 30),
         at(2024, 3, 11, 15, 15),
         {"trois jours de février déplacé", "long", "séjour", "chaque 11 mars"}},
        {"before everything", at(2000, 1, 1), at(2000, 2, 1), {}},
        {"thirty-six years in", at(2044, 6, 6), at(2044, 6, 13), {"trente-six ans"}},
        {"thirty-six years' last day", at(2062, 12, 18), at(2062, 12, 19), {"trente-six ans"}},
        {"three years of leave", at(2028, 2, 1), at(2028, 3, 1), {"congé de trois ans"}},
        {"twenty years in, June",
         at(2014, 6, 1),
         at(2014, 7, 1),
         {"vingt ans", "vingt ans déplacé"}},
        {"twenty years in, October", at(2014, 10, 1), at(2014, 11, 1), {"vingt ans"}},
        {"before the twenty years", at(2003, 6, 2), at(2003, 6, 3), {"vingt ans déplacé"}},
        {"after the twenty years", at(2026, 5, 4), at(2026, 5, 5), {"vingt ans déplacé"}},
        {"spring change of 2026", at(2026, 3, 29), at(2026, 3, 30), {"heure d'été", "série d'été"}},
        {"day after the spring change of 2026", at(2026, 3, 30), at(2026, 3, 31), {"série d'été"}},
    };
    Calendar reader(kind, folder);
    const auto check = [&](const char* name, const QDateTime& from, const QDateTime& to,
                           const QStringList& mustShow) {
        ASSERT_TRUE(reader.provider.populate(from, to))
            << reader.provider.lastError().toStdString();
        const QStringList got = shown(reader.provider.events(), from, to);
        EXPECT_EQ(got, shown(everything(from), from, to)) << name;
        for (const QString& subject : mustShow)
            EXPECT_TRUE(std::any_of(got.cbegin(), got.cend(),
                                    [&](const QString& s) { return s.startsWith(subject + " |"); }))
                << name << ": " << subject.toStdString();
        // Nothing outside the range is handed over either.
        EXPECT_EQ(reader.provider.events().size(), got.size()) << name;
    };
    for (const auto& r : ranges)
        check(r.name, r.from, r.to, r.mustShow);
    // An appointment ending when a range starts is not in it.
    const struct {
        const char* name;
        QDateTime from, to;
        QStringList mustShow, mustNotShow;
    } midnights[] = {
        {"the day of a whole day",
         at(2024, 3, 9),
         at(2024, 3, 10),
         {"jour entier", "trois jours entiers", "soirée"},
         {}},
        {"the day after a whole day",
         at(2024, 3, 10),
         at(2024, 3, 11),
         {"trois jours entiers"},
         {"jour entier", "soirée"}},
        {"the day a three-day block ends at its start",
         at(2024, 3, 12),
         at(2024, 3, 13),
         {},
         {"trois jours entiers", "finit au début"}},
        {"the day after an appointment ending at midnight",
         at(2024, 3, 11),
         at(2024, 3, 12),
         {},
         {"finit au début"}},
        {"the week after them", at(2024, 3, 12), at(2024, 3, 19), {}, {"trois jours entiers"}},
    };
    for (const auto& r : midnights) {
        check(r.name, r.from, r.to, r.mustShow);
        for (const CalendarEventPtr& e : reader.provider.events())
            EXPECT_FALSE(r.mustNotShow.contains(e->Subject))
                << r.name << ": " << describe(*e).toStdString();
    }
    if (testing::Test::HasFailure())
        return;

    // Lengths changed by the reader's own edits: its next reads follow them.
    CalendarEventPtr shrunk;
    ASSERT_TRUE(reader.provider.populate(at(2024, 3, 15), at(2024, 3, 16)));
    for (const CalendarEventPtr& e : reader.provider.events())
        if (e->Subject == "rétréci")
            shrunk = e;
    ASSERT_TRUE(shrunk);
    for (const QDateTime& end : {at(2024, 7, 15, 14), at(2024, 3, 15, 15), at(2026, 1, 1)}) {
        shrunk->EndDateTime = end;
        ASSERT_TRUE(reader.provider.changeEvent(shrunk))
            << reader.provider.lastError().toStdString();
        years.clear();
        check("a length changed", at(2024, 5, 6), at(2024, 5, 13),
              end > at(2024, 5, 13) ? QStringList{"rétréci"} : QStringList{});
        check("a length changed, the day it starts", at(2024, 3, 15), at(2024, 3, 16), {"rétréci"});
    }
    if (kind == "custom")
        return; // its reminder request is its handler's own (CustomStoreTest)

    // The reminders' read is bounded too and finds the same candidates.
    QList<CalendarEventPtr> upcoming;
    ASSERT_TRUE(reader.provider.upcomingEvents(at(2024, 3, 11, 8), 20160, 7, upcoming));
    QStringList expected;
    for (const CalendarEventPtr& e : everything(at(2024, 3, 11)))
        if (e->StartDateTime >= at(2024, 3, 4, 8) && e->StartDateTime <= at(2024, 3, 25, 8))
            expected << describe(*e);
    QStringList got;
    for (const CalendarEventPtr& e : upcoming)
        got << describe(*e);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// A series ended by a count is read up to its last occurrence, however its
// steps fall: the bound on its span never falls short of the expansion.
TEST_P(BoundedReads, ACountedSeriesIsReadUpToItsLastOccurrence) {
    TempFolder folder;
    Calendar calendar(GetParam(), folder);
    CalendarDataProvider& provider = calendar.provider;
    const struct {
        const char* subject;
        QDate start;
        int count;
        int minutes;
        std::function<void(RecurrenceOptions&)> shape;
    } cases[] = {
        {"every third week, Sunday and Monday, from a Wednesday", QDate(2024, 3, 6), 7, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceWeekly;
             o.interval = 3;
             o.dayMask = 1 | 2;
         }},
        {"Saturdays from a Sunday", QDate(2024, 3, 3), 1, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceWeekly;
             o.dayMask = 64;
         }},
        {"every ten days", QDate(2024, 3, 1), 4, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceDaily;
             o.interval = 10;
         }},
        {"work days from a Friday", QDate(2024, 3, 1), 3, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceDaily;
             o.everyWorkDay = true;
         }},
        {"the 31st every other month", QDate(2024, 1, 31), 6, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceMonthly;
             o.interval = 2;
             o.dayOfMonth = 31;
         }},
        {"last Friday from the day after one", QDate(2024, 3, 30), 13, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceMonthNth;
             o.ordinal = 5;
             o.dayMask = 32;
         }},
        {"29 February", QDate(2024, 2, 29), 3, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceYearly;
             o.dayOfMonth = 29;
             o.month = 2;
         }},
        {"first Monday of September every other year", QDate(2024, 9, 3), 3, 30,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceYearNth;
             o.interval = 2;
             o.ordinal = 1;
             o.dayMask = 2;
             o.month = 9;
         }},
        {"three days long", QDate(2024, 3, 4), 2, 3 * 1440,
         [](RecurrenceOptions& o) {
             o.type = RecurrenceDaily;
             o.interval = 1;
         }},
    };
    for (const auto& c : cases) {
        auto master = CalendarEvent::create();
        master->Subject = QString::fromUtf8(c.subject);
        const RecurrencePatternPtr p = master->createRecurrence();
        p->PatternStartDate = c.start;
        p->EventStartTime = QTime(22, 0);
        p->EventDuration = c.minutes;
        p->PatternEndMethod = PatternEndAfterCount;
        p->PatternEndAfterOccurrences = c.count;
        c.shape(p->Options);
        master->StartDateTime = QDateTime(c.start, p->EventStartTime);
        master->EndDateTime = master->StartDateTime.addSecs(60 * c.minutes);
        ASSERT_TRUE(provider.addEvent(master)) << provider.lastError().toStdString();
        const QList<QDate> dates = occurrenceDates(*p, c.start, c.start.addYears(20));
        ASSERT_EQ(dates.size(), c.count) << c.subject;
        // The last day the last occurrence covers.
        const QDateTime lastEnd =
            QDateTime(dates.last(), p->EventStartTime).addSecs(60 * c.minutes);
        const QDateTime from(lastEnd.addSecs(-1).date(), QTime(0, 0));
        ASSERT_TRUE(provider.populate(from, from.addDays(1))) << provider.lastError().toStdString();
        bool found = false;
        for (const CalendarEventPtr& e : provider.events())
            found =
                found || (e->Subject == master->Subject && e->StartDateTime.date() == dates.last());
        EXPECT_TRUE(found) << c.subject << " on " << from.toString(Qt::ISODate).toStdString();
    }
}

// A store whose only plain appointment ends before it starts (written by an
// older build or another program): the look-back of the reads is never
// negative, and it shows on its start day, in its week and in its month.
TEST_P(BoundedReads, AnAppointmentEndingBeforeItStartsAloneShowsOnItsStartDay) {
    const QString kind = GetParam();
    TempFolder folder;
    { Calendar created(kind, folder); }
    writeRaw(kind, folder, {{900003, "à l'envers", "2024-03-09T08:00:00", "2024-03-08T08:00:00"}});
    Calendar reader(kind, folder);
    const struct {
        const char* name;
        QDateTime from, to;
        bool shows;
    } ranges[] = {
        {"its start day", at(2024, 3, 9), at(2024, 3, 10), true},
        {"its morning", at(2024, 3, 9, 7), at(2024, 3, 9, 9), true},
        {"its week", at(2024, 3, 4), at(2024, 3, 11), true},
        {"its month", at(2024, 3, 1), at(2024, 4, 1), true},
        {"the day it ends", at(2024, 3, 8), at(2024, 3, 9), false},
        {"the day after", at(2024, 3, 10), at(2024, 3, 11), false},
    };
    for (const auto& r : ranges) {
        ASSERT_TRUE(reader.provider.populate(r.from, r.to))
            << reader.provider.lastError().toStdString();
        QStringList subjects;
        for (const CalendarEventPtr& e : reader.provider.events())
            subjects << e->Subject;
        EXPECT_EQ(subjects, r.shows ? QStringList{"à l'envers"} : QStringList{}) << r.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, BoundedReads, testing::Values("mdb", "xml", "custom"));

// The statements of a range read on Events.mdb: every read of Event or
// RecurrencePattern is an index search, the appointments' bounded on both
// sides of their start.
TEST(BoundedReadPlans, EveryRangeStatementSearchesAnIndexBoundedOnBothSides) {
    TempFolder folder;
    {
        CalendarDataProvider provider;
        provider.setConnectionString(mdbConnection(folder));
        ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    }
    RawFile file(folder.file("Events.mdb"));
    const QStringList statements = SqliteStore::rangeReadSQL();
    ASSERT_FALSE(statements.isEmpty());
    int bothSides = 0, longByEnd = 0;
    for (const QString& sql : statements) {
        const QStringList plan = file.column("EXPLAIN QUERY PLAN " + sql);
        ASSERT_FALSE(plan.isEmpty()) << sql.toStdString();
        for (const QString& step : plan) {
            // A scan of a table; a constant row (a SELECT without FROM) is none.
            EXPECT_FALSE(step.startsWith("SCAN") && step != "SCAN CONSTANT ROW")
                << step.toStdString() << "\n"
                << sql.toStdString();
            if (step.contains("StartDateTime>? AND StartDateTime<?"))
                ++bothSides;
            if (step.contains("USING INDEX Event.ReadLongByEnd (RecurrenceState=? AND "
                              "EndDateTime>?)"))
                ++longByEnd;
        }
    }
    // The plain appointments and the moved occurrences: the ordinary ones by
    // their start, from a day before the range at most, the long ones by
    // their end.
    EXPECT_GE(bothSides, 2);
    EXPECT_GE(longByEnd, 2);
}

// An Events.mdb made without the read indexes (by an earlier build) gains
// them when it is opened; rows that a writer knowing nothing of them adds
// are found by the bounded reads all the same.
TEST(BoundedReadPlans, AnOlderFileGainsItsIndexesAndOtherWritersKeepThemCurrent) {
    TempFolder folder;
    const QString path = folder.file("Events.mdb");
    {
        CalendarDataProvider provider;
        provider.setConnectionString(mdbConnection(folder));
        ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    }
    const QString ours = "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('" +
                         SqliteStore::readIndexNames().join("', '") + "') ORDER BY name";
    QStringList names = SqliteStore::readIndexNames();
    std::sort(names.begin(), names.end());
    {
        RawFile file(path);
        EXPECT_EQ(file.column(ours), names);
        for (const QString& name : names)
            file.exec("DROP INDEX \"" + name + "\"");
        EXPECT_TRUE(file.column(ours).isEmpty());
    }
    CalendarDataProvider provider;
    provider.setConnectionString(mdbConnection(folder));
    ASSERT_TRUE(provider.open()) << provider.lastError().toStdString();
    ASSERT_TRUE(provider.addEvent(plain("court", at(2024, 3, 11, 9), at(2024, 3, 11, 10))));
    {
        RawFile file(path);
        EXPECT_EQ(file.column(ours), names);
        // A stay of forty days, written as a plain row by another program.
        file.exec("INSERT INTO Event (EventID, Subject, StartDateTime, EndDateTime, "
                  "RecurrenceState, RecurrencePatternID) VALUES (900, 'séjour', 45340.5, 45380.5, "
                  "0, 0)");
    }
    ASSERT_TRUE(provider.populate(at(2024, 3, 11), at(2024, 3, 12)))
        << provider.lastError().toStdString();
    QStringList subjects;
    for (const CalendarEventPtr& e : provider.events())
        subjects << e->Subject;
    subjects.sort();
    EXPECT_EQ(subjects, QStringList({"court", "séjour"}));
}
