// The main window's appointment commands: the right click's three pop-up
// menus, the double click, opening an existing appointment (with the
// occurrence-or-series question), deleting, the waiting room, and the
// routing of the reminders notice to a reminder window, deferred while a
// modal dialog is open.
//
// Decisions of this implementation:
// - A deletion or a presence change that the store refuses says so in a
//   box ("Le rendez-vous n'a pas pu être ..." and the store's reason)
//   instead of passing in silence; the calendar is re-read all the same.
// - A presence change, a drag, a resize or a rename in place starts from
//   the appointment as the calendar shows it, which may be up to one
//   refresh old: when another workstation changed or deleted it since,
//   nothing is stored (the calendar checks its drags, resizes and renames
//   the same way), the calendar is re-read, and a box says that the
//   appointment was changed (or deleted) on another workstation and what
//   was not done. A deletion from the pop-up menu, and a cut, likewise
//   delete only what the calendar showed when the command was given: an
//   appointment changed since on another workstation is not deleted (she
//   acts again on what she now sees), one deleted there is not deleted
//   twice, and the box says so.
// - The hit test of the right click is taken where the calendar reports
//   the click; the double click's at the mouse pointer.
// - The appointment dialog, the chooser and the two reminder windows are
//   made at their first use through the window registry (Windows.h) and
//   kept for the whole run.
#include "frmMain.h"

#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/ui/Ui.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace cadrelle::mainwindow {

using calendar::CalendarEventPtr;

namespace {

// Says that another workstation changed (or deleted) the appointment since
// the calendar read it, and what was therefore not done.
void showStoredElsewhere(calendar::StoredSince since, const QString& notDone) {
    ui::Ui::instance().msgBox(
        (since == calendar::StoredSince::Deleted
             ? QStringLiteral("Ce rendez-vous a été supprimé sur un autre poste : ")
             : QStringLiteral("Ce rendez-vous a été modifié sur un autre poste : ")) +
            notDone,
        ui::vbExclamation, QStringLiteral("Cadrelle"));
}

// What a drag, a resize, a rename in place or a cut did not do.
QString notDoneText(const calendar::EditOperation& operation, calendar::StoredSince since) {
    switch (operation.kind) {
    case calendar::EditOperation::DeleteSelected:
        return since == calendar::StoredSince::Deleted
                   ? QStringLiteral("il n'y a plus rien à couper.")
                   : QStringLiteral("il n'a pas été coupé.");
    case calendar::EditOperation::DragCopy:
    case calendar::EditOperation::DragMove:
        return QStringLiteral("il n'a pas été déplacé.");
    case calendar::EditOperation::DragResizeBegin:
    case calendar::EditOperation::DragResizeEnd:
        return QStringLiteral("sa durée n'a pas été changée.");
    default:
        return QStringLiteral("le changement n'a pas été enregistré.");
    }
}

} // namespace

void frmMain::createAppointmentCommands() {
    // The pop-up menus are the shipped menu tree's (MenuTree.h); their
    // items run the commands below.
    setMenuCommand(QStringLiteral("mnuOpenEvent"), [this] {
        CalendarEventPtr event = m_pMenuEvent;
        if (event)
            EditAppointment(event);
    });
    setMenuCommand(QStringLiteral("mnuDeleteEvent"), [this] { mnuDeleteEvent_Click(); });
    setMenuCommand(QStringLiteral("mnuPutPatientInRoom"), [this] { setMenuEventPresence(0); });
    setMenuCommand(QStringLiteral("mnuPullOutPatient"), [this] { setMenuEventPresence(1); });
    setMenuCommand(QStringLiteral("mnuNewEvent"), [this] { mnuNewEvent_Click(); });
    setMenuCommand(QStringLiteral("mnuNewEvent2"),
                   [this] { menuClick(QStringLiteral("mnuNewEvent")); });

    connect(CalendarControl, &calendar::CalendarControl::contextMenu, this,
            &frmMain::onContextMenu);
    connect(CalendarControl, &calendar::CalendarControl::editNotStored, this,
            [](const calendar::EditOperation& operation, calendar::StoredSince since) {
                showStoredElsewhere(since, notDoneText(operation, since));
            });
    connect(CalendarControl, &calendar::CalendarControl::dblClick, this, &frmMain::onDblClick);
    connect(reminders_.get(), &calendar::CalendarReminders::remindersNotice, this,
            &frmMain::onRemindersNotice);
    connect(timerRMDForm, &QTimer::timeout, this, &frmMain::timerRMDForm_Timer);

    // The patient procedures show the current patient's name here.
    foundation::setPatientNameDisplay([self = QPointer<frmMain>(this)](const QString& name) {
        if (self)
            self->showPatientName(name);
    });
}

