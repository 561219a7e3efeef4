// The dialogs the main window's commands open, with stand-in windows
// registered as their subsystems register the real ones: the owner each one
// gets, the reminders command's choice of window, the patient-file loop.
#include "WindowFixture.h"

#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/MainWindowDialogs.h"
#include "mainwindow/Windows.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/forms/Printers.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/WidgetUi.h"
#include "settings/SettingsWindows.h"
#include "settings/frmAdvancedOptions.h"
#include "settings/frmSettings.h"

#include "ModalScript.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <deque>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::mainwindow::WindowRegistry;
using cadrelle::testing::Agenda;
using cadrelle::testing::ModalScript;
namespace names = cadrelle::mainwindow::windowNames;

namespace {

// Registrations made before the window is built, forgotten after the test.
struct Registrations {
    Registrations() { WindowRegistry::instance().clear(); }
    ~Registrations() { WindowRegistry::instance().clear(); }
};

// A stand-in for a modal window: a dialog of that name, modal, owned by
// what the opener was given; the opener records the owner.
struct StandIn {
    QString name;
    int opened = 0;
    QWidget* owner = reinterpret_cast<QWidget*>(1);
    std::function<void()> whileOpen; // runs inside the dialog's loop
    void registerAs(const QString& windowName) {
        name = windowName;
        WindowRegistry::instance().registerModal(windowName, [this](QWidget* ownerGiven) {
            ++opened;
            owner = ownerGiven;
            QDialog dialog(ownerGiven);
            dialog.setObjectName(name);
            if (whileOpen) {
                QTimer::singleShot(0, &dialog, [this, &dialog] {
                    whileOpen();
                    dialog.accept();
                });
            }
            // Blocks until something closes the dialog, so the command that opened it does not
            // return before the script's step has run.
            dialog.exec();
        });
    }
};

// Closes the stand-in dialog after checking it is the expected one.
std::function<void(QWidget*)> expectDialog(const QString& name, QWidget* parent) {
    // Both values are captured by copy because the returned check runs later, inside the dialog's
    // loop, when the arguments of this call are gone.
    return [name, parent](QWidget* d) {
        EXPECT_EQ(d->objectName(), name);
        EXPECT_EQ(d->parentWidget(), parent) << name.toStdString();
        EXPECT_TRUE(d->isModal());
        // Closing ends the loop started by exec(). Without it the menu command under test would
        // never return.
        d->close();
    };
}

// A reminder window that records what the main window asks of it.
struct FakeReminderWindow : mainwindow::ReminderWindow {
    std::vector<int> actions;
    int shows = 0;
    bool shown = false;
    QWidget* owner = nullptr;
    void OnReminders(int action, const calendar::CalendarReminderPtr& reminder) override {
        // Actions are kept in order, so a test can look at the last one and also see from the size
        // whether a command sent anything at all.
        actions.push_back(action);
        EXPECT_EQ(reminder, nullptr);
    }
    // Sets the flag that isShown() reports. The main window's next command therefore finds the
    // window on screen, just as it would with a real one.
    void showModeless(QWidget* ownerGiven) override {
        ++shows;
        shown = true;
        owner = ownerGiven;
    }
    bool isShown() const override { return shown; }
    void unload() override { shown = false; }
};

} // namespace

TEST(MainDialogs, SettingsAndAdvancedOptionsModalOwnedByTheWindow) {
    Registrations reg;
    Agenda a;
    settings::registerSettingsWindows(a.w);
    const std::pair<Qt::Key, forms::Form*> dialogs[] = {
        {Qt::Key_O, settings::settingsDialog()}, {Qt::Key_A, settings::advancedOptionsDialog()}};
    for (const auto& [key, form] : dialogs) {
        ASSERT_NE(form, nullptr);
        ModalScript script;
        // The expectations inside this step run only if a dialog really opens, which is why the
        // pending count is checked after the key press.
        script.then([&a, form](QWidget* d) {
            auto* window = qobject_cast<forms::FormWindow*>(d);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->form(), form) << form->formName().toStdString();
            EXPECT_EQ(d->parentWidget(), &a.w);
            EXPECT_TRUE(d->isModal());
            // The counter stands at 1 only while the dialog is up. It must be back at 0
            // afterwards, because a command such as the reminders one does nothing while it is
            // above zero.
            EXPECT_EQ(a.w.ModalFormsRunningCounter, 1);
            // Unloading the form ends its modal loop and lets the key press below return.
            form->unload();
        });
        a.key(key);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(a.w.ModalFormsRunningCounter, 0);
    }
}

