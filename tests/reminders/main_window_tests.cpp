// The reminder windows and the mail and SMS settings form in the real main
// window, plugged in as the program plugs them: the reminders notice shows
// the window that the switches choose, the two menu items open the real
// windows, and closing the main window during a batch waits for its end.
#include "WindowFixture.h"

#include "SmtpTestServer.h"

#include "ModalScript.h"
#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/mail/SmtpSender.h"
#include "reminders/registration/ReminderWindowsRegistration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Agenda;
using cadrelle::testing::ModalScript;
using cadrelle::testing::SmtpTestServer;

namespace {

// The registry is one object for the whole process, so it is emptied after each test. Tests
// declare this before the Agenda: locals are destroyed in reverse order, so the main window goes
// while its windows are still registered.
struct Registered {
    Registered() { reminders::registerReminderWindows(); }
    ~Registered() { mainwindow::WindowRegistry::instance().clear(); }
};

// The visible top-level window of that name, or null.
QWidget* shownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QString body(const QString& email) {
    QStringList fields(14);
    // Only the e-mail address is filled in; the mobile field stays empty.
    fields[13] = email;
    return fields.join(QChar(u'§')) + QChar(u'§');
}

// An appointment of the first shown day with a reminder due since 09:00.
void addDue(Agenda& a, const QString& subject, int hour, const QString& email) {
    auto* provider = a.w.CalendarControl->dataProvider();
    auto event = provider->createEvent();
    event->Subject = subject;
    event->Body = body(email);
    event->StartDateTime = QDateTime(a.firstDay(), QTime(hour, 0));
    event->EndDateTime = event->StartDateTime.addSecs(1200);
    event->IsReminder = true;
    // The lead grows with the hour so that the due time stays at 09:00: 60 minutes for 10:00, 120
    // for 11:00. The hour must not be below 9, or the lead turns negative.
    event->ReminderMinutesBeforeStart = 60 * (hour - 9);
    ASSERT_TRUE(provider->addEvent(event));
}

void fixClock(Agenda& a) {
    const QDateTime now(a.firstDay(), QTime(9, 50));
    // The lambda keeps a copy of the time, so the clock stands still at 09:50, fifty minutes after
    // the reminders of addDue() fell due.
    a.w.reminders()->setClock([now] { return now; });
}

} // namespace

TEST(RemindersInTheMainWindow, TheNoticeShowsTheWindowTheSwitchesChoose) {
    Registered registered;
    Agenda a;
    fixClock(a);
    addDue(a, "DURAND Paul", 10, "p@example.test");
    foundation::ProgramValues& p = foundation::program();
    for (const bool mails : {false, true}) {
        SCOPED_TRACE(mails ? "mails on" : "mails off");
        p.MailsEnabled = mails;
        p.SmsEnabled = false;
        // Switching off and on again makes the same reminder fall due anew, so each pass of the
        // loop gets its own notice.
        a.w.reminders()->setMonitoring(false);
        a.w.reminders()->setMonitoring(true); // falls due: the notice
        const QString chosen = mails ? "frmReminderSMS" : "frmReminders";
        QWidget* window = shownWindow(chosen);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), &a.w);
        // The switch must choose one window, not add a second.
        EXPECT_EQ(shownWindow(mails ? "frmReminders" : "frmReminderSMS"), nullptr);
        auto* list = window->findChild<QTreeWidget*>("ctrlReminders");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "DURAND Paul");
        EXPECT_EQ(window->windowTitle(), "1 Rappel");
        // Cancelling closes the window without dismissing the reminder, which the second pass
        // needs to find still due.
        forms::click(window->findChild<QWidget*>("btnCancel"));
        EXPECT_EQ(shownWindow(chosen), nullptr);
    }
    // The program values outlive the test, so the switch is put back for the next one.
    p.MailsEnabled = false;
}

TEST(RemindersInTheMainWindow, TheMenuItemsOpenTheRealWindows) {
    Registered registered;
    Agenda a;
    fixClock(a);
    addDue(a, "DURAND Paul", 10, "p@example.test");
    foundation::program().MailsEnabled = foundation::program().SmsEnabled = false;
    a.w.reminders()->setMonitoring(true);
    // Monitoring may already have shown the notice. It is closed here so that the window found
    // below can only come from the menu item.
    if (QWidget* shown = shownWindow("frmReminders"))
        forms::click(shown->findChild<QWidget*>("btnCancel"));

    a.w.menuClick("mnuReminders");
    QWidget* window = shownWindow("frmReminders");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QTreeWidget*>("ctrlReminders")->topLevelItemCount(), 1);

    ModalScript script;
    QString status;
    // Queued before the menu click, because the click returns only when the modal form has closed;
    // the step runs while the form is open.
    script.then([&](QWidget* form) {
        EXPECT_EQ(form->objectName(), "frmMailSMSConfig");
        EXPECT_EQ(form->parentWidget(), nullptr);
        EXPECT_EQ(a.w.ModalFormsRunningCounter, 1);
        // Copied out while the form exists, since the check comes after it has closed.
        status = form->findChild<QLabel*>("lblStatus")->text();
        forms::click(form->findChild<QWidget*>("Btn_Annuler"));
    });
    a.w.menuClick("mnuSMSConfig");
    // Shows that the step really ran. Without this, a form that never opened would leave the
    // expectations inside it unevaluated.
    EXPECT_EQ(script.pending(), 0);
    // Only the ending is compared, because the number of ports depends on the machine.
    EXPECT_TRUE(status.endsWith(QString::fromUtf8("Port(s) COM trouvé(s)")));
    EXPECT_EQ(a.w.ModalFormsRunningCounter, 0);
}

