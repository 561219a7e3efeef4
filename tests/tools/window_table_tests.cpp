// One table over every window and dialog of both programs, each opened as
// the programs open it on a temporary practice (the demo practice; the web
// client logged in to the stand-in agenda server), with Qt's French texts
// as the programs load them: no caption is cut, no control lies over
// another, no button stands without caption or picture (LayoutFaults.h).
#include "ClientFixture.h"
#include "LayoutFaults.h"
#include "ModalScript.h"

#include "appointments/Registration.h"
#include "appointments/frmEditEvent.h"
#include "databases/frmCalendarDataChooser.h"
#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/MainWindowDialogs.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmResourcesManager.h"
#include "patients/PatientWindowsRegistration.h"
#include "patients/frmMB_AG2.h"
#include "patients/frmMaps.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/Printers.h"
#include "platform/forms/TabStrip.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/registration/ReminderWindowsRegistration.h"
#include "settings/SettingsWindows.h"
#include "tools/make-demo/DemoPractice.h"
#include "webclient/ClientMain.h"
#include "webclient/ClientUI.h"
#include "webclient/PatientFormsClient.h"
#include "webclient/ServerProtocol.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"
#include "webclient/frmRefresh.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace cadrelle;
using cadrelle::testing::ModalScript;
using cadrelle::testing::TempFolder;
using mainwindow::WindowRegistry;
namespace names = cadrelle::mainwindow::windowNames;

