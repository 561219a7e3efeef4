// The main window's appointment commands on a shown window and real files:
// the right click's menu by what lies under the mouse, the double click,
// opening a recurring appointment after the occurrence-or-series question,
// deleting, the waiting room, the reminder routing with its deferral while
// a modal dialog is open, and the branch of the kit's own dialogs. The
// appointment dialog, the chooser and the reminder windows are recording
// stand-ins plugged into the window registry.
#include "AgendaFixture.h"
#include "CalendarPoints.h"
#include "ModalScript.h"

#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/forms/Form.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::mainwindow::frmMain;
using cadrelle::testing::AgendaFolder;
using calendar::CalendarEventPtr;
namespace ct = cadrelle::testing;

namespace {

struct Record {
    QStringList calls;
    // The handle last given to ModifyEvent, kept so that a test can see whether an exception, a
    // master or a plain appointment was opened.
    CalendarEventPtr modified;
    // chooser
    bool chooserOk = true;
    // True answers "this occurrence", false "the whole series"; it counts only when chooserOk is
    // true.
    bool chooserOccurrence = true;
    // One entry per question, four texts each: subject, preset choice, open or delete, and whether
    // an owner was given.
    QList<QStringList> chooserInputs;
    // reminder windows: "frmReminders"/"frmReminderSMS" + action or "show"
    QStringList reminders;
    // Stays at -1 until the appointment dialog has been shown once.
    int counterWhileShown = -1;
};

// Logs its calls in order, so a test can check that the dialog is filled before it is shown:
// "NewEvent" and then "show owned".
class FakeDialog : public mainwindow::AppointmentDialog {
  public:
    explicit FakeDialog(Record& r) : r_(r) {}
    void NewEvent() override { r_.calls << "NewEvent"; }
    void ModifyEvent(CalendarEventPtr& e) override {
        r_.calls
            << QStringLiteral("ModifyEvent %1 state %2").arg(e->EventID).arg(e->RecurrenceState);
        r_.modified = e;
    }
    void showModal(QWidget* owner) override {
        r_.calls << (owner ? "show owned" : "show");
        // Raises the count of modal forms while "shown", reads it and lowers it again. Both steps
        // are needed: a count left raised would hold back reminder windows in later tests.
        ++forms::ModalFormsRunningCounter();
        r_.counterWhileShown = forms::ModalFormsRunningCounter();
        --forms::ModalFormsRunningCounter();
    }

  private:
    Record& r_;
};

class FakeChooser : public mainwindow::OccurrenceSeriesChooser {
  public:
    explicit FakeChooser(Record& r) : r_(r) {}
    // The inputs are logged before the answer overwrites m_bOcurrence, so the log holds the choice
    // the window had preset.
    void showModal(QWidget* owner) override {
        r_.chooserInputs << QStringList{m_strEventSubject, m_bOcurrence ? "occurrence" : "series",
                                        m_bDeleteRequest ? "delete" : "open",
                                        owner ? "owned" : "no owner"};
        m_bOK = r_.chooserOk;
        // On cancel the preset choice stays as it was, so the caller must look at m_bOK first.
        if (m_bOK)
            m_bOcurrence = r_.chooserOccurrence;
    }

  private:
    Record& r_;
};

// Remembers whether it is shown, because the window can ask isShown() before it decides to show it
// again.
class FakeReminderWindow : public mainwindow::ReminderWindow {
  public:
    FakeReminderWindow(Record& r, QString name) : r_(r), name_(std::move(name)) {}
    void OnReminders(int action, const calendar::CalendarReminderPtr&) override {
        // The action is logged as its number, for example "frmReminders 3" for a fired reminder.
        r_.reminders << name_ + " " + QString::number(action);
    }
    void showModeless(QWidget*) override {
        r_.reminders << name_ + " show";
        shown_ = true;
    }
    bool isShown() const override { return shown_; }
    void unload() override { shown_ = false; }

