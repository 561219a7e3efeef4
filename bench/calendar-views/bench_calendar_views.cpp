// Repaint of a work week holding 300 appointments and 500 booking-rule cells,
// beside painting the same rectangles and texts with bare QPainter calls in
// the same run: "ratio paint-week/bare VALUE" (goal: at most 1.5).
//
// On Events.mdb stores of a practice grown to 1,000 and 500,000 appointments
// (bench/common/EventStores.h), in a shown calendar window around the last
// booked day:
// - the switch from the day view to the month view on the 500,000 store,
//   laid out and painted, beside a forced repaint of that same window in the
//   month view: "ratio switch-view/repaint VALUE" (goal: at most 3);
// - the 10-second refresh after another process wrote to the store (the
//   re-read of the shown month and the paint that follows) at 500,000 over
//   at 1,000 appointments: "ratio refresh-growth VALUE" (goal: at most 1.5).
// Each of these two runs its sides in turn in one loop (bench/common/
// Interleaved.h), the ratio taken of their medians.
//
// Window measures only mean something on a real window system: run them
// under X (xvfb-run works). Without a display they fall back to the
// offscreen platform.
#include "bench/common/BenchReport.h"
#include "bench/common/EventStores.h"
#include "bench/common/Interleaved.h"
#include "bench/common/PaintWatch.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarPainter.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/text/ProcessMemory.h"
#include "platform/text/VbColor.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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

// A calendar window on a copy of the store of that many appointments,
// around the last booked day, its month read; one for each store, kept for
// the whole run.
struct ShownCalendar {
    CalendarControl* control = nullptr;
    QString store; // the copy's path
};

QHash<int, ShownCalendar>& calendars() {
    static QHash<int, ShownCalendar> shown;
    return shown;
}

// The window on the store of that many appointments, alone on the screen
// (the others hidden, so that none covers it) and painted.
ShownCalendar& onScreen(int appointments) {
    static QTemporaryDir dir;
    for (auto it = calendars().begin(); it != calendars().end(); ++it)
        if (it.key() != appointments)
            it->control->hide();
    ShownCalendar& s = calendars()[appointments];
    if (!s.control) {
        const QString folder = dir.filePath(QString::number(appointments));
        QDir().mkpath(folder);
        s.store = cadrelle::bench::copyOfEventStore(appointments, folder);
        s.control = new CalendarControl;
        s.control->resize(kSize);
        s.control->setDataProvider(cadrelle::bench::storeConnection(s.store));
        if (!s.control->dataProvider()->open())
            qFatal("cannot open the store: %s", qPrintable(s.control->dataProvider()->lastError()));
        s.control->setViewType(ViewType::WorkWeek);
        s.control->activeView()->setAnchorDate(cadrelle::bench::lastBookedDay());
    }
    if (!s.control->isVisible()) {
        const bool first = !s.control->testAttribute(Qt::WA_WState_ExplicitShowHide);
        cadrelle::bench::PaintWatch watch(s.control->activeView());
        s.control->show();
        if (!watch.waitForPaint())
            qFatal("the calendar was not painted");
        if (first)
            QTest::qWait(400); // the rest of the month is read a moment after the first paint
    }
    return s;
}

