/*
 * Turns dates and appointment times into day lists, grid columns, band rows and dragged times,
 * keeping no state between calls. Times become minutes relative to a day through minutesFrom, so
 * one calendar arithmetic serves both the choice between band and grid and the placing within the
 * grid. Grid appointments are clipped, sorted and packed into columns by layoutDay, whose slots
 * shownMinutes reuses to widen the visible hours. Band appointments first become inclusive day
 * ranges in bandItemOf, which layoutBand then stacks in rows.
 */
#include "ViewLayout.h"

#include "platform/calendar/model/Recurrence.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cadrelle::calendar {

int dayBit(const QDate& date) {
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, so it takes bit 1 and
    // Saturday bit 64.
    return 1 << (date.dayOfWeek() % 7);
}

QDate weekStart(const QDate& date, int firstDayOfWeek) {
    const int vbDay = date.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
    const int first = std::clamp(firstDayOfWeek, 1, 7);
    // Adding 7 keeps the remainder from going negative: with weeks starting on Monday (2), a
    // Sunday (1) gives (1 - 2 + 7) % 7 = 6 days back.
    return date.addDays(-((vbDay - first + 7) % 7));
}

QList<QDate> shownDays(ViewType view, const QDate& anchor, const ViewRange& range) {
    QList<QDate> days;
    switch (view) {
    case ViewType::Day:
        days.append(anchor);
        break;
    case ViewType::WorkWeek: {
        const QDate start = weekStart(anchor, range.firstDayOfWeek);
        for (int i = 0; i < 7; ++i)
            if (range.workWeekMask & dayBit(start.addDays(i)))
                days.append(start.addDays(i));
        if (days.isEmpty())
            days.append(anchor);
        break;
    }
    case ViewType::Week: {
        const QDate start = weekStart(anchor, range.firstDayOfWeek);
        for (int i = 0; i < 7; ++i)
            days.append(start.addDays(i));
        break;
    }
    case ViewType::Month: {
        // The first box may fall in the previous month, as the grid starts on a week boundary.
        const QDate start =
            weekStart(QDate(anchor.year(), anchor.month(), 1), range.firstDayOfWeek);
        const int weeks = std::clamp(range.monthWeeks, 2, 6);
        for (int i = 0; i < weeks * 7; ++i)
            days.append(start.addDays(i));
        break;
    }
    }
    return days;
}

// Negative before the day and above 1440 after it: 23:30 on the previous day gives -1440 + 1410 =
// -30. Callers rely on this to see that an appointment crosses midnight. Milliseconds are dropped.
double minutesFrom(const QDate& day, const QDateTime& moment) {
    const QTime t = moment.time();
    return static_cast<double>(day.daysTo(moment.date())) * 1440.0 + t.hour() * 60 + t.minute() +
           t.second() / 60.0;
}

bool isBandItem(const QDateTime& start, const QDateTime& end, bool allDay) {
    if (allDay)
        return true;
    // Calendar minutes, so that a 24-hour appointment across a daylight-saving
    // change is still one day long.
    return minutesFrom(start.date(), end) - minutesFrom(start.date(), start) >= 1440.0;
}

