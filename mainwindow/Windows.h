#pragma once
// The windows that the main window (and the dialogs it opens) show but
// that other subsystems build: the appointment dialog and the occurrence-
// or-series chooser (appointment editing), the reminder windows
// (reminders), the settings dialogs, the patient search and identity forms
// (patient records), the About box, the mail and SMS settings, the
// time-zone dialog.
//
// Each subsystem plugs its windows in once at start-up, before the main
// window opens (apps/cadrelle calls every subsystem's registration, and so
// do the tests that need them):
//
//     auto& w = mainwindow::WindowRegistry::instance();
//     w.setAppointmentDialogFactory([](frmMain& m) { return std::make_unique<...>(m); });
//     w.registerModal(mainwindow::windowNames::RecherchePatientAG,
//                     [](QWidget* owner) { search().showModal(owner); });
//
// What nobody registered falls back to a stand-in:
// - the appointment dialog: the calendar kit's own appointment dialog;
// - the occurrence-or-series chooser: no question, the occurrence is
//   meant (OK);
// - the reminder windows: the calendar kit's own reminders window;
// - a modal window by name: nothing is shown (showModal() returns false),
//   and callers disable the command that would open it (hasModal());
// - the held-slot check: no appointment counts as held elsewhere.
//
// The interfaces carry the members that the main window uses, named as the
// windows name them.

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/reminders/CalendarReminders.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace cadrelle::mainwindow {

class frmMain;

// frmEditEvent as its openers use it (call NewEvent or ModifyEvent, then
// showModal).
class AppointmentDialog {
  public:
    virtual ~AppointmentDialog();
    // Prepares a new appointment on the calendar's current selection.
    virtual void NewEvent() = 0;
    // Prepares the dialog to edit that appointment (the very object).
    virtual void ModifyEvent(calendar::CalendarEventPtr& ModEvent) = 0;
    // Shows the dialog modally owned by owner; returns when it closes.
    virtual void showModal(QWidget* owner) = 0;
};

// frmOccurrenceSeriesChooser: set the three input members, showModal(),
// then read m_bOK and m_bOcurrence.
class OccurrenceSeriesChooser {
  public:
    virtual ~OccurrenceSeriesChooser();
    QString m_strEventSubject;
    bool m_bOcurrence = true;
    bool m_bDeleteRequest = false;
    bool m_bOK = false;
    virtual void showModal(QWidget* owner) = 0;
};

// frmReminders and frmReminderSMS as the main window uses them.
class ReminderWindow {
  public:
    virtual ~ReminderWindow();
    // The calendar's reminders notice (actions: CalendarReminders.h).
    virtual void OnReminders(int action, const calendar::CalendarReminderPtr& reminder) = 0;
    // Shows the window modeless, owned by owner, in front.
    virtual void showModeless(QWidget* owner) = 0;
    virtual bool isShown() const = 0;
    virtual void unload() = 0;
    // True while the window sends its batch of reminders; whenIdle() runs
    // `then` once the batch is over (at once when none runs). The main
    // window closes only then.
    virtual bool isBusy() const { return false; }
    virtual void whenIdle(std::function<void()> then) { then(); }
};

// Names of the modal windows opened by name (the forms' names).
namespace windowNames {
inline const QString frmSettings = QStringLiteral("frmSettings");
inline const QString frmAdvancedOptions = QStringLiteral("frmAdvancedOptions");
inline const QString frmTimeZone = QStringLiteral("frmTimeZone");
inline const QString frmIntro = QStringLiteral("frmIntro"); // the About box
inline const QString frmMailSMSConfig = QStringLiteral("frmMailSMSConfig");
inline const QString RecherchePatientAgenda = QStringLiteral("Recherche_patient_Agenda");
inline const QString RecherchePatientAG = QStringLiteral("Recherche_patient_AG");
inline const QString frmSignaletiquesAG = QStringLiteral("frmSignaletiques_AG");
inline const QString frmSignaletiques2AG = QStringLiteral("frmSignaletiques2_AG");
inline const QString frmMBAG2 = QStringLiteral("frmMB_AG2"); // the patient-base link dialog
} // namespace windowNames

class WindowRegistry {
  public:
    static WindowRegistry& instance();

    using AppointmentDialogFactory = std::function<std::unique_ptr<AppointmentDialog>(frmMain&)>;
    using ChooserFactory = std::function<std::unique_ptr<OccurrenceSeriesChooser>()>;
    // mailAndSms: the mail and SMS reminder window (frmReminderSMS) when
    // true, the plain one (frmReminders) when false.
    using ReminderWindowFactory =
        std::function<std::unique_ptr<ReminderWindow>(frmMain&, bool mailAndSms)>;
    using ModalOpener = std::function<void(QWidget* owner)>;
    // Whether the appointment's slot is held by an appointment dialog open
    // on another workstation (the appointment editing's slot reservation);
    // when it is, the check has told the user so (the slot's warning) and
    // answers true.
    using HeldSlotCheck = std::function<bool(const calendar::CalendarEvent& event)>;

    void setAppointmentDialogFactory(AppointmentDialogFactory factory);
    void setChooserFactory(ChooserFactory factory);
    void setReminderWindowFactory(ReminderWindowFactory factory);
    void registerModal(const QString& name, ModalOpener opener);
    void setHeldSlotCheck(HeldSlotCheck check);

    // A new appointment dialog on the main window's calendar (the main
    // window keeps one for the whole run; each reminder window its own).
    std::unique_ptr<AppointmentDialog> newAppointmentDialog(frmMain& main) const;
    std::unique_ptr<OccurrenceSeriesChooser> newChooser() const;
    std::unique_ptr<ReminderWindow> newReminderWindow(frmMain& main, bool mailAndSms) const;
    bool hasModal(const QString& name) const;
    // Shows the window registered under name modally; false when none is.
    bool showModal(const QString& name, QWidget* owner) const;
    // The held-slot check for a drag, a resize or a rename in place of a
    // shown appointment: true when another workstation holds it (the user
    // was told), false when it is free or no check is registered.
    bool slotHeldElsewhere(const calendar::CalendarEvent& event) const;

    // Forgets every registration (tests).
    void clear();

  private:
    AppointmentDialogFactory appointmentDialog_;
    ChooserFactory chooser_;
    ReminderWindowFactory reminderWindow_;
    QHash<QString, ModalOpener> modal_;
    HeldSlotCheck heldSlot_;
};

} // namespace cadrelle::mainwindow