void frmMain::unloadCommandWindows() {
    timerRMDForm->stop();
    for (auto* w : {remindersWindow_.get(), reminderSmsWindow_.get()})
        if (w)
            w->unload();
    if (kitReminders_)
        kitReminders_->closeRemindersWindow();
}

ReminderWindow* frmMain::busyReminderWindow() const {
    for (ReminderWindow* w : {remindersWindow_.get(), reminderSmsWindow_.get()})
        if (w && w->isBusy())
            return w;
    return nullptr;
}

bool frmMain::reminderWindowShown() const {
    for (ReminderWindow* w : {remindersWindow_.get(), reminderSmsWindow_.get()})
        if (w && w->isShown())
            return true;
    const calendar::RemindersWindow* kit =
        kitReminders_ ? kitReminders_->remindersWindow() : nullptr;
    return kit && kit->isVisible();
}

AppointmentDialog& frmMain::frmEditEvent() {
    if (!editEvent_)
        editEvent_ = WindowRegistry::instance().newAppointmentDialog(*this);
    return *editEvent_;
}

OccurrenceSeriesChooser& frmMain::frmOccurrenceSeriesChooser() {
    if (!chooser_)
        chooser_ = WindowRegistry::instance().newChooser();
    return *chooser_;
}

ReminderWindow& frmMain::frmReminders() {
    if (!remindersWindow_)
        remindersWindow_ = WindowRegistry::instance().newReminderWindow(*this, false);
    return *remindersWindow_;
}

ReminderWindow& frmMain::frmReminderSMS() {
    if (!reminderSmsWindow_)
        reminderSmsWindow_ = WindowRegistry::instance().newReminderWindow(*this, true);
    return *reminderSmsWindow_;
}

calendar::CalendarKitDialogs& frmMain::ensureKitReminderDialogs() {
    if (!kitReminders_) {
        kitReminders_ = std::make_unique<calendar::CalendarKitDialogs>();
        kitReminders_->setParentWindow(this);
        kitReminders_->setCalendar(CalendarControl);
    }
    return *kitReminders_;
}

// --- settings dialogs -----------------------------------------------------

void frmMain::ShowSettings() {
    WindowRegistry::instance().showModal(windowNames::frmSettings, this);
}

void frmMain::ShowAdvancedOptions() {
    WindowRegistry::instance().showModal(windowNames::frmAdvancedOptions, this);
}

// --- new and existing appointments ---------------------------------------

void frmMain::mnuNewEvent_Click() {
    if (g_bUseBuiltInCalendarDialogs) {
        calendar::CalendarKitDialogs kit;
        kit.setParentWindow(this);
        kit.setCalendar(CalendarControl);
        kit.showNewEventDialog();
        return;
    }
    AppointmentDialog& dialog = frmEditEvent();
    dialog.NewEvent();
    dialog.showModal(this);
}

void frmMain::EditAppointment(CalendarEventPtr& ModEvent) {
    if (!ModEvent)
        return;
    if (g_bUseBuiltInCalendarDialogs) {
        calendar::CalendarKitDialogs kit;
        kit.setParentWindow(this);
        kit.setCalendar(CalendarControl);
        kit.showEditEventDialog(ModEvent);
        return;
    }
    if (ModEvent->RecurrenceState != calendar::RecurrenceNone) {
        OccurrenceSeriesChooser& chooser = frmOccurrenceSeriesChooser();
        chooser.m_bOcurrence = true;
        chooser.m_bDeleteRequest = false;
        chooser.m_strEventSubject = ModEvent->Subject;
        chooser.showModal(nullptr);
        if (!chooser.m_bOK)
            return;
        if (!chooser.m_bOcurrence) {
            const calendar::RecurrencePatternPtr pattern = ModEvent->recurrencePattern();
            CalendarEventPtr master = pattern ? pattern->masterEvent() : nullptr;
            if (!master)
                return; // a series whose master is gone: nothing to open
            ModEvent = master;
        } else if (ModEvent->RecurrenceState == calendar::RecurrenceOccurrence) {
            CalendarEventPtr exception = ModEvent->clone();
            exception->makeAsRException();
            ModEvent = exception;
        }
    }
    AppointmentDialog& dialog = frmEditEvent();
    dialog.ModifyEvent(ModEvent);
    dialog.showModal(this);
}