TEST(MainDialogs, MailSmsSettingsAndAboutWithoutOwnerTimeZoneOwned) {
    Registrations reg;
    StandIn sms, about, zone;
    sms.registerAs(names::frmMailSMSConfig);
    about.registerAs(names::frmIntro);
    zone.registerAs(names::frmTimeZone);
    Agenda a;
    // The casts give the three tuples one common type. A bare nullptr in the first two would make
    // their types differ from the third, and the list could not be deduced.
    for (auto [item, name, owner] :
         {std::tuple{"mnuSMSConfig", names::frmMailSMSConfig, static_cast<QWidget*>(nullptr)},
          std::tuple{"mnuAbout", names::frmIntro, static_cast<QWidget*>(nullptr)},
          std::tuple{"mnuChangeTimeZone", names::frmTimeZone, static_cast<QWidget*>(&a.w)}}) {
        ModalScript script;
        script.then(expectDialog(name, owner));
        a.item(item)->trigger();
        EXPECT_EQ(script.pending(), 0) << item;
    }
    // Each round checked the name of the dialog it saw, so a total of three means that no command
    // opened a second window.
    EXPECT_EQ(sms.opened + about.opened + zone.opened, 3);

    // With the built-in switch: the calendar kit's own time-zone dialog.
    a.w.g_bUseBuiltInCalendarDialogs = true;
    ModalScript script;
    script.then(expectDialog("dlgTimeZone", &a.w));
    a.item("mnuChangeTimeZone")->trigger();
    EXPECT_EQ(script.pending(), 0);
    // Still 1, from the loop above: with the switch on, the registered window is passed over
    // entirely.
    EXPECT_EQ(zone.opened, 1);
    a.w.g_bUseBuiltInCalendarDialogs = false;

    // The program's own About box and time-zone dialog, as start-up plugs them in.
    WindowRegistry::instance().clear();
    mainwindow::registerMainWindowDialogs();
    for (auto [item, owner] : {std::pair{"mnuAbout", static_cast<QWidget*>(nullptr)},
                               std::pair{"mnuChangeTimeZone", static_cast<QWidget*>(&a.w)}}) {
        ModalScript real;
        // These are forms inside a FormWindow and not plain dialogs, so they are ended through
        // their form's unload().
        real.then([owner](QWidget* d) {
            auto* window = qobject_cast<forms::FormWindow*>(d);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(d->parentWidget(), owner) << window->form()->formName().toStdString();
            window->form()->unload();
        });
        a.item(item)->trigger();
        EXPECT_EQ(real.pending(), 0) << item;
    }
    EXPECT_EQ(a.w.ModalFormsRunningCounter, 0);
}

TEST(MainDialogs, ReachedThroughTheTimeScalePopUp) {
    Registrations reg;
    StandIn zone;
    zone.registerAs(names::frmTimeZone);
    Agenda a;
    // A right click on the time scale shows the time-scale pop-up; its
    // items are chosen there.
    auto chooseInPopUp = [&](const char* item, int index) {
        // The timer is armed before the clicks are sent: a menu run in its own loop holds up the
        // sender until an item is chosen, and code placed after the clicks would come too late.
        QTimer::singleShot(50, [&a, item, index] {
            auto* popUp = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popUp, nullptr);
            EXPECT_EQ(popUp->objectName(), "mnuContextTimeScale");
            QAction* action = a.item(item, index);
            // The item is highlighted and then chosen with Return, so the choice passes through
            // the pop-up itself. Triggering the action directly would succeed even if the pop-up
            // never appeared.
            popUp->setActiveAction(action);
            QTest::keyClick(popUp, Qt::Key_Return);
        });
        const auto& g = a.view().geometry();
        QTest::mouseClick(&a.view(), Qt::RightButton, {}, g.timeScale.center());
        // A simulated click delivers only the press and the release. The context-menu event that
        // normally accompanies a right click has to be sent by hand, at the same point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, g.timeScale.center(),
                                a.view().mapToGlobal(g.timeScale.center()));
        QCoreApplication::sendEvent(&a.view(), &event);
        QCoreApplication::processEvents();
    };
    // A choice that opens no dialog comes first and proves the pop-up route on its own: entry 4
    // sets the scale to 10 minutes.
    chooseInPopUp("mnuTimeScale", 4);
    EXPECT_EQ(a.view().timeScaleMinutes(), 10);
    // The script must be in place before the pop-up is used, since the dialog opens from within
    // the menu choice.
    ModalScript script;
    script.then(expectDialog(names::frmTimeZone, &a.w));
    chooseInPopUp("mnuChangeTimeZone", 0);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(zone.opened, 1);
}

