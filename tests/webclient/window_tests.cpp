// The web client's calendar window as a profile of the agenda's: its
// start on the folder's databases, what it hides and what does nothing, no
// mirror, no log, no reminder window, the right click, opening an
// occurrence, the tool bar; and the refresh from the server with the
// progress form.
#include "ClientFixture.h"
#include "tests/mainwindow/CalendarPoints.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/jet/Database.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"
#include "webclient/ClientControls.h"
#include "webclient/ClientMain.h"
#include "webclient/ExportRegles.h"
#include "webclient/ServerProtocol.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"
#include "webclient/frmRefresh.h"
#include "webclient/modCryptVennic.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle::webclient;
namespace calendar = cadrelle::calendar;
namespace foundation = cadrelle::foundation;
namespace mainwindow = cadrelle::mainwindow;
namespace ct = cadrelle::testing;
namespace ui = cadrelle::ui;
namespace jet = cadrelle::jet;
using calendar::CalendarEventPtr;
using ct::ClientWorld;
using ct::ScriptedReply;

namespace {

// What the fakes below report. It belongs to the fixture and is passed by reference, because the
// window owns the fakes and may destroy them before the test looks at the result.
struct Record {
    QStringList calls;
    int reminderWindows = 0;
};

// Takes the place of the appointment dialog and notes the calls in the order they arrive, so a
// test can check both which event was handed over and that the dialog was shown after it.
class FakeDialog : public mainwindow::AppointmentDialog {
  public:
    explicit FakeDialog(Record& r) : r_(r) {}
    void NewEvent() override { r_.calls << "NewEvent"; }
    void ModifyEvent(CalendarEventPtr& e) override {
        // The recurrence state goes into the text so that a test can tell an occurrence from a
        // whole series or a single appointment.
        r_.calls << QStringLiteral("ModifyEvent state %1").arg(e->RecurrenceState);
    }
    void showModal(QWidget* owner) override { r_.calls << (owner ? "show owned" : "show"); }

  private:
    Record& r_;
};

// Answers the question "occurrence or series" with OK at once. Its entry in the calls matters most
// by its absence: the client must open an occurrence without asking.
class FakeChooser : public mainwindow::OccurrenceSeriesChooser {
  public:
    explicit FakeChooser(Record& r) : r_(r) {}
    void showModal(QWidget*) override {
        r_.calls << "chooser";
        m_bOK = true;
    }

  private:
    Record& r_;
};

// Does nothing when reminders arrive. The fixture counts the creation of such a window in its
// factory, so even one that is created and never shown is noticed.
class FakeReminderWindow : public mainwindow::ReminderWindow {
  public:
    void OnReminders(int, const calendar::CalendarReminderPtr&) override {}
    void showModeless(QWidget*) override {}
    bool isShown() const override { return false; }
    void unload() override {}
};

// The calendar window on a client folder that holds the server's databases.
class Window : public ::testing::Test {
  protected:
    // The factories are registered before the window loads, so that no real dialog can be created.
    // They capture the fixture, and TearDown therefore clears the registry.
    void SetUp() override {
        auto& registry = mainwindow::WindowRegistry::instance();
        registry.setAppointmentDialogFactory(
            [this](mainwindow::frmMain&) { return std::make_unique<FakeDialog>(record); });
        registry.setChooserFactory([this] { return std::make_unique<FakeChooser>(record); });
        registry.setReminderWindowFactory([this](mainwindow::frmMain&, bool) {
            ++record.reminderWindows;
            return std::make_unique<FakeReminderWindow>();
        });
        // The per-user settings are directed to a file in the test's own folder. This keeps the
        // user's real settings out of the test and lets a test check that the file was never
        // created.
        cadrelle::settings::setUserSettingsFile(world.tempPath(QStringLiteral("user.ini")));
        world.copyServerDataToClient();
        // Read before the window opens the folder, so that a write during start-up would show in
        // the comparison as well.
        patientsBefore = ct::readBytes(world.clientFolder() + "Patients.mdb");
        w = std::make_unique<frmMain>();
        w->Initialize();
        ASSERT_TRUE(w->Load());
        w->resize(1400, 900);
        w->show();
        showDay(QDate::currentDate());
    }
    void TearDown() override {
        // Google Test calls TearDown even when an ASSERT stopped SetUp, and the window may not
        // exist then.
        if (w)
            w->Unload();
        w.reset();
        mainwindow::WindowRegistry::instance().clear();
    }
    calendar::CalendarControl& cal() { return *w->CalendarControl; }
    // The view type is set first because the anchor date belongs to the active view. Set the other
    // way round, the date would go to the view that is being left.
    void showDay(const QDate& day) {
        cal().setViewType(calendar::ViewType::Day);
        cal().activeView()->setAnchorDate(day);
        cal().populate();
        QCoreApplication::processEvents();
    }
    // Returns null when the provider holds no events. Callers assert the pointer before they use
    // it.
    CalendarEventPtr firstShown() {
        cal().populate();
        const auto events = cal().dataProvider()->events();
        return events.isEmpty() ? nullptr : events.first();
    }
    // Right-clicks at point; returns the visible items of the pop-up that
    // opened (empty when none did).
    QStringList rightClick(const QPoint& point) {
        // A pop-up menu can hold the program in its own event loop until it closes. A timer
        // therefore looks for it, copies the visible items and closes it, while the click may
        // still be waiting.
        QStringList items;
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The flag makes the timer read one menu only. Without it, a further tick before the
            // menu is gone would add its items a second time.
            if (!menu || opened)
                return;
            opened = true;
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    items << a->text();
            menu->close();
        });
        poll.start();
        ct::rightClickAt(cal(), point);
        // Gives a pop-up that opens only after the click has returned a chance to appear and be
        // read.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return items;
    }

    // Declared first and so destroyed last: the window still uses the folder when it goes.
    ClientWorld world;
    ui::RecordingUi ui;
    Record record;
    std::unique_ptr<frmMain> w;
    QByteArray patientsBefore;
};

} // namespace