QList<DaySlot> layoutDay(const QDate& day, const QList<TimedItem>& items) {
    struct Entry {
        DaySlot slot;
        double length;
    };
    QList<Entry> entries;
    for (const TimedItem& it : items) {
        const double s = minutesFrom(day, it.start);
        // An end before the start counts as no duration, which keeps bottom from falling below
        // top.
        const double e = std::max(s, minutesFrom(day, it.end));
        // A zero-length item at midnight belongs to the day it starts on.
        if (e <= 0 && !(s == 0 && e == 0))
            continue;
        if (s >= 1440)
            continue;
        Entry en;
        en.slot.key = it.key;
        en.slot.top = std::max(0.0, s);
        en.slot.bottom = std::min(1440.0, e);
        en.slot.continuesBefore = s < 0;
        // Strictly greater, so an appointment ending exactly at midnight is not marked as going
        // on.
        en.slot.continuesAfter = e > 1440;
        // The length before clipping, so of two appointments clipped to start at midnight, the one
        // that is longer overall is placed first.
        en.length = e - s;
        entries.append(en);
    }
    // The grouping below depends on ascending tops. Ties in both top and length keep the caller's
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.slot.top != b.slot.top)
            return a.slot.top < b.slot.top;
        return a.length > b.length;
    });

    auto overlaps = [](const DaySlot& a, const DaySlot& b) {
        // Half-open ranges; an empty range is taken as its moment.
        const double aEnd = a.bottom > a.top ? a.bottom : a.top + 1e-9;
        const double bEnd = b.bottom > b.top ? b.bottom : b.top + 1e-9;
        return a.top < bEnd && b.top < aEnd;
    };

    QList<DaySlot> out;
    qsizetype groupBegin = 0;
    double groupEnd = -1;
    QList<double> columnEnds; // end of the last item of each column in the group
    // The column count is known only once a group is complete, so it is written back to all its
    // slots at that point.
    auto closeGroup = [&](qsizetype endIndex) {
        const int cols = static_cast<int>(columnEnds.size());
        for (qsizetype i = groupBegin; i < endIndex; ++i)
            out[i].columns = std::max(1, cols);
    };
    for (const Entry& en : entries) {
        DaySlot slot = en.slot;
        const double slotEnd = slot.bottom > slot.top ? slot.bottom : slot.top + 1e-9;
        // As tops ascend, a slot starting at or after the latest end so far overlaps nothing
        // placed before it, nor can any later one. With 9:00-11:00, 9:30-10:00 and 10:00-10:30,
        // the third reuses column 1 and all three get 2 columns; one at 11:00 opens a new group.
        if (!out.isEmpty() && slot.top >= groupEnd) {
            closeGroup(out.size());
            groupBegin = out.size();
            columnEnds.clear();
        }
        int column = -1;
        for (int c = 0; c < columnEnds.size(); ++c) {
            if (columnEnds[c] <= slot.top) {
                // Free only when nothing in that column overlaps.
                bool free = true;
                for (qsizetype i = groupBegin; i < out.size(); ++i)
                    if (out[i].column == c && overlaps(out[i], slot))
                        free = false;
                if (free) {
                    column = c;
                    break;
                }
            }
        }
        if (column < 0) {
            column = static_cast<int>(columnEnds.size());
            columnEnds.append(slotEnd);
        } else {
            columnEnds[column] = slotEnd;
        }
        slot.column = column;
        // The maximum is needed because an earlier, longer appointment can outlast the one just
        // placed.
        groupEnd = std::max(groupEnd, slotEnd);
        out.append(slot);
    }
    // The loop closes a group only when the next begins, so the last one is closed here.
    closeGroup(out.size());
    return out;
}

std::pair<int, int> shownMinutes(const QList<QDate>& days, const QList<TimedItem>& items,
                                 int opening, int closing) {
    int first = opening;
    int last = closing;
    for (const QDate& day : days)
        for (const DaySlot& s : layoutDay(day, items)) {
            first = std::min(first, static_cast<int>(std::floor(s.top)));
            // At least one minute is kept visible: with closing at 1080, an appointment of no
            // duration at 1100 moves the last minute to 1101.
            const double end = std::max(s.bottom, s.top + 1);
            last = std::max(last, std::min(1440, static_cast<int>(std::ceil(end))));
        }
    return {first, last};
}

BandItem bandItemOf(std::int64_t key, const QDateTime& start, const QDateTime& end) {
    BandItem item;
    item.key = key;
    item.first = start.date();
    QDate last = end.date();
    // The second condition keeps an appointment that starts and ends at the same midnight on its
    // own day.
    if (end.time() == QTime(0, 0) && last > item.first)
        last = last.addDays(-1);
    item.last = std::max(last, item.first);
    return item;
}

