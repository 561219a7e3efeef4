/*
 * Works out where the parts of a calendar view lie and what is under a point, without painting
 * anything. computeGeometry copies and limits the options, lets one layout function fill the
 * geometry for the view, and mirrors the result last for right-to-left reading. The time grid
 * layout changes the copied options (row height, scroll row, minutes shown), so later code has to
 * read g.options and not the caller's. hitTest, cellRect and rowsArea work from the finished
 * rectangles. Rows of the time grid are counted from midnight, not from the first row shown.
 */
#include "ViewGeometry.h"

#include "platform/calendar/model/Recurrence.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace cadrelle::calendar {

namespace {

constexpr int MoreMarkWidth = 30;
constexpr int MoreMarkHeight = 13;

QRect mirrored(const QRect& r, int width) {
    // An unset rectangle stays as it is instead of moving to the right edge. In a view 800 wide,
    // one at x 0 and 50 wide goes to x 750.
    if (r.isNull())
        return r;
    return QRect(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

// Runs after the layout, which can thus reckon from left to right throughout. A rectangle added to
// ViewGeometry has to be added here too, unless it is derived on demand from one of these, as in
// cellRect and rowsArea.
void mirrorAll(ViewGeometry& g) {
    const int w = g.size.width();
    g.timeScale = mirrored(g.timeScale, w);
    g.verticalBar = mirrored(g.verticalBar, w);
    for (QRect& r : g.moreMarks)
        r = mirrored(r, w);
    g.timeScale2 = mirrored(g.timeScale2, w);
    g.bandArea = mirrored(g.bandArea, w);
    g.gridArea = mirrored(g.gridArea, w);
    for (DayColumn& c : g.columns) {
        c.dayHeader = mirrored(c.dayHeader, w);
        c.header = mirrored(c.header, w);
        c.band = mirrored(c.band, w);
        c.grid = mirrored(c.grid, w);
    }
    for (QRect& r : g.dayBoxes)
        r = mirrored(r, w);
    for (ItemRect& it : g.items)
        it.rect = mirrored(it.rect, w);
}

// Day columns of the time grid. With several resources the columns go
// resource by resource, the shown days inside each; a second header row
// names the resource.
void layoutTimeGrid(ViewGeometry& g, const QList<DisplayItem>& items) {
    GeometryOptions& o = g.options;
    const int scales = o.secondTimeScale ? 2 : 1;
    const int left = o.timeScaleWidth * scales;
    const int width = std::max(0, g.size.width() - left - o.scrollBarWidth);
    const int days = static_cast<int>(g.days.size());
    const int groups = std::max<int>(1, static_cast<int>(o.groups.size()));
    const int n = std::max(1, days * groups);
    const bool named = !o.groups.isEmpty();
    const int headerHeight = named ? o.headerHeight * 2 : o.headerHeight;

    // Band items per resource, laid out over that resource's days.
    QList<QList<BandSlot>> bandSlots(groups);
    g.bandRows = 0;
    for (int gr = 0; gr < groups; ++gr) {
        QList<BandItem> band;
        for (int i = 0; i < items.size(); ++i) {
            const DisplayItem& it = items[i];
            if ((!named || it.group == gr) && isBandItem(it.start, it.end, it.allDay))
                band.append(bandItemOf(i, it.start, it.end));
        }
        bandSlots[gr] = layoutBand(g.days, band);
        // The band is as high as the fullest resource needs, so that the grids of all resources
        // start at the same height.
        for (const BandSlot& s : bandSlots[gr])
            g.bandRows = std::max(g.bandRows, s.row + 1);
    }

    const int bandHeight = std::max(1, g.bandRows) * o.bandRowHeight + 4;
    const int gridTop = headerHeight + bandHeight;
    const int gridHeight = std::max(0, g.size.height() - gridTop);

    g.timeScale =
        QRect(o.secondTimeScale ? o.timeScaleWidth : 0, gridTop, o.timeScaleWidth, gridHeight);
    if (o.secondTimeScale)
        g.timeScale2 = QRect(0, gridTop, o.timeScaleWidth, gridHeight);
    g.bandArea = QRect(left, headerHeight, width, bandHeight);
    g.gridArea = QRect(left, gridTop, width, gridHeight);
    if (o.scrollBarWidth > 0)
        g.verticalBar = QRect(left + width, gridTop, o.scrollBarWidth, gridHeight);
    // No appointment of the grid is out of reach: the rows go beyond the
    // opening hours as far as the shown days' appointments need.
    g.openingRow = g.firstRow();
    g.closingRow = g.rowCount();
    QList<TimedItem> gridItems;
    for (int i = 0; i < items.size(); ++i)
        if (!isBandItem(items[i].start, items[i].end, items[i].allDay))
            gridItems.append({i, items[i].start, items[i].end});
    std::tie(o.firstMinute, o.lastMinute) =
        shownMinutes(g.days, gridItems, o.firstMinute, o.lastMinute);
    const int rows = g.rowCount();
    const int top = g.firstRow();
    // Rows added above the opening time are among the rows to fill. With a grid 600 high, 40 rows
    // and filling from row 16, each row gets at least 600 / 24 = 25 pixels; a negative fillFromRow
    // leaves the height alone.
    const int fillFrom = top < g.openingRow ? top : std::max(o.fillFromRow, top);
    if (o.fillFromRow >= 0 && fillFrom < rows)
        o.rowHeight = std::max(o.rowHeight, gridHeight / (rows - fillFrom));
    g.visibleRows = o.rowHeight > 0 ? (gridHeight + o.rowHeight - 1) / o.rowHeight : 0;
    // Only whole rows count here, so the last row can be scrolled fully into sight: with 48 rows
    // from 0, of which 24 fit, the limit is 24. It is not below top, as std::clamp needs its
    // bounds in order.
    g.maxScrollRow =
        std::max(top, rows - std::min(rows - top, gridHeight / std::max(1, o.rowHeight)));
    o.scrollRow = std::clamp(o.scrollRow, top, g.maxScrollRow);

    for (int gr = 0; gr < groups; ++gr) {
        for (int d = 0; d < days; ++d) {
            const int k = gr * days + d;
            // Both edges come from the same formula, so neighbours meet exactly and the remainder
            // is spread: 500 pixels in three columns give edges at 0, 166, 333 and 500.
            const int x0 = left + width * k / n;
            const int x1 = left + width * (k + 1) / n;
            DayColumn c;
            c.date = g.days[d];
            c.group = gr;
            c.groupName = named ? o.groups[gr] : QString();
            c.dayHeader = QRect(x0, 0, x1 - x0, o.headerHeight);
            // With resources the upper row, dayHeader, is for the resource's name across its days
            // and header is for the day below it; otherwise both are the same rectangle.
            c.header = named ? QRect(x0, o.headerHeight, x1 - x0, o.headerHeight) : c.dayHeader;
            if (named) // the resource's name above its days
                c.dayHeader =
                    QRect(left + width * (gr * days) / n, 0,
                          width * ((gr + 1) * days) / n - width * (gr * days) / n, o.headerHeight);
            c.band = QRect(x0, headerHeight, x1 - x0, bandHeight);
            c.grid = QRect(x0, gridTop, x1 - x0, gridHeight);
            g.columns.append(c);
        }
    }

    for (int gr = 0; gr < groups; ++gr) {
        for (const BandSlot& s : bandSlots[gr]) {
            // The slots count days within one resource, so the resource's first column is added:
            // with five days, slot column 2 of the second resource is column 7.
            const QRect a = g.columns[gr * days + s.firstColumn].band;
            const QRect b = g.columns[gr * days + s.lastColumn].band;
            ItemRect r;
            r.itemIndex = static_cast<int>(s.key);
            r.rect = QRect(a.left() + 2, a.top() + 2 + s.row * o.bandRowHeight,
                           b.right() - a.left() - 3, o.bandRowHeight - 2);
            r.dayIndex = s.firstColumn;
            r.column = gr * days + s.firstColumn;
            r.inBand = true;
            r.continuesBefore = s.continuesBefore;
            r.continuesAfter = s.continuesAfter;
            g.items.append(r);
        }
    }

    const double pxPerMinute = static_cast<double>(o.rowHeight) / std::max(1, o.timeScaleMinutes);
    // Positions are minutes of the day less the minutes scrolled away. With rows of 20 pixels for
    // 30 minutes and scroll row 16 (480 minutes), 9:00 lies (540 - 480) * 20 / 30 = 40 pixels
    // below the grid's top.
    const double scrollMinutes = static_cast<double>(o.scrollRow) * o.timeScaleMinutes;
    for (int k = 0; k < g.columns.size(); ++k) {
        const DayColumn& c = g.columns[k];
        QList<TimedItem> timed;
        for (int i = 0; i < items.size(); ++i) {
            const DisplayItem& it = items[i];
            if ((!named || it.group == c.group) && !isBandItem(it.start, it.end, it.allDay))
                timed.append({i, it.start, it.end});
        }
        const int usable = std::max(0, c.grid.width() - 8); // room to click into the cell
        for (const DaySlot& s : layoutDay(c.date, timed)) {
            // Start and end are rounded separately, not the length, so an appointment that ends
            // when the next begins meets it on the same pixel. Parts scrolled away keep positions
            // outside the grid, and hitTest leaves them out.
            const int y0 =
                gridTop + static_cast<int>(std::lround((s.top - scrollMinutes) * pxPerMinute));
            const int y1 =
                gridTop + static_cast<int>(std::lround((s.bottom - scrollMinutes) * pxPerMinute));
            const int x0 = c.grid.left() + 1 + usable * s.column / s.columns;
            const int x1 = c.grid.left() + 1 + usable * (s.column + 1) / s.columns;
            ItemRect r;
            r.itemIndex = static_cast<int>(s.key);
            // At least half a row high, so a very short appointment can still be seen and hit; one
            // pixel is left between neighbours side by side.
            r.rect = QRect(x0, y0, std::max(1, x1 - x0 - 1), std::max(o.rowHeight / 2, y1 - y0));
            r.dayIndex = k % std::max(1, days);
            r.column = k;
            r.continuesBefore = s.continuesBefore;
            r.continuesAfter = s.continuesAfter;
            g.items.append(r);
        }
    }
}

// Lists the appointments of each day box, band appointments first, each on
// one line; lines that do not fit are left out, counted, and a mark at the
// box's bottom right corner says so (the lines it would cover are
// shortened).
void layoutBoxes(ViewGeometry& g, const QList<DisplayItem>& items) {
    const GeometryOptions& o = g.options;
    QList<std::pair<qint64, qint64>> spans;
    spans.reserve(items.size());
    for (const DisplayItem& it : items)
        spans.append({wallSeconds(it.start), wallSeconds(it.end)});
    for (int d = 0; d < g.dayBoxes.size(); ++d) {
        const QRect box = g.dayBoxes[d];
        const QDate day = g.days[d];
        QList<int> mine;
        for (int i = 0; i < items.size(); ++i)
            if (touchesDay(spans[i].first, spans[i].second, day))
                mine.append(i);
        std::stable_sort(mine.begin(), mine.end(), [&](int a, int b) {
            const bool ba = isBandItem(items[a].start, items[a].end, items[a].allDay);
            const bool bb = isBandItem(items[b].start, items[b].end, items[b].allDay);
            if (ba != bb)
                return ba;
            return spans[a].first < spans[b].first;
        });
        int y = box.top() + o.boxHeaderHeight + 1;
        QList<int> hidden;
        const qsizetype firstOfBox = g.items.size();
        for (int i : mine) {
            // QRect::bottom() is the last pixel inside, hence the + 1. y stands still once a line
            // does not fit, and as lines are equally high the later ones are hidden too. In a box
            // 100 high with a header of 16, lines of 18 start at 17, 35, 53 and 71; the next would
            // end at 107.
            if (y + o.boxItemHeight > box.bottom() + 1) {
                hidden.append(i);
                continue;
            }
            ItemRect r;
            r.itemIndex = i;
            r.rect = QRect(box.left() + 2, y, box.width() - 4, o.boxItemHeight - 1);
            r.dayIndex = d;
            r.inBand = isBandItem(items[i].start, items[i].end, items[i].allDay);
            r.continuesBefore = items[i].start.date() < day;
            r.continuesAfter = bandItemOf(0, items[i].start, items[i].end).last > day;
            g.items.append(r);
            y += o.boxItemHeight;
        }
        QRect mark;
        if (!hidden.isEmpty()) {
            // In a box whose last pixel is at 199 the mark covers 168 to 197, and lines that touch
            // it are cut to end at 166.
            mark = QRect(box.right() - MoreMarkWidth - 1, box.bottom() - MoreMarkHeight - 1,
                         MoreMarkWidth, MoreMarkHeight);
            for (qsizetype k = firstOfBox; k < g.items.size(); ++k)
                if (g.items[k].rect.intersects(mark))
                    g.items[k].rect.setRight(mark.left() - 2);
        }
        // Added for each box, also when empty, so both lists keep the index of dayBoxes.
        g.hiddenItems.append(hidden);
        g.moreMarks.append(mark);
    }
}

void layoutWeek(ViewGeometry& g, const QList<DisplayItem>& items) {
    // Two columns of three boxes; the last box of the right column is shared
    // by the last two days of the week.
    const int w = g.size.width();
    const int h = g.size.height();
    const int half = w / 2;
    // Heights are differences of edges, so no pixel is lost: a height of 100 gives thirds of 33,
    // 33 and 34, and the shared one is split at 83 into 17 and 17. Days past the seventh get no
    // box.
    for (int d = 0; d < g.days.size() && d < 7; ++d) {
        QRect r;
        if (d < 3)
            r = QRect(0, h * d / 3, half, h * (d + 1) / 3 - h * d / 3);
        else if (d < 5)
            r = QRect(half, h * (d - 3) / 3, w - half, h * (d - 2) / 3 - h * (d - 3) / 3);
        else {
            const int top = h * 2 / 3;
            const int mid = top + (h - top) / 2;
            r = d == 5 ? QRect(half, top, w - half, mid - top)
                       : QRect(half, mid, w - half, h - mid);
        }
        g.dayBoxes.append(r);
    }
    layoutBoxes(g, items);
}

void layoutMonth(ViewGeometry& g, const QList<DisplayItem>& items) {
    const GeometryOptions& o = g.options;
    g.monthRows = static_cast<int>((g.days.size() + 6) / 7);
    const int w = g.size.width();
    const int top = o.headerHeight; // weekday names
    const int h = std::max(0, g.size.height() - top);
    // Weekend compression needs Saturday and Sunday as the last two columns.
    const bool compress = o.compressWeekend && g.days.size() >= 7 && g.days[5].dayOfWeek() == 6;
    const int columns = compress ? 6 : 7;
    for (int d = 0; d < g.days.size(); ++d) {
        const int row = d / 7;
        // Compressed, Saturday and Sunday both land in column 5 and share it one above the other;
        // a row from 20 to 119 is split at 69.
        const int col = std::min(d % 7, columns - 1);
        const int x0 = w * col / columns;
        const int x1 = w * (col + 1) / columns;
        int y0 = top + h * row / std::max(1, g.monthRows);
        int y1 = top + h * (row + 1) / std::max(1, g.monthRows);
        if (compress && d % 7 >= 5) {
            const int mid = (y0 + y1) / 2;
            if (d % 7 == 5)
                y1 = mid;
            else
                y0 = mid;
        }
        g.dayBoxes.append(QRect(x0, y0, x1 - x0, y1 - y0));
    }
    layoutBoxes(g, items);
}

} // namespace

QDateTime cellStartTime(const QDate& day, int minutes) {
    // QTime has no 24:00, so minute 1440 becomes 0:00 of the next day; 570 is 9:30 of the day
    // itself. Minutes outside the day are brought to its nearest end.
    const int clamped = std::clamp(minutes, 0, 1440);
    return wallClockTime(day.addDays(clamped / 1440), QTime(0, 0).addSecs((clamped % 1440) * 60));
}

int ViewGeometry::rowCount() const {
    const int scale = std::max(1, options.timeScaleMinutes);
    const int step = std::min(scale, 1440);
    const int all = (1440 + step - 1) / step; // the size of timeCellStarts(scale)
    const int last = std::clamp(options.lastMinute, 1, 1440);
    // Rounded up to include the row holding the last minute: at 30 minutes, closing at 18:00
    // (1080) gives 36 rows and at 18:10 gives 37. Counted from midnight, this is also the index
    // just past the last row shown.
    return std::min(all, (last + scale - 1) / scale);
}

int ViewGeometry::firstRow() const {
    const int scale = std::max(1, options.timeScaleMinutes);
    // Rounded down so that the opening minute is inside the row: 8:20 is minute 500, which at 30
    // minutes gives row 16, from 8:00.
    return std::clamp(options.firstMinute, 0, 1439) / scale;
}

QRect ViewGeometry::rowsArea() const {
    const int shown = std::max(0, rowCount() - options.scrollRow);
    QRect r = gridArea;
    r.setHeight(std::min(gridArea.height(), shown * options.rowHeight));
    return r;
}

QRect ViewGeometry::cellRect(int dayIndex, int row) const {
    // The index counts columns, so with resources it is the resource's first column plus the day.
    // A row above the scroll row gives a rectangle above the grid.
    if (dayIndex < 0 || dayIndex >= columns.size())
        return {};
    const DayColumn& c = columns[dayIndex];
    const int y = c.grid.top() + (row - options.scrollRow) * options.rowHeight;
    return QRect(c.grid.left(), y, c.grid.width(), options.rowHeight);
}

ViewGeometry computeGeometry(ViewType view, const QSize& size, const QList<QDate>& days,
                             const QList<DisplayItem>& items, const GeometryOptions& options) {
    ViewGeometry g;
    g.view = view;
    g.size = size;
    g.days = days;
    g.options = options;
    g.options.timeScaleMinutes = std::clamp(options.timeScaleMinutes, 1, 1440);
    // layoutBoxes steps down by this height and makes each line one pixel less, so it must not be
    // zero or negative.
    g.options.boxItemHeight = std::max(8, options.boxItemHeight);
    switch (view) {
    case ViewType::Day:
    case ViewType::WorkWeek:
        layoutTimeGrid(g, items);
        break;
    case ViewType::Week:
        layoutWeek(g, items);
        break;
    case ViewType::Month:
        layoutMonth(g, items);
        break;
    }
    if (options.rightToLeft)
        mirrorAll(g);
    return g;
}

HitInfo hitTest(const ViewGeometry& g, const QPoint& p) {
    HitInfo hit;
    // Appointments first, topmost (last laid out) first.
    for (qsizetype i = g.items.size() - 1; i >= 0; --i) {
        const ItemRect& r = g.items[i];
        if (!r.rect.contains(p))
            continue;
        if (!r.inBand && (g.view == ViewType::Day || g.view == ViewType::WorkWeek) &&
            !g.gridArea.contains(p))
            continue; // scrolled out of the grid
        hit.itemIndex = r.itemIndex;
        if (r.column < g.columns.size())
            hit.group = g.columns[r.column].group;
        hit.dayIndex = r.dayIndex;
        hit.date = g.days.value(r.dayIndex);
        hit.allDay = r.inBand;
        hit.code = HitEventBody;
        const bool timeGrid = g.view == ViewType::Day || g.view == ViewType::WorkWeek;
        if (timeGrid && !r.inBand) {
            // The outer four pixel rows of an appointment are its edges, 100 to 103 for one whose
            // top is at 100. A start or end beyond this day has no edge here; the start is tried
            // first, so it wins in a very low rectangle.
            if (p.y() <= r.rect.top() + 3 && !r.continuesBefore)
                hit.code = HitEventStartEdge;
            else if (p.y() >= r.rect.bottom() - 3 && !r.continuesAfter)
                hit.code = HitEventEndEdge;
        }
        break;
    }

    if (g.view == ViewType::Day || g.view == ViewType::WorkWeek) {
        if (hit.itemIndex < 0 && (g.timeScale.contains(p) || g.timeScale2.contains(p))) {
            hit.code = HitTimeScale;
            const int row =
                g.options.scrollRow + (p.y() - g.gridArea.top()) / std::max(1, g.options.rowHeight);
            if (!g.days.isEmpty())
                hit.cellStart = cellStartTime(g.days.first(), g.rowMinutes(row));
            return hit;
        }
        for (int d = 0; d < g.columns.size(); ++d) {
            // The column under the point: its own width, from the headers
            // down (a resource's name spans its days; the day is the one
            // below the point).
            const DayColumn& c = g.columns[d];
            if (p.x() >= c.grid.left() && p.x() <= c.grid.right() && p.y() >= 0 &&
                p.y() <= c.grid.bottom()) {
                // The day, not the column: with five days, column 7 gives 2. This replaces the
                // appointment's first day, so a bar over several days reports the one under the
                // point.
                hit.dayIndex = static_cast<int>(g.days.indexOf(c.date));
                hit.group = c.group;
                hit.date = c.date;
                if (c.grid.contains(p)) {
                    const int row = g.options.scrollRow +
                                    (p.y() - c.grid.top()) / std::max(1, g.options.rowHeight);
                    if (row >= g.rowCount())
                        return hit; // below the closing time: no cell
                    hit.cellStart = cellStartTime(c.date, g.rowMinutes(row));
                } else {
                    hit.allDay = true;
                    hit.cellStart = QDateTime(c.date, QTime(0, 0));
                }
                if (hit.itemIndex < 0)
                    hit.code = p.y() < c.band.top()   ? HitDayHeader
                               : p.y() < c.grid.top() ? HitAllDayBand
                                                      : HitTimeCell;
                return hit;
            }
        }
        return hit;
    }

    for (int d = 0; d < g.dayBoxes.size(); ++d) {
        const QRect box = g.dayBoxes[d];
        if (!box.contains(p))
            continue;
        if (g.moreMarks.value(d).contains(p)) { // drawn over the appointments
            // The mark hides what is under it, so an appointment found there is forgotten; the day
            // is filled in again below.
            hit = HitInfo();
            hit.code = HitDayBoxMore;
        }
        hit.dayIndex = d;
        hit.date = g.days.value(d);
        // A box has no hours: its cell is the whole day from 0:00, even when a timed appointment
        // was hit.
        hit.allDay = true;
        hit.cellStart = QDateTime(hit.date, QTime(0, 0));
        if (hit.itemIndex < 0 && hit.code != HitDayBoxMore)
            hit.code = p.y() < box.top() + g.options.boxHeaderHeight ? HitDayBoxHeader : HitDayBox;
        return hit;
    }
    if (hit.itemIndex < 0 && g.view == ViewType::Month && p.y() < g.options.headerHeight)
        hit.code = HitDayHeader;
    return hit;
}

} // namespace cadrelle::calendar