TEST_F(Window, StartsOnTheFolderAsClientInternet) {
    const foundation::ProgramValues& p = foundation::program();
    EXPECT_EQ(p.AgendaName, QStringLiteral("Client Internet"));
    EXPECT_EQ(p.DataFolder, world.clientFolder());
    EXPECT_EQ(p.PatientFolder, world.clientFolder());
    // The folder's path already ends with its separator, so the file name is appended directly.
    EXPECT_EQ(p.LinkedBasePath1, world.clientFolder() + QStringLiteral("Patients.mdb"));
    EXPECT_EQ(p.LinkedBasePath2, QString());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadrelle : Client Internet"));
    EXPECT_EQ(w->poSendMail(), nullptr);
    EXPECT_TRUE(w->Timer1->isActive());
    // The downloaded rules colour the calendar as in the agenda program.
    EXPECT_NO_THROW(foundation::ConfigDatabase());

    // A hidden item can still be triggered by name. That is why mnuAdvancedOptions appears here
    // and again below among the items that must do nothing.
    for (const char* hidden : {"mnuAdvancedOptions", "mnuRappels", "mnuDeleteEvent",
                               "mnuPutPatientInRoom", "mnuPullOutPatient"})
        EXPECT_FALSE(w->menuItem(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuHelp"))->isVisible());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuOpenEvent"))->isVisible());
    EXPECT_EQ(w->ZentaToolbar1->buttonToolTip(12), QStringLiteral("Rafraichir..."));
    EXPECT_EQ(w->ZentaToolbar1->buttonImageKey(12), QStringLiteral("Rafraichir"));
    // mnuHelp stays visible but is as idle as the others. None of these clicks may show a message
    // or create a reminder window.
    for (const char* idle : {"mnuHelp", "mnuChangeTimeZone", "mnuAdvancedOptions", "mnuSMSConfig",
                             "mnuReminders", "mnuOpenDataProvider"})
        w->menuClick(QString::fromLatin1(idle));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(record.reminderWindows, 0);
}