// Another workstation: a process that changes an appointment of the store
// each time it is asked (this program started with --store-writer).
class OtherWorkstation {
  public:
    OtherWorkstation(const QString& store, int eventId) : eventId_(eventId) {
        process_.start(QCoreApplication::applicationFilePath(), {"--store-writer", store});
        if (!process_.waitForStarted(10000))
            qFatal("the other workstation did not start");
    }
    ~OtherWorkstation() {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    void write() {
        ++writes_;
        process_.write(
            QStringLiteral("UPDATE Event SET Subject = 'PATIENT %1' WHERE EventID = %2\n")
                .arg(writes_)
                .arg(eventId_)
                .toUtf8());
        if (!process_.waitForReadyRead(30000) || process_.readLine().trimmed() != "done")
            qFatal("the other workstation could not write");
    }

  private:
    QProcess process_;
    int eventId_;
    int writes_ = 0;
};

// The writer's side: runs each line of its input on the store, one write
// each, and says "done".
int runStoreWriter(const QString& store) {
    try {
        cadrelle::jet::Database db = cadrelle::jet::Database::open(store);
        std::string line;
        while (std::getline(std::cin, line)) {
            db.execute(QString::fromStdString(line));
            std::cout << "done" << std::endl;
        }
    } catch (const std::exception& e) {
        std::cout << "failed " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

// A repaint of the shown view asked for, up to its paint. (Asking the
// control itself paints nothing: its views cover it; and a synchronous
// repaint() paints nothing while the window system has not taken the last
// frame yet.)
void repaintAndWait(CalendarControl& control) {
    cadrelle::bench::PaintWatch watch(control.activeView());
    control.activeView()->update();
    if (!watch.waitForPaint())
        qFatal("the calendar was not painted");
}

// A shown window switched from the day view to the month view, laid out
// and painted, and the floor: the same window in the month view repainted;
// in turn (medians in the counters).
void SwitchAndRepaintInTurn(benchmark::State& state) {
    CalendarControl& control = *onScreen(500000).control;
    cadrelle::bench::Interleaved times({"switch", "repaint"});
    for (auto _ : state) {
        control.setViewType(ViewType::Day);
        repaintAndWait(control);
        times.time(0, [&] {
            control.setViewType(ViewType::Month);
            repaintAndWait(control);
        });
        times.time(1, [&] { repaintAndWait(control); });
    }
    control.setViewType(ViewType::WorkWeek);
    times.report(state);
}

// The 10-second refresh (the re-read of the shown range and the repaint it
// asks for, up to the paint) after another workstation changed one of the
// shown appointments, on the window of 1,000 and of 500,000 appointments
// in turn (medians in the counters).
void RefreshesInTurn(benchmark::State& state) {
    const int sizes[] = {1000, 500000};
    std::vector<std::unique_ptr<OtherWorkstation>> others;
    for (int size : sizes) {
        const ShownCalendar& shown = onScreen(size);
        int shownId = 0;
        for (const CalendarEventPtr& e : shown.control->dataProvider()->events())
            if (e->RecurrenceState == RecurrenceNone)
                shownId = e->EventID;
        others.push_back(std::make_unique<OtherWorkstation>(shown.store, shownId));
    }
    cadrelle::bench::Interleaved times({"refresh-1000", "refresh-500000"});
    for (auto _ : state) {
        for (std::size_t i = 0; i < 2; ++i) {
            CalendarControl& control = *onScreen(sizes[i]).control;
            others[i]->write();
            times.time(i, [&] {
                cadrelle::bench::PaintWatch watch(control.activeView());
                control.populate();
                control.redrawControl();
                if (!watch.waitForPaint())
                    qFatal("the calendar was not painted");
            });
        }
    }
    times.report(state);
    state.counters["shown"] =
        static_cast<double>(onScreen(500000).control->dataProvider()->events().size());
}

} // namespace

BENCHMARK(PaintWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePaint)->Unit(benchmark::kMillisecond);
// Real time: most of a turn is spent waiting for the window system.
BENCHMARK(SwitchAndRepaintInTurn)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(RefreshesInTurn)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

int main(int argc, char** argv) {
    cadrelle::text::keepFreedMemoryForReuse(); // as the programs run
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (argc == 3 && std::strcmp(argv[1], "--store-writer") == 0) {
        QCoreApplication app(argc, argv);
        return runStoreWriter(QString::fromLocal8Bit(argv[2]));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("paint-week/bare", "PaintWeek", "BarePaint", 3);
    report.printCounterRatio("switch-view/repaint",
                             "SwitchAndRepaintInTurn/min_time:2.000/real_time", "switch", "repaint",
                             3);
    report.printCounterRatio("refresh-growth", "RefreshesInTurn/min_time:3.000/real_time",
                             "refresh-500000", "refresh-1000", 3);
    return 0;
}
