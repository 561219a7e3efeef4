// The dialogs that the main window's menus and tool bar open: the settings
// and advanced options (owned by the window), the mail and SMS settings and
// the About box (no owner), the time-zone dialog of the time-scale pop-up,
// the reminders window, and the patient-file loop of tool-bar button 12.
//
// Each window is reached through the window registry (Windows.h), where
// its subsystem plugs it in; a window nobody registered opens nothing.
#include "frmMain.h"

#include "Windows.h"

#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/ui/Ui.h"

namespace cadrelle::mainwindow {

void frmMain::setDialogCommands() {
    // Without owner, as the mail and SMS settings and the About box are shown.
    auto modal = [this](const QString& item, const QString& window) {
        setMenuCommand(item, [window] { WindowRegistry::instance().showModal(window, nullptr); });
    };
    setMenuCommand(QStringLiteral("mnuSettings"), [this] { ShowSettings(); });
    setMenuCommand(QStringLiteral("mnuAdvancedOptions"), [this] { ShowAdvancedOptions(); });
    modal(QStringLiteral("mnuSMSConfig"), windowNames::frmMailSMSConfig);
    modal(QStringLiteral("mnuAbout"), windowNames::frmIntro);
    setMenuCommand(QStringLiteral("mnuChangeTimeZone"), [this] { mnuChangeTimeZone_Click(); });
    setMenuCommand(QStringLiteral("mnuReminders"), [this] { mnuReminders_Click(); });
}

void frmMain::mnuChangeTimeZone_Click() {
    if (g_bUseBuiltInCalendarDialogs) {
        calendar::CalendarKitDialogs kit;
        kit.setParentWindow(this);
        kit.setCalendar(CalendarControl);
        kit.showTimeZoneDialog();
        return;
    }
    WindowRegistry::instance().showModal(windowNames::frmTimeZone, this);
}

void frmMain::mnuReminders_Click() {
    if (g_bUseBuiltInCalendarDialogs) {
        ensureKitReminderDialogs().showRemindersWindow(*reminders_);
        return;
    }
    if (ModalFormsRunningCounter != 0)
        return;
    const foundation::ProgramValues& p = foundation::program();
    ReminderWindow& window = p.MailsEnabled || p.SmsEnabled ? frmReminderSMS() : frmReminders();
    // The list is built anew only while the plain window is not on screen.
    if (!frmReminders().isShown())
        window.OnReminders(calendar::ReminderFired, nullptr);
    window.showModeless(this);
}

void frmMain::OpenPatientSearch() {
    const WindowRegistry& windows = WindowRegistry::instance();
    std::int16_t& choice = foundation::PatientChoice();
    for (;;) {
        choice = foundation::PatientChoiceAbandoned;
        windows.showModal(windowNames::RecherchePatientAgenda, nullptr);
        switch (choice) {
        case foundation::PatientChoiceLinkedBase:
            choice = foundation::PatientChoiceAbandoned;
            return;
        case foundation::PatientChoiceAgendaBase:
        case foundation::PatientChoiceNewPatient:
        case foundation::PatientChoiceKeepCurrent: {
            const bool fromSearch = choice != foundation::PatientChoiceKeepCurrent;
            ui::Ui::instance().setBusyCursor(false);
            windows.showModal(windowNames::frmSignaletiquesAG, nullptr);
            if (fromSearch)
                ui::Ui::instance().setBusyCursor(false);
            if (foundation::CurrentPatient().Numero != 0) {
                choice = foundation::PatientChoiceAbandoned;
                return;
            }
            break; // no patient after the form: search again
        }
        default:
            return; // abandoned: PatientChoice stays as the search left it
        }
    }
}

} // namespace cadrelle::mainwindow
