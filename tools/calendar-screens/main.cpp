// Writes screenshots of the calendar views with a realistic practice week:
// two practitioners, booking-rule colours and a lunch break, in each view
// and each paint theme, so that the look can be judged; a busy Thursday
// afternoon that the month view cannot show whole; the date picker in a
// narrow strip, a tall one and a wide one; and the month printed to PDF.
//
//   calendar-screens OUTPUT_FOLDER
#include "platform/calendar/views/CalendarPrinter.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/calendar/views/DatePicker.h"
#include "platform/text/VbColor.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace cadrelle::calendar;
using cadrelle::text::vbRgb;

namespace {

// Builds the items in three batches that share one running key, so keys are unique and follow the
// build order: 1 to 12 for the table, 13 for the absence, 14 to 20 for the Thursday patients. main
// selects an item by such a number, so a row inserted earlier changes which one it gets.
QList<DisplayItem> practiceWeek(const QDate& monday) {
    struct A {
        // day is an offset from the Monday passed in, so 0 is Monday and 4 is Friday; practitioner
        // serves only to choose the label colour.
        int day, h, m, minutes, practitioner;
        const char* subject;
        const char* reason;
        int busy;
        bool reminder, isPrivate;
        int recurrence;
    };
    // Some rows overlap: on Monday two start at 9:00, and on Wednesday 9:30-9:50, 9:40-10:00 and
    // 9:50-10:20 form a chain whose first and last only touch, so no more than two run at once.
    const A list[] = {
        {0, 8, 30, 20, 1, "DUPONT Jeanne (54 ans)", "Renouvellement", 1, true, false, 0},
        {0, 9, 0, 20, 1, "MARTIN Louis (8 ans)", "Vaccin", 0, false, false, 0},
        {0, 9, 0, 30, 2, "BERNARD Chloé (31 ans)", "Suivi grossesse", 1, false, false, 0},
        {0, 10, 0, 20, 1, "PETIT Hugo (42 ans)", "Certificat", 1, false, false, 0},
        {0, 14, 0, 60, 2, "Visite : LEROY Marcel", "Domicile", 2, false, false, 2},
        {1, 8, 0, 20, 2, "MOREAU Inès (3 ans)", "Pédiatrie", 1, true, false, 0},
        {1, 11, 0, 40, 1, "Réunion HAD", "", 2, false, true, 0},
        {2, 9, 30, 20, 1, "GARCIA Paul (67 ans)", "Tension", 1, false, false, 3},
        {2, 9, 40, 20, 2, "ROUX Emma (25 ans)", "", 1, false, false, 0},
        {2, 9, 50, 30, 1, "FOURNIER Léa (12 ans)", "Urgence", 1, false, false, 0},
        {3, 16, 0, 20, 1, "LAMBERT Jules (71 ans)", "Résultats", 1, true, false, 0},
        {4, 17, 30, 30, 2, "FAURE Manon (19 ans)", "Contraception", 1, false, false, 0},
    };
    QList<DisplayItem> items;
    int key = 1;
    for (const A& a : list) {
        DisplayItem it;
        it.key = ItemKey::of(key++);
        it.start = QDateTime(monday.addDays(a.day), QTime(a.h, a.m));
        it.end = it.start.addSecs(a.minutes * 60);
        it.subject = QString::fromUtf8(a.subject);
        it.location = QString::fromUtf8(a.reason);
        it.labelColor = a.practitioner == 1 ? vbRgb(255, 255, 192) : vbRgb(192, 224, 255);
        it.busyStatus = a.busy;
        it.hasReminder = a.reminder;
        it.isPrivate = a.isPrivate;
        it.recurrenceState = a.recurrence;
        items.append(it);
    }
    DisplayItem congress;
    congress.key = ItemKey::of(key++);
    congress.allDay = true;
    congress.start = QDateTime(monday.addDays(3), QTime(0, 0));
    // The end is midnight at the start of Saturday, so the span covers the whole of Thursday and
    // Friday.
    congress.end = QDateTime(monday.addDays(5), QTime(0, 0));
    congress.subject = QStringLiteral("Praticien 2 : Absent (congrès)");
    congress.labelColor = vbRgb(255, 255, 255);
    items.append(congress);
    // A busy Thursday afternoon of practitioner 1.
    const char* names[] = {"ROBIN", "GIRARD", "BONNET", "DUPUIS", "MERCIER", "BLANC", "GUERIN"};
    for (const char* name : names) {
        DisplayItem it;
        it.key = ItemKey::of(key++);
        // key has already been incremented by ItemKey::of(key++), so the first name sees 15, and
        // 15 % 7 = 1 gives 14:20. The next five follow every 20 minutes up to 16:00, and the last
        // sees 21 % 7 = 0 and lands on 14:00. Seven consecutive keys give seven different
        // remainders; an eighth name would share a slot.
        it.start = QDateTime(monday.addDays(3), QTime(14, 0)).addSecs(qint64(key % 7) * 1200);
        it.end = it.start.addSecs(1200);
        it.subject = QString::fromUtf8(name);
        it.location = QStringLiteral("Consultation");
        it.labelColor = vbRgb(255, 255, 192);
        it.busyStatus = 1;
        items.append(it);
    }
    return items;
}

// Booking-rule colours as the main window answers the cell notice: mornings
// of practitioner 1 in yellow, afternoons of practitioner 2 in blue, the
// lunch break in grey.
void colourCells(CellDrawInfo& c) {
    // A selected cell keeps the background it came with, so the selection stays visible over the
    // booking colours.
    if (c.selected)
        return;
    const QTime t = c.begin.time();
    const int weekday = c.begin.date().dayOfWeek();
    // The three ranges exclude their end and do not overlap, so at most one applies: 11:40 is
    // yellow, 12:00 grey, 14:00 blue. Lunch also covers Saturday, while the other two stop at
    // Friday.
    if (weekday != 7 && t >= QTime(12, 0) && t < QTime(14, 0))
        c.backgroundColor = vbRgb(198, 198, 198);
    if (weekday <= 5 && t >= QTime(8, 0) && t < QTime(12, 0))
        c.backgroundColor = vbRgb(255, 255, 224);
    if (weekday <= 5 && t >= QTime(14, 0) && t < QTime(19, 0))
        c.backgroundColor = vbRgb(224, 240, 255);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // This date must be a Monday: the offsets in practiceWeek count from it, and colourCells tests
    // the real day of the week.
    const QDate monday(2026, 12, 14);
    CalendarView view;
    view.resize(1100, 700);
    view.setAnchorDate(monday.addDays(2));
    // The current time is pinned to Wednesday 10:40, so the pictures do not change with the day
    // they are made.
    view.setNowForTesting(QDateTime(monday.addDays(2), QTime(10, 40)));
    view.setWorkDayHours(QTime(8, 0), QTime(19, 0));
    view.setTimeScaleMinutes(20);
    view.setItems(practiceWeek(monday));
    // One 20-minute step before the working day starts at 8:00.
    view.scrollToTime(QTime(7, 40));
    // Key 3 is the third row of the table, the 9:00 appointment of practitioner 2 on Monday.
    view.setSelectedItem(ItemKey::of(3));
    QObject::connect(&view, &CalendarView::beforeDrawCell, colourCells);
    auto theme = std::make_shared<ThemeObject>(ThemeObject::standard());
    view.setThemeObject(theme);

    const char* viewNames[] = {"day", "workweek", "week", "month"};
    for (int v = 0; v < 4; ++v) {
        // The index is also the ViewType value, so viewNames must stay in the order of that enum.
        view.setViewType(static_cast<ViewType>(v));
        for (int t = 0; t <= 4; ++t) {
            // This leaves eight images: five of the work week and one each of the day, week and
            // month.
            if (v != 1 && t != 3)
                continue; // every theme on the work week, every view on the default theme
            view.setPaintTheme(t);
            const QString file = QStringLiteral("%1/%2-theme%3.png").arg(out, viewNames[v]).arg(t);
            if (!view.grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }

    // The month, printed.
    view.setViewType(ViewType::Month);
    // Set again so that the print does not depend on where the loop above ended.
    view.setPaintTheme(3);
    PrintOptions print;
    print.headerCenter = QStringLiteral("Cabinet Demo");
    const QString pdf = out + QStringLiteral("/month-print.pdf");
    if (!CalendarPrinter::printToPdf(view, print, pdf)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pdf));
        return 1;
    }
    std::printf("%s\n", qPrintable(pdf));

    // The date picker beside the work week, in three shapes.
    view.setViewType(ViewType::WorkWeek);
    // Declared after the view whose address it is given, so it is destroyed first.
    DatePicker picker;
    picker.setTodayForTesting(monday.addDays(2));
    picker.attachToCalendar(&view);
    const QSize month = picker.monthSize();
    // Sizes derive from one month plus a margin, so they follow the font. With a month of 150 x
    // 140, narrow is 156 x 160, tall 156 x 700 and wide 316 x 290, room for two by two.
    const QSize shapes[] = {month + QSize(6, 20), QSize(month.width() + 6, 700),
                            QSize(month.width() * 2 + 16, month.height() * 2 + 10)};
    const char* shapeNames[] = {"narrow", "tall", "wide"};
    for (int i = 0; i < 3; ++i) {
        picker.resize(shapes[i]);
        const QString file = QStringLiteral("%1/datepicker-%2.png").arg(out, shapeNames[i]);
        if (!picker.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
