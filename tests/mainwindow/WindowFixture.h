#pragma once
// The main window shown on a temporary practice, with the helpers that
// reach it as a user does: menu items, menus opened, keys, clicks on an
// appointment or a time cell.

#include "AgendaFixture.h"

#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"
#include "tools/make-demo/DemoPractice.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace cadrelle::testing {

class Agenda {
  public:
    enum Start { Empty, OneAppointment, DemoPractice };

    // Empty: a fresh practice (AgendaFolder, agenda "Cabinet"); with one
    // appointment on the first shown day, 10:00-10:30, "DURAND Paul";
    // DemoPractice: the demo practice (agenda "Cabinet Demo") in a
    // temporary program folder.
    explicit Agenda(Start start = Empty) {
        if (start == DemoPractice) {
            EXPECT_EQ(demo::makeDemoPractice(demoHome.path()), QString());
            qputenv("CADRELLE_HOME", demoHome.path().toUtf8());
            settings::setUserSettingsFile(demoHome.file(QStringLiteral("user.ini")));
        } else {
            folder.useInThisProcess();
        }
        const QString commandLine = start == DemoPractice
                                        ? demo::demoCommandLine(1)
                                        : AgendaFolder::commandLine(QStringLiteral("1"));
        started = w.Initialize(commandLine) && w.Load();
        EXPECT_TRUE(started);
        if (start == OneAppointment) {
            auto* provider = w.CalendarControl->dataProvider();
            appointment = provider->createEvent();
            appointment->Subject = QStringLiteral("DURAND Paul");
            appointment->StartDateTime = QDateTime(firstDay(), QTime(10, 0));
            appointment->EndDateTime = QDateTime(firstDay(), QTime(10, 30));
            EXPECT_TRUE(provider->addEvent(appointment));
        }
        w.resize(1200, 800);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        view().scrollToTime(QTime(8, 0));
        QCoreApplication::processEvents();
    }
    ~Agenda() { w.Unload(); }

    AgendaFolder folder;
    TempFolder demoHome;
    ui::RecordingUi ui;
    mainwindow::frmMain w;
    bool started = false;
    calendar::CalendarEventPtr appointment;

    calendar::CalendarView& view() { return *w.CalendarControl->activeView(); }
    QDate firstDay() { return view().shownDays().value(0); }
    QAction* item(const char* name, int index = 0) {
        QAction* a = w.menuItem(QString::fromLatin1(name), index);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Opens a menu as the user does, then closes it.
    void open(const char* menuName) {
        QMenu* m = w.menu(QString::fromLatin1(menuName));
        ASSERT_NE(m, nullptr);
        m->popup(w.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        m->hide();
    }
    QStringList checkedThemes() {
        QStringList out;
        for (QAction* a : w.menu(QStringLiteral("mnuThemes"))->actions())
            if (a->isChecked())
                out.append(a->objectName());
        return out;
    }
    // The appointments of the shown days, read again from the store.
    QList<calendar::CalendarEventPtr> events() {
        w.CalendarControl->populate();
        return w.CalendarControl->dataProvider()->events();
    }
    int countEvents() { return static_cast<int>(events().size()); }
    // Clicks the centre of the first laid-out appointment.
    void clickAppointment() {
        const auto& items = view().geometry().items;
        ASSERT_FALSE(items.isEmpty());
        QTest::mouseClick(&view(), Qt::LeftButton, {}, items.first().rect.center());
        QCoreApplication::processEvents();
    }
    // The centre of the first shown day's time cell at that time.
    QPoint cellCentre(const QTime& time) {
        const auto& g = view().geometry();
        EXPECT_FALSE(g.columns.isEmpty());
        const QRect grid = g.columns.value(0).grid;
        const int rowsFromTop =
            (time.hour() * 60 + time.minute()) / view().timeScaleMinutes() - view().scrollRow();
        return QPoint(grid.center().x(),
                      grid.top() + rowsFromTop * g.options.rowHeight + g.options.rowHeight / 2);
    }
    void clickCell(const QTime& time) {
        QTest::mouseClick(&view(), Qt::LeftButton, {}, cellCentre(time));
        QCoreApplication::processEvents();
    }
    // A key with Ctrl (by default) sent to the window, as typed.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, k, mods);
        QCoreApplication::processEvents();
    }
};

} // namespace cadrelle::testing