  private:
    Record& r_;
    QString name_;
    bool shown_ = false;
};

// Runs each test on a real frmMain over a temporary practice, with only the dialogs replaced. The
// record, the recording ui and the folder are declared before the window, so they outlive it.
class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& registry = mainwindow::WindowRegistry::instance();
        // The factories are registered before the window is initialized. They capture this
        // fixture, which is why TearDown clears them.
        registry.setAppointmentDialogFactory(
            [this](frmMain&) { return std::make_unique<FakeDialog>(record); });
        registry.setChooserFactory([this] { return std::make_unique<FakeChooser>(record); });
        registry.setReminderWindowFactory([this](frmMain&, bool mailAndSms) {
            return std::make_unique<FakeReminderWindow>(record, mailAndSms ? "frmReminderSMS"
                                                                           : "frmReminders");
        });
        // The environment must point at the temporary folder before Initialize reads the key and
        // the agenda from it.
        folder.useInThisProcess();
        ASSERT_TRUE(w.Initialize(AgendaFolder::commandLine("1")) && w.Load());
        w.resize(1400, 900);
        w.show();
        // A day view on a fixed date keeps the tests independent of the day they run on and of the
        // stored view settings.
        cal().setViewType(calendar::ViewType::Day);
        cal().activeView()->setAnchorDate(day);
        cal().populate();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The window is unloaded while its factories still exist. The two switches belong to the
        // process-wide program values, so they are put back for the next test.
        w.Unload();
        mainwindow::WindowRegistry::instance().clear();
        foundation::program().MailsEnabled = foundation::program().SmsEnabled = false;
    }

    calendar::CalendarControl& cal() { return *w.CalendarControl; }
    calendar::CalendarDataProvider& provider() { return *cal().dataProvider(); }

    // Stores a half-hour appointment on the test day and lays the view out again, so that its
    // point can be looked up at once. A daily one runs for five days, 17 to 21 March.
    CalendarEventPtr add(const QTime& at, const QString& subject, bool daily = false) {
        auto e = provider().createEvent();
        e->Subject = subject;
        e->StartDateTime = QDateTime(day, at);
        e->EndDateTime = e->StartDateTime.addSecs(1800);
        if (daily) {
            auto pattern = e->createRecurrence();
            pattern->Options.type = calendar::RecurrenceDaily;
            pattern->Options.interval = 1;
            pattern->PatternEndMethod = calendar::PatternEndAfterCount;
            pattern->PatternEndAfterOccurrences = 5;
            // The pattern takes effect on the appointment only here, after its fields are set and
            // before the appointment is stored.
            e->updateRecurrence(pattern);
        }
        EXPECT_TRUE(provider().addEvent(e));
        cal().populate();
        QCoreApplication::processEvents();
        return e;
    }

    // The appointments the store holds on a day, read by a second provider:
    // the window's own provider holds the range it last read, the shown
    // days or, a moment after arriving on them, their whole month.
    QList<CalendarEventPtr> storedOn(const QDate& d) {
        calendar::CalendarDataProvider other;
        other.setConnectionString(provider().connectionString());
        EXPECT_TRUE(other.open());
        // From midnight to the next midnight, so the neighbouring days' occurrences do not count.
        EXPECT_TRUE(other.populate(QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0))));
        return other.events();
    }

    // Right-clicks at point; in the pop-up, records its name and the
    // appointment the window holds, then triggers the item (none: closes).
    QString rightClick(const QPoint& point, const char* item = nullptr) {
        QString shown;
        QTimer poll;
        // The menu is open while rightClickAt is still running, so the timer has to be started
        // before the click and do its work from inside the pop-up's event handling.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Acts once only: further ticks after the first sight of the menu do nothing.
            if (!menu || !shown.isEmpty())
                return;
            shown = menu->objectName();
            // Read while the menu is open, because the window drops this appointment once the menu
            // has closed.
            menuEventWhileOpen = w.menuEvent();
            if (item)
                if (QAction* a = w.menuItem(QString::fromLatin1(item)))
                    a->trigger();
            menu->close();
        });
        poll.start();
        ct::rightClickAt(cal(), point);
        // Empty when no pop-up came up, so a missing menu fails the comparison in the test.
        return shown;
    }

    const QDate day{2026, 3, 17};
    Record record;
    ui::RecordingUi ui;
    AgendaFolder folder;
    frmMain w;
    CalendarEventPtr menuEventWhileOpen;
};

} // namespace