namespace {

using Step = std::function<void(QWidget*)>;

// A window of the table: how the program opens it. `open` shows the first
// window modally; each of `through` acts on the window that came up to
// open the next; `prepare` sets the window inspected as the user leaves it
// (a card dismissed); null `open` inspects the window that `modeless`
// returns.
struct Row {
    // Left implicit so that a row can be written as a plain braced list. Steps and preparation may
    // be left out, which suits a window that opens directly and is inspected as it comes up.
    Row(const char* name, std::function<void()> opener, std::vector<Step> steps = {},
        Step before = {})
        : window(name), open(std::move(opener)), through(std::move(steps)),
          prepare(std::move(before)) {}
    // A window shown without blocking: `shown` shows it and returns it;
    // it is closed afterwards unless it is the program's main window.
    static Row modelessRow(const char* name, std::function<QWidget*()> shown,
                           bool mainWindow = false) {
        // The empty braces leave open null, and that is what sends inspect() down its modeless
        // path.
        Row row(name, {});
        row.modeless = std::move(shown);
        row.mainWindow = mainWindow;
        return row;
    }
    // A label for traces and failure messages; no window is looked up by it, so it can also say in
    // which state the window is shown.
    const char* window;
    std::function<void()> open;
    std::vector<Step> through;
    Step prepare;
    std::function<QWidget*()> modeless;
    bool mainWindow = false;
};

// Several rounds, because handling one event can post others, such as a layout pass after a
// resize. It does not wait for timers that are not yet due.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Closes a window the way the program does from code.
void closeWindow(QWidget* w) {
    // The order matters: a form's window is unloaded through its form, so that the form's own
    // unloading takes place. Other dialogs are rejected, which ends their modal loop, and what
    // remains is simply closed.
    if (auto* fw = qobject_cast<forms::FormWindow*>(w); fw && fw->form())
        fw->form()->unload(forms::UnloadMode::FromCode, true);
    else if (auto* d = qobject_cast<QDialog*>(w))
        d->done(QDialog::Rejected);
    else
        w->close();
}

QWidget* child(QWidget* w, const char* name) {
    return cadrelle::testing::findChildNamed(w, QString::fromUtf8(name));
}

Step click(const char* name) {
    // The lambda keeps the pointer and not a copy of the text, and it runs long after this call,
    // so name must be a string literal or live as long as the row.
    return [name](QWidget* w) { forms::click(child(w, name)); };
}

// "&Ajouter" of the rules tab, Tuesday's rules listed.
void addRule(QWidget* settings) {
    // Tab and day are looked up with a check because the same step serves the settings dialogs of
    // both programs.
    if (auto* tabs = settings->findChild<forms::TabStrip*>())
        tabs->setTab(2);
    if (auto* tuesday = settings->findChild<QAbstractButton*>(QStringLiteral("optDay(3)")))
        tuesday->setChecked(true);
    // Opens the rule editor modally, so this call comes back after the editor has been inspected
    // and closed.
    forms::click(child(settings, "btnAjouterRegle"));
}

QStringList inspect(const Row& row) {
    QStringList faults;
    // A modeless window blocks nothing, so it can be inspected right here without a script. The
    // modal path below has to queue its work before it opens anything.
    if (!row.open) {
        QWidget* w = row.modeless();
        if (!w)
            return {QStringLiteral("the window did not open")};
        settle();
        // Events run before and after the preparation: it acts on a window that is laid out, and
        // the faults are then measured on what it changed.
        if (row.prepare)
            row.prepare(w);
        settle();
        faults = cadrelle::testing::layoutFaults(w);
        if (!row.mainWindow)
            closeWindow(w);
        settle();
        return faults;
    }
    // Tells a window without faults from one that did not come up: both would leave the list
    // empty.
    bool reached = false;
    {
        // The script lives in its own block, so it is gone before the last events are run and
        // cannot act on a window of the next row.
        ModalScript script;
        for (const Step& step : row.through)
            script.then([step](QWidget* w) {
                step(w); // returns once the window it opened has closed
                // The windows close from the inside out. For frmRegles the script's first step
                // gets the settings dialog and adds a rule; the editor that opens is inspected and
                // closed by the last step; only then does the first step go on and close the
                // settings.
                closeWindow(w);
            });
        script.then([&](QWidget* w) {
            reached = true;
            settle();
            if (row.prepare) {
                row.prepare(w);
                settle();
            }
            faults = cadrelle::testing::layoutFaults(w);
            closeWindow(w);
        });
        // Blocks until the first window has closed, so the whole chain of steps runs inside this
        // call. Steps still pending afterwards belong to windows that did not appear.
        row.open();
        EXPECT_EQ(script.pending(), 0);
    }
    settle();
    if (!reached)
        faults << QStringLiteral("the window did not open");
    return faults;
}

void expectWhole(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        const QStringList faults = inspect(row);
        // An expectation and not an assertion, so one run reports the faults of the whole table
        // instead of stopping at the first bad window.
        EXPECT_TRUE(faults.isEmpty())
            << row.window << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// Qt's own texts in French, as both programs have them.
struct FrenchQt {
    // The texts are installed for the whole application, so the destructor takes them out again
    // and other tests in the same process see Qt's own language.
    FrenchQt() { EXPECT_TRUE(ui::installQtFrenchTexts()); }
    ~FrenchQt() { ui::removeQtFrenchTexts(); }
};

// The agenda program on the demo practice, every subsystem's windows
// plugged in as the program plugs them, printing on a PDF test printer.
struct AgendaProgram {
    // The member order counts: out exists before the printers that write into it, and the printers
    // exist before they are made the current system. The main window is declared after them and
    // the destructor ends it explicitly, while they are still there.
    ui::RecordingUi ui;
    FrenchQt french;
    TempFolder home;
    TempFolder out;
    forms::PdfPrinters printers{out.path(), {QStringLiteral("Accueil")}};
    forms::PrinterSystem* printersBefore = forms::PrinterSystem::setInstance(&printers);
    std::unique_ptr<mainwindow::frmMain> w;
    calendar::CalendarEventPtr morning;   // one of the demo's appointments
    calendar::CalendarEventPtr series;    // a weekly one
    calendar::CalendarEventPtr reachable; // its patient's mobile and e-mail known

    // Uses EXPECT throughout, because the ASSERT macros return from the function and cannot be
    // used in a constructor. A test therefore checks for itself that morning was found.
    AgendaProgram() {
        EXPECT_EQ(demo::makeDemoPractice(home.path()), QString());
        qputenv("CADRELLE_HOME", home.path().toUtf8());
        settings::setUserSettingsFile(home.file(QStringLiteral("user.ini")));
        // Starts from an empty registry, so windows plugged in by an earlier test do not remain.
        // The settings windows are registered later than the others because they need the main
        // window, but still before it loads.
        WindowRegistry::instance().clear();
        mainwindow::registerMainWindowDialogs();
        reminders::registerReminderWindows();
        patients::registerPatientWindows();
        appointments::registerAppointmentWindows();
        w = std::make_unique<mainwindow::frmMain>();
        settings::registerSettingsWindows(*w);
        EXPECT_TRUE(w->Initialize(demo::demoCommandLine(1)) && w->Load());
        w->resize(1366, 768);
        w->show();
        calendar::CalendarDataProvider& provider = *w->CalendarControl->dataProvider();
        // Fills the provider with the demo's events before one is picked. The loop keeps the first
        // event with a label below 8.
        w->CalendarControl->populate();
        for (const auto& e : provider.events())
            if (e->LabelID < 8 && !morning)
                morning = e;
        series = provider.createEvent();
        series->Subject = QStringLiteral("BERNARD Chloé");
        series->StartDateTime = QDateTime(freeTuesday(), QTime(11, 0));
        series->EndDateTime = series->StartDateTime.addSecs(20 * 60);
        auto pattern = series->createRecurrence();
        // Weekly is written as daily with an interval of 7, ending after four occurrences: the
        // free Tuesday and 7, 14 and 21 days after it.
        pattern->Options.type = calendar::RecurrenceDaily;
        pattern->Options.interval = 7;
        pattern->PatternEndMethod = calendar::PatternEndAfterCount;
        pattern->PatternEndAfterOccurrences = 4;
        series->updateRecurrence(pattern);
        EXPECT_TRUE(provider.addEvent(series));
        reachable = provider.createEvent();
        reachable->Subject = QStringLiteral("DUPONT Jeanne");
        // The fields are split by §, counted from 0: the mobile is field 4, the patient's number
        // field 11 and the e-mail address field 13. Number 1 and Agenda00000001 have to agree, as
        // in the demo's own bodies.
        reachable->Body = QString::fromUtf8("DUPONT§Jeanne§12/03/1971§§0612345678§1 rue de la "
                                            "Gare§§69001§Lyon§§10/03/2026 08:15:00§1§"
                                            "Agenda00000001§jeanne@example.test§");
        // From 10:00 to 10:20, clear of the series at 11:00 and of the new appointments the rows
        // open at 9:00, so the three do not overlap on the same Tuesday.
        reachable->StartDateTime = QDateTime(freeTuesday(), QTime(10, 0));
        reachable->EndDateTime = reachable->StartDateTime.addSecs(20 * 60);
        EXPECT_TRUE(provider.addEvent(reachable));
    }
    ~AgendaProgram() {
        // Unload, destroy, then run the deletions Qt had put off, all while the registry and the
        // test printers still exist. Members are destroyed after this body, so the printer system
        // must be put back here, before printers goes.
        w->Unload();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::instance().clear();
        forms::PrinterSystem::setInstance(printersBefore);
    }

    // A Tuesday four weeks on: booking rules, no appointment yet.
    static QDate freeTuesday() {
        // Qt counts Monday as 1 and Sunday as 7, and adding 7 keeps the remainder from going
        // negative. If the day 28 days on is a Thursday, (2 - 4 + 7) % 7 is 5 and leads to the
        // next Tuesday; a Tuesday gives 0 and stays. The result lies 28 to 34 days ahead.
        const QDate today = QDate::currentDate().addDays(28);
        return today.addDays((2 - today.dayOfWeek() + 7) % 7);
    }
    appointments::frmEditEvent& dialog() {
        // The cast is not checked at run time: it relies on registerAppointmentWindows having
        // plugged in this class.
        return static_cast<appointments::frmEditEvent&>(w->frmEditEvent());
    }
    // The appointment dialog on a new appointment of [from, to) that day.
    std::function<void()> newAppointment(const QDate& day, QTime from, QTime to) {
        // Day and times are copied, because the lambda runs when its row is inspected, long after
        // this call. The program object itself is held by pointer and has to outlive the table.
        return [this, day, from, to] {
            calendar::Selection s;
            s.begin = QDateTime(day, from);
            s.end = QDateTime(day, to);
            // NewEvent takes no times, so the selection has to be in the view before it is called.
            w->CalendarControl->activeView()->setSelection(s);
            dialog().NewEvent();
            dialog().showModal(w.get());
        };
    }
    std::function<void()> modal(const QString& name, QWidget* owner) {
        return [name, owner] { WindowRegistry::instance().showModal(name, owner); };
    }
    // The shown window of that form.
    static QWidget* shownForm(const QString& formName) {
        // A form can have a window that is hidden, hence the test for visibility. When none
        // matches, the null returned makes inspect() report that the window did not open.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* fw = qobject_cast<forms::FormWindow*>(top))
                if (fw->isVisible() && fw->form() && fw->form()->formName() == formName)
                    return fw;
        return nullptr;
    }
};

} // namespace

TEST(EveryWindow, OfTheAgendaShowsEveryCaptionWholeAndNoControlOverAnother) {
    AgendaProgram a;
    ASSERT_TRUE(a.morning);
    mainwindow::frmMain* w = a.w.get();
    const QDate tuesday = AgendaProgram::freeTuesday();
    // These values are shared by the whole program. Rows that change them set them before the
    // dialog opens and put them back once it has closed, so the rows after them see the usual
    // settings.
    foundation::ProgramValues& program = foundation::program();
    calendar::CalendarKitDialogs kit;
    // The kit's own dialogs are separate from the program's forms; they get the calendar and the
    // parent window here, before the rows that show them.
    kit.setCalendar(w->CalendarControl);
    kit.setParentWindow(w);

    // Building the table opens nothing; it stores functions that expectWhole runs from top to
    // bottom. The order has effects: the main window stays open between rows, so the size and view
    // one row gives it are those the later rows find.
    const std::vector<Row> rows = {
        Row::modelessRow(
            "frmMain 1366 x 768, a patient's name shown",
            [w] {
                // The name stays in the main window for the rows that follow and is cleared after
                // the table has run.
                foundation::showPatientName(QStringLiteral("FOURNIER Léa"));
                return w;
            },
            true),
        Row::modelessRow(
            "frmMain 1024 x 700, month view",
            [w] {
                // Neither the size nor the month view is undone, so the dialogs below open over
                // the main window in this state.
                w->resize(1024, 700);
                w->CalendarControl->setViewType(calendar::ViewType::Month);
                return w;
            },
            true),
        {"frmIntro", a.modal(names::frmIntro, nullptr)},
        {"frmTimeZone", a.modal(names::frmTimeZone, w)},
        {"page setup", [w] { w->menuItem(QStringLiteral("mnuPageSetup"))->trigger(); }},
        {"print preview", [w] { w->menuItem(QStringLiteral("mnuPrintPreview"))->trigger(); }},
        {"print dialog, from the preview's own button",
         [w] { w->menuItem(QStringLiteral("mnuPrintPreview"))->trigger(); },
         {[](QWidget* preview) {
             // Looks the caption up in the same translation context as Qt's preview dialog, so it
             // matches the French text on the button without being spelled out here.
             const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
             for (QAction* action : preview->findChildren<QAction*>())
                 if (action->text() == print)
                     return action->trigger();
             ADD_FAILURE() << "no print button";
         }}},
        {"colour chooser",
         [w] { forms::chooseColor(w, 0x0000FF, QStringLiteral("Choissisez la couleur")); }},
        {"frmSettings", [w] { w->ShowSettings(); }},
        {"frmRegles", [w] { w->ShowSettings(); }, {addRule}},
        {"frmChangeDate", [w] { w->ShowSettings(); }, {click("Command1")}},
        {"frmMB_AG2", [w] { w->ShowSettings(); }, {click("btn_MB")}},
        {"frm_OuvrirBase_AG",
         [w] { w->ShowSettings(); },
         {[&](QWidget* settings) {
              // A user file in the patient-records product's folder (the
              // settings read that folder's place as they open).
              const QString folder = a.home.file(QStringLiteral("Mirabeth"));
              QDir().mkpath(folder);
              QFile user(folder + QStringLiteral("/cabinet.dr.mrb"));
              EXPECT_TRUE(user.open(QIODevice::WriteOnly));
              user.write("[Medecin]\r\nTitre=Dr\r\nNom=MARTIN\r\nPrenom=Paul\r\n");
              user.close();
              // Set only now, with the settings already open, because their opening would replace
              // it. The click then goes through the two further windows and comes back when they
              // are closed, so the value can be cleared straight after it.
              program.MirabethFolder = folder;
              forms::click(child(settings, "btn_MB"));
              program.MirabethFolder.clear();
          },
          click("DBpathDialog(0)")}},
        {"frmAdvancedOptions", [w] { w->ShowAdvancedOptions(); }},
        {"frmMailSMSConfig", a.modal(names::frmMailSMSConfig, nullptr)},
        {"frmEditEvent, new appointment", a.newAppointment(tuesday, QTime(9, 0), QTime(9, 20))},
        {"frmEditEvent, mail and SMS reminders on, the patient's mobile and address known",
         [&] {
             // Both switches are on before the dialog takes the appointment, so that it opens with
             // its mail and SMS parts in use, and off again when showModal returns.
             program.MailsEnabled = program.SmsEnabled = true;
             a.dialog().ModifyEvent(a.reachable);
             a.dialog().showModal(w);
             program.MailsEnabled = program.SmsEnabled = false;
         }},
        {"frmEditEvent, an appointment of the demo",
         [&] {
             a.dialog().ModifyEvent(a.morning);
             a.dialog().showModal(w);
         }},
        {"frmEditRecurrence",
         a.newAppointment(tuesday, QTime(9, 0), QTime(9, 20)),
         {click("btnRecurrence")}},
        {"frmCustomEventProperties",
         a.newAppointment(tuesday, QTime(9, 0), QTime(9, 20)),
         {click("btnCustomProperties")}},
        {"frmOccurrenceSeriesChooser",
         [&] {
             calendar::CalendarEventPtr e = a.series;
             // Goes through the main window's own command rather than straight to the appointment
             // dialog as the rows above do: with a repeating appointment the choice between
             // occurrence and series comes first.
             w->EditAppointment(e);
         }},
        {"frmPraticiens", a.newAppointment(tuesday.addDays(5), QTime(10, 0), QTime(10, 20))},
        {"Recherche_patient_Agenda", a.modal(names::RecherchePatientAgenda, nullptr)},
        {"Recherche_patient_Agenda, the demo's patients found",
         a.modal(names::RecherchePatientAgenda, nullptr),
         {},
         [](QWidget* search) {
             // Every patient: more lines than the grid shows, so it scrolls.
             forms::click(child(search, "Btn_Rechercher(2)"));
         }},
        {"Recherche_patient_AG", a.modal(names::RecherchePatientAG, nullptr)},
        {"frmSignaletiques_AG, a new patient",
         [] {
             foundation::PatientChoice() = foundation::PatientChoiceNewPatient;
             patients::frmSignaletiques_AG().showModal(nullptr);
         }},
        {"frmSignaletiques_AG, a patient of the demo",
         [] {
             foundation::PatientChoice() = foundation::PatientChoiceAgendaBase;
             // The demo numbers its patients from 1 to 12, so 3 is there to be loaded.
             foundation::CurrentPatient().Numero = 3;
             foundation::CurrentPatient().Base = QStringLiteral("Agenda");
             patients::frmSignaletiques_AG().showModal(nullptr);
         }},
        {"frmSignaletiques2_AG, a patient of a linked base",
         [&] {
             // The demo's patient base linked as a base of the patient-records product.
             program.LinkedBasePath1 = a.home.file(QStringLiteral("Patients/patients.mdb"));
             // The current patient's base below carries this same name, which ties patient 3 to
             // the linked file instead of the agenda's own base.
             program.LinkedBaseIdentity1 = QStringLiteral("Cabinet");
             foundation::PatientChoice() = foundation::PatientChoiceLinkedBase;
             foundation::CurrentPatient().Numero = 3;
             foundation::CurrentPatient().Base = QStringLiteral("Cabinet");
             patients::frmSignaletiques2_AG().showModal(nullptr);
             program.LinkedBasePath1.clear();
             program.LinkedBaseIdentity1.clear();
         },
         {},
         // The card that lies over the window as it opens, dismissed.
         [](QWidget*) { patients::frmSignaletiques2_AG().Vitale2_DblClick(); }},
        {"frmMaps", [] { patients::frmMaps().showModal(nullptr); }},
        {"frmCalendarDataChooser", [w] { w->CalendarDataChooser().showModal(w); }},
        {"frmResourcesManager", [w] { w->ResourcesManagerForm().showModal(w); }},
        {"calendar kit: appointment", [&] { kit.showNewEventDialog(); }},
        {"calendar kit: time zone", [&] { kit.showTimeZoneDialog(); }},
        Row::modelessRow("frmReminders",
                         [w] {
                             // showModeless returns at once and its window is then found by the
                             // form's name among the visible top-level windows.
                             w->frmReminders().showModeless(w);
                             return AgendaProgram::shownForm(QStringLiteral("frmReminders"));
                         }),
        Row::modelessRow("frmReminderSMS",
                         [w] {
                             w->frmReminderSMS().showModeless(w);
                             return AgendaProgram::shownForm(QStringLiteral("frmReminderSMS"));
                         }),
        Row::modelessRow("calendar kit: reminders",
                         [&]() -> QWidget* {
                             kit.showRemindersWindow(*w->reminders());
                             return kit.remindersWindow();
                         }),
    };
    expectWhole(rows);
    // The name was put in by the first row and is kept outside the main window object, so it is
    // emptied here.
    foundation::showPatientName({});
}

TEST(EveryWindow, OfTheWebClientShowsEveryCaptionWholeAndNoControlOverAnother) {
    ui::RecordingUi ui;
    FrenchQt french;
    // Declared before the client program, so the server is up when the client connects and
    // outlives it at the end.
    cadrelle::testing::ClientWorld world;
    webclient::ClientProgram program;
    ASSERT_TRUE(program.Main());
    webclient::frmInit& login = program.login();
    login.Text1(0)->setText(QStringLiteral("127.0.0.1"));
    // The port is asked of the running server and not fixed, so the form has to be filled after
    // the server has started.
    login.Text1(1)->setText(QString::number(world.server.port()));
    login.Text1(2)->setText(cadrelle::testing::kClientUser);
    login.Text1(3)->setText(cadrelle::testing::kClientPassword);
    // The login form as the user fills it.
    {
        SCOPED_TRACE("frmInit");
        settle();
        // Inspected here and not as a row, because this window is already open and has to stay
        // open for the login that follows.
        const QStringList faults = cadrelle::testing::layoutFaults(login.window());
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    forms::click(login.btn_Connect);
    // The click starts the login and the calendar window appears when it is through. Events must
    // keep running meanwhile; the loop ends as soon as the window exists, or after 60 seconds, and
    // then the assertion below fails instead of the test hanging.
    QDeadlineTimer deadline(60000);
    while (!program.calendarWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    webclient::frmMain* w = program.calendarWindow();
    ASSERT_NE(w, nullptr) << "the login did not end";
    w->showNormal();
    w->resize(1366, 768);
    w->CalendarControl->populate();
    const auto shown = w->CalendarControl->dataProvider()->events();
    // The appointment dialog's row takes the first of these events, so an empty calendar has to
    // stop the test here.
    ASSERT_FALSE(shown.isEmpty());
    // Made before the table, whose row refers to it, so it lives until the rows have run.
    webclient::ClientUI developer;

    const std::vector<Row> rows = {
        Row::modelessRow(
            "frmMain of the web client", [w] { return w; }, true),
        {"frmIntro of the web client", [w] { w->menuClick(QStringLiteral("mnuAbout")); }},
        {"frmEditEvent of the web client",
         [&] {
             // A shared pointer to the same event, not a second event: the dialog works on what
             // the calendar shows.
             calendar::CalendarEventPtr e = shown.first();
             w->EditAppointment(e);
         }},
        {"frmSettings of the web client", [w] { w->ShowSettings(); }},
        {"frmRegles of the web client", [w] { w->ShowSettings(); }, {addRule}},
        {"ClientUI", [&] { developer.showModal(nullptr); }},
        {"Recherche_patient_AG of the web client",
         [] { webclient::Recherche_patient_AG().showModal(nullptr); }},
        {"frmSignaletiques2_AG of the web client",
         [] {
             foundation::CurrentPatient().Numero = 3;
             webclient::frmSignaletiques2_AG().showModal(nullptr);
         },
         {},
         [](QWidget*) { webclient::frmSignaletiques2_AG().Vitale2_DblClick(); }},
        {"frmRefresh",
         [&] {
             // The progress form while the server takes its time.
             world.server.script("/EVENTSREFRESH",
                                 cadrelle::testing::ScriptedReply::of(
                                     cadrelle::testing::ScriptedReply::Kind::Hang));
             // The server's scripted reply hangs, which keeps the progress form up long enough to
             // be inspected. The limit of 3 seconds ends the wait for an answer, so the row does
             // not depend on the server ever replying.
             webclient::requestTimeouts().receiveMs = 3000;
             // Names the same request as the scripted path, without the slash, so the refresh runs
             // into the hanging reply.
             webclient::RefreshAction() = QStringLiteral("EVENTSREFRESH");
             program.runRefresh(w);
         }},
    };
    expectWhole(rows);
    // The window is asked for again instead of using w, because the rows have run in between,
    // among them a refresh that got no answer, and the program may no longer have it.
    if (program.calendarWindow())
        program.calendarWindow()->Unload();
}