// Uses its own world without copying the server's databases, since the Window fixture would fill
// the folder. Load must report failure to its caller and say why in a single box.
TEST(WindowStart, WithoutConfigMdbTheProgramEndsAndNothingIsCreated) {
    ClientWorld world;
    ui::RecordingUi ui;
    frmMain w;
    w.Initialize();
    EXPECT_FALSE(w.Load());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              QStringLiteral("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                  world.clientFolder());
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Cadrelle Client"));
    // Config.ini is there from the start. A Config.mdb in this list would mean that opening the
    // missing database had created an empty one, and the next start would then accept it.
    EXPECT_EQ(world.clientFiles(), QStringList{QStringLiteral("Config.ini")});
}

// Runs an addition, a change and a deletion, since each of them could write to the patients'
// database or a log on its own.
TEST_F(Window, ChangesWriteNoMirrorNoLogAndRemindersOpenNothing) {
    auto* provider = cal().dataProvider();
    CalendarEventPtr e = provider->createEvent();
    e->Subject = QStringLiteral("Ajouté dans le client");
    e->StartDateTime = QDateTime(QDate::currentDate(), QTime(7, 0));
    e->EndDateTime = e->StartDateTime.addSecs(1800);
    e->IsReminder = true;
    e->ReminderMinutesBeforeStart = 0;
    ASSERT_TRUE(provider->addEvent(e));
    e->Subject = QStringLiteral("Changé");
    ASSERT_TRUE(provider->changeEvent(e));
    ASSERT_TRUE(provider->deleteEvent(e));
    // The signal is emitted by hand, so the test does not depend on the clock or on when the
    // provider would fire a reminder.
    emit w->reminders()->remindersNotice(calendar::ReminderFired, nullptr);
    // Unloading comes before the files are compared, so that anything written on closing is
    // included. TearDown unloads the window a second time, which must remain harmless.
    w->Unload();
    EXPECT_EQ(ct::readBytes(world.clientFolder() + "Patients.mdb"), patientsBefore);
    EXPECT_EQ(record.reminderWindows, 0);
    EXPECT_FALSE(w->timerRMDForm->isActive());
    // No log, no Agenda.ini, no per-user setting written.
    EXPECT_EQ(world.clientFiles(),
              (QStringList{"Config.ini", "Config.mdb", "Events.mdb", "Patients.mdb"}));
    EXPECT_FALSE(QFileInfo::exists(world.tempPath(QStringLiteral("user.ini"))));
}

// Three places are tried: an appointment, the time scale and an empty cell. The helper returns an
// empty list both when no menu opens and when a menu has no visible item, so either outcome passes
// for the last two.
TEST_F(Window, RightClickOffersOpenOnAppointmentsOnly) {
    const CalendarEventPtr e = firstShown();
    ASSERT_TRUE(e) << "the demo has appointments today";
    // The helper gives a null point when it finds no place on screen. This is asserted first, as a
    // click at a null point would test something else.
    const QPoint onEvent = ct::eventPoint(cal(), e->EventID);
    ASSERT_FALSE(onEvent.isNull());
    EXPECT_EQ(rightClick(onEvent), QStringList{QStringLiteral("&Ouvrir")});
    EXPECT_EQ(rightClick(ct::timeScalePoint(cal())), QStringList());
    const QPoint empty = ct::emptyCellPoint(cal(), QDate::currentDate());
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(rightClick(empty), QStringList());
}

// A daily series of three starts today at 06:30, so the day view shows exactly its first
// occurrence. The chooser is registered and would leave "chooser" in the calls if it were asked.
TEST_F(Window, AnOccurrenceOpensAsItIsWithoutTheSeriesQuestion) {
    auto* provider = cal().dataProvider();
    CalendarEventPtr e = provider->createEvent();
    e->Subject = QStringLiteral("Série");
    e->StartDateTime = QDateTime(QDate::currentDate(), QTime(6, 30));
    e->EndDateTime = e->StartDateTime.addSecs(900);
    auto pattern = e->createRecurrence();
    pattern->Options.type = calendar::RecurrenceDaily;
    pattern->Options.interval = 1;
    pattern->PatternEndMethod = calendar::PatternEndAfterCount;
    pattern->PatternEndAfterOccurrences = 3;
    // The pattern is filled in first and then handed back to the event, before the event is
    // stored.
    e->updateRecurrence(pattern);
    ASSERT_TRUE(provider->addEvent(e));
    cal().populate();
    CalendarEventPtr occurrence;
    // The occurrence is looked up among the shown events, because e is the series itself and would
    // reach the dialog with another recurrence state.
    for (const auto& shown : provider->events())
        if (shown->Subject == QStringLiteral("Série"))
            occurrence = shown;
    ASSERT_TRUE(occurrence);
    ASSERT_EQ(occurrence->RecurrenceState, calendar::RecurrenceOccurrence);
    w->EditAppointment(occurrence);
    EXPECT_EQ(
        record.calls,
        (QStringList{QStringLiteral("ModifyEvent state %1").arg(calendar::RecurrenceOccurrence),
                     "show owned"}));
}

// The client changes nothing at the practice: "Couper" and "Coller" are
// neither shown nor reachable (menu, tool bar, Ctrl+X, Ctrl+V), as
// "Supprimer"; "Copier" stays.
TEST_F(Window, CutAndPasteAreNotOffered) {
    const CalendarEventPtr e = firstShown();
    ASSERT_TRUE(e) << "the demo has appointments today";
    const int before = static_cast<int>(cal().dataProvider()->events().size());
    ct::clickAt(cal(), ct::eventPoint(cal(), e->EventID));
    QCoreApplication::processEvents();
    // Makes sure that the calendar itself would allow the cut. Without a selected appointment the
    // commands would be refused anyway, and the rest of the test would prove nothing.
    ASSERT_TRUE(cal().canCut()) << "an appointment is selected";
    cadrelle::forms::IndexedToolBar& bar = *w->ZentaToolbar1;
    for (const char* item : {"mnuCut", "mnuPaste"}) {
        EXPECT_FALSE(w->menuItem(QString::fromLatin1(item))->isVisible()) << item;
        EXPECT_FALSE(w->menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    }
    for (int button : {6, 8}) {
        // isVisibleTo asks whether the button would be seen if the bar were shown, so the result
        // does not depend on the bar's own visibility.
        EXPECT_FALSE(bar.buttonWidget(button)->isVisibleTo(&bar)) << button;
        EXPECT_FALSE(bar.buttonEnabled(button)) << button;
    }
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuCopy"))->isVisible());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuCopy"))->isEnabled());
    EXPECT_TRUE(bar.buttonEnabled(7));

    // Key presses reach the window's shortcuts only while it is active, so activation is awaited
    // before each key.
    auto key = [this](Qt::Key k) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), k, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    // Should a forbidden command ask for confirmation after all, it would get a yes and go
    // through. The event count or the recorded message would then give it away.
    ui.answerMessages({ui::vbYes, ui::vbYes, ui::vbYes});
    key(Qt::Key_X);
    w->menuClick(QStringLiteral("mnuCut"));
    bar.clickButton(6);
    // The copy fills the clipboard and the click on an empty cell chooses a place, so the paste
    // attempts that follow fail for no other reason than that pasting is barred.
    key(Qt::Key_C); // copied, and pasted nowhere
    const QPoint empty = ct::emptyCellPoint(cal(), QDate::currentDate());
    ASSERT_FALSE(empty.isNull());
    ct::clickAt(cal(), empty);
    QCoreApplication::processEvents();
    key(Qt::Key_V);
    w->menuClick(QStringLiteral("mnuPaste"));
    bar.clickButton(8);
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    cal().populate();
    EXPECT_EQ(cal().dataProvider()->events().size(), before);
    // Checked again at the end: selecting and copying make the tool bar's state change, and that
    // must not enable the two buttons again.
    EXPECT_FALSE(bar.buttonEnabled(6));
    EXPECT_FALSE(bar.buttonEnabled(8));
}