// Four places are tried: an appointment, the time scale, an empty cell and the day header. The
// last two share one menu.
TEST_F(Commands, RightClickShowsTheMenuOfWhatLiesUnderTheMouse) {
    auto e = add(QTime(10, 0), "Dupont");
    const QPoint onEvent = ct::eventPoint(cal(), e->EventID);
    ASSERT_FALSE(onEvent.isNull());
    EXPECT_EQ(rightClick(onEvent), "mnuContexEditEvent");
    ASSERT_TRUE(menuEventWhileOpen);
    EXPECT_EQ(menuEventWhileOpen->EventID, e->EventID);
    EXPECT_FALSE(w.menuEvent()) << "none once the menu closed without a choice";
    EXPECT_EQ(rightClick(ct::timeScalePoint(cal())), "mnuContextTimeScale");
    EXPECT_EQ(rightClick(ct::cellPoint(cal(), QDateTime(day, QTime(15, 0)))), "mnuContextNewEvent");
    EXPECT_EQ(rightClick(ct::dayHeaderPoint(cal(), day)), "mnuContextNewEvent");
    // "&Nouveau Rendez-Vous" of the time-scale menu is the new-appointment command.
    rightClick(ct::timeScalePoint(cal()), "mnuNewEvent2");
    EXPECT_EQ(record.calls, (QStringList{"NewEvent", "show owned"}));
    EXPECT_EQ(w.menuItem("mnuOpenEvent")->text(), "&Ouvrir");
    EXPECT_EQ(w.menuItem("mnuPullOutPatient")->text(), "Patient s&orti de salle d'attente");
}

// The time scale and the day header count as empty places, so three of the four double clicks here
// lead to a new appointment.
TEST_F(Commands, DoubleClickNewOnEmptyPlacesOpenOnAnAppointment) {
    auto e = add(QTime(10, 0), "Dupont");
    // A leftover from an earlier search; a new appointment must not inherit it.
    foundation::program().CurrentSlotRule.Praticien = "Reste";
    ct::doubleClickAt(cal(), ct::cellPoint(cal(), QDateTime(day, QTime(15, 0))));
    EXPECT_EQ(record.calls, (QStringList{"NewEvent", "show owned"}));
    // The count was 0 before the dialog, so 1 means that the dialog alone is counted as modal.
    EXPECT_EQ(record.counterWhileShown, 1);
    EXPECT_EQ(foundation::program().CurrentSlotRule.Praticien, "") << "emptied first";
    record.calls.clear();
    ct::doubleClickAt(cal(), ct::timeScalePoint(cal()));
    ct::doubleClickAt(cal(), ct::dayHeaderPoint(cal(), day));
    EXPECT_EQ(record.calls, (QStringList{"NewEvent", "show owned", "NewEvent", "show owned"}));
    record.calls.clear();
    ct::doubleClickAt(cal(), ct::eventPoint(cal(), e->EventID));
    // State 0 is an appointment outside any series.
    EXPECT_EQ(record.calls, (QStringList{QStringLiteral("ModifyEvent %1 state 0").arg(e->EventID),
                                         "show owned"}));
    EXPECT_TRUE(record.chooserInputs.isEmpty()) << "a plain appointment asks nothing";
}