TEST(MainDialogs, RemindersCommandChoosesItsWindow) {
    Registrations reg;
    // Observers only: the factory hands ownership to its caller. Each stays null until a window of
    // its kind has been asked for, hence the null checks further down.
    FakeReminderWindow* plain = nullptr;
    FakeReminderWindow* mailSms = nullptr;
    WindowRegistry::instance().setReminderWindowFactory(
        [&](mainwindow::frmMain&, bool mailAndSms) -> std::unique_ptr<mainwindow::ReminderWindow> {
            // The address is noted before the return gives the window away. The flag decides which
            // of the two pointers receives it.
            auto w = std::make_unique<FakeReminderWindow>();
            (mailAndSms ? mailSms : plain) = w.get();
            return w;
        });
    Agenda a;
    QAction* reminders = a.item("mnuReminders");
    a.w.reminders()->setMonitoring(true);
    a.open("mnuRappels");
    // Triggering a disabled action does nothing, so without this check the later counts could stay
    // the same for the wrong reason.
    ASSERT_TRUE(reminders->isEnabled());
    // A snapshot that treats a window not yet created as zero actions and zero shows, so it can be
    // taken at any moment and compared as a whole.
    auto counts = [&] {
        return std::tuple{plain ? plain->actions.size() : 0u, plain ? plain->shows : 0,
                          mailSms ? mailSms->actions.size() : 0u, mailSms ? mailSms->shows : 0};
    };
    // Taken as found instead of assumed to be zero, since switching monitoring on may already have
    // sent something to a window.
    const auto start = counts();

    // A modal dialog open: nothing at all.
    a.w.ModalFormsRunningCounter = 1;
    a.key(Qt::Key_R);
    EXPECT_EQ(counts(), start);
    a.w.ModalFormsRunningCounter = 0;

    // Mail and SMS off: the plain window, its list rebuilt, shown owned.
    foundation::program().MailsEnabled = foundation::program().SmsEnabled = false;
    a.key(Qt::Key_R);
    ASSERT_NE(plain, nullptr);
    // Only the last action is compared, because the window may have received others before this
    // command.
    EXPECT_EQ(plain->actions.back(), calendar::ReminderFired);
    EXPECT_EQ(plain->shows, 1);
    EXPECT_EQ(plain->owner, &a.w);
    // Shown now: the next command shows it without rebuilding its list.
    const size_t plainActions = plain->actions.size();
    reminders->trigger();
    EXPECT_EQ(plain->actions.size(), plainActions);
    EXPECT_EQ(plain->shows, 2);

    // Either channel on: the mail and SMS window; its list is rebuilt only
    // while the plain window is hidden.
    for (auto [mails, sms] : {std::pair{true, false}, std::pair{false, true}}) {
        foundation::program().MailsEnabled = mails;
        foundation::program().SmsEnabled = sms;
        // The flag is set directly, which makes isShown() answer true without counting a show.
        // That is why the plain window's count can still be 2 after the loop.
        plain->shown = true;
        const size_t before = mailSms ? mailSms->actions.size() : 0u;
        reminders->trigger();
        ASSERT_NE(mailSms, nullptr);
        EXPECT_EQ(mailSms->actions.size(), before); // the plain window is on screen
        plain->shown = false;
        reminders->trigger();
        EXPECT_EQ(mailSms->actions.size(), before + 1);
        EXPECT_EQ(mailSms->actions.back(), calendar::ReminderFired);
        EXPECT_EQ(mailSms->owner, &a.w);
    }
    // Two rounds of two triggers: the window is shown every time, including when its list is left
    // alone.
    EXPECT_EQ(mailSms->shows, 4);
    EXPECT_EQ(plain->shows, 2);
    // These settings belong to the whole process, so they are put back for the tests that follow.
    foundation::program().MailsEnabled = foundation::program().SmsEnabled = false;

    // With the built-in switch: the kit's own reminders window.
    a.w.g_bUseBuiltInCalendarDialogs = true;
    reminders->trigger();
    ASSERT_NE(a.w.g_dlgCalendarReminders(), nullptr);
    ASSERT_NE(a.w.g_dlgCalendarReminders()->remindersWindow(), nullptr);
    EXPECT_TRUE(a.w.g_dlgCalendarReminders()->remindersWindow()->isVisible());
    // Both counts are unchanged, so the kit's window replaced the registered ones and did not
    // merely open beside them.
    EXPECT_EQ(plain->shows, 2);
    EXPECT_EQ(mailSms->shows, 4);
}