// A drag moves the appointment in the local copy only, and says so.
TEST_F(Window, ADragSaysItIsNotSentToThePractice) {
    cal().populate();
    CalendarEventPtr e;
    // Takes the first appointment that is not part of a series, so that the drag concerns one
    // event that can be found again by its EventID.
    for (const auto& shown : cal().dataProvider()->events())
        if (!e && shown->RecurrenceState == calendar::RecurrenceNone)
            e = shown;
    ASSERT_TRUE(e) << "the demo has appointments today";
    const int id = e->EventID;
    // The start is copied before the drag, since the move may alter the very object that e points
    // to.
    const QDateTime start = e->StartDateTime;
    const QPoint grab = ct::eventPoint(cal(), id);
    const QPoint target = ct::emptyCellPoint(cal(), QDate::currentDate());
    ASSERT_FALSE(grab.isNull());
    ASSERT_FALSE(target.isNull());
    QWidget* view = cal().activeView();
    QTest::mousePress(view, Qt::LeftButton, {}, grab);
    // A short first move lets the view recognise a drag before the pointer goes to the target. A
    // press followed by a single jump might not be taken for one.
    QTest::mouseMove(view, grab + QPoint(0, 10));
    QTest::mouseMove(view, target);
    QTest::mouseRelease(view, Qt::LeftButton, {}, target);
    QCoreApplication::processEvents();
    cal().populate();
    QDateTime moved;
    for (const auto& shown : cal().dataProvider()->events())
        if (shown->EventID == id)
            moved = shown->StartDateTime;
    ASSERT_TRUE(moved.isValid());
    // Only a difference is required, because the new time depends on which empty cell the helper
    // found.
    EXPECT_NE(moved, start) << "the drag moved the appointment";
    EXPECT_EQ(w->StatusBar->currentMessage().toStdString(),
              "Modification locale : elle n'est pas envoyée au cabinet.");
    EXPECT_TRUE(ui.messages().empty());
}

