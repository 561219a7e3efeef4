#pragma once
// frmEditEvent, the appointment dialog: one appointment of the agenda,
// new (NewEvent) or existing (ModifyEvent), shown modally. It copies the
// calendar event into its boxes, lets the user change them, checks a few
// fields on confirmation, writes the boxes back into the event (the texts
// of AppointmentTexts.h) and hands the event to the calendar's data
// provider; cancelling stores nothing. While it is open it holds the
// reservation of the appointment's start slot (SlotReservation.h) and
// counts as an open modal dialog.
//
// The main window keeps one for the whole run; each reminder window makes
// its own. Controls carry their designed names ("txtBody(3)", "cmdOk(1)").
//
// Decisions of this implementation:
// - Changing the start (date or time) moves the end with it, keeping the
//   duration as the wall clock shows it; confirming refuses an end that is
//   not after the start (for an all-day appointment, a last day before the
//   first) with a box, the focus on the end and nothing stored.
// - A store that refuses the add or change is reported in a box with its
//   reason; the dialog stays open with everything typed (the event object
//   is put back as it was), and no ticket is printed.
// - A ticket that cannot be printed (no printer, printer error, a margin
//   beyond 327.67 mm) is reported in a box; the appointment stays saved
//   and the dialog closes.
// - "§" becomes "_" in every body field when the event is written, so a
//   pasted "§" never adds a field; a body with more than fourteen fields
//   shows its first fourteen (the others are dropped at the next save).
// - A label, presence or schedule id outside its list leaves that list
//   without choice; such an appointment counts as practitioner 2's.
// - The recurrence editor's "Annuler" leaves the dialog's event as it was
//   (a plain appointment stays plain).
// - An unreadable start time, duration or date in the recurrence editor:
//   its OK refuses with the focus on the box and a beep.
// - A save never writes over what another workstation stored after the
//   dialog read the appointment (a move, a deletion, an exception of its
//   series): the dialog keeps a copy of the appointment as it read it and
//   the store takes the change only while it still holds that (see
//   CalendarDataProvider::changeEventIfUnchanged). Otherwise nothing is
//   written and a box says that the appointment was changed (or deleted)
//   on another workstation, then offers to show the stored version (the
//   boxes are filled from it afresh), to give up (the dialog closes), or
//   to go back to the typing, still unsaved.
// - The one-off e-mail and SMS: the recipient must be one address without
//   line breaks, the number "+" and digits only, else the send fails with
//   its usual status; "COM" is used as written (a port number or a device
//   path). While a send runs, the dialog's buttons are disabled and it
//   cannot be closed.
// - Settings that cannot be read while the slot is reserved refuse the
//   slot with a box that says why.
// - Without a close box, a window manager's close (some draw the box all
//   the same) does what "Retour" does; closing the practitioner chooser
//   that way gives the new appointment up before anything is reserved.
// - With no selection in the calendar, a new appointment starts at the
//   next whole hour and lasts thirty minutes.
// - The patient search and the patient form open only when the patient
//   subsystem has registered them; meanwhile "Rechercher" and "Afficher la
//   fiche patient" are disabled.

#include "mainwindow/Windows.h"
#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/model/CustomProperties.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace cadrelle::mainwindow {
class frmMain;
}

namespace cadrelle::appointments {

class frmEditRecurrence;
class frmCustomEventProperties;

class frmEditEvent : public forms::Form, public mainwindow::AppointmentDialog {
    Q_OBJECT
  public:
    explicit frmEditEvent(mainwindow::frmMain& main);
    ~frmEditEvent() override;

    // --- the main window's interface ---
    void NewEvent() override;
    void ModifyEvent(calendar::CalendarEventPtr& ModEvent) override;
    void showModal(QWidget* owner) override { Form::showModal(owner); }

    // Reserves the slot of BeginSelection and fills the date and time lists.
    void SetStartEnd(const QDateTime& BeginSelection, const QDateTime& EndSelection, bool AllDay);
    void UpdateControlsFromEvent();
    // The date of a date text plus the time of a time text (either may be
    // empty); invalid when a non-empty text is not a date or a time.
    static QDateTime DateFromString(const QString& DatePart, const QString& TimePart);
    // Whether the text reads as a date ("dd/mm/yyyy", also "d/m/yy") or a
    // time ("hh:nn" or "hh:nn:ss").
    static bool IsDateValid(const QString& DatePart);
    void setStatus(const QString& text);

    // The event being edited, and whether confirming adds it.
    calendar::CalendarEventPtr editedEvent() const { return m_pEditEvent; }
    bool isNewEvent() const { return m_bNewEvent; }
    bool slotRefused() const { return m_bSlotRefused; }
    // A send (mail or SMS) is running.
    bool isSending() const { return sending_; }

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;
    void onActivate() override;
    void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
    void onUnload() override;
    void onKeyPress(QChar& key) override;

    // What a variant of the dialog (the web client's) answers its own way.
    // The Change of a body box: field 11 (patient number) shows btnView
    // when it is not empty.
    virtual void txtBody_Change(int index);
    // The focus leaving a body box: the telephone, mobile and e-mail checks.
    virtual void txtBody_LostFocus(int index);
    // The current patient of an opened appointment: loaded by its number
    // (field 11), or cleared when the number is below 1.
    virtual void loadPatientOfBody(int Numero);
    // The contact checks when an appointment opens, and after a patient is
    // copied into the boxes.
    virtual void contactChecksOnLoad();
    virtual void contactChecksOnCopy();
    virtual void chkReminder_Click();
    virtual void btnCustomProperties_Click();
    virtual void btnView_Click();