namespace {

// The patient search and identity form played from a script: each search
// ends with the next choice; the identity form leaves a patient or none.
struct PatientForms {
    std::deque<std::int16_t> choices;
    std::deque<std::int32_t> numbersAfterForm;
    int searches = 0;
    int forms = 0;
    PatientForms() {
        auto& r = WindowRegistry::instance();
        r.registerModal(names::RecherchePatientAgenda, [this](QWidget* owner) {
            EXPECT_EQ(owner, nullptr);
            // The choice must already be back at 0 when a search starts, otherwise the answer of
            // the previous round could be taken for a new one.
            EXPECT_EQ(foundation::PatientChoice(), 0);
            ++searches;
            // A script that has run out answers 0, the abandoned search. A loop that goes round
            // more often than expected therefore ends with a wrong count and does not hang.
            foundation::PatientChoice() = choices.empty() ? std::int16_t{0} : choices.front();
            if (!choices.empty())
                choices.pop_front();
        });
        r.registerModal(names::frmSignaletiquesAG, [this](QWidget* owner) {
            EXPECT_EQ(owner, nullptr);
            ++forms;
            // With no number left, the form closes without touching the current patient.
            if (!numbersAfterForm.empty()) {
                foundation::CurrentPatient().Numero = numbersAfterForm.front();
                numbersAfterForm.pop_front();
            }
        });
    }
};

} // namespace

TEST(MainDialogs, PatientLoopOfButtonTwelve) {
    Registrations reg;
    PatientForms forms;
    Agenda a;
    auto run = [&](std::deque<std::int16_t> choices, std::deque<std::int32_t> numbers) {
        // Everything a run can leave behind is reset here: script, counts, current patient and
        // pointer history. The runs below are therefore independent of their order.
        forms.choices = std::move(choices);
        forms.numbersAfterForm = std::move(numbers);
        forms.searches = forms.forms = 0;
        foundation::CurrentPatient() = foundation::PatientRecord();
        a.ui.clear();
        QTest::mouseClick(a.w.ZentaToolbar1->buttonWidget(12), Qt::LeftButton);
    };

    run({0}, {}); // abandoned
    EXPECT_EQ(forms.searches, 1);
    EXPECT_EQ(forms.forms, 0);
    EXPECT_EQ(foundation::PatientChoice(), 0);

    run({1}, {}); // a patient of a linked base
    EXPECT_EQ(forms.searches, 1);
    EXPECT_EQ(forms.forms, 0);
    EXPECT_EQ(foundation::PatientChoice(), 0);

    // Create, the identity form closed without a patient: the search again,
    // then abandoned.
    run({3, 0}, {0});
    // The first search takes 3 and the form leaves number 0, meaning no patient. The second search
    // takes 0 and ends the loop: two searches, one form.
    EXPECT_EQ(forms.searches, 2);
    EXPECT_EQ(forms.forms, 1);
    EXPECT_EQ(a.ui.cursorHistory(), (std::vector<bool>{false, false}));

    // A patient of the agenda base, current after the form: stops.
    run({2, 0}, {57});
    // The scripted 0 is never used. The single search shows that patient 57 ended the loop, not an
    // abandoned search.
    EXPECT_EQ(forms.searches, 1);
    EXPECT_EQ(forms.forms, 1);
    EXPECT_EQ(foundation::PatientChoice(), 0);

    // Keep the current patient: the pointer is set once, before the form.
    run({4}, {12});
    EXPECT_EQ(forms.searches, 1);
    EXPECT_EQ(forms.forms, 1);
    EXPECT_EQ(a.ui.cursorHistory(), (std::vector<bool>{false}));
    // The one scripted choice was really consumed, so the run did not end on the default answer.
    EXPECT_TRUE(forms.choices.empty());
}