// The notice of a local change stays while the change is shown: opening
// a menu (whose items show their empty status tips) does not take it away.
TEST_F(Window, TheLocalChangeNoticeStaysWhileAMenuIsOpen) {
    const QString notice =
        QStringLiteral("Modification locale : elle n'est pas envoyée au cabinet.");
    // Loading the window and its appointments must not count as a local change.
    EXPECT_TRUE(w->StatusBar->currentMessage().isEmpty());
    // The event goes straight to the provider, with no drag or dialog, so the notice must follow
    // from the provider's change and not from one particular gesture.
    CalendarEventPtr e = cal().dataProvider()->createEvent();
    e->Subject = QStringLiteral("LOCAL Rendez-vous");
    e->StartDateTime = QDateTime(QDate::currentDate(), QTime(6, 0));
    e->EndDateTime = e->StartDateTime.addSecs(1800);
    ASSERT_TRUE(cal().dataProvider()->addEvent(e));
    ASSERT_EQ(w->StatusBar->currentMessage(), notice);

    QMenuBar* bar = w->menuBar();
    QAction* first = nullptr;
    // Finds the first visible entry of the menu bar that has a menu. Activating it opens that menu
    // as a user's click would.
    for (QAction* a : bar->actions())
        if (!first && a->isVisible() && a->menu())
            first = a;
    ASSERT_TRUE(first);
    bar->setActiveAction(first);
    QCoreApplication::processEvents();
    QMenu* menu = first->menu();
    EXPECT_TRUE(menu->isVisible());
    for (QAction* item : menu->actions())
        if (item->isVisible() && !item->isSeparator()) {
            menu->setActiveAction(item); // hovered: its status tip is shown
            QCoreApplication::processEvents();
            EXPECT_EQ(w->StatusBar->currentMessage(), notice) << item->text().toStdString();
        }
    menu->close();
    bar->setActiveAction(nullptr);
    QCoreApplication::processEvents();
    // Closing the menu is a separate risk: Qt also clears the status tip when the hovered item is
    // left.
    EXPECT_EQ(w->StatusBar->currentMessage(), notice);
}

TEST_F(Window, ViewButtonsBringTodayIntoView) {
    // The view is first moved three months back, then five months ahead for the month button, so
    // today is out of sight in both directions before the click.
    cal().activeView()->setAnchorDate(QDate::currentDate().addMonths(-3));
    w->ZentaToolbar1->clickButton(1);
    EXPECT_EQ(cal().viewType(), calendar::ViewType::Day);
    EXPECT_TRUE(cal().activeView()->shownDays().contains(QDate::currentDate()));
    cal().activeView()->setAnchorDate(QDate::currentDate().addMonths(5));
    w->ZentaToolbar1->clickButton(4);
    EXPECT_EQ(cal().viewType(), calendar::ViewType::Month);
    EXPECT_TRUE(cal().activeView()->shownDays().contains(QDate::currentDate()));
}

// The practice's opening hours narrowed to 08:00-19:00 over appointments at
// 07:30 and 19:30: the client's work week shows both whole.
TEST_F(Window, AppointmentsOutsideTheOpeningHoursAreShown) {
    // 14 December 2026 is a Monday, and four days later is the Friday, so the two appointments lie
    // at both ends of one work week.
    const QDate monday(2026, 12, 14);
    foundation::WriteConfigValue("Ouverture", "Debut", "08:00:00");
    foundation::WriteConfigValue("Ouverture", "Fin", "19:00:00");
    auto* provider = cal().dataProvider();
    for (const auto& [subject, start] :
         {std::pair{"TOT Anne", QDateTime(monday, QTime(7, 30))},
          std::pair{"TARD Marc", QDateTime(monday.addDays(4), QTime(19, 30))}}) {
        // Each appointment lasts half an hour. The first runs from 07:30 to 08:00 and ends just at
        // opening time, the second from 19:30 to 20:00 and starts after closing: both lie wholly
        // outside the hours.
        auto e = provider->createEvent();
        e->Subject = subject;
        e->StartDateTime = start;
        e->EndDateTime = start.addSecs(30 * 60);
        ASSERT_TRUE(provider->addEvent(e));
    }
    // The window opened again reads the hours.
    w->Unload();
    // The assignment builds the new window before it destroys the old one. The old one must
    // therefore be unloaded first, or two windows would have the same databases open.
    w = std::make_unique<frmMain>();
    w->Initialize();
    ASSERT_TRUE(w->Load());
    w->resize(1400, 900);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    calendar::CalendarView& view = *cal().activeView();
    // Confirms that the narrowed hours were read. With wider hours the appointments would be
    // visible anyway and the check below would mean nothing.
    EXPECT_EQ(view.dayViewOpeningTime(), QTime(8, 0));
    EXPECT_EQ(view.dayViewClosingTime(), QTime(19, 0));
    cal().setViewType(calendar::ViewType::WorkWeek);
    view.setAnchorDate(monday);
    cal().populate();
    QCoreApplication::processEvents();
    const QStringList shown = ct::wholeShownSubjects(view);
    EXPECT_TRUE(shown.contains("TOT Anne")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("TARD Marc")) << shown.join(", ").toStdString();
}

// --- the refresh from the server --------------------------------------------------

namespace {

// A web client logged in to the stand-in (connection values set), its
// calendar window shown.
struct Online {
    // The order counts here too: the window goes first and the world last.
    ClientWorld world;
    ui::RecordingUi ui;
    ClientProgram program;
    std::unique_ptr<frmMain> window;
    frmMain* w = nullptr;

