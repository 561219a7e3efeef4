/*
 * Paints one calendar view into a painter, for the screen or for a page: paint() clears the clip,
 * then sends Day and WorkWeek to paintTimeGrid and the other views to paintBoxes. Both read
 * positions from the view's ViewGeometry and draw back to front: headers and cells first, then
 * appointments through drawItem, then marks and buttons on top. Colours come from the view's
 * palette, replaced in part by the theme object while paintTheme() is 4. On the way the helpers
 * raise notices whose handlers can change texts and cell colours, so a notice has to go out before
 * the value it may change is used.
 */
#include "CalendarPainter.h"

#include "CalendarView.h"
#include "Markup.h"

#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"

#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <cmath>

namespace cadrelle::calendar {

namespace {

// Day and month names are French whatever the system locale is. The locale is built once, on the
// first call, and shared by later ones.
const QLocale& french() {
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

// A font `factor` times the size of `base`, whether its size is in points
// (screen) or in pixels (printing draws with pixel sizes).
QFont resized(const QFont& base, double factor) {
    // QFont reports a pixel size of -1 when its size was set in points, so a positive value tells
    // which unit to scale. A 12 pixel font at 0.85 gives 10.2, rounded to 10; the floors of 6
    // pixels and 5 points keep tiny fonts readable.
    QFont f = base;
    if (base.pixelSize() > 0)
        f.setPixelSize(std::max(6, static_cast<int>(std::lround(base.pixelSize() * factor))));
    else
        f.setPointSizeF(std::max(5.0, base.pointSizeF() * factor));
    return f;
}

// Colour of the bar at an appointment's left edge; a status other than 1, 2 or 3 gives white.
QColor busyColor(int status) {
    switch (status) {
    case 1:
        return QColor(160, 200, 255); // tentative
    case 2:
        return QColor(0, 90, 200); // busy
    case 3:
        return QColor(128, 0, 128); // out of office
    default:
        return QColor(255, 255, 255);
    }
}

// Two equal colours give a plain fill. Callers rely on this for a flat header: they pass the same
// colour twice, as for today. Otherwise the gradient runs from a at the top to b at the bottom.
void fillHeader(QPainter& p, const QRect& r, const QColor& a, const QColor& b) {
    if (a == b) {
        p.fillRect(r, a);
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(r, g);
}

// The standard icons as characters of a font (the font-glyph option):
// reminder, occurrence, exception, private.
QString iconGlyph(int id) {
    // An empty result means that the id has no glyph; drawIcon then draws nothing.
    switch (id) {
    case -1:
        return QStringLiteral("\u266A");
    case -2:
        return QStringLiteral("\u21BB");
    case -3:
        return QStringLiteral("\u21AF");
    case -5:
        return QStringLiteral("\u26B7");
    default:
        return {};
    }
}

// The standard icons, drawn as small pictures or as font glyphs; custom
// images replace them.
void drawIcon(QPainter& p, const QRect& r, int id, const ThemeObject* theme, bool glyphs) {
    // A custom image wins over both built-in forms, also for the standard negative ids, so this
    // test has to come first.
    if (theme && theme->customIcons.contains(id)) {
        p.drawImage(r, theme->customIcons.value(id));
        return;
    }
    if (glyphs) {
        const QString glyph = iconGlyph(id);
        if (glyph.isEmpty())
            return;
        p.save();
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(std::max(6, r.height()));
        p.setFont(f);
        p.setPen(QColor(60, 60, 60));
        p.drawText(r, Qt::AlignCenter, glyph);
        p.restore();
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(60, 60, 60));
    pen.setWidthF(1.2);
    p.setPen(pen);
    // The inset keeps the 1.2 wide pen inside the icon: a 12 pixel square leaves a 9 by 9 drawing
    // area.
    const QRectF f = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    switch (id) {
    case -1: { // reminder: a bell
        QPainterPath bell;
        bell.moveTo(f.left(), f.bottom() - 2);
        bell.quadTo(f.left() + 2, f.top() + 2, f.center().x(), f.top());
        bell.quadTo(f.right() - 2, f.top() + 2, f.right(), f.bottom() - 2);
        bell.closeSubpath();
        p.setBrush(QColor(255, 220, 100));
        p.drawPath(bell);
        p.drawEllipse(QPointF(f.center().x(), f.bottom() - 1), 1.2, 1.2);
        break;
    }
    case -2: // occurrence: a circular arrow
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 30 degrees and sweeps 300, which leaves a 60 degree gap on the right
        // where the arrow stroke goes.
        p.drawArc(f, 30 * 16, 300 * 16);
        p.drawLine(QPointF(f.right(), f.top() + 2), QPointF(f.right() - 3, f.top() + 3));
        break;
    case -3: // exception: the arrow crossed
        p.setBrush(Qt::NoBrush);
        p.drawArc(f, 30 * 16, 300 * 16);
        p.setPen(QPen(QColor(200, 0, 0), 1.4));
        p.drawLine(f.topLeft(), f.bottomRight());
        break;
    case -5: // private: a key
        p.setBrush(QColor(230, 190, 60));
        p.drawEllipse(QRectF(f.left(), f.top(), f.width() / 2, f.height() / 2));
        p.drawLine(f.center(), f.bottomRight());
        p.drawLine(QPointF(f.right() - 2, f.bottom() - 2), QPointF(f.right(), f.bottom() - 4));
        break;
    default: // custom ids without an image draw nothing
        break;
    }
    p.restore();
}

// Offers one text to the program and returns what it leaves there. Without the code's bit in
// itemTextFlags no notice is raised and the proposal comes back unchanged, which spares a call per
// text on each paint. The handler edits req.text in place, so the signal has to be delivered
// before emit returns.
QString itemText(CalendarView& v, int code, const QString& proposed, const ItemKey& key,
                 const QDate& day, qint64 value = 0) {
    if (!(v.itemTextFlags & code))
        return proposed;
    ItemTextRequest req;
    req.code = code;
    req.text = proposed;
    req.key = key;
    req.day = day;
    req.value = value;
    emit v.itemTextRequested(req);
    return req.text;
}

// A day header: the whole text may be asked for, and its parts (day of the
// month, weekday, year) too; asked parts make the header from the parts.
QString headerText(CalendarView& v, int kind, const QDate& date, const QString& proposed) {
    // The kind indexes both tables: 0 for the day views, 1 for the week view, 2 for the month
    // view.
    static const int whole[3] = {ItemTextDayHeader, ItemTextWeekViewHeader, ItemTextMonthDayHeader};
    static const int parts[3][3] = {
        {ItemTextDayNumberDay, ItemTextWeekdayDay, ItemTextYearDay},
        {ItemTextDayNumberWeek, ItemTextWeekdayWeek, ItemTextYearWeek},
        {ItemTextDayNumberMonth, ItemTextWeekdayMonth, ItemTextYearMonth}};
    const int* p = parts[kind];
    // One requested part is enough to drop the proposed text and build the header from all its
    // parts; parts that were not asked for keep the calendar's own value. 5 March 2024 becomes
    // "mardi 5 mars 2024", and that text is then offered as a whole if the whole-header flag is
    // set too.
    if (v.itemTextFlags & (p[0] | p[1] | p[2])) {
        const QString day = itemText(v, p[0], QString::number(date.day()), {}, date);
        const QString weekday =
            itemText(v, p[1], french().dayName(date.dayOfWeek(), QLocale::LongFormat), {}, date);
        const QString year = itemText(v, p[2], QString::number(date.year()), {}, date);
        return itemText(
            v, whole[kind],
            weekday + u' ' + day + u' ' + french().monthName(date.month()) + u' ' + year, {}, date);
    }
    return itemText(v, whole[kind], proposed, {}, date);
}

// Raises the notice only if its bit is set and the view has a theme object. Callers raise it
// before they read the theme's colours for that part, so that a handler which changes them there
// affects the part about to be drawn.
void beforeDraw(CalendarView& v, int kind, const QVariantMap& parameter) {
    if ((v.beforeDrawFlags & kind) && v.themeObject())
        emit v.beforeDrawThemePart(kind, parameter);
}

// The first of the formats whose text fits the width (the last one if none).
QString fittingDate(QPainter& p, const QDate& date, const QStringList& formats, int width) {
    // Formats must be listed from the longest to the shortest. When none fits, the loop ends with
    // the last text still held, so callers elide it or let it be cut.
    QString text;
    for (const QString& f : formats) {
        text = french().toString(date, f);
        if (p.fontMetrics().horizontalAdvance(text) <= width)
            break;
    }
    return text;
}

// A small clock face showing a time.
void drawClock(QPainter& p, const QRect& r, const QTime& t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawEllipse(f);
    const QPointF c = f.center();
    const double rad = f.width() / 2;
    // The hour hand moves on with the minutes: 15:30 gives (3 + 0.5) * 30 = 105 degrees, while the
    // minute hand stands at 30 * 6 = 180.
    const double hourAngle = ((t.hour() % 12) + t.minute() / 60.0) * 30.0;
    const double minuteAngle = t.minute() * 6.0;
    auto hand = [&](double degrees, double length) {
        // Angles are counted clockwise from twelve, but cosine and sine start at three o'clock,
        // hence the 90 degrees taken off. Since y grows downwards, a growing angle already turns
        // clockwise.
        const double a = (degrees - 90.0) * M_PI / 180.0;
        p.drawLine(c, c + QPointF(std::cos(a) * rad * length, std::sin(a) * rad * length));
    };
    hand(hourAngle, 0.5);
    hand(minuteAngle, 0.8);
    p.restore();
}

// A small rounded face: the day boxes' "more" marks, the previous and next
// appointment buttons (antialiasing stays on).
void drawButtonFace(QPainter& p, const QRect& r, const QColor& border, const QColor& fill) {
    // The painter keeps the pen, brush and antialiasing set here, so callers wrap the call in save
    // and restore.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(border);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// The colour of a selected appointment: plainly not its label's.
const QColor SelectedItem(0, 110, 210);

// Mostly the selection colour, so that it stands apart from every label
// colour of the practice (light blues included), yet dark text stays legible.
QColor selectedFill(const QColor& label) {
    // A white label gives (102, 168, 228): 255 * 40 / 100 = 102 from the label, plus 0, 66 and 126
    // from the selection colour. The weights add up to 100, so no channel can pass 255.
    return QColor((label.red() * 40 + SelectedItem.red() * 60) / 100,
                  (label.green() * 40 + SelectedItem.green() * 60) / 100,
                  (label.blue() * 40 + SelectedItem.blue() * 60) / 100);
}

// Draws one appointment, back to front: fill, border, selection frame, icons, text. boxLine is
// true for the week and month boxes and false for the time grid; together with ir.inBand it
// decides between a filled bar and a bare line of text. The icons go before the text because they
// fix where the text must end.
void drawItem(CalendarView& v, QPainter& p, const Palette& pal, const ItemRect& ir, bool boxLine) {
    const DisplayItem& it = v.laidOutItems()[ir.itemIndex];
    const QRect r = ir.rect;
    p.save();
    // Intersecting keeps the clip that paintTimeGrid set to the visible rows; replacing it would
    // let a scrolled appointment draw over the headers.
    p.setClipRect(r.adjusted(0, 0, 1, 1), Qt::IntersectClip);
    const bool selected = it.key == v.selectedItem();
    const QColor label = text::toQColor(it.labelColor);
    // A plain line in a week or month box shows no label colour and no border; it gets a fill only
    // when selected, tinted from the work cell colour instead of the label.
    if (boxLine && !ir.inBand) {
        if (selected)
            p.fillRect(r, selectedFill(pal.workCell));
    } else {
        p.fillRect(r, selected ? selectedFill(label) : label);
        // busy-status bar on the left
        if (!boxLine) {
            const QRect bar(r.left(), r.top(), 5, r.height());
            p.fillRect(bar, busyColor(it.busyStatus));
            p.setPen(pal.itemBorder);
            p.drawLine(bar.topRight(), bar.bottomRight());
        }
        p.setPen(pal.itemBorder);
        p.setBrush(Qt::NoBrush);
        // A one pixel outline drawn by drawRect reaches one pixel past the given width and height,
        // so the rectangle is shrunk to keep the border inside the item.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (selected) {
        // The pen is 2 wide and centred on its path, so an inset of 1 makes the frame fill the
        // outer edge of the item without being clipped.
        p.setPen(QPen(SelectedItem, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    }

    // icons: the calendar's own, then the custom ones
    QList<int> icons;
    // Icons are placed from right to left in list order, so when room runs out the first ones
    // survive: private, reminder, recurrence, then the custom ones. An id already in the list is
    // not added twice.
    if (it.isPrivate)
        icons.append(-5);
    if (it.hasReminder)
        icons.append(-1);
    if (it.recurrenceState == 2)
        icons.append(-2);
    if (it.recurrenceState == 3)
        icons.append(-3);
    for (int id : it.icons)
        if (!icons.contains(id))
            icons.append(id);
    // Each icon takes 12 pixels plus a gap of 2, and the row stops before it comes within 20
    // pixels of the left edge. For an item from x 0 to 59, icons start at 44 and 30; a third would
    // start at 16 and is left out. iconRight ends at 28 and becomes the right limit of the text.
    int iconRight = r.right() - 3;
    for (int id : icons) {
        const QRect ir2(iconRight - 12, r.top() + 3, 12, 12);
        if (ir2.left() < r.left() + 20)
            break;
        drawIcon(p, ir2, id, v.themeObject().get(), v.useFontGlyphs);
        iconRight -= 14;
    }

    // An item without a day index passes a null date to the text notices.
    const QDate day = ir.dayIndex >= 0 ? v.geometry().days.value(ir.dayIndex) : QDate();
    QString subject = itemText(v, ItemTextSubject, it.subject, it.key, day);
    // The location is added after the notice, so it also follows a subject that the handler
    // replaced.
    QString line = subject;
    if (!it.location.isEmpty())
        line += QStringLiteral(" (") + it.location + QStringLiteral(")");
    if (!boxLine && !ir.inBand) {
        // Further lines that the owner may supply: the schedule and the body.
        for (const auto& [code, proposed] : {std::pair{int(ItemTextScheduleId), QString()},
                                             std::pair{int(ItemTextBody), QString()}}) {
            const QString extra = itemText(v, code, proposed, it.key, day);
            if (!extra.isEmpty())
                line += u'\n' + extra;
        }
    }
    // The markup is asked for on each item while markup is enabled, but it replaces the text only
    // for appointments in the time grid, further down.
    const QString markup =
        v.markupEnabled ? itemText(v, ItemTextMarkup, it.markup, it.key, day) : QString();
    // Text keeps an inset from the border (and from the busy-status bar).
    int textLeft = r.left() + (boxLine ? 4 : 9);
    if (boxLine) {
        // Times in the week and month views: the start unless the item runs
        // on from another day, the end when asked, as text or as clocks.
        const bool month = v.geometry().view == ViewType::Month;
        // An always-show bit is enough by itself to show a time on every piece of an appointment.
        // The plain end option shows the end only on the piece where the appointment really ends:
        // over two pieces with no bits set, the first shows the start and the last shows the end.
        const int always = v.options.alwaysShowTimes;
        const bool asClock = month ? v.options.monthShowTimeAsClock : v.options.weekShowTimeAsClock;
        const bool showStart =
            !it.allDay && (!ir.continuesBefore ||
                           (always & (month ? AlwaysShowMonthStart : AlwaysShowWeekStart)));
        const bool showEnd =
            !it.allDay &&
            ((month ? v.options.monthShowEndTime : v.options.weekShowEndTime) ||
             (always & (month ? AlwaysShowMonthEnd : AlwaysShowWeekEnd))) &&
            (!ir.continuesAfter || (always & (month ? AlwaysShowMonthEnd : AlwaysShowWeekEnd)));
        QList<QTime> times;
        if (showStart)
            times.append(it.start.time());
        if (showEnd)
            times.append(it.end.time());
        if (asClock) {
            // A clock is at most 12 pixels wide and keeps one pixel free above and below in a
            // lower line. Every clock drawn moves textLeft, so the text starts after the last one.
            const int size = std::min(12, r.height() - 2);
            for (const QTime& t : times) {
                drawClock(p, QRect(textLeft, r.top() + (r.height() - size) / 2, size, size), t);
                textLeft += size + 2;
            }
        } else {
            QStringList parts;
            for (const QTime& t : times)
                parts.append(text::formatTime(t).left(5));
            if (!parts.isEmpty())
                line = parts.join(QStringLiteral(" ")) + QStringLiteral(" ") + line;
        }
    }
    p.setPen(pal.itemText);
    const int left = textLeft;
    // A box too short for the inset and a line of text centres its line.
    const int fontHeight = p.fontMetrics().height();
    // With a font 15 pixels high, a box under 21 counts as short: it gets an inset of 1 and
    // centred text. At 21 the inset of 3 on both sides still leaves exactly one line of 15.
    const bool shortBox = ir.inBand || boxLine || r.height() < fontHeight + 6;
    const int inset = shortBox ? 1 : 3;
    // The width is held at zero or more, since in a narrow item the icons may end left of where
    // the text begins.
    const QRect textRect(left, r.top() + inset, std::max(0, iconRight - left),
                         r.height() - 2 * inset);
    if (!markup.isEmpty() && !boxLine && !ir.inBand) {
        // The markup gets the stored subject, body and location, not the texts that handlers
        // supplied above. The document draws from its own origin, so the painter is moved to the
        // text's corner; the restore at the end undoes the move.
        QTextDocument doc;
        doc.setDefaultFont(p.font());
        doc.setHtml(markupToHtml(markup, {it.subject, it.body, it.location}));
        doc.setTextWidth(textRect.width());
        p.translate(textRect.topLeft());
        doc.drawContents(&p, QRectF(0, 0, textRect.width(), textRect.height()));
    } else {
        // One line, cut with an ellipsis, unless the item is tall enough to wrap.
        const bool oneLine = shortBox || textRect.height() < 2 * fontHeight;
        // Laid out once, drawn from the view's cache on later paints.
        if (oneLine)
            v.textLayouts().drawText(p, textRect,
                                     Qt::AlignLeft | (shortBox ? Qt::AlignVCenter : Qt::AlignTop),
                                     line, true);
        else
            v.textLayouts().drawText(p, textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                     line);
    }
    p.restore();
}

// Draws one hour column beside the grid. scaleIndex, 1 or 2, only tells the notice which scale is
// meant; offsetMinutes shifts the labels and leaves the rows in place, so both scales line up with
// the same cells.
void paintTimeScale(CalendarView& v, QPainter& p, const Palette& pal, const QRect& area,
                    int scaleIndex, int offsetMinutes, const QString& caption) {
    const ViewGeometry& g = v.geometry();
    const int scale = g.options.timeScaleMinutes;
    const ThemeObject* theme = v.paintTheme() == 4 ? v.themeObject().get() : nullptr;
    beforeDraw(v, DrawTimeScale, {{QStringLiteral("Value"), scaleIndex}});
    const QColor bg = theme ? vb(theme->TimeScale.color) : pal.scaleBackground;
    // The fill starts at y 0, not at area.top(), because the caption is drawn in the space above
    // the rows.
    p.fillRect(QRect(area.left(), 0, area.width(), area.bottom() + 1), bg);
    // caption over the scale, in the header and band rows
    beforeDraw(v, DrawTimeScaleCaption, {});
    p.setPen(theme ? vb(theme->TimeScale.Caption.color) : pal.scaleText);
    const QFont small = resized(p.font(), 0.85);
    p.save();
    p.setFont(theme ? theme->TimeScale.Caption.font : small);
    p.drawText(QRect(area.left() + 2, 0, area.width() - 4, area.top()),
               Qt::AlignLeft | Qt::AlignBottom, caption);
    p.restore();

    // Row `last` is included, so one row more than visibleRows is drawn when there is one; this
    // fills a row that shows only in part at the bottom.
    const int first = g.options.scrollRow;
    const int last = std::min(g.rowCount() - 1, first + g.visibleRows);
    for (int row = first; row <= last; ++row) {
        const int minutesRaw = row * scale + offsetMinutes;
        // The remainder of a negative number is negative in C++, so a day is added before the
        // second remainder. An offset of -60 turns row 0 into 1380, shown as 23:00; 1500 wraps to
        // 60, shown as 1:00.
        const int minutes = ((minutesRaw % 1440) + 1440) % 1440;
        beforeDraw(v, DrawTimeScaleCell,
                   {{QStringLiteral("Index"), row}, {QStringLiteral("Minutes"), minutes}});
        const int y = area.top() + (row - first) * g.options.rowHeight;
        const QColor lineColor = theme ? vb(theme->TimeScale.LineColor) : pal.scaleLine;
        // Rows of an hour or longer get the full line even when the offset puts them off the full
        // hour.
        const bool hourRow = minutes % 60 == 0 || scale >= 60;
        p.setPen(lineColor);
        if (hourRow)
            p.drawLine(area.left() + 4, y, area.right() - 4, y);
        else
            p.drawLine(area.right() - area.width() / 3, y, area.right() - 4, y);
        const bool showMin =
            theme ? theme->TimeScale.showMinutes || v.showMinutes() : v.showMinutes();
        const int h = minutes / 60;
        const int m = minutes % 60;
        p.setPen(theme ? vb(theme->TimeScale.textA.color) : pal.scaleText);
        // Below an hour per row, a full hour shows large digits with a small "00" beside them, and
        // the other rows show their minutes if wanted. From an hour per row on, each row has a
        // complete label such as 08:00.
        if (scale < 60) {
            if (m == 0) {
                QFont big = resized(p.font(), 1.35);
                if (theme)
                    big.setBold(theme->TimeScale.textA.font.bold());
                p.save();
                p.setFont(big);
                // The hour digits may run two rows down, as they are larger than a row's own text.
                // In a column 50 wide they take the left 30 pixels, and the "00" starts at 31 with
                // a width of 18.
                const QRect hourRect(area.left(), y, area.width() * 3 / 5, g.options.rowHeight * 2);
                p.drawText(hourRect, Qt::AlignRight | Qt::AlignTop, QString::number(h));
                p.restore();
                p.save();
                p.setFont(small);
                p.setPen(theme ? vb(theme->TimeScale.textB.color) : pal.scaleText);
                p.drawText(QRect(area.left() + area.width() * 3 / 5 + 1, y + 1,
                                 area.width() * 2 / 5 - 2, g.options.rowHeight),
                           Qt::AlignLeft | Qt::AlignTop, QStringLiteral("00"));
                p.restore();
            } else if (showMin) {
                p.save();
                p.setFont(small);
                p.setPen(theme ? vb(theme->TimeScale.textB.color) : pal.scaleText);
                p.drawText(QRect(area.left(), y, area.width() - 4, g.options.rowHeight),
                           Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%02d", m));
                p.restore();
            }
        } else {
            p.drawText(QRect(area.left(), y, area.width() - 4, g.options.rowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%02d:%02d", h, m));
        }
        // The proposal is empty, so an extra text appears only if a handler supplies one. The
        // notice's value is the minute of the day after the offset, as labelled.
        const QString extra = itemText(v, ItemTextTimeScaleCell, QString(), {}, QDate(), minutes);
        if (!extra.isEmpty()) {
            p.save();
            p.setFont(small);
            p.drawText(QRect(area.left(), y, area.width() - 2, g.options.rowHeight),
                       Qt::AlignLeft | Qt::AlignBottom, extra);
            p.restore();
        }
    }
    p.setPen(pal.scaleLine);
    p.drawLine(area.right(), 0, area.right(), area.bottom());
}

// Draws the day columns, then the appointments, the two navigation buttons, the time scales and
// the current-time mark. This order matters, as later parts cover earlier ones.
void paintTimeGrid(CalendarView& v, QPainter& p, const Palette& pal, const QRect& clip) {
    const ViewGeometry& g = v.geometry();
    const ThemeObject* theme = v.paintTheme() == 4 ? v.themeObject().get() : nullptr;
    const QDate today = v.currentTime().date();
    const Selection sel = v.selection();
    const int scale = g.options.timeScaleMinutes;
    const int mask = v.viewRange().workWeekMask;
    const int rowCount = g.rowCount();

    for (int d = 0; d < g.columns.size(); ++d) {
        const DayColumn& c = g.columns[d];
        // The group name's rectangle counts in the test, so that a clip touching only the name
        // still repaints it.
        if (!c.dayHeader.united(c.header).united(c.grid).intersects(clip))
            continue;
        // The name is drawn once, at the first column of its group, so the columns of a group have
        // to be adjacent.
        if (!c.groupName.isEmpty() && (d == 0 || g.columns[d - 1].group != c.group)) {
            // The resource's name above its days.
            fillHeader(p, c.dayHeader, pal.headerBackground2, pal.headerBackground);
            p.setPen(pal.gridLine);
            p.drawRect(c.dayHeader.adjusted(0, 0, -1, -1));
            p.setPen(pal.headerText);
            p.drawText(
                c.dayHeader, Qt::AlignCenter,
                p.fontMetrics().elidedText(c.groupName, Qt::ElideRight, c.dayHeader.width() - 6));
        }
        // Without resource names the selection applies to all columns; with them it shows only in
        // the group where it was made, though other groups show the same dates.
        const bool inSelectedGroup = c.groupName.isEmpty() || sel.group == c.group;
        // header
        beforeDraw(v, DrawDayViewDay, {{QStringLiteral("Date"), c.date}});
        QColor h1 = pal.headerBackground, h2 = pal.headerBackground2;
        if (theme) {
            h1 = vb(theme->DayView.dayHeader.color1);
            h2 = theme->DayView.dayHeader.setting == 0 ? h1 : vb(theme->DayView.dayHeader.color2);
        }
        // Today's colour comes last and so replaces the theme's header colours as well.
        if (c.date == today)
            h1 = h2 = pal.todayHeader;
        fillHeader(p, c.header, h1, h2);
        p.setPen(pal.gridLine);
        p.drawRect(c.header.adjusted(0, 0, -1, -1));
        const QString header =
            headerText(v, 0, c.date,
                       fittingDate(p, c.date,
                                   {v.options.dayHeaderFormatLong, QStringLiteral("ddd d MMM"),
                                    QStringLiteral("d")},
                                   c.header.width() - 6));
        p.setPen(pal.headerText);
        p.drawText(c.header.adjusted(3, 0, -3, 0), Qt::AlignCenter,
                   p.fontMetrics().elidedText(header, Qt::ElideRight, c.header.width() - 6));
        // band
        p.fillRect(c.band, pal.bandBackground);
        // The end day is exclusive, but at least one day is marked: a selection that begins and
        // ends on the 5th is taken to run up to the 6th and colours the 5th alone.
        if (inSelectedGroup && sel.isValid() && sel.allDay && c.date >= sel.begin.date() &&
            c.date < std::max(sel.end.date(), sel.begin.date().addDays(1)))
            p.fillRect(c.band, pal.selection);
        p.setPen(pal.gridLine);
        p.drawLine(c.band.bottomLeft(), c.band.bottomRight());
        p.drawLine(c.band.topRight(), c.band.bottomRight());

        // cells
        const bool workDay = mask & dayBit(c.date);
        const int first = g.options.scrollRow;
        const int last = std::min(rowCount - 1, first + g.visibleRows);
        // A cell ends where the next begins: each time is made once.
        QDateTime next;
        int nextRow = -1;
        for (int row = first; row <= last; ++row) {
            const QRect cell = g.cellRect(d, row);
            if (!cell.intersects(clip))
                continue;
            const QTime t = QTime(0, 0).addSecs(qint64(row) * scale * 60);
            // The end of the previous cell is reused only if that cell was the row just before.
            // After rows skipped by the clip the numbers differ and the start is worked out
            // afresh; the initial -1 matches no row.
            const QDateTime begin = nextRow == row ? next : cellStartTime(c.date, row * scale);
            const QDateTime end = cellStartTime(c.date, row * scale + scale);
            next = end;
            nextRow = row + 1;
            // Rows shown only for an appointment outside the opening hours
            // are drawn as closed.
            const bool work =
                workDay && g.withinOpeningHours(row) && t >= v.workDayStart() && t < v.workDayEnd();
            beforeDraw(v, DrawDayViewCell,
                       {{QStringLiteral("Index"), row}, {QStringLiteral("WorkCell"), work}});
            QColor base = work ? pal.workCell : pal.nonWorkCell;
            if (theme)
                base = vb(work ? theme->DayView.workCellBackground
                               : theme->DayView.nonWorkCellBackground);
            CellDrawInfo info;
            info.begin = begin;
            info.end = end;
            info.workCell = work;
            info.selected = inSelectedGroup && sel.isValid() && !sel.allDay && begin >= sel.begin &&
                            begin < sel.end;
            if (info.selected)
                base = pal.selection;
            // The handler gets the final colour, with theme and selection already applied, and its
            // choice is the one painted. Only backgroundColor is read back; changes to the other
            // members have no effect here.
            info.backgroundColor = text::fromQColor(base);
            emit v.beforeDrawCell(info);
            p.fillRect(cell, vb(info.backgroundColor));
            const int minutes = row * scale;
            p.setPen(minutes % 60 == 0 ? pal.gridLine : pal.halfLine);
            p.drawLine(cell.topLeft(), cell.topRight());
        }
        p.setPen(pal.gridLine);
        p.drawLine(c.grid.topRight(), c.grid.bottomRight());
    }

    // appointments: band ones, then the grid's, clipped to the grid
    const QRect rowsClip = g.rowsArea().intersected(clip);
    for (const ItemRect& ir : g.items) {
        if (!ir.rect.intersects(clip))
            continue;
        if (ir.inBand) {
            drawItem(v, p, pal, ir, false);
        } else {
            p.save();
            p.setClipRect(rowsClip);
            drawItem(v, p, pal, ir, false);
            p.restore();
        }
    }

    // previous and next appointment buttons
    for (int direction : {-1, 1}) {
        // The view decides whether there is a button; a null rectangle means none in that
        // direction.
        const QRect b = v.adjacentAppointmentButton(direction);
        if (b.isNull() || !b.intersects(clip))
            continue;
        p.save();
        drawButtonFace(p, b, pal.gridLine, pal.headerBackground);
        const QPointF c = QRectF(b).center();
        QPolygonF arrow;
        // The sign mirrors the arrow: around x 100, direction -1 puts the tip at 96 and the base
        // at 103, pointing left, and 1 puts the tip at 104 and the base at 97.
        const double d = direction;
        arrow << QPointF(c.x() + 4 * d, c.y()) << QPointF(c.x() - 3 * d, c.y() - 6)
              << QPointF(c.x() - 3 * d, c.y() + 6);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.headerText);
        p.drawPolygon(arrow);
        p.restore();
    }

    // current time: in today's column when it is shown; on the time scale
    // too, or there alone when the mark is always shown; on paper only when
    // asked for.
    const QDateTime now = v.currentTime();
    const int mark = v.currentTimeMark;
    int markY = -1;
    bool scaleMark = false;
    // The printed bit has no effect by itself: it needs one of the other two. While the view is
    // being rendered, both conditions must hold.
    if ((mark & (CurrentTimeMarkToday | CurrentTimeMarkAlways)) &&
        (!v.isRendering() || (mark & CurrentTimeMarkPrinted))) {
        // 9:30 is minute 570, which at 30 minutes a row lies 19 rows from midnight. With 16 rows
        // scrolled away and rows of 20 pixels, the line falls 60 pixels below the top of the grid.
        // A time scrolled out of the rows leaves no mark at all, on the time scale either.
        const double minutes = now.time().hour() * 60 + now.time().minute();
        const int y =
            g.gridArea.top() + static_cast<int>(std::lround(
                                   (minutes / scale - g.options.scrollRow) * g.options.rowHeight));
        const QRect rows = g.rowsArea();
        if (y >= rows.top() && y <= rows.bottom()) {
            markY = y;
            scaleMark = (mark & CurrentTimeMarkAlways) != 0;
            p.setPen(QPen(pal.nowMarker, 2));
            for (const DayColumn& c : g.columns) {
                if (c.date != now.date())
                    continue;
                // With several resources, each one's column for today gets the line; a single such
                // column is enough to mark the time scale too.
                scaleMark = true;
                p.drawLine(c.grid.left(), y, c.grid.right(), y);
            }
        }
    }

    paintTimeScale(v, p, pal, g.timeScale, 1, 0, v.timeScaleCaption());
    // The scale's background is filled by paintTimeScale, so the mark on it has to wait until that
    // is done. The second scale gets none.
    if (scaleMark) {
        p.setPen(QPen(pal.nowMarker, 2));
        p.drawLine(g.timeScale.left() + 2, markY, g.timeScale.right(), markY);
    }
    if (!g.timeScale2.isNull())
        paintTimeScale(v, p, pal, g.timeScale2, 2, v.secondTimeScaleOffset(),
                       v.secondTimeScaleCaption());
}

// Draws the week and month views. g.days and g.dayBoxes share one index, and so do the marks for
// hidden appointments.
void paintBoxes(CalendarView& v, QPainter& p, const Palette& pal, const QRect& clip) {
    const ViewGeometry& g = v.geometry();
    const ThemeObject* theme = v.paintTheme() == 4 ? v.themeObject().get() : nullptr;
    const QDate today = v.currentTime().date();
    const bool month = g.view == ViewType::Month;
    const Selection sel = v.selection();
    const int anchorMonth = v.anchorDate().month();

    if (month) {
        // weekday names
        for (int col = 0; col < 7 && col < g.dayBoxes.size(); ++col) {
            beforeDraw(v, DrawMonthWeekDayHeader, {{QStringLiteral("Value"), col}});
            const QRect box = g.dayBoxes[col];
            const QRect r(box.left(), 0, box.width(), g.options.headerHeight);
            QColor c1 = pal.headerBackground, c2 = pal.headerBackground2;
            if (theme) {
                c1 = vb(theme->MonthView.weekDayHeader.color1);
                c2 = theme->MonthView.weekDayHeader.setting == 0
                         ? c1
                         : vb(theme->MonthView.weekDayHeader.color2);
            }
            fillHeader(p, r, c1, c2);
            p.setPen(pal.gridLine);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(pal.headerText);
            const QDate d = g.days[col];
            // Two neighbouring days whose boxes have the same left edge are stacked in one column,
            // so one header names both in short form.
            QString name = french().dayName(d.dayOfWeek(), QLocale::LongFormat);
            // A compressed weekend: one header for the two days.
            const bool shared = col + 1 < g.dayBoxes.size() && col + 1 < 7 &&
                                g.dayBoxes[col + 1].left() == box.left();
            if (shared)
                name = french().dayName(d.dayOfWeek(), QLocale::ShortFormat) +
                       QStringLiteral(" / ") +
                       french().dayName(g.days[col + 1].dayOfWeek(), QLocale::ShortFormat);
            p.drawText(r, Qt::AlignCenter, name);
            // The second day of a shared column already has its name in the header just drawn, so
            // it is passed over.
            if (shared)
                ++col;
        }
        for (int row = 0; row < g.monthRows; ++row)
            beforeDraw(v, DrawMonthWeekHeader, {{QStringLiteral("Value"), row}});
    }

    for (int d = 0; d < g.dayBoxes.size(); ++d) {
        const QRect box = g.dayBoxes[d];
        if (!box.intersects(clip))
            continue;
        const QDate date = g.days[d];
        if (month)
            beforeDraw(v, DrawMonthViewDay, {{QStringLiteral("Date"), date}});
        // Later choices win: the other-month shade first, then the theme's day colour, which
        // replaces that shade too, and the selection last.
        QColor bg = month && date.month() != anchorMonth ? pal.otherMonthDay : pal.workCell;
        if (theme && month)
            bg = vb(theme->MonthView.monthDayColor);
        if (sel.isValid() && date >= sel.begin.date() &&
            date < std::max(sel.end.date(), sel.begin.date().addDays(1)) &&
            (sel.allDay || month || g.view == ViewType::Week))
            bg = pal.selection;
        p.fillRect(box, bg);
        const QRect head(box.left(), box.top(), box.width(), g.options.boxHeaderHeight);
        QColor h1 = pal.boxHeader, h2 = pal.boxHeader;
        if (theme && month) {
            h1 = vb(theme->MonthView.monthDayHeader.color1);
            h2 = vb(theme->MonthView.monthDayHeader.color2);
        }
        if (date == today)
            h1 = h2 = pal.todayHeader;
        fillHeader(p, head, h1, h2);
        // In the month view the first of a month tries to show the month's name, full and then
        // short, before it falls back to the plain day format that the other days use.
        QString title;
        if (month)
            title = date.day() == 1 ? fittingDate(p, date,
                                                  {v.options.monthDayHeaderFormats[2],
                                                   v.options.monthDayHeaderFormats[1],
                                                   v.options.monthDayHeaderFormats[0]},
                                                  head.width() - 6)
                                    : fittingDate(p, date, {v.options.monthDayHeaderFormats[0]},
                                                  head.width() - 6);
        else
            title =
                fittingDate(p, date, {v.options.weekViewDayHeaderFormat, QStringLiteral("ddd d")},
                            head.width() - 6);
        title = headerText(v, month ? 2 : 1, date, title);
        p.setPen(pal.headerText);
        p.drawText(head.adjusted(3, 0, -3, 0),
                   month ? (Qt::AlignRight | Qt::AlignVCenter)
                         : (Qt::AlignRight | Qt::AlignVCenter),
                   title);
        p.setPen(pal.gridLine);
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    // Appointments wait until every box is painted, since the fill of a later box would wipe out
    // an item already drawn over it.
    for (const ItemRect& ir : g.items)
        if (ir.rect.intersects(clip))
            drawItem(v, p, pal, ir, true);
    // Days that hold more than they show say how many more.
    const QFont small = resized(p.font(), 0.85);
    // Days without a mark have an empty rectangle. The number counts the appointments left out,
    // not those of the whole day: three hidden ones read "+3".
    for (int d = 0; d < g.moreMarks.size(); ++d) {
        const QRect mark = g.moreMarks[d];
        if (mark.isEmpty() || !mark.intersects(clip))
            continue;
        p.save();
        drawButtonFace(p, mark, pal.itemBorder, pal.headerBackground);
        p.setFont(small);
        p.setPen(pal.headerText);
        p.drawText(mark, Qt::AlignCenter, QStringLiteral("+%1").arg(g.hiddenItems.value(d).size()));
        p.restore();
    }
}

} // namespace

// Entry point for a paint. The palette is taken once and handed to the helpers so that one paint
// uses the same colours throughout, and beginPaint comes before drawItem first draws through the
// text layout cache. The clip is filled first because the helpers skip parts outside it and may
// leave gaps between the boxes.
void CalendarPainter::paint(CalendarView& v, QPainter& p, const QRect& clip) {
    const Palette pal = v.palette();
    v.textLayouts().beginPaint();
    p.fillRect(clip, pal.background);
    if (v.geometry().view == ViewType::Day || v.geometry().view == ViewType::WorkWeek)
        paintTimeGrid(v, p, pal, clip);
    else
        paintBoxes(v, p, pal, clip);
}

} // namespace cadrelle::calendar