  private:
    // Controls (frmEditEvent.cpp).
    void connectHandlers();
    void FillStartLists(const QDate& StartDate);
    void FillEndTimeList();
    bool ValidateDateFields();
    // The start and end that the boxes give the event (an all-day end on
    // the following midnight); invalid when a box does not read.
    std::pair<QDateTime, QDateTime> rangeFromBoxes() const;
    // A start date or time picked or left: the end moves with the start,
    // keeping the duration, and the end times follow the start.
    void startChanged();
    void cmdOk_Click(int index);
    // The store holds another version than the one read (or none): asks
    // what to do and does it.
    void storedElsewhere(calendar::StoredSince since);
    // Shows the stored version of the appointment in place of the typing.
    void reloadStored();
    // The boxes as designed, before an appointment is read into them.
    void clearBoxes();
    void cmbLabel_Click();
    void SSCheck1_Click(bool checked);
    void chkAllDayEvent_Click();
    // Shows or hides the two time lists with their "à" captions.
    void setTimeListsVisible(bool visible);
    void btnRecurrence_Click();
    void btnMore_Click();
    void txtBody_KeyPress(int index, QChar& key);
    // False when the practitioner chooser was closed without a choice.
    bool applyPractitionerRule();
    void practitionerFromLabel();
    // Event and boxes (frmEditEventFields.cpp).
    void UpdateEventFromControls();
    QStringList bodyFields() const;
    // Contact checks (frmEditEventFields.cpp).
    void showSmsButton();
    void showMailButton();
    void reminderUpdate();
    // Patient and one-off reminders (frmEditEventPatient.cpp).
    void Command1_Click();
    void btnMail_Click();
    void btnSMS_Click();
    void setSending(bool on);

    mainwindow::frmMain& main_;
    calendar::CalendarEventPtr m_pEditEvent;
    // The appointment as the dialog read it (a detached copy), against
    // which the store checks a save; null for a new appointment.
    calendar::CalendarEventPtr read_;
    bool m_bNewEvent = false;
    bool m_bSlotRefused = false;
    // A new appointment given up before it showed (no practitioner chosen):
    // the dialog closes as soon as it becomes active, as for a refused slot.
    bool givenUp_ = false;
    bool sending_ = false;
    // The start as the boxes last showed it, and whether the lists are
    // being filled from code (no start change then).
    QDateTime startShown_;
    bool fillingStart_ = false;
    std::unique_ptr<frmEditRecurrence> recurrence_;
    std::unique_ptr<frmCustomEventProperties> customProperties_;
    // The custom properties given in their dialog, applied to the event when
    // it is saved: the calendar may read the store again while this dialog
    // is open and give the event it shows the stored values back.
    std::optional<calendar::CustomProperties> editedProperties_;

    // The controls of the loaded window (made again at every load).
    QLabel* lblPraticien = nullptr;
    QComboBox* cmbLabel = nullptr;
    QLabel* ctrlColor = nullptr;
    QLabel* lblStartTime = nullptr;
    QLabel* lblEndTime = nullptr;
    QComboBox* cmbStartDate = nullptr;
    QComboBox* cmbStartTime = nullptr;
    QComboBox* cmbEndDate = nullptr;
    QComboBox* cmbEndTime = nullptr;
    QLabel* lblA1 = nullptr; // "à" before the start time
    QLabel* lblA2 = nullptr; // "à" before the end time
    QCheckBox* chkAllDayEvent = nullptr;
    forms::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    forms::ControlArray<QWidget> txtBody{QStringLiteral("txtBody")};
    QCheckBox* SSCheck1 = nullptr;
    QComboBox* cmbShowTimeAs = nullptr;
    QCheckBox* chkPrivate = nullptr;
    QCheckBox* chkMeeting = nullptr;
    QWidget* Command1 = nullptr;
    forms::ControlArray<QLineEdit> txtLocation{QStringLiteral("txtLocation")};
    QCheckBox* chkReminder = nullptr;
    QComboBox* cmbReminder = nullptr;
    QLabel* lblStatus = nullptr;
    QWidget* cmdCancel = nullptr;
    QWidget* btnRecurrence = nullptr;
    QWidget* btnView = nullptr;
    QWidget* btnSMS = nullptr;
    QWidget* btnMail = nullptr;
    forms::ControlArray<QWidget> cmdOk{QStringLiteral("cmdOk")};
    QLabel* lblModif = nullptr;
    QLineEdit* txtSubject = nullptr;
    QComboBox* cmbSchedule = nullptr;
    QWidget* btnCustomProperties = nullptr;
    QWidget* btnMore = nullptr;
    QGroupBox* frmMarkup = nullptr;
    QPlainTextEdit* txtMarkupText = nullptr;
};

// The text of a txtBody box (line or multi-line).
QString bodyBoxText(const QWidget* box);

// Tells the user why a slot cannot be had: the slot's warning naming its
// holder, or why the settings could not be read; nothing for a free slot.
struct SlotResult;
void showSlotRefusal(const SlotResult& slot);

} // namespace cadrelle::appointments
