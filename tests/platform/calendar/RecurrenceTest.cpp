/*
 * Checks how a recurrence pattern becomes dates, and how those dates and the stored exceptions
 * become the events shown for a range. A table of patterns goes through occurrenceDates, which
 * works on dates alone; the later tests build a weekly master event, often adjust its pattern, and
 * expand it with expandSeries. They cover exceptions, occurrences that reach into the range, and
 * days on which the clocks change. The daylight saving tests need a local time zone with the
 * Europe/Paris rules, because event times are built as local times. Nothing here touches a store.
 */
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace cadrelle::calendar;

namespace {

// Expects year-month-day, as in "2026-03-01". Any other text gives an invalid date and not an
// error, so a typing mistake in a case shows up as wrong results.
QDate d(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Turns the list into one line of text so that a failed comparison prints all dates at once. An
// empty list gives an empty string, which is what the cases with impossible options expect.
QString joined(const QList<QDate>& dates) {
    QStringList parts;
    for (const QDate& date : dates)
        parts << date.toString(Qt::ISODate);
    return parts.join(QLatin1Char(' '));
}

// One row of the table: a pattern, the range it is asked for and the dates it should give. The
// dates are kept as text and are converted when the test runs.
struct Case {
    const char* name;
    RecurrenceOptions options;
    const char* start;
    // 0 ends at endDate, 1 after count occurrences, and 2 has no end. Any other value, such as the
    // 7 in one row, is expected to give no dates.
    int endMethod;
    // Null where the end method doesn't use it; the test then sets an invalid date instead of
    // passing null on to d().
    const char* endDate;
    int count;
    // Both ends belong to the range: the work day row asks for 17 to 22 December and expects both
    // of those days.
    const char* from;
    const char* to;
    const char* expected;
};

// Parameters at the end can be left out where the type ignores them. In the table, types 3 and 5
// use the day, 5 and 6 the month, and 4 and 6 the ordinal, where 5 means the last match in the
// month. A day the month lacks moves to its last day: day 31 gives 28 February in 2026.
RecurrenceOptions opt(int type, int interval, int mask, int day = 1, int month = 1, int ordinal = 1,
                      bool workDay = false) {
    RecurrenceOptions o;
    o.type = type;
    o.interval = interval;
    o.dayMask = mask;
    o.dayOfMonth = day;
    o.month = month;
    o.ordinal = ordinal;
    o.everyWorkDay = workDay;
    return o;
}

class RecurrenceCases : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(RecurrenceCases, GivesTheExpectedDates) {
    const Case& c = GetParam();
    // Stands alone, with no master event, so the start date that createRecurrence() would
    // otherwise supply is set by hand.
    RecurrencePattern pattern;
    pattern.Options = c.options;
    pattern.PatternStartDate = d(c.start);
    pattern.PatternEndMethod = c.endMethod;
    pattern.PatternEndDate = c.endDate ? d(c.endDate) : QDate();
    // Counted from the pattern's start and not from the range. Daily from 1 March with a count of
    // 3 ends on 3 March, so a range from 2 March gives just two dates. Days before the first match
    // don't count: Fridays from Sunday 1 March begin on the 6th.
    pattern.PatternEndAfterOccurrences = c.count;
    EXPECT_EQ(joined(occurrenceDates(pattern, d(c.from), d(c.to))).toStdString(),
              std::string(c.expected))
        << c.name;
}

// Mondays 2, Wednesday 8, Friday 32, weekend 65, week days 62.
INSTANTIATE_TEST_SUITE_P(
    Table, RecurrenceCases,
    testing::Values(
        Case{"daily by date", opt(1, 2, 0), "2026-03-01", 0, "2026-03-07", 0, "2026-02-01",
             "2026-04-01", "2026-03-01 2026-03-03 2026-03-05 2026-03-07"},
        Case{"daily after 3", opt(1, 1, 0), "2026-03-01", 1, nullptr, 3, "2026-03-02", "2026-04-01",
             "2026-03-02 2026-03-03"},
        Case{"daily no end, range far on", opt(1, 3, 0), "2020-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-01-07", "2026-01-02 2026-01-05"},
        Case{"every work day", opt(1, 0, 0, 1, 1, 1, true), "2026-12-17", 2, nullptr, 0,
             "2026-12-17", "2026-12-22", "2026-12-17 2026-12-18 2026-12-21 2026-12-22"},
        Case{"weekly by date", opt(2, 1, 2 | 8), "2026-03-04", 0, "2026-03-16", 0, "2026-03-01",
             "2026-03-31", "2026-03-04 2026-03-09 2026-03-11 2026-03-16"},
        Case{"weekly after 3", opt(2, 1, 32), "2026-03-01", 1, nullptr, 3, "2026-01-01",
             "2026-12-31", "2026-03-06 2026-03-13 2026-03-20"},
        Case{"weekly every 2 across the year", opt(2, 2, 2), "2026-12-14", 2, nullptr, 0,
             "2026-12-01", "2027-01-31", "2026-12-14 2026-12-28 2027-01-11 2027-01-25"},
        Case{"weekly every 2 across ISO week 53", opt(2, 2, 32), "2026-12-18", 2, nullptr, 0,
             "2026-12-25", "2027-01-20", "2027-01-01 2027-01-15"},
        Case{"monthly day 31", opt(3, 1, 0, 31), "2026-01-31", 2, nullptr, 0, "2026-01-01",
             "2026-05-31", "2026-01-31 2026-02-28 2026-03-31 2026-04-30 2026-05-31"},
        Case{"monthly day 30 in a leap February", opt(3, 1, 0, 30), "2028-01-30", 1, nullptr, 2,
             "2028-01-01", "2028-12-31", "2028-01-30 2028-02-29"},
        Case{"monthly every 2 by date", opt(3, 2, 0, 15), "2026-01-15", 0, "2026-05-15", 0,
             "2026-01-01", "2026-12-31", "2026-01-15 2026-03-15 2026-05-15"},
        Case{"second Tuesday", opt(4, 1, 4, 1, 1, 2), "2026-01-01", 1, nullptr, 3, "2026-01-01",
             "2026-12-31", "2026-01-13 2026-02-10 2026-03-10"},
        Case{"last Friday", opt(4, 1, 32, 1, 1, 5), "2026-01-01", 0, "2026-03-31", 0, "2026-01-01",
             "2026-12-31", "2026-01-30 2026-02-27 2026-03-27"},
        Case{"last weekday", opt(4, 1, 62, 1, 1, 5), "2026-01-01", 1, nullptr, 2, "2026-01-01",
             "2026-12-31", "2026-01-30 2026-02-27"},
        Case{"first weekend day", opt(4, 1, 65, 1, 1, 1), "2026-02-01", 1, nullptr, 2, "2026-01-01",
             "2026-12-31", "2026-02-01 2026-03-01"},
        Case{"yearly 29 February", opt(5, 1, 0, 29, 2), "2028-02-29", 2, nullptr, 0, "2028-01-01",
             "2030-12-31", "2028-02-29 2029-02-28 2030-02-28"},
        Case{"yearly by date", opt(5, 1, 0, 14, 7), "2026-01-01", 0, "2027-07-14", 0, "2020-01-01",
             "2030-12-31", "2026-07-14 2027-07-14"},
        Case{"yearly after 2", opt(5, 1, 0, 1, 5), "2026-06-01", 1, nullptr, 2, "2026-01-01",
             "2030-12-31", "2027-05-01 2028-05-01"},
        Case{"last Monday of May", opt(6, 1, 2, 1, 5, 5), "2026-01-01", 1, nullptr, 2, "2026-01-01",
             "2030-12-31", "2026-05-25 2027-05-31"},
        Case{"first Sunday of November no end", opt(6, 1, 1, 1, 11, 1), "2026-01-01", 2, nullptr, 0,
             "2027-01-01", "2027-12-31", "2027-11-07"},
        Case{"yearly n-th by date", opt(6, 1, 2, 1, 3, 3), "2026-01-01", 0, "2027-03-15", 0,
             "2026-01-01", "2030-12-31", "2026-03-16 2027-03-15"},
        Case{"interval 0 weekly", opt(2, 0, 2), "2026-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-12-31", ""},
        Case{"interval 0 daily", opt(1, 0, 0), "2026-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-12-31", ""},
        Case{"empty day mask", opt(2, 1, 0), "2026-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-12-31", ""},
        Case{"empty mask n-th", opt(4, 1, 0, 1, 1, 2), "2026-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-12-31", ""},
        Case{"ordinal 6", opt(4, 1, 2, 1, 1, 6), "2026-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-12-31", ""},
        Case{"month 13", opt(5, 1, 0, 1, 13), "2026-01-01", 2, nullptr, 0, "2026-01-01",
             "2026-12-31", ""},
        Case{"count 0", opt(1, 1, 0), "2026-01-01", 1, nullptr, 0, "2026-01-01", "2026-12-31", ""},
        Case{"end method 7", opt(1, 1, 0), "2026-01-01", 7, nullptr, 0, "2026-01-01", "2026-12-31",
             ""},
        Case{"type 9", opt(9, 1, 2), "2026-01-01", 2, nullptr, 0, "2026-01-01", "2026-12-31", ""}),
    [](const testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in such names, and they must be
        // unique. "daily after 3" becomes "daily_after_3", so two case names may not differ in
        // punctuation alone.
        std::string name = info.param.name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Recurrence, AHugeCountOverAWideRangeStaysBounded) {
    RecurrencePattern pattern;
    pattern.Options = opt(1, 1, 0);
    pattern.PatternStartDate = d("1900-01-01");
    pattern.PatternEndMethod = PatternEndAfterCount;
    // Close to the largest 32-bit signed number, 2,147,483,647. Adding to it or multiplying it by
    // an interval could overflow, and a loop over all occurrences would take far too long.
    pattern.PatternEndAfterOccurrences = 2'000'000'000;
    const QList<QDate> dates = occurrenceDates(pattern, d("2500-01-01"), d("2500-01-03"));
    // Three days are asked for and a daily pattern gives at most one date for each. This sets only
    // an upper bound; the result may also be shorter.
    EXPECT_LE(dates.size(), 3);
}

namespace {

// The start and end are set before createRecurrence(), since the pattern takes its weekday, time
// and length from the event. A start on a Thursday at 09:00 gives half an hour each Thursday from
// 09:00. The count matters only with PatternEndAfterCount; other callers pass 0.
CalendarEventPtr weeklyMaster(const QDate& start, int endMethod, int count) {
    auto master = CalendarEvent::create(7);
    master->Subject = QStringLiteral("Série");
    master->StartDateTime = QDateTime(start, QTime(9, 0));
    master->EndDateTime = QDateTime(start, QTime(9, 30));
    auto pattern = master->createRecurrence();
    pattern->PatternEndMethod = endMethod;
    pattern->PatternEndAfterOccurrences = count;
    return master;
}

// Writes one entry per event in the order given, so tests check the order too. A trailing x marks
// an exception, which sets a moved appointment apart from a regular one at the same time.
QStringList starts(const QList<CalendarEventPtr>& events) {
    QStringList list;
    for (const auto& event : events)
        list << event->StartDateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")) +
                    (event->RecurrenceState == RecurrenceException ? "x" : "");
    return list;
}

} // namespace

TEST(Recurrence, ExceptionsReplaceAndRemoveAndCountTowardsTheEnd) {
    // Thursdays from 2026-12-03, four occurrences: 3, 10, 17, 24 December.
    auto master = weeklyMaster(d("2026-12-03"), PatternEndAfterCount, 4);
    auto pattern = master->recurrencePattern();
    auto moved = CalendarEvent::create(20);
    moved->StartDateTime = QDateTime(d("2026-12-11"), QTime(14, 0));
    moved->EndDateTime = QDateTime(d("2026-12-11"), QTime(14, 30));
    // The original start ties the exception to the occurrence it replaces, here 10 December at
    // 09:00. The event's own start says where it is shown instead, on the 11th at 14:00.
    moved->RExceptionStartTimeOrig = QDateTime(d("2026-12-10"), QTime(9, 0));
    moved->RExceptionEndTimeOrig = QDateTime(d("2026-12-10"), QTime(9, 30));
    pattern->addException(moved);
    auto deleted = CalendarEvent::create(21);
    deleted->RExceptionStartTimeOrig = QDateTime(d("2026-12-17"), QTime(9, 0));
    deleted->StartDateTime = deleted->RExceptionStartTimeOrig;
    deleted->EndDateTime = deleted->StartDateTime.addSecs(1800);
    // The occurrence of 17 December is removed by an exception that is kept but not shown. Without
    // it the pattern would produce that day again at the next expansion.
    deleted->RExceptionDeleted = true;
    pattern->addException(deleted);

    const auto shown = expandSeries(master, QDateTime(d("2026-12-01"), QTime(0, 0)),
                                    QDateTime(d("2027-01-31"), QTime(0, 0)));
    // Regular occurrences come first and exceptions after them, so the 11th follows the 24th.
    // There is no 31 December: the moved and the deleted occurrence still use up two of the four.
    EXPECT_EQ(starts(shown),
              (QStringList{"2026-12-03 09:00", "2026-12-24 09:00", "2026-12-11 14:00x"}));
    for (const auto& event : shown)
        EXPECT_EQ(event->recurrencePattern(), pattern);
}

TEST(Recurrence, AWeeklySeriesKeepsItsWallClockTimeAcrossDaylightSaving) {
    // Europe/Paris goes to summer time on 29 March 2026.
    auto master = weeklyMaster(d("2026-03-19"), PatternNoEnd, 0);
    // The range holds the Thursdays 19 and 26 March and 2 April, two before the change of clocks
    // and one after it.
    const auto shown = expandSeries(master, QDateTime(d("2026-03-16"), QTime(0, 0)),
                                    QDateTime(d("2026-04-06"), QTime(0, 0)));
    ASSERT_EQ(shown.size(), 3);
    for (const auto& event : shown) {
        EXPECT_EQ(event->StartDateTime.time(), QTime(9, 0));
        EXPECT_EQ(event->EndDateTime.time(), QTime(9, 30));
        EXPECT_EQ(event->RecurrenceState, RecurrenceOccurrence);
    }
    // Shows that the change of clocks really lies between the first and the last event. In a time
    // zone with a fixed offset this check fails, and the checks above would prove nothing.
    EXPECT_NE(shown[0]->StartDateTime.offsetFromUtc(), shown[2]->StartDateTime.offsetFromUtc());
}

TEST(Recurrence, AnOccurrenceThatStartsBeforeTheRangeButEndsInsideIsShown) {
    auto master = weeklyMaster(d("2026-12-03"), PatternNoEnd, 0);
    // The pattern's own time and length decide, not those of the master event. 23:00 plus 120
    // minutes runs from 10 December to 01:00 on the 11th.
    master->recurrencePattern()->EventStartTime = QTime(23, 0);
    master->recurrencePattern()->EventDuration = 120;
    // The range begins at midnight on the 11th, and the pattern has no date on that day. The
    // expansion has to look back by the length of an occurrence to find the one still running.
    const auto shown = expandSeries(master, QDateTime(d("2026-12-11"), QTime(0, 0)),
                                    QDateTime(d("2026-12-11"), QTime(12, 0)));
    EXPECT_EQ(starts(shown), QStringList{"2026-12-10 23:00"});
}

TEST(Recurrence, CopyOfAnOccurrenceMadeIntoAnExceptionLeavesTheSeriesAlone) {
    auto master = weeklyMaster(d("2026-12-03"), PatternNoEnd, 0);
    const auto shown = expandSeries(master, QDateTime(d("2026-12-10"), QTime(0, 0)),
                                    QDateTime(d("2026-12-11"), QTime(0, 0)));
    ASSERT_EQ(shown.size(), 1);
    // The copy is changed in place of the shown event, as an editor would do that may still be
    // cancelled.
    auto copy = shown[0]->clone();
    copy->makeAsRException();
    copy->Subject = QStringLiteral("changé");
    EXPECT_EQ(copy->RecurrenceState, RecurrenceException);
    // Taken from the occurrence's start at the moment of the conversion, so makeAsRException() has
    // to come before the copy's time is changed.
    EXPECT_EQ(copy->RExceptionStartTimeOrig, QDateTime(d("2026-12-10"), QTime(9, 0)));
    ASSERT_TRUE(copy->recurrencePattern());
    // The copy gets a pattern of its own with its own master. Edits made through it can't reach
    // the live series until they are stored.
    EXPECT_NE(copy->recurrencePattern(), master->recurrencePattern());
    ASSERT_TRUE(copy->recurrencePattern()->masterEvent());
    EXPECT_EQ(copy->recurrencePattern()->masterEvent()->Subject, QStringLiteral("Série"));
    // Turning the copy into an exception does not register it with the real series; that takes a
    // separate step.
    EXPECT_TRUE(master->recurrencePattern()->exceptions().isEmpty());
    EXPECT_EQ(master->recurrencePattern()->masterEvent(), master);
}

TEST(Recurrence, AnOccurrenceInTheSpringGapMovesToTheFirstTimeAfterIt) {
    // Europe/Paris: on 29 March 2026 the clocks go from 02:00 to 03:00.
    struct Gap {
        QTime start;
        int minutes;
        const char* expected; // start - end on 29 March
    } cases[] = {
        {QTime(2, 30), 60, "03:00 - 03:30"}, // start in the gap; its end as the wall clock says
        {QTime(1, 30), 45, "01:30 - 03:00"}, // end in the gap
        {QTime(2, 0), 0, "03:00 - 03:00"},
        {QTime(10, 0), 30, "10:00 - 10:30"},
    };
    for (const Gap& c : cases) {
        // Starts a week before the change and is then made daily, so 29 March is an ordinary
        // occurrence and not the first one.
        auto master = weeklyMaster(d("2026-03-22"), PatternNoEnd, 0);
        master->recurrencePattern()->Options.type = RecurrenceDaily;
        // Replaces the 09:00 that the pattern took from the master event.
        master->recurrencePattern()->EventStartTime = c.start;
        master->recurrencePattern()->EventDuration = c.minutes;
        const auto shown = expandSeries(master, QDateTime(d("2026-03-29"), QTime(0, 0)),
                                        QDateTime(d("2026-03-30"), QTime(0, 0)));
        ASSERT_EQ(shown.size(), 1) << c.expected;
        EXPECT_TRUE(shown[0]->StartDateTime.isValid());
        EXPECT_TRUE(shown[0]->EndDateTime.isValid());
        // The end is worked out on the wall clock from the time asked for, not from the moved
        // start. 02:30 plus 60 minutes is 03:30, so the event shown lasts from 03:00 to 03:30;
        // 01:30 plus 45 minutes is 02:15, which moves to 03:00.
        EXPECT_EQ(shown[0]->StartDateTime.toString("hh:mm") + " - " +
                      shown[0]->EndDateTime.toString("hh:mm"),
                  c.expected);
        EXPECT_EQ(shown[0]->StartDateTime.date(), d("2026-03-29"));
    }
    // A time in the gap becomes the first time after it, whatever its minutes and seconds. Moving
    // it by the missing hour would give 03:59:30 instead.
    EXPECT_EQ(wallClockTime(d("2026-03-29"), QTime(2, 59, 30)).toString("hh:mm:ss"), "03:00:00");
    // Adds on the wall clock: 01:00 plus 90 minutes is 02:30, which lies in the gap and becomes
    // 03:00. Adding 90 minutes of elapsed time would give 03:30.
    EXPECT_EQ(wallClockAdd(QDateTime(d("2026-03-29"), QTime(1, 0)), 90).toString("hh:mm"), "03:00");
}

TEST(Recurrence, EveryWorkDayAndWeekParityFollowTheCalendarsWeek) {
    auto master = weeklyMaster(d("2026-12-07"), PatternNoEnd, 0); // a Monday
    auto pattern = master->recurrencePattern();
    pattern->Options.type = RecurrenceDaily;
    pattern->Options.everyWorkDay = true;
    ExpansionSettings openOnSaturday;
    // One bit per weekday, from Sunday 1 to Saturday 64, so this is Monday to Saturday. From
    // Friday 11 to Monday 14 December only Sunday the 13th drops out.
    openOnSaturday.workWeekMask = 2 | 4 | 8 | 16 | 32 | 64;
    EXPECT_EQ(joined(occurrenceDates(*pattern, d("2026-12-11"), d("2026-12-14"), openOnSaturday)),
              "2026-12-11 2026-12-12 2026-12-14");
    // Every two weeks on Sunday and Monday, from Monday 7 December: a week
    // from Monday holds 7 and 13; a week from Sunday holds 6 (before the
    // start) and 7, then 20 and 21.
    pattern->Options = opt(RecurrenceWeekly, 2, 1 | 2);
    ExpansionSettings fromSunday;
    // 1 stands for Sunday. The first day of the week decides which days share a week and so, with
    // an interval of two, which weeks are skipped.
    fromSunday.firstDayOfWeek = 1;
    // With no settings the week runs from Monday. The weeks of 7 to 13 and 21 to 27 December
    // count, and the Sunday closes each of them.
    EXPECT_EQ(joined(occurrenceDates(*pattern, d("2026-12-07"), d("2026-12-27"))),
              "2026-12-07 2026-12-13 2026-12-21 2026-12-27");
    // Now the weeks of 6 to 12 and 20 to 26 December count, and the Sunday opens each of them. The
    // 27th already belongs to a skipped week.
    EXPECT_EQ(joined(occurrenceDates(*pattern, d("2026-12-07"), d("2026-12-27"), fromSunday)),
              "2026-12-07 2026-12-20 2026-12-21");
}

TEST(Recurrence, AnExceptionInTheAutumnsRepeatedHourMatchesItsOccurrence) {
    // Europe/Paris: on 25 October 2026 02:30 comes twice; an original start
    // reached by arithmetic (midnight plus two and a half hours) is the
    // first 02:30, one read from a store the second. Both name one occurrence.
    auto master = weeklyMaster(d("2026-10-18"), PatternNoEnd, 0);
    // Made daily so that 25 October has an occurrence at 02:30 for the exception to replace.
    master->recurrencePattern()->Options.type = RecurrenceDaily;
    master->recurrencePattern()->EventStartTime = QTime(2, 30);
    // 9000 seconds are two and a half hours of elapsed time. Midnight is still summer time and the
    // clocks go back at 03:00, so this reaches 02:30 the first time round.
    const QDateTime computed = QDateTime(d("2026-10-25"), QTime(0, 0)).addSecs(9000);
    ASSERT_EQ(computed.time(), QTime(2, 30));
    auto changed = CalendarEvent::create(30);
    changed->Subject = QStringLiteral("changé");
    changed->RExceptionStartTimeOrig = computed;
    changed->RExceptionEndTimeOrig = computed.addSecs(1800);
    changed->StartDateTime = QDateTime(d("2026-10-25"), QTime(4, 0));
    changed->EndDateTime = changed->StartDateTime.addSecs(1800);
    master->recurrencePattern()->addException(changed);
    const auto shown = expandSeries(master, QDateTime(d("2026-10-25"), QTime(0, 0)),
                                    QDateTime(d("2026-10-26"), QTime(0, 0)));
    // Only the exception is shown. If the two 02:30s were compared as points in time they could
    // differ by an hour, and the regular occurrence would appear beside its own replacement.
    EXPECT_EQ(starts(shown), QStringList{"2026-10-25 04:00x"});
    // The look-up uses a start built from date and time alone, not by arithmetic, and still has to
    // find the same object.
    EXPECT_EQ(master->recurrencePattern()->findException(QDateTime(d("2026-10-25"), QTime(2, 30))),
              changed);
}

// A pattern's exceptions are found by their original start on the wall
// clock: a second one for the same start replaces the first, wherever it was
// added; a copy keeps what its original held and whether that was all; the
// days a range's exceptions are read for cover its expansion.
TEST(Recurrence, ExceptionsByOriginalStartAndWhatARangeNeeds) {
    auto master = weeklyMaster(d("2026-01-05"), PatternNoEnd, 0);
    const RecurrencePatternPtr pattern = master->recurrencePattern();
    // The original start is 09:00 on the given day, as in the series; hour sets only the time at
    // which the exception is shown.
    const auto exception = [](const QDate& day, int hour) {
        auto e = CalendarEvent::create();
        e->RExceptionStartTimeOrig = QDateTime(day, QTime(9, 0));
        e->RExceptionEndTimeOrig = QDateTime(day, QTime(9, 30));
        e->StartDateTime = QDateTime(day, QTime(hour, 0));
        e->EndDateTime = QDateTime(day, QTime(hour, 30));
        return e;
    };
    // A thousand Mondays in a row, enough to show that exceptions are told apart by date as well
    // as by time.
    for (int week = 0; week < 1000; ++week)
        pattern->addException(exception(d("2026-01-05").addDays(7 * week), 10));
    // 2 March is eight weeks after the start, so the loop has already added an exception for it.
    // The new one takes its place: the number stays at 1000 and the look-up returns the new
    // object.
    const auto again = exception(d("2026-03-02"), 11);
    pattern->addException(again);
    EXPECT_EQ(pattern->exceptions().size(), 1000);
    EXPECT_EQ(pattern->findException(QDateTime(d("2026-03-02"), QTime(9, 0))), again);
    EXPECT_EQ(again->recurrencePattern(), pattern);
    // One minute off is no match; the look-up needs the exact original start.
    EXPECT_FALSE(pattern->findException(QDateTime(d("2026-03-02"), QTime(9, 1))));
    pattern->removeException(again);
    EXPECT_FALSE(pattern->findException(QDateTime(d("2026-03-02"), QTime(9, 0))));
    EXPECT_EQ(pattern->exceptions().size(), 999);

    // A read of 10-11 March: the occurrences of the days from 8 March (a
    // 30-minute series) to 12 March, and whatever meets the range.
    const QDateTime from(d("2026-03-10"), QTime(0, 0)), to(d("2026-03-11"), QTime(0, 0));
    EXPECT_TRUE(pattern->holdsAllExceptions());
    // 4 January 2027 is also a Monday of the series. While the pattern is marked as holding every
    // exception, it takes in one for a date this far away.
    EXPECT_TRUE(pattern->takesIn(*exception(d("2027-01-04"), 10)));
    // Records that only the exceptions needed for this range are held. Those already present stay,
    // which is why the copy below still has 999.
    pattern->holdExceptionsOf(from, to);
    EXPECT_FALSE(pattern->takesIn(*exception(d("2027-01-04"), 10)));
    // 9 March lies before the range itself but within the days from 8 to 12 March that the range
    // needs.
    EXPECT_TRUE(pattern->takesIn(*exception(d("2026-03-09"), 10)));
    const RecurrencePatternPtr copy = pattern->cloneDetached();
    EXPECT_FALSE(copy->holdsAllExceptions());
    EXPECT_EQ(copy->exceptionsFrom(), from);
    EXPECT_EQ(copy->exceptions().size(), 999);
    // Emptying the list also lifts the limit to a range: the pattern then counts as knowing all
    // its exceptions, of which there are none.
    copy->removeAllExceptions();
    EXPECT_TRUE(copy->holdsAllExceptions());

    // The days reach two before the range's start and one past its end, so that occurrences near
    // its edges find their exceptions.
    EXPECT_EQ(exceptionDays(*pattern, from, to), std::make_pair(d("2026-03-08"), d("2026-03-12")));
    auto far = exception(d("2026-06-01"), 10);
    // Neither the original day nor the time shown is near the range, so this exception can be left
    // out of the read.
    EXPECT_FALSE(exceptionNeededFor(*far, *pattern, from, to));
    // The original day is still 1 June, but the appointment has been moved into the range. Looking
    // at original days alone would miss it.
    far->StartDateTime = QDateTime(d("2026-03-10"), QTime(8, 0));
    far->EndDateTime = far->StartDateTime.addSecs(1800);
    EXPECT_TRUE(exceptionNeededFor(*far, *pattern, from, to));
    // A deleted exception shows nothing, so its own time no longer counts. It matters only where
    // its original day is needed, and 1 June is not.
    far->RExceptionDeleted = true;
    EXPECT_FALSE(exceptionNeededFor(*far, *pattern, from, to));
    // Shown on 9 March, outside the range, yet needed for its original day: without it the
    // expansion would treat that day's occurrence as unchanged.
    EXPECT_TRUE(exceptionNeededFor(*exception(d("2026-03-09"), 10), *pattern, from, to));
}
