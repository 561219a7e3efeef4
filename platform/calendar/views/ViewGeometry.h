#pragma once
// Rectangles of a calendar view for a given size, and the hit test that
// answers "what is under this point". Pure computation: the widget paints
// and hit-tests with what these functions return.

#include "platform/calendar/views/DisplayItem.h"
#include "platform/calendar/views/ViewLayout.h"

#include <QRect>
#include <QSize>
#include <QStringList>

namespace cadrelle::calendar {

// Hit codes of the views. 4096 is the time scale of the day views, as the
// program's right-click menu expects; the others are distinct bits.
enum HitCode : int {
    HitNone = 0,
    HitDayHeader = 0x0001,
    HitAllDayBand = 0x0002,
    HitTimeCell = 0x0004,
    HitEventBody = 0x0010,
    HitEventStartEdge = 0x0020,
    HitEventEndEdge = 0x0040,
    HitDayBox = 0x0100, // a day of the week or month view
    HitDayBoxHeader = 0x0200,
    HitDayBoxMore = 0x0400, // the mark of a day box that holds more than it shows
    HitTimeScale = 0x1000,
};

struct GeometryOptions {
    int timeScaleMinutes = 30;
    int rowHeight = 21;      // pixels per time-scale row
    int headerHeight = 22;   // day headers of the time grid
    int bandRowHeight = 20;  // one row of the all-day band
    int timeScaleWidth = 52; // one time scale
    bool secondTimeScale = false;
    bool rightToLeft = false;
    int scrollRow = 16;           // first visible row of the time grid
    int boxHeaderHeight = 18;     // header of a week or month day box
    int boxItemHeight = 17;       // one line of a day box (at least 8)
    QStringList groups;           // resources side by side in the day views
    bool compressWeekend = false; // month view: Saturday and Sunday share one column
    // The day views' opening and closing times in minutes: the rows that
    // start before the opening or at or after the closing are not shown,
    // unless an appointment of the shown days lies there (computeGeometry).
    int firstMinute = 0;
    int lastMinute = 1440;
    // Day views: room kept at the right (left, right to left) of the grid
    // for the vertical scroll bar.
    int scrollBarWidth = 0;
    // Day views: when the grid is taller than the rows from this one (or
    // the opening time's, if later) to the closing time, the rows grow to
    // fill it (so that this row, the first working hour, can stand at the
    // top with no empty space below the day); -1 keeps rowHeight.
    int fillFromRow = -1;
};

// One day column of a time-grid view.
struct DayColumn {
    QDate date;
    int group = 0;     // resource of the column
    QString groupName; // its name (empty with a single resource)
    QRect dayHeader;   // the whole day's header (spans its resource columns)
    QRect header;
    QRect band; // the day's part of the all-day band
    QRect grid; // the day's part of the visible time grid (whole height)
};

// One laid-out appointment.
struct ItemRect {
    int itemIndex = 0; // index into the items given
    QRect rect;
    int dayIndex = 0; // index into the shown days
    int column = 0;   // day views: index into the columns
    bool inBand = false;
    bool continuesBefore = false;
    bool continuesAfter = false;
};

struct ViewGeometry {
    ViewType view = ViewType::WorkWeek;
    QSize size;
    QList<QDate> days;
    GeometryOptions options;

    // time-grid views (day, work week)
    QRect timeScale;   // the main scale
    QRect timeScale2;  // the second scale (empty when off)
    QRect bandArea;    // whole all-day band
    QRect gridArea;    // whole visible grid
    QRect verticalBar; // where the vertical scroll bar stands (empty without one)
    int bandRows = 0;
    int visibleRows = 0;
    int maxScrollRow = 0; // the last row that can stand at the top
    QList<DayColumn> columns;

    // week and month views
    QList<QRect> dayBoxes; // one per shown day
    int monthRows = 0;
    // Per day box: the appointments that do not fit it (indexes into the
    // items given, in the box's order), and where the mark saying how many
    // stands (empty when all fit).
    QList<QList<int>> hiddenItems;
    QList<QRect> moreMarks;

    QList<ItemRect> items;

    // The start time of the time-grid row, and the rectangle of one cell.
    int rowMinutes(int row) const { return row * options.timeScaleMinutes; }
    // The cell of a column (a day with a single resource) and a row.
    QRect cellRect(int column, int row) const;
    // Rows are numbered from midnight; those shown run from firstRow() (the
    // opening time's row) to rowCount() - 1 (the last row before closing).
    int rowCount() const;
    int firstRow() const;
    // The part of the grid that shows rows (the grid may be taller than the
    // rows until closing).
    QRect rowsArea() const;
    // Whether a row lies within the opening hours as set: the rows that
    // appointments outside them add are drawn as closed.
    bool withinOpeningHours(int row) const { return row >= openingRow && row < closingRow; }
    int openingRow = 0; // the opening time's row
    int closingRow = 0; // the first row after the closing time
};

// Computes the geometry of a view for the widget size, the shown days and the
// items (appointments outside the shown days are left out). In the day
// views, the rows run from the opening to the closing time, widened as far
// as the appointments of the shown days need (shownMinutes, ViewLayout.h):
// options.firstMinute and lastMinute of the result are the rows shown, and
// openingRow and closingRow keep the hours as given. When rows were added
// before the opening, the grid fills from the first of them (not from
// fillFromRow), so that a grid tall enough shows every appointment.
ViewGeometry computeGeometry(ViewType view, const QSize& size, const QList<QDate>& days,
                             const QList<DisplayItem>& items, const GeometryOptions& options);

// The moment a time-grid cell starts: `minutes` after the day's midnight
// as the wall clock counts them (the cell drawn 10:00 is 10:00 on a
// daylight-saving Sunday too; a cell in the spring gap starts at the first
// time after it). 1440 minutes is the next midnight.
QDateTime cellStartTime(const QDate& day, int minutes);

struct HitInfo {
    int code = HitNone;
    int group = 0; // resource column
    int dayIndex = -1;
    QDate date;
    QDateTime cellStart; // start of the time cell under the point (time-grid views)
    bool allDay = false; // the point lies in the all-day band or a day box
    int itemIndex = -1;  // appointment under the point, or -1
};

HitInfo hitTest(const ViewGeometry& geometry, const QPoint& point);

} // namespace cadrelle::calendar
