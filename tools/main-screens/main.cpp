// Writes images of the main window on the demo practice (made in a temporary
// folder) at the sizes of the practice's screens, reached as a user reaches
// them, so that the calendar's look can be judged:
//   main-WxH-week.png    the work week, an appointment clicked (selected),
//                        the day's scroll bar and the date picker's months
//                        one below the other
//   main-WxH-month.png   the month, the days that hold more than their box
//                        with their "+N" mark
// for 1600x1000 and 1366x768, or for the sizes given as WxH. Run it under a
// virtual X server as large as the largest size:
//   xvfb-run -a -s "-screen 0 1600x1000x24" main-screens OUTPUT_FOLDER [WxH ...]
#include "mainwindow/frmMain.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/ui/RecordingUi.h"
#include "tools/make-demo/DemoPractice.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace cadrelle;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool save(QWidget* window, const QString& path) {
    settle();
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "main-screens: cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

void clickToolButton(mainwindow::frmMain& main, int index) {
    QWidget* button = main.ZentaToolbar1->buttonWidget(index);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: main-screens OUTPUT_FOLDER [WxH ...]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QList<QSize> sizes;
    for (int i = 2; i < argc; ++i) {
        const QStringList wh = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('x'));
        const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
        if (wh.size() != 2 || size.isEmpty()) {
            std::fprintf(stderr, "main-screens: not a size WxH: %s\n", argv[i]);
            return 2;
        }
        sizes.append(size);
    }
    if (sizes.isEmpty())
        sizes = {QSize(1600, 1000), QSize(1366, 768)};

    QTemporaryDir home;
    const QString why = demo::makeDemoPractice(home.path());
    if (!why.isEmpty()) {
        std::fprintf(stderr, "main-screens: %s\n", why.toUtf8().constData());
        return 1;
    }
    qputenv("CADRELLE_HOME", home.path().toUtf8());
    ui::RecordingUi quiet; // no box may stop the pictures
    mainwindow::frmMain main;
    if (!main.Initialize(demo::demoCommandLine()) || !main.Load())
        return 1;
    main.show();
    bool allSaved = true;
    for (const QSize& size : sizes) {
        main.resize(size);
        const QString name = QStringLiteral("%1/main-%2x%3-").arg(out).arg(size.width()).arg(
            size.height());
        clickToolButton(main, 2); // the work week
        calendar::CalendarView& week = *main.CalendarControl->activeView();
        settle();
        if (!week.geometry().items.isEmpty()) {
            // The middle one of the appointments drawn, as a user would pick.
            const auto& items = week.geometry().items;
            const QPoint at = items.at(items.size() / 2).rect.center();
            QTest::mouseClick(&week, Qt::LeftButton, {}, at);
        }
        allSaved = save(&main, name + QStringLiteral("week.png")) && allSaved;
        clickToolButton(main, 4); // the month
        allSaved = save(&main, name + QStringLiteral("month.png")) && allSaved;
    }
    main.Unload();
    return allSaved ? 0 : 1;
}