    // Main runs on a folder without databases, as at a first start, and must leave the login form
    // loaded. The databases follow as if downloaded, and the window opens last because it needs
    // them. The checks are EXPECTs, since a fatal ASSERT cannot be used in a constructor.
    Online() {
        requestTimeouts() = cadrelle::http::Timeouts{0, 10000, 10000, 30000};
        EXPECT_TRUE(program.Main());
        world.copyServerDataToClient();
        ConnectionValues& c = connection();
        c.ServerName = QStringLiteral("127.0.0.1");
        c.ServerPort = QString::number(world.server.port());
        c.UserID = ct::kClientUser;
        c.EncryptedPassword = EncryptForServer(ct::kClientPassword);
        EXPECT_TRUE(program.login().isLoaded());
        program.login().unload();
        w = openWindow();
    }
    ~Online() {
        window->Unload();
        window.reset();
        requestTimeouts() = cadrelle::http::Timeouts{0, 120000, 120000, 120000};
    }

    frmMain* openWindow();
    // Today's appointments (the refresh sets the work-week view again).
    QStringList shownSubjects() {
        w->CalendarControl->setViewType(calendar::ViewType::Day);
        w->CalendarControl->activeView()->setAnchorDate(QDate::currentDate());
        w->CalendarControl->populate();
        // The provider may hold the month around the day as well (read a
        // moment after the shown days): only the day's appointments count.
        const QDateTime dayStart(QDate::currentDate(), QTime(0, 0));
        const QDateTime dayEnd = dayStart.addDays(1);
        QStringList out;
        // Keeps what overlaps today. An appointment from 23:30 yesterday to 00:00 is left out, as
        // it ends just when the day starts. The last condition keeps one of zero length at 00:00,
        // which the end test alone would drop.
        for (const auto& e : w->CalendarControl->dataProvider()->events())
            if (e->StartDateTime < dayEnd &&
                (e->EndDateTime > dayStart || e->StartDateTime >= dayStart))
                out << e->Subject;
        // Sorted so that two lists can be compared whatever order the provider returns after a
        // refresh.
        out.sort();
        return out;
    }
    int ruleCount() {
        return foundation::ConfigDatabase()
            .openRecordset(QStringLiteral("SELECT * FROM Regles"), jet::RecordsetType::Dynaset)
            .recordCount();
    }
};

} // namespace

frmMain* Online::openWindow() {
    // The login's last step, as after "EVENTS:OK".
    window = std::make_unique<frmMain>();
    // Given before Load, so the refresh button has its runner as soon as the window can be used.
    // The callback captures this object, which must therefore outlive the window.
    window->setRefreshRunner([this](QWidget* owner) { program.runRefresh(owner); });
    window->Initialize();
    EXPECT_TRUE(window->Load());
    window->resize(1200, 800);
    window->show();
    window->CalendarControl->setViewType(calendar::ViewType::Day);
    window->CalendarControl->activeView()->setAnchorDate(QDate::currentDate());
    return window.get();
}

TEST(Refresh, DownloadsTheAppointmentsAgainAndReopensEverything) {
    Online o;
    const QStringList before = o.shownSubjects();
    ASSERT_FALSE(before.isEmpty());
    // Another workstation adds an appointment on the server's side.
    {
        // A second provider writes directly to the server's copy. It is closed before the refresh,
        // so that the server packs a finished file.
        calendar::CalendarDataProvider server;
        ASSERT_TRUE(server.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") +
            o.world.serverData() + QStringLiteral("Events.mdb';")));
        ASSERT_TRUE(server.open());
        CalendarEventPtr e = server.createEvent();
        e->Subject = QStringLiteral("NOUVEAU Rendez-vous");
        e->StartDateTime = QDateTime(QDate::currentDate(), QTime(6, 0));
        e->EndDateTime = e->StartDateTime.addSecs(1800);
        ASSERT_TRUE(server.addEvent(e));
        server.close();
    }
    // Goes through the tool bar, so the whole path is covered: button, runner, progress form,
    // download and reopening.
    o.w->ZentaToolbar1->clickButton(12);
    EXPECT_EQ(o.world.server.answeredPaths(), QList<QByteArray>{"/EVENTSREFRESH"});
    EXPECT_TRUE(o.ui.messages().empty()) << o.ui.messages()[0].text.toStdString();
    EXPECT_EQ(RefreshAction(), QStringLiteral("EVENTSREFRESH"));
    EXPECT_TRUE(o.shownSubjects().contains(QStringLiteral("NOUVEAU Rendez-vous")));
    // Exactly one more: the new appointment has arrived, and the old ones are neither lost nor
    // doubled.
    EXPECT_EQ(o.shownSubjects().size(), before.size() + 1);
    EXPECT_NO_THROW(foundation::ConfigDatabase());
    EXPECT_FALSE(o.program.refresh().isLoaded());
}