TEST_F(Commands, OpeningARecurringAppointmentAsksOccurrenceOrSeries) {
    auto master = add(QTime(9, 0), "Série", true);
    CalendarEventPtr occurrence;
    // The series was stored as one master; the provider hands out its occurrences, and the one on
    // the shown day is picked.
    for (const auto& e : provider().events())
        if (e->RecurrenceState == calendar::RecurrenceOccurrence && e->StartDateTime.date() == day)
            occurrence = e;
    ASSERT_TRUE(occurrence);
    // The occurrence carries the master's event id, so the start is passed as well.
    const QPoint at = ct::eventPoint(cal(), master->EventID, occurrence->StartDateTime);
    ASSERT_FALSE(at.isNull());

    // Occurrence: a new exception of the series is opened, not the series.
    ct::doubleClickAt(cal(), at);
    ASSERT_EQ(record.chooserInputs.size(), 1);
    // "Occurrence" is the preset choice, and the question is about opening, not deleting.
    EXPECT_EQ(record.chooserInputs[0], (QStringList{"Série", "occurrence", "open", "no owner"}));
    ASSERT_TRUE(record.modified);
    EXPECT_EQ(record.modified->RecurrenceState, calendar::RecurrenceException);
    EXPECT_EQ(record.modified->StartDateTime, occurrence->StartDateTime);
    // Compares the handles themselves: editing the exception must not change the object the view
    // is drawing.
    EXPECT_NE(record.modified.get(), occurrence.get()) << "a copy, the shown occurrence untouched";
    EXPECT_EQ(occurrence->RecurrenceState, calendar::RecurrenceOccurrence);

    // Series: the master.
    record.chooserOccurrence = false;
    // The same point serves again, since no dialog has stored a change that would move the
    // appointment.
    ct::doubleClickAt(cal(), at);
    EXPECT_EQ(record.modified->RecurrenceState, calendar::RecurrenceMaster);
    EXPECT_EQ(record.modified->EventID, master->EventID);

    // Cancelled: nothing opens.
    record.calls.clear();
    record.chooserOk = false;
    ct::doubleClickAt(cal(), at);
    EXPECT_TRUE(record.calls.isEmpty());
    // The cancelled try asked its question too, which makes three; only the dialog after it is
    // left out.
    EXPECT_EQ(record.chooserInputs.size(), 3);
}