void frmMain::mnuDeleteEvent_Click() {
    CalendarEventPtr event = m_pMenuEvent;
    if (!event)
        return;
    // What the calendar showed when the command was given: the question and
    // the chooser may span a re-read that brings another workstation's
    // change into the shown objects.
    const calendar::RecurrencePatternPtr shownPattern = event->recurrencePattern();
    const CalendarEventPtr shownMaster = shownPattern ? shownPattern->masterEvent() : nullptr;
    const CalendarEventPtr read = event->clone();
    const CalendarEventPtr masterRead = shownMaster ? shownMaster->clone() : nullptr;
    const int answer = ui::Ui::instance().msgBox(
        QStringLiteral("Êtes-vous sûr de vouloir supprimer ce Rendez-Vous ? "),
        ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion,
        QStringLiteral("Supprimer un Rendez-Vous"));
    if (answer != ui::vbYes)
        return;
    CalendarEventPtr target = event;
    CalendarEventPtr targetRead = read;
    if (event->RecurrenceState == calendar::RecurrenceOccurrence ||
        event->RecurrenceState == calendar::RecurrenceException) {
        OccurrenceSeriesChooser& chooser = frmOccurrenceSeriesChooser();
        chooser.m_bOcurrence = true;
        chooser.m_bDeleteRequest = true;
        chooser.m_strEventSubject = event->Subject;
        chooser.showModal(nullptr);
        if (!chooser.m_bOK)
            return;
        if (!chooser.m_bOcurrence) {
            target = shownMaster;
            targetRead = masterRead;
        }
    }
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    const bool deleted = !target || provider.deleteEventIfUnchanged(target, targetRead);
    CalendarControl->populate();
    if (deleted)
        return;
    const calendar::StoredSince since = provider.lastConflict();
    if (since == calendar::StoredSince::Deleted)
        showStoredElsewhere(since, QStringLiteral("il n'y a plus rien à supprimer."));
    else if (since == calendar::StoredSince::Changed)
        showStoredElsewhere(since, QStringLiteral("il n'a pas été supprimé."));
    else
        ui::Ui::instance().msgBox(QStringLiteral("Le rendez-vous n'a pas pu être supprimé : ") +
                                      provider.lastError(),
                                  ui::vbExclamation, QStringLiteral("Cadrelle"));
}

void frmMain::setMenuEventPresence(int busyStatus) {
    const CalendarEventPtr event = m_pMenuEvent;
    if (!event)
        return;
    // A copy is changed: the shown appointment changes only when the store
    // took the change.
    const CalendarEventPtr changed = event->clone();
    changed->BusyStatus = busyStatus;
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    const bool stored = provider.changeEventIfUnchanged(changed, event->clone());
    CalendarControl->populate();
    if (stored)
        return;
    if (provider.lastConflict() != calendar::StoredSince::Unchanged)
        showStoredElsewhere(provider.lastConflict(),
                            QStringLiteral("le changement n'a pas été enregistré."));
    else
        ui::Ui::instance().msgBox(QStringLiteral("Le rendez-vous n'a pas pu être modifié : ") +
                                      provider.lastError(),
                                  ui::vbExclamation, QStringLiteral("Cadrelle"));
}

// --- right click and double click -----------------------------------------

void frmMain::onContextMenu(const QPoint& viewPoint) {
    const calendar::CalendarControl::Hit hit = CalendarControl->hitTest(viewPoint);
    const QPoint at = QCursor::pos();
    if (hit.event) {
        m_pMenuEvent = hit.event;
        menu(QStringLiteral("mnuContexEditEvent"))->exec(at);
        m_pMenuEvent.reset();
    } else if (hit.code == calendar::HitTimeScale) {
        menu(QStringLiteral("mnuContextTimeScale"))->exec(at);
    } else {
        menu(QStringLiteral("mnuContextNewEvent"))->exec(at);
    }
}

void frmMain::onDblClick() {
    const calendar::CalendarControl::Hit hit = CalendarControl->hitTestAtCursor();
    if (!hit.event) {
        foundation::program().CurrentSlotRule = foundation::SlotRule();
        mnuNewEvent_Click();
        return;
    }
    CalendarEventPtr event = hit.event;
    EditAppointment(event);
}

// --- reminders ---------------------------------------------------------------

ReminderWindow& frmMain::chosenReminderWindow() {
    const foundation::ProgramValues& p = foundation::program();
    return p.MailsEnabled || p.SmsEnabled ? frmReminderSMS() : frmReminders();
}

void frmMain::onRemindersNotice(int action, const calendar::CalendarReminderPtr& reminder) {
    if (g_bUseBuiltInCalendarDialogs) {
        ensureKitReminderDialogs().showRemindersWindow(*reminders_);
        return;
    }
    ReminderWindow& window = chosenReminderWindow();
    window.OnReminders(action, reminder);
    if (action != calendar::ReminderFired)
        return;
    if (ModalFormsRunningCounter != 0) {
        timerRMDForm->start();
        return;
    }
    window.showModeless(this);
}

void frmMain::timerRMDForm_Timer() {
    if (ModalFormsRunningCounter != 0)
        return;
    timerRMDForm->stop();
    chosenReminderWindow().showModeless(this);
}

} // namespace cadrelle::mainwindow