// The texts of a window's buttons, in order.
QStringList buttonTexts(QWidget* w) {
    QStringList texts;
    // Searches the whole tree of children and leaves out buttons that show only an icon. The
    // ampersands marking shortcut letters stay in the texts, as the expected values show.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty())
            texts.append(b->text());
    return texts;
}

TEST(QtTexts, StandardDialogsAndButtonsAreFrench) {
    // Stops the test here when the translations are not installed, before any process-wide object
    // has been replaced.
    ASSERT_TRUE(ui::installQtFrenchTexts()) << "Qt's French translations (qt6-translations-l10n)";
    Agenda a(Agenda::OneAppointment);
    cadrelle::testing::TempFolder out;
    // Gives the print command a printer to find on a machine that has none, with the temporary
    // folder as its output.
    forms::PdfPrinters printers(out.path(), {QStringLiteral("PDF")});
    forms::PrinterSystem* printersBefore = forms::PrinterSystem::setInstance(&printers);
    // Real message boxes are needed, because the texts are read from their buttons. The instance
    // is a local object, so the previous one must be put back before this function ends.
    ui::WidgetUi boxes;
    ui::Ui* before = ui::Ui::setInstance(&boxes);
    QStringList question, colours, colourLabels, preview, print;
    // Becomes null by itself if the preview is destroyed, so no dangling window is kept between
    // the last two steps.
    QPointer<QWidget> previewWindow;
    ModalScript script;
    // The steps must follow the order of the calls below: message box, colour chooser, preview,
    // then the print dialog that the preview opens from within its own step.
    script
        .then([&](QWidget* box) {
            question = buttonTexts(box);
            qobject_cast<QDialog*>(box)->reject();
        })
        .then([&](QWidget* chooser) {
            colours = buttonTexts(chooser);
            for (QLabel* l : chooser->findChildren<QLabel*>())
                colourLabels.append(l->text());
            qobject_cast<QDialog*>(chooser)->reject();
        })
        .then([&](QWidget* d) {
            previewWindow = d;
            for (QAction* action : d->findChildren<QAction*>())
                preview.append(action->text());
            // The button is looked up through Qt's own translation of its text, so it is found
            // even if the wording is not the expected French. The wording itself is compared at
            // the end.
            const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* action : d->findChildren<QAction*>())
                if (action->text() == printText)
                    return action->trigger();
            ADD_FAILURE() << "no print button";
        })
        .then([&](QWidget* printDialog) {
            print = buttonTexts(printDialog);
            qobject_cast<QDialog*>(printDialog)->reject();
            // Put off to a later event, because this step still runs inside the preview's print
            // action and the preview should not be closed under it.
            QTimer::singleShot(0, previewWindow, [&] { previewWindow->close(); });
        });
    boxes.msgBox(QStringLiteral("Supprimer ce rendez-vous ?"), ui::vbYesNo | ui::vbQuestion,
                 QStringLiteral("Cadrelle"));
    forms::chooseColor(&a.w, 0x0000FF);
    a.key(Qt::Key_P);
    EXPECT_EQ(script.pending(), 0);
    // The process-wide objects are restored before the texts are compared. The lists hold copies,
    // so they remain valid once the windows and the translations are gone.
    ui::Ui::setInstance(before);
    forms::PrinterSystem::setInstance(printersBefore);
    ui::removeQtFrenchTexts();

    EXPECT_TRUE(question.contains("&Oui") && question.contains("&Non"))
        << question.join('|').toStdString();
    EXPECT_TRUE(colours.contains("Annuler")) << colours.join('|').toStdString();
    EXPECT_TRUE(colourLabels.contains("&Rouge :")) << colourLabels.join('|').toStdString();
    EXPECT_TRUE(preview.contains("Imprimer")) << preview.join('|').toStdString();
    EXPECT_TRUE(print.contains("Im&primer") && print.contains("Annuler"))
        << print.join('|').toStdString();
    // Removed, Qt speaks English again (the other tests' texts).
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}