// Goes through the answers in turn: No, Yes, a cancelled chooser, one occurrence, then the whole
// series. For a recurring appointment the Yes/No box must be answered with Yes before the chooser
// decides what goes.
TEST_F(Commands, DeleteAsksAndForAnOccurrenceWhichOne) {
    auto plain = add(QTime(10, 0), "Dupont");
    // The answer is queued before the click, because the box appears while the right click is
    // still running.
    ui.answerMessages({ui::vbNo});
    rightClick(ct::eventPoint(cal(), plain->EventID), "mnuDeleteEvent");
    ASSERT_EQ(ui.messages().size(), 1u);
    const auto box = ui.messages()[0];
    EXPECT_EQ(box.text, QString::fromUtf8("Êtes-vous sûr de vouloir supprimer ce Rendez-Vous ? "));
    EXPECT_EQ(box.title, "Supprimer un Rendez-Vous");
    // The second button is the default, so a careless Enter answers No.
    EXPECT_EQ(box.style, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    EXPECT_EQ(storedOn(day).size(), 1) << "No keeps it";
    ui.answerMessages({ui::vbYes});
    rightClick(ct::eventPoint(cal(), plain->EventID), "mnuDeleteEvent");
    EXPECT_TRUE(storedOn(day).isEmpty());
    EXPECT_TRUE(ct::eventPoint(cal(), plain->EventID).isNull()) << "gone from the view";

    auto master = add(QTime(9, 0), "Série", true);
    // Looks the occurrence up afresh each time, as a new read of the store replaces the event
    // objects. A null point means nothing starts at 9:00 on the test day any more.
    auto occurrenceAt = [&] {
        for (const auto& e : provider().events())
            if (e->StartDateTime == QDateTime(day, QTime(9, 0)))
                return ct::eventPoint(cal(), master->EventID, e->StartDateTime);
        return QPoint();
    };
    record.chooserOk = false;
    ui.answerMessages({ui::vbYes});
    rightClick(occurrenceAt(), "mnuDeleteEvent");
    ASSERT_EQ(record.chooserInputs.size(), 1);
    EXPECT_EQ(record.chooserInputs[0], (QStringList{"Série", "occurrence", "delete", "no owner"}));
    // Yes alone is not enough: the cancelled chooser still stops the deletion.
    EXPECT_EQ(storedOn(day).size(), 1) << "Annuler deletes nothing";
    record.chooserOk = true;
    record.chooserOccurrence = true;
    ui.answerMessages({ui::vbYes});
    rightClick(occurrenceAt(), "mnuDeleteEvent");
    EXPECT_TRUE(occurrenceAt().isNull()) << "the occurrence alone went";
    EXPECT_TRUE(storedOn(day).isEmpty());
    // The next day still has its occurrence, so the master survived and only 17 March was taken
    // out.
    EXPECT_EQ(storedOn(day.addDays(1)).size(), 1) << "the series stays";
    // The series choice deletes the master: every occurrence goes. The
    // month around the shown day is read while the question is open, so
    // that the deleted handle is one of an earlier read.
    record.chooserOccurrence = false;
    ui.answerMessages({ui::vbYes});
    auto next = add(QTime(11, 0), "Seule");
    rightClick(ct::eventPoint(cal(), next->EventID), "mnuDeleteEvent"); // plain: no chooser
    // Still the two questions of the series above; the plain appointment added none.
    EXPECT_EQ(record.chooserInputs.size(), 2);
    // Moves on to 18 March, because the occurrence of 17 March is gone and could not be clicked.
    cal().activeView()->setAnchorDate(day.addDays(1));
    cal().populate();
    QCoreApplication::processEvents();
    ui.onMessage([](const ui::RecordingUi::Call&) {
        QTest::qWait(600); // past the calendar's delayed read of the month
        return 0;
    });
    ui.answerMessages({ui::vbYes});
    rightClick(ct::eventPoint(cal(), master->EventID), "mnuDeleteEvent");
    // Takes the waiting hook off again, so a later box is not held up by it.
    ui.onMessage(nullptr);
    // Days 17 to 22 March: the five of the series and one beyond its end.
    for (int d = 0; d < 6; ++d)
        EXPECT_TRUE(storedOn(day.addDays(d)).isEmpty()) << d;
    EXPECT_TRUE(ct::eventPoint(cal(), master->EventID).isNull()) << "gone from the view";
}

// Being in the waiting room is kept in BusyStatus: 0 for in the room, 1 for out of it. Both
// commands store at once, which is checked through a second read of the store.
TEST_F(Commands, WaitingRoomStoresThePresenceWithoutAQuestion) {
    auto e = add(QTime(10, 0), "Dupont");
    // Starts at 1, so that the first command makes a visible change to 0.
    e->BusyStatus = 1;
    ASSERT_TRUE(provider().changeEvent(e));
    auto stored = [&] {
        const CalendarEventPtr read = storedOn(day).value(0);
        // -1 stands for no appointment found, which neither expected value can match.
        return read ? read->BusyStatus : -1;
    };
    rightClick(ct::eventPoint(cal(), e->EventID), "mnuPutPatientInRoom");
    EXPECT_EQ(stored(), 0);
    rightClick(ct::eventPoint(cal(), e->EventID), "mnuPutPatientInRoom");
    EXPECT_EQ(stored(), 0) << "already in the room: stored again";
    rightClick(ct::eventPoint(cal(), e->EventID), "mnuPullOutPatient");
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(ui.messages().empty());
}

// The notices are emitted by hand, so no real reminder has to fall due. Each notice is passed to
// the reminder window at once; showing that window is a separate step that may have to wait.
TEST_F(Commands, RemindersAreRoutedAndShownOnceWhenNoModalDialogIsOpen) {
    calendar::CalendarReminders& reminders = *w.reminders();
    // The window is made and told of the reminder before it is shown, so its list is already
    // filled.
    emit reminders.remindersNotice(calendar::ReminderFired, nullptr);
    EXPECT_EQ(record.reminders, (QStringList{"frmReminders 3", "frmReminders show"}));

    record.reminders.clear();
    emit reminders.remindersNotice(calendar::ReminderSnoozed, nullptr);
    EXPECT_EQ(record.reminders, QStringList{"frmReminders 4"}) << "only action 3 shows";

    // While a modal dialog is open: the list follows at once, the window
    // waits for the timer's first tick with no modal dialog open.
    record.reminders.clear();
    // With SMS on, the notices go to the other reminder window, which has not been shown yet.
    foundation::program().SmsEnabled = true;
    // Stands for an open modal dialog; the window looks at this count alone.
    ++forms::ModalFormsRunningCounter();
    emit reminders.remindersNotice(calendar::ReminderFired, nullptr);
    emit reminders.remindersNotice(calendar::ReminderFired, nullptr);
    // Both notices reach the list, yet neither brings a "show".
    EXPECT_EQ(record.reminders, (QStringList{"frmReminderSMS 3", "frmReminderSMS 3"}));
    EXPECT_TRUE(w.timerRMDForm->isActive());
    EXPECT_EQ(w.timerRMDForm->interval(), 1000);
    QElapsedTimer clock;
    clock.start();
    // 1500 ms covers at least one tick of the 1000 ms timer, so the wait proves that a tick under
    // a modal dialog shows nothing.
    while (clock.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(record.reminders.count("frmReminderSMS show"), 0) << "not over a modal dialog";
    --forms::ModalFormsRunningCounter();
    clock.restart();
    // Ends as soon as the window is shown; the ten seconds only bound a failing run on a slow
    // machine.
    while (record.reminders.count("frmReminderSMS show") == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    clock.restart();
    // Waits longer than one more tick, so a timer left running would have time to show the window
    // a second time.
    while (clock.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(record.reminders.count("frmReminderSMS show"), 1) << "shown once";
    EXPECT_FALSE(w.timerRMDForm->isActive());
}

TEST_F(Commands, TheKitsOwnDialogsWhenTheSwitchIsOn) {
    w.g_bUseBuiltInCalendarDialogs = true;
    QString title;
    {
        // The script is set before the double click, since the kit's dialog is modal and the click
        // does not return until it has closed. The block ends the script before the reminder part.
        ct::ModalScript script;
        script.then([&](QWidget* dialog) {
            title = dialog->windowTitle();
            // Cancelling closes the dialog without storing an appointment. Title and button are
            // reached from inside the script, while the dialog still exists.
            if (auto* cancel = dialog->findChild<QPushButton*>("cmdCancel"))
                cancel->click();
        });
        ct::doubleClickAt(cal(), ct::cellPoint(cal(), QDateTime(day, QTime(15, 0))));
    }
    EXPECT_EQ(title, "Nouveau rendez-vous");
    EXPECT_TRUE(record.calls.isEmpty()) << "the program's dialog is not used";
    emit w.reminders()->remindersNotice(calendar::ReminderFired, nullptr);
    EXPECT_TRUE(record.reminders.isEmpty());
    ASSERT_NE(w.g_dlgCalendarReminders(), nullptr);
    ASSERT_NE(w.g_dlgCalendarReminders()->remindersWindow(), nullptr);
    // No modal dialog is open here, so the kit's reminder window is visible straight after the
    // notice.
    EXPECT_TRUE(w.g_dlgCalendarReminders()->remindersWindow()->isVisible());
}
