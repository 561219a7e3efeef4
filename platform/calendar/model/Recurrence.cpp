/*
 * Turns a recurrence pattern into dates, and a series master into the events of a requested range.
 * A walker numbers the pattern's periods from its start date and gives the candidate dates of one
 * period at a time; occurrenceDates filters them by start, end and count. expandSeries then gives
 * each date its wall-clock times, leaves out those that have an exception and appends the
 * exceptions that overlap the range. Both it and neededExceptions reach back before the range by
 * the occurrence's duration, because a long occurrence can begin days earlier, and the two margins
 * have to stay in step.
 */
#include "platform/calendar/model/Recurrence.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/text/VbValues.h"

#include <QTimeZone>

#include <algorithm>

namespace cadrelle::calendar {

namespace {

// Sunday is bit 1, Monday 2 and Saturday 64, so Monday to Friday add up to 62.
int bitOf(const QDate& date) {
    return 1 << (text::vbWeekday(date) - 1);
}

QDate weekStartOf(const QDate& date, int firstDayOfWeek) {
    // Adding 7 keeps the remainder from going negative: for a Sunday (1) in weeks that start on
    // Monday (2), (1 - 2 + 7) % 7 goes back 6 days.
    const int back = (text::vbWeekday(date) - firstDayOfWeek + 7) % 7;
    return date.addDays(-back);
}

QDate clampedDate(int year, int month, int day) {
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// Walks the pattern's candidate dates in order, one period (a day, a week,
// a month, a year) at a time.
class Walker {
  public:
    // The pattern is held by reference and must outlive the walker; its options and the settings
    // are copied.
    Walker(const RecurrencePattern& pattern, const ExpansionSettings& settings)
        : p_(pattern), o_(pattern.Options), s_(settings) {}

    // First period to look at when nothing before `from` must be counted.
    qint64 firstPeriodFor(const QDate& from) const {
        const QDate start = p_.PatternStartDate;
        if (from <= start)
            return 0;
        // The divisions round down, so the period found may begin before `from` but skips no later
        // date. Every 3 days from 1 January with `from` on 9 January gives 8 / 3 = 2, which is 7
        // January; the caller drops that date and goes on to 10 January.
        switch (o_.type) {
        case RecurrenceDaily:
            return o_.everyWorkDay ? start.daysTo(from) : start.daysTo(from) / o_.interval;
        case RecurrenceWeekly:
            return weekStartOf(start, s_.firstDayOfWeek)
                       .daysTo(weekStartOf(from, s_.firstDayOfWeek)) /
                   7 / o_.interval;
        case RecurrenceMonthly:
        case RecurrenceMonthNth:
            return (monthIndex(from) - monthIndex(start)) / o_.interval;
        default:
            return (from.year() - start.year()) / o_.interval;
        }
    }

    // The candidate dates of period k, in order (some may precede the start).
    void datesOf(qint64 k, QList<QDate>& out) const {
        out.clear();
        const QDate start = p_.PatternStartDate;
        switch (o_.type) {
        case RecurrenceDaily:
            if (o_.everyWorkDay) {
                const QDate day = start.addDays(k);
                if (bitOf(day) & s_.workWeekMask)
                    out.append(day);
            } else {
                out.append(start.addDays(k * o_.interval));
            }
            return;
        case RecurrenceWeekly: {
            const QDate week = weekStartOf(start, s_.firstDayOfWeek).addDays(7 * k * o_.interval);
            // Starting at the week's first day keeps the dates ascending, which occurrenceDates
            // relies on when it stops at the first date beyond its limit.
            for (int i = 0; i < 7; ++i) {
                const QDate day = week.addDays(i);
                if (bitOf(day) & o_.dayMask)
                    out.append(day);
            }
            return;
        }
        case RecurrenceMonthly:
        case RecurrenceMonthNth: {
            // Months are counted in one running number so that steps cross year ends. From
            // November 2023 with interval 3, period 1 is 24286 + 3 = 24289, which splits into year
            // 2024 and remainder 1, February.
            const qint64 index = monthIndex(start) + k * o_.interval;
            const int year = static_cast<int>(index / 12);
            const int month = static_cast<int>(index % 12) + 1;
            const QDate day = o_.type == RecurrenceMonthly
                                  ? clampedDate(year, month, o_.dayOfMonth)
                                  : nthDayOfMonth(year, month, o_.ordinal, o_.dayMask);
            if (day.isValid())
                out.append(day);
            return;
        }
        default: {
            const int year = static_cast<int>(start.year() + k * o_.interval);
            const QDate day = o_.type == RecurrenceYearly
                                  ? clampedDate(year, o_.month, o_.dayOfMonth)
                                  : nthDayOfMonth(year, o_.month, o_.ordinal, o_.dayMask);
            if (day.isValid())
                out.append(day);
            return;
        }
        }
    }

  private:
    static qint64 monthIndex(const QDate& date) {
        return qint64(date.year()) * 12 + date.month() - 1;
    }

    const RecurrencePattern& p_;
    const RecurrenceOptions o_;
    const ExpansionSettings s_;
};

bool patternUsable(const RecurrencePattern& pattern, const ExpansionSettings& settings) {
    if (!pattern.PatternStartDate.isValid() || !pattern.Options.isValid())
        return false;
    // With no work day in the mask no candidate would ever appear, and the walk would run on to
    // its step cap.
    if (pattern.Options.type == RecurrenceDaily && pattern.Options.everyWorkDay &&
        (settings.workWeekMask & 127) == 0)
        return false;
    switch (pattern.PatternEndMethod) {
    case PatternEndByDate:
        return pattern.PatternEndDate.isValid();
    case PatternEndAfterCount:
        return pattern.PatternEndAfterOccurrences >= 1;
    case PatternNoEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

QDate nthDayOfMonth(int year, int month, int ordinal, int dayMask) {
    const QDate first(year, month, 1);
    if (!first.isValid() || (dayMask & 127) == 0 || ordinal < 1 || ordinal > 5)
        return {};
    QDate found;
    int seen = 0;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        if (!(bitOf(date) & dayMask))
            continue;
        // Remembers the latest match, so a full scan for ordinal 5 ends on the last one even if
        // there are only four. Days of all bits in the mask are counted together: mask 62 with
        // ordinal 2, in a month starting on a Saturday, gives Tuesday the 4th.
        found = date;
        if (++seen == ordinal && ordinal < 5)
            return date;
    }
    return ordinal == 5 ? found : QDate();
}

QList<QDate> occurrenceDates(const RecurrencePattern& pattern, const QDate& from, const QDate& to,
                             const ExpansionSettings& settings) {
    QList<QDate> result;
    if (!from.isValid() || !to.isValid() || to < from || !patternUsable(pattern, settings))
        return result;
    if (pattern.PatternStartDate > to ||
        (pattern.PatternEndMethod == PatternEndByDate && pattern.PatternEndDate < from))
        return result;
    const bool counted = pattern.PatternEndMethod == PatternEndAfterCount;
    const QDate last =
        pattern.PatternEndMethod == PatternEndByDate ? std::min(to, pattern.PatternEndDate) : to;
    Walker walker(pattern, settings);
    qint64 count = 0;
    QList<QDate> dates;
    // A counted series is walked from its first period, because occurrences before `from` use up
    // the count too; the others can jump close to the range.
    for (qint64 k = counted ? 0 : walker.firstPeriodFor(from), steps = 0; steps < MaxExpansionSteps;
         ++k, ++steps) {
        walker.datesOf(k, dates);
        bool beyond = false;
        for (const QDate& date : dates) {
            // Has to come before the counting below. A series on Mondays and Thursdays that starts
            // on a Wednesday has a Monday candidate in its first week, which must not use up an
            // occurrence.
            if (date < pattern.PatternStartDate)
                continue;
            if (date > last) {
                beyond = true;
                break;
            }
            // Counted before the test against `from`: five daily occurrences from 1 March, asked
            // for from 4 March, give only 4 and 5 March.
            if (counted && ++count > pattern.PatternEndAfterOccurrences)
                return result;
            if (date >= from)
                result.append(date);
        }
        if (beyond)
            break;
    }
    return result;
}

QDateTime wallClockTime(const QDate& date, const QTime& time) {
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // In the spring gap: the next whole minutes until the clock exists again
    // (a gap lasts an hour or two; a day bounds the search).
    QTime probe(time.hour(), time.minute());
    // addSecs wraps round at midnight; the comparison then ends the search, and the start of the
    // next day is returned.
    for (int step = 0; step < 1440 && probe.addSecs(60) > probe; ++step) {
        probe = probe.addSecs(60);
        local = QDateTime(date, probe);
        if (local.isValid())
            return local;
    }
    return QDateTime(date.addDays(1), QTime(0, 0));
}

QDateTime wallClockAdd(const QDateTime& start, qint64 minutes) {
    // UTC has no clock changes, so the sum is pure wall-clock arithmetic: 01:30 plus 60 minutes is
    // 02:30 even on the day of the spring change, and wallClockTime then moves it out of the gap.
    const QDateTime naive = QDateTime(start.date(), start.time(), Qt::UTC).addSecs(minutes * 60);
    return wallClockTime(naive.date(), naive.time());
}

bool overlapsRange(const QDateTime& start, const QDateTime& end, const QDateTime& from,
                   const QDateTime& to) {
    // An event without length is tested as a single moment, since the general test would miss one
    // lying exactly at `from`, where end > from fails.
    if (end <= start)
        return start >= from && start < to;
    return start < to && end > from;
}

bool NeededExceptions::contains(const CalendarEvent& exception) const {
    const QDate original = exception.RExceptionStartTimeOrig.date();
    // Deleted exceptions pass this test too, because they are what keeps their occurrence from
    // being shown.
    if (original.isValid() && original >= firstDay && original < endDay)
        return true;
    return !exception.RExceptionDeleted &&
           overlapsRange(exception.StartDateTime, exception.EndDateTime, from, to);
}

NeededExceptions neededExceptions(qint64 durationMinutes, const QDateTime& from,
                                  const QDateTime& to) {
    const qint64 duration = std::max<qint64>(0, durationMinutes);
    // For 3000 minutes, 3000 / 1440 = 2, so firstDay is 4 days before the range, one more than
    // expandSeries walks back. endDay is itself excluded, which leaves one spare day after the
    // range.
    return {from.date().addDays(-(duration / 1440) - 2), to.date().addDays(2), from, to};
}

NeededExceptions neededExceptions(const RecurrencePattern& pattern, const QDateTime& from,
                                  const QDateTime& to) {
    return neededExceptions(pattern.EventDuration, from, to);
}

std::pair<QDate, QDate> exceptionDays(const RecurrencePattern& pattern, const QDateTime& from,
                                      const QDateTime& to) {
    const NeededExceptions needed = neededExceptions(pattern, from, to);
    return {needed.firstDay, needed.endDay.addDays(-1)};
}

bool exceptionNeededFor(const CalendarEvent& exception, const RecurrencePattern& pattern,
                        const QDateTime& from, const QDateTime& to) {
    return neededExceptions(pattern, from, to).contains(exception);
}

QList<CalendarEventPtr> expandSeries(const CalendarEventPtr& master, const QDateTime& from,
                                     const QDateTime& to, const ExpansionSettings& settings) {
    QList<CalendarEventPtr> result;
    const RecurrencePatternPtr pattern = master ? master->recurrencePattern() : nullptr;
    if (!pattern || !from.isValid() || !to.isValid() || to <= from)
        return result;
    const qint64 duration = std::max(0, pattern->EventDuration);
    // The extra day covers the remainder of the division: 1500 minutes gives 1 + 1 = 2 days back,
    // and an occurrence starting at 23:30 two days earlier does end at 00:30 on the range's first
    // day.
    const QDate firstDate = from.date().addDays(-(duration / 1440) - 1);
    for (const QDate& date : occurrenceDates(*pattern, firstDate, to.date(), settings)) {
        // Start and end as the wall clock says (the end counted from the
        // pattern's time, also when the start fell in the spring gap).
        const QDateTime start = wallClockTime(date, pattern->EventStartTime);
        const QDateTime naiveEnd =
            QDateTime(date, pattern->EventStartTime, Qt::UTC).addSecs(duration * 60);
        const QDateTime end = wallClockTime(naiveEnd.date(), naiveEnd.time());
        if (!overlapsRange(start, end, from, to) || pattern->findException(start))
            continue;
        auto occurrence = CalendarEvent::create();
        // Copied first, so that the state and times set below replace the master's own.
        occurrence->assignValues(*master);
        occurrence->RecurrenceState = RecurrenceOccurrence;
        occurrence->StartDateTime = start;
        occurrence->EndDateTime = end;
        occurrence->RExceptionStartTimeOrig = start;
        occurrence->RExceptionEndTimeOrig = end;
        occurrence->attachPattern(pattern, true);
        result.append(occurrence);
    }
    // Tested by their present times, so an exception moved into the range appears even if its
    // original date lies outside. They follow the generated occurrences, so the result as a whole
    // is not sorted by time.
    for (const CalendarEventPtr& exception : pattern->exceptions())
        if (!exception->RExceptionDeleted &&
            overlapsRange(exception->StartDateTime, exception->EndDateTime, from, to))
            result.append(exception);
    return result;
}

} // namespace cadrelle::calendar
