// The main window in this process, while another workstation holds its
// settings database, and the keys it sees before its controls.
#include "AgendaFixture.h"
#include "CalendarPoints.h"
#include "StorageFixture.h"

#include "foundation/ConfigStore.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::mainwindow::frmMain;
using cadrelle::testing::AgendaFolder;
namespace ct = cadrelle::testing;

namespace {

bool start(frmMain& w, const AgendaFolder& folder) {
    folder.useInThisProcess();
    return w.Initialize(AgendaFolder::commandLine("1")) && w.Load();
}

} // namespace

// Another workstation holds Config.mdb (BEGIN EXCLUSIVE) longer than the
// busy time-out: the window keeps answering, its cells keep the colours
// last read (a cell never read has none), the status bar says the settings
// are busy, and the colours read anew come back once the file is free.
TEST(PaintingUnderALock, TheWindowAnswersAndTheColoursComeBack) {
    AgendaFolder folder;
    ui::RecordingUi ui;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    auto rule = [](int colour) {
        foundation::ConfigDatabase().execute(
            QStringLiteral("UPDATE Regles SET TypeColor = %1").arg(colour));
    };
    foundation::ConfigDatabase().execute(
        "INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, JourNumero, Jour, Semaine, "
        "PraticienNumero, Praticien, TypeRV, TypeText, TypeColor) VALUES (#2000/01/01#, "
        "#2099/12/31#, #08:00:00#, #11:00:00#, 2, 'Lundi', 3, 1, 'Dr Martin', 0, 'Consultation', "
        "255)");
    calendar::CalendarControl& cal = *w.CalendarControl;
    w.resize(1400, 900);
    w.show();
    cal.setViewType(calendar::ViewType::WorkWeek);
    const QDate monday(2031, 3, 10);
    cal.activeView()->setAnchorDate(monday);
    cal.activeView()->scrollToTime(QTime(8, 0));
    QCoreApplication::processEvents();
    QWidget& view = *cal.activeView();
    auto pixelAt = [&](const QDate& day) {
        const QPoint at = ct::cellPoint(cal, QDateTime(day, QTime(9, 0)));
        return view.grab().toImage().pixelColor(at);
    };
    const QColor red(255, 0, 0), green(0, 255, 0);
    ASSERT_EQ(pixelAt(monday), red);
    const QColor noRule = pixelAt(monday.addDays(7));
    ASSERT_NE(noRule, red);
    rule(0x00FF00); // changed meanwhile; not read yet
    cal.activeView()->setAnchorDate(monday);
    {
        ct::LockHolder holder(folder.dataFolder() + "Config.mdb", ct::LockHolder::Mode::Exclusive,
                              8);
        ASSERT_TRUE(holder.holding());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(pixelAt(monday), red) << "the colour last read";
        EXPECT_LT(clock.elapsed(), 3000) << "a paint never waits for the lock";
        EXPECT_TRUE(w.lblSettingsBusy->isVisibleTo(&w));
        EXPECT_EQ(w.lblSettingsBusy->text(), QString::fromUtf8("Paramètres occupés"));
        cal.activeView()->setAnchorDate(monday.addDays(7));
        clock.restart();
        EXPECT_EQ(pixelAt(monday.addDays(7)), noRule) << "never read: no rule colour";
        EXPECT_LT(clock.elapsed(), 3000);
        cal.activeView()->setAnchorDate(monday);
        EXPECT_TRUE(holder.waitReleased(30000));
    }
    QElapsedTimer clock;
    clock.start();
    while (w.lblSettingsBusy->isVisibleTo(&w) && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(w.lblSettingsBusy->isVisibleTo(&w));
    EXPECT_EQ(pixelAt(monday), green) << "read again once the file is free";
    EXPECT_TRUE(ui.messages().empty());
    w.Unload();
}

// The cells' rule colours come from the rules kept in memory: a rule that
// another workstation changes shows at the 10-second refresh.
TEST(PaintingUnderALock, ARuleChangedByAnotherWorkstationShowsAtTheRefresh) {
    AgendaFolder folder;
    ui::RecordingUi ui;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    foundation::ConfigDatabase().execute(
        "INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, JourNumero, Jour, Semaine, "
        "PraticienNumero, Praticien, TypeRV, TypeText, TypeColor) VALUES (#2000/01/01#, "
        "#2099/12/31#, #08:00:00#, #11:00:00#, 2, 'Lundi', 3, 1, 'Dr Martin', 0, 'Consultation', "
        "255)");
    calendar::CalendarControl& cal = *w.CalendarControl;
    w.resize(1400, 900);
    w.show();
    cal.setViewType(calendar::ViewType::WorkWeek);
    const QDate monday(2031, 3, 10);
    cal.activeView()->setAnchorDate(monday);
    cal.activeView()->scrollToTime(QTime(8, 0));
    QCoreApplication::processEvents();
    QWidget& view = *cal.activeView();
    auto pixelAt = [&] {
        const QPoint at = ct::cellPoint(cal, QDateTime(monday, QTime(9, 0)));
        return view.grab().toImage().pixelColor(at);
    };
    ASSERT_EQ(pixelAt(), QColor(255, 0, 0));
    ASSERT_TRUE(ct::writeFromAnotherProcess(folder.dataFolder() + "Config.mdb",
                                            "UPDATE Regles SET TypeColor = 65280"));
    w.Timer1->start(50); // the refresh, sooner
    QElapsedTimer clock;
    clock.start();
    while (pixelAt() != QColor(0, 255, 0) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(pixelAt(), QColor(0, 255, 0));
    EXPECT_TRUE(ui.messages().empty());
    w.Unload();
}

// The window sees a key let go before the control that has it, once.
TEST(KeyPreview, TheWindowSeesKeysBeforeItsControls) {
    AgendaFolder folder;
    ui::RecordingUi ui;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    w.show();
    QStringList seen;
    QObject::connect(&w, &frmMain::KeyUp, [&](int key, int shift) {
        seen << QStringLiteral("window %1 %2").arg(key).arg(shift);
    });
    struct ControlSide : QObject {
        QStringList* seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyRelease)
                *seen << QStringLiteral("control");
            return false;
        }
    } control;
    control.seen = &seen;
    QWidget* view = w.CalendarControl->activeView();
    view->installEventFilter(&control);
    QKeyEvent f2(QEvent::KeyRelease, Qt::Key_F2, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &f2);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("window %1 1").arg(Qt::Key_F2));
    EXPECT_EQ(seen.filter("window").size(), 1);
    EXPECT_TRUE(seen.contains("control"));
    // A key that a label does not take goes on to its parents: still once.
    seen.clear();
    QKeyEvent a(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(w.lblNom, &a);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("window %1 6").arg(Qt::Key_A)}));
    w.Unload();
}