TEST(RemindersInTheMainWindow, ClosingTheMainWindowWaitsForTheBatch) {
    Registered registered;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    Agenda a;
    fixClock(a);
    a.folder.writeIni("Cabinet", "COM", "0");
    foundation::WriteConfigValue("Mails", "SMTP", "127.0.0.1");
    foundation::WriteConfigValue("Mails", "From", "rappels@cabinet.test");
    mail::SmtpOptions options;
    // The test server chooses its port, so the sender learns it here, before the batch starts.
    options.port = server.port();
    options.timeoutMs = 5000;
    a.w.poSendMail()->setOptions(options);
    addDue(a, "A", 10, "a@example.test");
    addDue(a, "B", 11, "b@example.test");
    foundation::program().MailsEnabled = true;
    a.w.reminders()->setMonitoring(true);
    QWidget* window = shownWindow("frmReminderSMS");
    ASSERT_NE(window, nullptr);

    bool closeAsked = false;
    // Runs whenever the program processes events, which the batch does while it sends. That lets
    // the test act in the middle of a batch although the click on Btn_Ok has not returned.
    a.ui.onProcessEvents([&] {
        QWidget* ok = window->findChild<QWidget*>("Btn_Ok");
        // A disabled Btn_Ok is the sign that a batch is running. The flag is set before the
        // clicks, so a nested call of this hook returns at once and the attempt happens once.
        if (closeAsked || !ok || ok->isEnabled())
            return; // not sending (yet)
        closeAsked = true;
        forms::click(ok); // a second batch: disabled
        forms::click(window->findChild<QWidget*>("btnCancel"));
        // The close is refused for the moment but remembered: both windows stay visible here and
        // are gone after the batch.
        EXPECT_FALSE(a.w.close()); // waits for the batch
        EXPECT_TRUE(a.w.isVisible());
        EXPECT_TRUE(window->isVisible());
    });
    // The answer is prepared first, because the question comes up inside the click on the next
    // line.
    a.ui.answerMessages({ui::vbYes});
    forms::click(window->findChild<QWidget*>("Btn_Ok"));
    // The hook refers to local variables and to the window, so it is removed as soon as the batch
    // is over.
    a.ui.onProcessEvents({});

    EXPECT_TRUE(closeAsked);
    EXPECT_FALSE(a.w.isVisible()); // closed once the batch was over
    EXPECT_EQ(shownWindow("frmReminderSMS"), nullptr);
    // Two messages and no more: the request to close cut nothing short, and the click on the
    // disabled button started no second batch.
    ASSERT_EQ(server.received().size(), 2);
    EXPECT_EQ(server.received()[0].envelopeTo, QStringList{"a@example.test"});
    EXPECT_EQ(server.received()[1].envelopeTo, QStringList{"b@example.test"});
    foundation::program().MailsEnabled = false;
}

// Another workstation (a provider of its own on the same Events.mdb)
// dismisses reminders that this one's window lists: the window lists them
// no more after the calendar's refresh, and when it is shown again.
TEST(RemindersInTheMainWindow, TheWindowShowsWhatAnotherWorkstationDidAtTheRefreshAndWhenShown) {
    Registered registered;
    Agenda a;
    fixClock(a);
    addDue(a, "A", 10, "");
    addDue(a, "B", 11, "");
    foundation::program().MailsEnabled = foundation::program().SmsEnabled = false;
    a.w.reminders()->setMonitoring(true);
    QWidget* window = shownWindow("frmReminders");
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QTreeWidget*>("ctrlReminders");
    ASSERT_EQ(list->topLevelItemCount(), 2);

    // A provider of its own shares only the file with the main window, so a change made through it
    // can reach the window only by a fresh read.
    calendar::CalendarDataProvider other;
    other.setConnectionString(a.w.CalendarControl->dataProvider()->connectionString());
    ASSERT_TRUE(other.open()) << other.lastError().toStdString();
    // Declared after the provider it refers to, and therefore destroyed before it.
    calendar::CalendarReminders there(other);
    const QDateTime now(a.firstDay(), QTime(9, 51));
    there.setClock([now] { return now; });
    there.setMonitoring(true);
    // Both reminders must be visible from this side too, or the dismissals below would prove
    // nothing.
    ASSERT_EQ(there.count(), 2);
    ASSERT_TRUE(there.dismiss(there.item(0))); // A

    a.w.Timer1->setInterval(50); // the refresh, sooner
    QElapsedTimer clock;
    clock.start();
    // The timer fires only while events are processed. The loop ends as soon as one row is left,
    // and gives up after ten seconds so that a missing refresh fails the test instead of hanging
    // it.
    while (list->topLevelItemCount() != 1 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "B");
    EXPECT_EQ(window->windowTitle(), "1 Rappel");

    // With the timer stopped, the second dismissal cannot arrive through a refresh, so the empty
    // list below must come from showing the window again.
    a.w.Timer1->stop();
    forms::click(window->findChild<QWidget*>("btnCancel"));
    // With A gone, B has moved up to index 0.
    ASSERT_TRUE(there.dismiss(there.item(0))); // B
    a.w.menuClick("mnuReminders");
    // Looked up afresh, as the window shown before was closed.
    window = shownWindow("frmReminders");
    ASSERT_NE(window, nullptr);
    // The menu item shows the window even when no reminder is left, with an empty list.
    EXPECT_EQ(window->findChild<QTreeWidget*>("ctrlReminders")->topLevelItemCount(), 0);
    EXPECT_EQ(window->windowTitle(), "0 Rappel");
}
