#pragma once
// Layout of the calendar views as plain functions: which days a view shows,
// where the appointments of a day stand in the time grid, and how
// all-day and multi-day appointments share the band above it. The widgets
// only paint the rectangles these functions compute.

#include <QDate>
#include <QDateTime>
#include <QList>

#include <cstdint>
#include <utility>

namespace cadrelle::calendar {

// The view types, numbered as the program sets them.
enum class ViewType { Day = 0, WorkWeek = 1, Week = 2, Month = 3 };

// The day and work-week views show a time grid; the others day boxes.
inline bool isTimeGridView(ViewType view) {
    return view == ViewType::Day || view == ViewType::WorkWeek;
}

// Day bits of the work week: Sunday 1, Monday 2 ... Saturday 64.
constexpr int kMondayToFriday = 2 | 4 | 8 | 16 | 32;

// Bit of a date in a work-week set.
int dayBit(const QDate& date);

struct ViewRange {
    int workWeekMask = kMondayToFriday;
    int firstDayOfWeek = 2; // 1 Sunday ... 7 Saturday
    int monthWeeks = 6;     // 2 to 6
};

// First day of the week that holds the date.
QDate weekStart(const QDate& date, int firstDayOfWeek);

// The days a view shows around the anchor date, in order:
// - day: the anchor;
// - work week: the days of the anchor's week that are in the work-week set
//   (an empty set shows the anchor alone, so a view never shows no day);
// - week: the seven days of the anchor's week;
// - month: monthWeeks whole weeks (clamped to 2..6) from the week that holds
//   the first day of the anchor's month.
QList<QDate> shownDays(ViewType view, const QDate& anchor, const ViewRange& range);

// Seconds of a wall-clock moment counted on the calendar (days times 86400
// plus the time of day): cheap to compare, and blind to daylight saving.
inline qint64 wallSeconds(const QDateTime& t) {
    return t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

// Whether an appointment from start to end touches a day: it overlaps the
// day, or, when it has no duration, it starts on it.
inline bool touchesDay(qint64 start, qint64 end, const QDate& day) {
    const qint64 a = day.toJulianDay() * 86400;
    const qint64 b = a + 86400;
    if (end <= start)
        return start >= a && start < b;
    return start < b && end > a;
}
inline bool touchesDay(const QDateTime& start, const QDateTime& end, const QDate& day) {
    return touchesDay(wallSeconds(start), wallSeconds(end), day);
}

// Minutes from the start of `day` to a wall-clock moment, counted on the
// calendar (a day is always 1440 minutes, whatever daylight saving does).
double minutesFrom(const QDate& day, const QDateTime& moment);

// True for an appointment that the day and week views show in the band above
// the time grid rather than in it: all-day ones, and those of 24 hours or more.
bool isBandItem(const QDateTime& start, const QDateTime& end, bool allDay);

struct TimedItem {
    std::int64_t key = 0; // the caller's handle (an index or an event id)
    QDateTime start;
    QDateTime end;
};

// Where one appointment stands in one day's time grid: minutes from the
// day's midnight (clipped to 0..1440) and a share of the day's width.
struct DaySlot {
    std::int64_t key = 0;
    double top = 0;               // minutes
    double bottom = 0;            // minutes, at least top
    int column = 0;               // 0 .. columns - 1
    int columns = 1;              // columns of the group of overlapping appointments
    bool continuesBefore = false; // started on an earlier day
    bool continuesAfter = false;  // ends on a later day
};

// Lays out the appointments of one day. Appointments that touch the day
// (across midnight too) are clipped to it; those that overlap, directly or
// through others, form a group that shares the width: each takes the lowest
// free column, and every member of the group gets the group's column count.
// An appointment of no duration overlaps what runs at its moment. Items are
// ordered by start, then longest first; the result keeps that order.
QList<DaySlot> layoutDay(const QDate& day, const QList<TimedItem>& items);

// The minutes the rows of a day view run through: from the opening to the
// closing, and further to the start of an appointment of the shown days that
// starts earlier and to the end of one that ends later (an appointment of no
// duration to the end of its minute), each taken as layoutDay places it on
// each day, so that no appointment of the grid is out of reach. Items are
// the grid's (not the band's); the result stays within 0..1440 where the
// hours given do.
std::pair<int, int> shownMinutes(const QList<QDate>& days, const QList<TimedItem>& items,
                                 int opening, int closing);

struct BandItem {
    std::int64_t key = 0;
    QDate first; // first day covered
    QDate last;  // last day covered (inclusive)
};

// Where one appointment stands in a band of day columns.
struct BandSlot {
    std::int64_t key = 0;
    int firstColumn = 0;
    int lastColumn = 0; // inclusive
    int row = 0;
    bool continuesBefore = false; // covers days before the first shown column
    bool continuesAfter = false;  // covers days after the last shown column
};

// Lays out band appointments over the given day columns (the days need not
// follow each other: a work week skips its weekend). An appointment covering
// no shown day is left out; the others take the lowest row free over their
// columns, longest first.
QList<BandSlot> layoutBand(const QList<QDate>& days, const QList<BandItem>& items);

// Days covered by an appointment: from its start date to the date of its end,
// an end at midnight belonging to the day before (an all-day appointment of
// one day ends at the next midnight).
BandItem bandItemOf(std::int64_t key, const QDateTime& start, const QDateTime& end);

// Start times of the time-grid cells of a day for a scale of `minutes`
// (clamped to 1..1440), from 00:00.
QList<int> timeCellStarts(int minutes);

// Where an appointment from start to end lands while the user drags it,
// the mouse pressed in the cell starting at pressCell and now over the cell
// starting at pointCell (a day's midnight for the all-day band and the day
// boxes):
// - a move shifts it by the wall-clock time between the two cells, so it
//   moves in steps of the time scale; with wholeDays (the band, the week
//   and month views) by whole days, keeping its times of day;
// - a resize moves one end to the cell's start (the start edge) or end (the
//   end edge), never nearer to the other end than one interval of the time
//   scale.
enum class DragKind { Move, ResizeStart, ResizeEnd };
std::pair<QDateTime, QDateTime> draggedTimes(DragKind kind, const QDateTime& start,
                                             const QDateTime& end, const QDateTime& pressCell,
                                             const QDateTime& pointCell, bool wholeDays,
                                             int scaleMinutes);

} // namespace cadrelle::calendar