TEST(Refresh, FailuresAreShownAndTheCalendarComesBackOnTheOldFiles) {
    // One way for the refresh to fail: script prepares the server, message is the expected start
    // of the box, and style gives its icon.
    struct Case {
        const char* name;
        std::function<void(ct::AgendaServerStandIn&)> script;
        QString message; // start of the box
        int style;
    };
    const Case cases[] = {
        {"unreachable server", [](ct::AgendaServerStandIn& s) { s.stopListening(); },
         QStringLiteral("WinHTTP error 12029\r\n\r\n"), ui::vbOKOnly},
        {"a refusal",
         [](ct::AgendaServerStandIn& s) {
             s.script("/EVENTSREFRESH", ScriptedReply::answer(500, "Internal", "Base occupée"));
         },
         QStringLiteral("Réponse du serveur : \r\n500\r\nBase occupée"), ui::vbExclamation},
        {"an answer to another request",
         [](ct::AgendaServerStandIn& s) {
             // The HTTP status is 200, so this can only be refused by looking at the reason
             // phrase, which names another request.
             s.script("/EVENTSREFRESH", ScriptedReply::answer(200, "CONFIG:OK", "xx"));
         },
         QStringLiteral("Réponse inattendue du serveur : \r\nCONFIG:OK"), ui::vbExclamation},
        {"a broken archive",
         [](ct::AgendaServerStandIn& s) {
             // The status and phrase are right here, so the answer passes those checks and fails
             // only when the body is opened as an archive.
             s.script("/EVENTSREFRESH", ScriptedReply::answer(200, "EVENTSREFRESH:OK", "odd"));
         },
         QStringLiteral("L'archive reçue est endommagée"), ui::vbExclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a new world, so a stopped server or a scripted answer does not reach the
        // next one.
        Online o;
        const QStringList before = o.shownSubjects();
        // The stored subjects are compared apart from the shown ones: the calendar could look
        // right while its file had been damaged, or the reverse.
        const QStringList stored = o.world.clientSubjects();
        c.script(o.world.server);
        o.w->RefreshFromServer();
        ASSERT_EQ(o.ui.messages().size(), 1u);
        EXPECT_TRUE(o.ui.messages()[0].text.startsWith(c.message))
            << o.ui.messages()[0].text.toStdString();
        EXPECT_EQ(o.ui.messages()[0].title, QStringLiteral("Cadrelle Client"));
        // Only the icon bits are compared. vbOKOnly is 0 and so stands for a box without an icon,
        // while vbExclamation gives 48.
        EXPECT_EQ(o.ui.messages()[0].style & 0xF0, c.style & 0xF0);
        EXPECT_EQ(o.world.clientSubjects(), stored);
        EXPECT_EQ(o.shownSubjects(), before);
        EXPECT_NO_THROW(foundation::ConfigDatabase());
    }
}

// "Rafraichir" that brings the practice's agenda back undoes every local
// change: the notice goes. One that fails leaves the local copy, and the
// notice with it.
TEST(Refresh, TheLocalChangeNoticeGoesExactlyWhenTheLocalCopyIsReplaced) {
    const QString notice =
        QStringLiteral("Modification locale : elle n'est pas envoyée au cabinet.");
    for (bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "refreshed" : "server unreachable");
        Online o;
        calendar::CalendarDataProvider& provider = *o.w->CalendarControl->dataProvider();
        CalendarEventPtr e = provider.createEvent();
        e->Subject = QStringLiteral("LOCAL Rendez-vous");
        e->StartDateTime = QDateTime(QDate::currentDate(), QTime(6, 30));
        e->EndDateTime = e->StartDateTime.addSecs(1800);
        ASSERT_TRUE(provider.addEvent(e));
        ASSERT_EQ(o.w->StatusBar->currentMessage(), notice);
        if (!reachable)
            o.world.server.stopListening();
        o.w->ZentaToolbar1->clickButton(12);
        // The local appointment must survive exactly when the server could not be reached. This
        // ties the notice checked next to the real state of the copy.
        EXPECT_EQ(o.shownSubjects().contains(QStringLiteral("LOCAL Rendez-vous")), !reachable);
        if (reachable)
            EXPECT_TRUE(o.w->StatusBar->currentMessage().isEmpty())
                << o.w->StatusBar->currentMessage().toStdString();
        else
            EXPECT_EQ(o.w->StatusBar->currentMessage(), notice);
    }
}

