// Repaint of a work week holding 300 appointments and 500 booking-rule cells,
// beside painting the same rectangles and texts with bare QPainter calls in
// the same run; and the switch from the day view to the month view on a
// store of 100,000 appointments, beside the first paint of a bare window.
// Prints "ratio paint-week/bare VALUE" and "ratio switch-view/bare-window VALUE".
//
// The bare window's first paint only means something on a real window
// system: run it under X (xvfb-run works). Without a display it falls back
// to the offscreen platform, where showing a window costs next to nothing
// and the second ratio is not meaningful.
#include "bench/common/BareWindow.h"
#include "bench/common/BenchReport.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarPainter.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/text/VbColor.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace cadrelle::calendar;

namespace {

const QDate kMonday(2026, 12, 14);
const QSize kSize(1400, 900);

QList<DisplayItem> appointments() {
    QList<DisplayItem> items;
    for (int i = 0; i < 300; ++i) {
        DisplayItem it;
        it.key = ItemKey::of(i);
        const int day = i % 5;
        const int slot = (i / 5) % 30; // 20-minute slots from 08:00
        it.start = QDateTime(kMonday.addDays(day), QTime(8, 0).addSecs(slot * 1200));
        it.end = it.start.addSecs(1200 + (i % 3) * 600);
        it.subject = QStringLiteral("PATIENT %1 (42 ans)").arg(i);
        it.location = QStringLiteral("Consultation");
        it.labelColor = cadrelle::text::vbRgb(255, 255, 200 - i % 50);
        items.append(it);
    }
    return items;
}

// The 500 cells a booking-rule table colours: a lookup per painted cell.
QHash<QDateTime, std::uint32_t> ruleCells() {
    QHash<QDateTime, std::uint32_t> cells;
    for (int i = 0; i < 500; ++i)
        cells.insert(QDateTime(kMonday.addDays(i % 5), QTime(0, 0).addSecs((i / 5) * 600 % 86400)),
                     cadrelle::text::vbRgb(200, 220, 255));
    return cells;
}

CalendarView* makeView() {
    static CalendarView* view = [] {
        auto* v = new CalendarView;
        v->resize(kSize);
        v->setAnchorDate(kMonday);
        v->setTimeScaleMinutes(10);
        v->setItems(appointments());
        v->scrollToTime(QTime(8, 0));
        static const auto cells = ruleCells();
        QObject::connect(v, &CalendarView::beforeDrawCell, [](CellDrawInfo& c) {
            const auto it = cells.constFind(c.begin);
            if (it != cells.constEnd())
                c.backgroundColor = *it;
        });
        return v;
    }();
    return view;
}

void PaintWeek(benchmark::State& state) {
    CalendarView* view = makeView();
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        CalendarPainter::paint(*view, p, QRect(QPoint(0, 0), kSize)); // as paintEvent does
    }
}

// The same cells and appointments as bare rectangles and texts.
void BarePaint(benchmark::State& state) {
    CalendarView* view = makeView();
    const ViewGeometry& g = view->geometry();
    const auto cells = ruleCells();
    const QList<DisplayItem>& items = view->laidOutItems();
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(QRect(QPoint(0, 0), kSize), Qt::white);
        for (int d = 0; d < g.columns.size(); ++d) {
            p.fillRect(g.columns[d].header, Qt::lightGray);
            p.drawText(g.columns[d].header, Qt::AlignCenter, QStringLiteral("lundi 14 décembre"));
            for (int row = g.options.scrollRow; row <= g.options.scrollRow + g.visibleRows; ++row) {
                const QRect r = g.cellRect(d, row);
                const QDateTime t(
                    g.columns[d].date,
                    QTime(0, 0).addSecs(qint64(row) * g.options.timeScaleMinutes * 60));
                const auto it = cells.constFind(t);
                p.fillRect(r, it != cells.constEnd() ? cadrelle::text::toQColor(*it)
                                                     : QColor(Qt::white));
                p.drawLine(r.topLeft(), r.topRight());
            }
        }
        for (int row = g.options.scrollRow; row <= g.options.scrollRow + g.visibleRows; ++row)
            p.drawText(QRect(0,
                             g.gridArea.top() + (row - g.options.scrollRow) * g.options.rowHeight,
                             50, 20),
                       Qt::AlignRight, QString::number(row));
        for (const ItemRect& ir : g.items) {
            p.fillRect(ir.rect, cadrelle::text::toQColor(items[ir.itemIndex].labelColor));
            p.drawRect(ir.rect);
            p.drawText(ir.rect, Qt::AlignLeft | Qt::AlignTop, items[ir.itemIndex].subject);
        }
    }
}

// A store of 100,000 appointments over eight years of work days.
QString bigStore() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Events.mdb"));
        SqliteStore store(p);
        QString error;
        if (!store.create(&error) || !store.open(&error) || !store.beginChange(&error))
            qFatal("%s", qPrintable(error));
        QRandomGenerator random(11);
        const QDate first = kMonday.addDays(-2920);
        for (int i = 0; i < 100000; ++i) {
            QDate day = first.addDays(random.bounded(2925));
            if (day.dayOfWeek() > 5)
                day = day.addDays(-2);
            auto e = CalendarEvent::create();
            e->Subject = QStringLiteral("PATIENT %1").arg(i);
            e->StartDateTime =
                QDateTime(day, QTime(8 + random.bounded(11), 15 * random.bounded(4)));
            e->EndDateTime = e->StartDateTime.addSecs(900);
            e->LabelID = random.bounded(18);
            if (!store.addEvent(*e, &error))
                qFatal("%s", qPrintable(error));
        }
        if (!store.commitChange(&error))
            qFatal("%s", qPrintable(error));
        store.close();
        return p;
    }();
    return path;
}

// A shown calendar window switched from the day view to the month view:
// the six weeks re-read from the store, laid out and painted.
void SwitchDayToMonth(benchmark::State& state) {
    CalendarControl control;
    control.resize(kSize);
    control.setDataProvider("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + bigStore() + "';");
    if (!control.dataProvider()->open())
        qFatal("cannot open the store");
    control.activeView()->setAnchorDate(kMonday.addDays(2));
    control.show();
    QTest::qWait(500); // the user looks at the window a moment before switching
    for (auto _ : state) {
        state.PauseTiming();
        control.setViewType(ViewType::Day);
        control.activeView()->repaint();
        state.ResumeTiming();
        control.setViewType(ViewType::Month);
        control.activeView()->repaint(); // paints at once
    }
}

void BareWindowFirstPaint(benchmark::State& state) {
    cadrelle::bench::bareWindowFirstPaint(state, kSize);
}

} // namespace

BENCHMARK(PaintWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchDayToMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWindowFirstPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("paint-week/bare", "PaintWeek", "BarePaint", 3);
    report.printRatio("switch-view/bare-window", "SwitchDayToMonth", "BareWindowFirstPaint", 3);
    return 0;
}