QList<BandSlot> layoutBand(const QList<QDate>& days, const QList<BandItem>& items) {
    QList<BandSlot> placed;
    for (const BandItem& it : items) {
        int firstCol = -1;
        int lastCol = -1;
        for (int c = 0; c < days.size(); ++c) {
            if (days[c] >= it.first && days[c] <= it.last) {
                if (firstCol < 0)
                    firstCol = c;
                lastCol = c;
            }
        }
        if (firstCol < 0)
            continue;
        BandSlot s;
        s.key = it.key;
        s.firstColumn = firstCol;
        s.lastColumn = lastCol;
        // Compared by date, not by column: where Tuesday is not shown, a Tuesday to Wednesday
        // appointment begins in Wednesday's column and is marked as continuing.
        s.continuesBefore = it.first < days[firstCol];
        s.continuesAfter = it.last > days[lastCol];
        placed.append(s);
    }
    // Longest first, then earliest: long bars keep the top rows.
    QList<int> order(placed.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Length is counted in shown columns, so hidden days add nothing.
        const int la = placed[a].lastColumn - placed[a].firstColumn;
        const int lb = placed[b].lastColumn - placed[b].firstColumn;
        if (la != lb)
            return la > lb;
        return placed[a].firstColumn < placed[b].firstColumn;
    });
    QList<QList<bool>> taken; // taken[row][column]
    for (int idx : order) {
        BandSlot& s = placed[idx];
        int row = 0;
        // This ends at the latest on a newly added row, which is free throughout.
        for (;; ++row) {
            if (row == taken.size())
                taken.append(QList<bool>(days.size(), false));
            bool free = true;
            for (int c = s.firstColumn; c <= s.lastColumn; ++c)
                free = free && !taken[row][c];
            if (free)
                break;
        }
        for (int c = s.firstColumn; c <= s.lastColumn; ++c)
            taken[row][c] = true;
        s.row = row;
    }
    return placed;
}

QList<int> timeCellStarts(int minutes) {
    const int step = std::clamp(minutes, 1, 1440);
    QList<int> starts;
    // When the step does not divide the day, the last cell is shorter: 50 minutes gives a last
    // start at 1400, 40 minutes before midnight.
    for (int m = 0; m < 1440; m += step)
        starts.append(m);
    return starts;
}

std::pair<QDateTime, QDateTime> draggedTimes(DragKind kind, const QDateTime& start,
                                             const QDateTime& end, const QDateTime& pressCell,
                                             const QDateTime& pointCell, bool wholeDays,
                                             int scaleMinutes) {
    const qint64 scale = std::clamp(scaleMinutes, 1, 1440);
    switch (kind) {
    case DragKind::Move: {
        if (wholeDays) {
            const qint64 days = pressCell.date().daysTo(pointCell.date());
            return {wallClockTime(start.date().addDays(days), start.time()),
                    wallClockTime(end.date().addDays(days), end.time())};
        }
        // Both ends shift by the same difference, wherever in the appointment the press was:
        // pressed at 10:00 and now over 11:30, each moves 90 minutes.
        const qint64 minutes = (wallSeconds(pointCell) - wallSeconds(pressCell)) / 60;
        return {wallClockAdd(start, minutes), wallClockAdd(end, minutes)};
    }
    case DragKind::ResizeStart: {
        // An appointment shorter than the scale grows as soon as its edge is dragged, since this
        // limit then lies before its current start.
        const QDateTime latest = wallClockAdd(end, -scale);
        return {wallSeconds(pointCell) < wallSeconds(latest) ? pointCell : latest, end};
    }
    case DragKind::ResizeEnd: {
        // The cell under the mouse is included: for 9:00-10:00 on a 30-minute scale, the 10:30
        // cell gives an end of 11:00, and the 8:00 cell is held at 9:30.
        const QDateTime cellEnd = wallClockAdd(pointCell, scale);
        const QDateTime earliest = wallClockAdd(start, scale);
        return {start, wallSeconds(cellEnd) > wallSeconds(earliest) ? cellEnd : earliest};
    }
    }
    return {start, end};
}

} // namespace cadrelle::calendar