TEST(Refresh, InitOkAsksForTheConfigurationWhoseAnswerStoresNothing) {
    Online o;
    // The bytes are kept to show that the second answer leaves the file untouched, which a count
    // of rules could not show.
    const QByteArray config = ct::readBytes(o.world.clientFolder() + "Config.mdb");
    o.world.server.script("/EVENTSREFRESH", ScriptedReply::answer(200, "INIT:OK"));
    o.w->RefreshFromServer();
    // The order is part of the check: the configuration is requested only after the first answer
    // has asked for it.
    EXPECT_EQ(o.world.server.answeredPaths(), (QList<QByteArray>{"/EVENTSREFRESH", "/config"}));
    EXPECT_TRUE(o.ui.messages().empty());
    EXPECT_EQ(ct::readBytes(o.world.clientFolder() + "Config.mdb"), config);
}

TEST(Refresh, ConfigMdbThatDoesNotOpenAgainIsSaid) {
    Online o;
    // The file disappears while the request is being answered, after the window had opened it
    // normally. The handler gives no reply of its own, so the failure comes from opening the
    // database again and not from the exchange.
    o.world.server.setHandler([&o](const ct::LoggedRequest&) {
        QFile::remove(o.world.clientFolder() + QStringLiteral("Config.mdb"));
        return std::optional<ScriptedReply>();
    });
    o.w->RefreshFromServer();
    ASSERT_EQ(o.ui.messages().size(), 1u);
    EXPECT_TRUE(o.ui.messages()[0].text.startsWith(
        QStringLiteral("La base de donnée n'est pas trouvée dans le chemin : ")));
    EXPECT_THROW(foundation::ConfigDatabase(), jet::JetError);
    // The calendar paints without rule colours, and says nothing more.
    o.w->CalendarControl->redrawControl();
    o.w->repaint();
    // Painting looks for the rule colours in a database that is no longer open. It must not open a
    // box, which would otherwise come back at each repaint.
    EXPECT_EQ(o.ui.messages().size(), 1u);
}

TEST(RefreshForm, AnyOtherActionClosesAtOnceWithoutARequest) {
    Online o;
    // The action is a shared value that the form reads when it runs. An unknown one must make the
    // form close by itself, with neither a request nor a message.
    RefreshAction() = QStringLiteral("AUTRE");
    o.program.runRefresh(o.w);
    EXPECT_FALSE(o.program.refresh().isLoaded());
    EXPECT_TRUE(o.world.server.requests().isEmpty());
    EXPECT_TRUE(o.ui.messages().empty());
}

TEST(RefreshForm, RulesTravelAsTheirTextAndBadRulesAreNotSent) {
    Online o;
    RefreshAction() = QStringLiteral("REGLES");
    QString noFile;
    // Exported before the run with the same function, so the test compares what arrived with what
    // the rules say and does not fix the text itself.
    const RulesText expected = ExportReglesText(noFile);
    ASSERT_TRUE(expected.ok);
    ASSERT_FALSE(expected.text.isEmpty());
    o.program.runRefresh(o.w);
    EXPECT_EQ(o.world.server.answeredPaths(), QList<QByteArray>{"/REGLES"});
    EXPECT_EQ(o.world.server.lastRules(), expected.text.toUtf8());
    EXPECT_EQ(o.world.server.requests()[0].header("Content-Type"), "text/plain; Charset=UTF-8");
    EXPECT_TRUE(o.ui.messages().empty());
    EXPECT_TRUE(o.program.refresh().lastExchangeSucceeded());

    // The statement has no WHERE clause and so changes all the rules. A tab in a rule's text is
    // enough for the export to be refused.
    jet::Statement update =
        foundation::ConfigDatabase().prepare(QStringLiteral("UPDATE Regles SET TypeText = ?"));
    update.bind(1, QStringLiteral("Avec\ttabulation"));
    update.step();
    // The log is emptied so that the first upload is not counted. The action is not set again: it
    // is still REGLES from the first run.
    o.world.server.clearLog();
    o.program.runRefresh(o.w);
    EXPECT_TRUE(o.world.server.requests().isEmpty());
    ASSERT_EQ(o.ui.messages().size(), 1u);
    EXPECT_TRUE(o.ui.messages()[0].text.contains(QStringLiteral("n'ont pas été envoyées")));
}

TEST(RefreshForm, RestoreReplacesConfigMdbAndOpensItAgain) {
    Online o;
    const int before = o.ruleCount();
    RefreshAction() = QStringLiteral("RESTOREREGLES");
    o.program.runRefresh(o.w);
    EXPECT_EQ(o.world.server.answeredPaths(), QList<QByteArray>{"/RESTOREREGLES"});
    EXPECT_TRUE(o.ui.messages().empty());
    // The file must equal the previous one byte for byte. The count after it covers what the bytes
    // cannot: that the program has the new file open and no longer reads the old one.
    EXPECT_EQ(ct::readBytes(o.world.clientFolder() + "Config.mdb"),
              ct::readBytes(o.world.previousRules() + "Config.mdb"));
    EXPECT_EQ(o.ruleCount(), before - 1);
}
