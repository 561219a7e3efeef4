// The appointment dialog and its event: writing the boxes into the event,
// filling the boxes from it, the slot reservation with the date and time
// lists, and the checks of the phone, mobile and e-mail boxes.
#include "frmEditEvent.h"

#include "AppointmentTexts.h"
#include "SlotReservation.h"

#include "foundation/Utils.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/frmMain.h"
#include "patients/GestionType.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cadrelle::appointments {

using foundation::program;

namespace {
// Colours carry red in their low byte (0xBBGGRR), so 0x0000FF is red and not blue.
constexpr std::uint32_t kWindowText = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;

// The digits text of a number: without ".", blanks and "+".
QString digitsText(const QString& text) {
    // Strips these three characters and nothing else, so letters or dashes stay in the text and
    // count towards its length in numberKind.
    QString out = text;
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('+'));
    return out;
}

// Short means something was typed but too little for a phone number; Empty is kept apart because a
// missing number is no mistake and raises neither a beep nor the red colour.
enum class NumberKind { Empty, Short, Complete };
NumberKind numberKind(const QString& text) {
    // Works on length after stripping: "06.12.34.56.7" leaves 9 characters and is Short, "+33 6 12
    // 34 56 78" leaves 11 and is Complete. A text of dots and blanks alone counts as Empty.
    const int n = static_cast<int>(digitsText(text).size());
    if (n == 0)
        return NumberKind::Empty;
    return n <= 9 ? NumberKind::Short : NumberKind::Complete;
}

bool isValidMail(const QString& text) {
    // A loose test, enough to decide whether the mail button is offered; "a.b@c" passes because
    // the dot may stand anywhere. btnMail_Click applies the stricter isSingleAddress before it
    // sends.
    return text.contains(QLatin1Char('@')) && text.contains(QLatin1Char('.'));
}

} // namespace

QStringList frmEditEvent::bodyFields() const {
    // The box index is the field's position in the body: UpdateControlsFromEvent puts field i back
    // into txtBody(i), so this order must not change or stored appointments would be read into the
    // wrong boxes.
    QStringList fields;
    for (int i = 0; i < kBodyFields; ++i)
        fields << forms::textOf(txtBody(i));
    return fields;
}

// --- boxes into the event ---------------------------------------------------------

void frmEditEvent::UpdateEventFromControls() {
    calendar::CalendarEvent& e = *m_pEditEvent;
    const auto [start, end] = rangeFromBoxes();
    const QStringList fields = bodyFields();
    const QString subject = buildSubject(fields);
    // A series master keeps its own start and end: its date and time boxes are hidden (see
    // UpdateControlsFromEvent), so what they hold is not the user's choice.
    if (e.RecurrenceState != calendar::RecurrenceMaster) {
        // An unreadable box leaves the event's previous time in place, start and end independently
        // of each other.
        if (start.isValid())
            e.StartDateTime = start;
        if (end.isValid())
            e.EndDateTime = end;
    }
    e.Subject = subject;
    e.Location = buildLocation(txtLocation(0)->text(), txtLocation(1)->text());
    e.Body = buildBody(fields);
    e.IsAllDayEvent = chkAllDayEvent->isChecked();
    e.LabelID = forms::itemData(cmbLabel, forms::listIndex(cmbLabel));
    e.BusyStatus = forms::listIndex(cmbShowTimeAs);
    // When the list has no choice, the event keeps the schedule id it came with, so saving does
    // not move it to another schedule.
    const int schedule = forms::listIndex(cmbSchedule);
    if (schedule >= 0 && schedule < forms::listCount(cmbSchedule))
        e.ScheduleID = forms::itemData(cmbSchedule, schedule);
    e.IsPrivate = chkPrivate->isChecked();
    e.IsMeeting = chkMeeting->isChecked();
    // An event that had no reminder and gets none is left alone, sound file included. Otherwise
    // the flag follows the box, which also covers switching an existing reminder off.
    if (chkReminder->isChecked() || e.IsReminder) {
        e.IsReminder = chkReminder->isChecked();
        e.ReminderSoundFile.clear();
    }
    if (chkReminder->isChecked()) {
        // The list holds a duration as text, which is turned into minutes here;
        // UpdateControlsFromEvent does the reverse. With the reminder unticked the event keeps its
        // last number of minutes.
        const int minutes = foundation::DurationTextToMinutes(forms::comboText(cmbReminder));
        if (minutes != e.ReminderMinutesBeforeStart)
            e.ReminderMinutesBeforeStart = minutes;
    }
    // The box is rewritten with the trimmed text so that it shows what is stored. A blank text
    // removes the property instead of storing an empty one.
    const QString markup = txtMarkupText->toPlainText().trimmed();
    txtMarkupText->setPlainText(markup);
    if (markup.isEmpty())
        e.customProperties.remove(QStringLiteral("xtpMarkupText"));
    else
        e.customProperties.setValue(QStringLiteral("xtpMarkupText"), markup);
}

// --- the event into the boxes ------------------------------------------------------

void frmEditEvent::UpdateControlsFromEvent() {
    const calendar::CalendarEvent& e = *m_pEditEvent;
    // A new appointment (read again after the recurrence editor) has no
    // creation or change time yet.
    if (m_bNewEvent || !e.CreationTime.isValid() || !e.LastModificationTime.isValid())
        lblModif->clear();
    else
        lblModif->setText(QStringLiteral("Rendez-vous pris le ") +
                          text::formatDateTime(e.CreationTime) + QStringLiteral(" modifié le ") +
                          text::formatDateTime(e.LastModificationTime));
    // A body without separators was not written as fields: it goes whole into box 9 and the
    // subject into its own box. Otherwise the fields are spread by position, and boxes beyond the
    // last field keep their content, which is why clearBoxes has to come first when the window is
    // reused.
    const BodyReading body = readBody(e.Body);
    if (!body.hasSeparator) {
        forms::setTextOf(txtBody(9), e.Body);
        txtSubject->setText(e.Subject);
    } else {
        for (int i = 0; i < body.fields.size(); ++i)
            forms::setTextOf(txtBody(i), body.fields[i]);
    }
    // This can tick the box but never unticks it. The same holds for chkReminder below, so both
    // rely on being clear before an appointment is read.
    if (concernsNoPatient(forms::textOf(txtBody(2))))
        SSCheck1->setChecked(true);
    const auto [reason, referrer] = splitLocation(e.Location);
    txtLocation(0)->setText(reason);
    // The referrer box is written only when the location has the " => " mark; without it the box
    // keeps what it held.
    if (e.Location.contains(QStringLiteral(" => ")))
        txtLocation(1)->setText(referrer);
    chkAllDayEvent->setChecked(e.IsAllDayEvent);
    forms::setListIndex(cmbLabel, forms::findItemData(cmbLabel, e.LabelID));
    forms::setListIndex(cmbSchedule, forms::findItemData(cmbSchedule, e.ScheduleID));
    forms::setListIndex(cmbShowTimeAs, e.BusyStatus);
    chkPrivate->setChecked(e.IsPrivate);
    chkMeeting->setChecked(e.IsMeeting);
    // This also reserves the start slot and may show a refusal. The remaining boxes are still
    // filled after a refusal; m_bSlotRefused records it.
    SetStartEnd(e.StartDateTime, e.EndDateTime, e.IsAllDayEvent);
    if (!e.Subject.isEmpty())
        window()->setWindowTitle(e.Subject);
    // The times of a series are set in the recurrence editor, so its date boxes and the all-day
    // box are hidden. This follows SetStartEnd, which fills those same controls.
    const bool master = e.RecurrenceState == calendar::RecurrenceMaster;
    for (QWidget* w : std::initializer_list<QWidget*>{lblStartTime, lblEndTime, cmbStartDate,
                                                      cmbEndDate, chkAllDayEvent})
        w->setVisible(!master);
    // For other appointments the all-day handler is called directly, because setting a check box
    // to the value it already has emits no change signal.
    if (master)
        setTimeListsVisible(false);
    else
        chkAllDayEvent_Click();
    if (e.IsReminder) {
        chkReminder->setChecked(true);
        forms::setComboText(cmbReminder,
                            foundation::MinutesToDurationText(e.ReminderMinutesBeforeStart));
    }
    txtMarkupText->setPlainText(
        e.customProperties.value(QStringLiteral("xtpMarkupText")).toString());
    // These three calls come last because they work on filled controls: the patient number is read
    // from box 11, the contact checks from boxes 3, 4 and 13.
    practitionerFromLabel();
    loadPatientOfBody(patientNumberOfField(forms::textOf(txtBody(11))));
    contactChecksOnLoad();
}

void frmEditEvent::loadPatientOfBody(int Numero) {
    // The current patient is shared by the whole program, so an appointment without a number must
    // clear it; otherwise the patient of the previous appointment would stay current.
    if (Numero < 1)
        patients::ClearCurrentPatient();
    else
        patients::LoadCurrentPatient(Numero);
}

void frmEditEvent::txtBody_Change(int index) {
    if (index == 11)
        btnView->setVisible(!forms::textOf(txtBody(11)).isEmpty());
}

// --- slot reservation and lists ----------------------------------------------------

void showSlotRefusal(const SlotResult& slot) {
    if (slot.reserved)
        return;
    if (!slot.error.isEmpty())
        ui::Ui::instance().msgBox(QStringLiteral("La plage horaire ne peut pas être réservée : ") +
                                      slot.error,
                                  ui::vbExclamation, kSlotRefusedTitle);
    else
        ui::Ui::instance().msgBox(slotRefusedText(slot.heldBy), ui::vbExclamation | ui::vbOKOnly,
                                  kSlotRefusedTitle);
}

void frmEditEvent::SetStartEnd(const QDateTime& BeginSelection, const QDateTime& EndSelection,
                               bool AllDay) {
    // The slot is reserved before any box is touched: on a refusal the lists and startShown_ stay
    // as they were.
    const SlotResult slot = reserveSlot(BeginSelection);
    if (!slot.reserved) {
        m_bSlotRefused = true;
        showSlotRefusal(slot);
        return;
    }
    m_bSlotRefused = false;
    const QDate startDate = BeginSelection.date();
    const QTime startTime = BeginSelection.time();
    QDate endDate = EndSelection.date();
    const QTime endTime = EndSelection.time();
    if (AllDay) {
        setTimeListsVisible(false);
        // An all-day end is stored as the midnight after the last day, while the box shows the
        // last day itself: 12 May 00:00 to 13 May 00:00 shows 12 May as the end. An end at another
        // hour keeps its date.
        if (endTime == QTime(0, 0))
            endDate = endDate.addDays(-1);
    }
    // The flag covers both the list filling and the two texts; without it these changes would pass
    // for the user's and move the end along with the start.
    fillingStart_ = true;
    FillStartLists(startDate);
    forms::setComboText(cmbStartDate, text::formatDate(startDate));
    forms::setComboText(cmbStartTime, text::formatTime(startTime));
    fillingStart_ = false;
    // The reference for the next start change, from which the duration to keep is worked out. The
    // end times are filled after it because they follow the start, and the end texts are set last
    // so that refilling the list cannot replace them.
    startShown_ = QDateTime(startDate, startTime);
    FillEndTimeList();
    forms::setComboText(cmbEndDate, text::formatDate(endDate));
    forms::setComboText(cmbEndTime, text::formatTime(endTime));
}

// --- contact checks ------------------------------------------------------------------

void frmEditEvent::showSmsButton() {
    // Despite its name this hides the button when SMS is switched off in the settings;
    // showMailButton does the same for mail.
    btnSMS->setVisible(program().SmsEnabled);
}

void frmEditEvent::showMailButton() {
    btnMail->setVisible(program().MailsEnabled);
}

void frmEditEvent::reminderUpdate() {
    // Reads the buttons' own hidden flag, since isVisible would be false for both while the dialog
    // is not yet on screen. Callers must therefore show or hide the buttons first. A short mobile
    // with a good e-mail address leaves the reminder enabled through the mail button. With SMS off
    // nothing changes here, so the mail checks enable the box themselves.
    if (program().SmsEnabled)
        chkReminder->setEnabled(!btnMail->isHidden() || !btnSMS->isHidden());
}

void frmEditEvent::txtBody_LostFocus(int index) {
    if (index != 3 && index != 4 && index != 13)
        return;
    // Focus can also leave a box while the window closes or a send runs; a check would then touch
    // controls that are gone, or pull the focus about during the send.
    if (!isLoaded() || sending_)
        return;
    QWidget* box = txtBody(index);
    const QString value = forms::textOf(box);
    ui::Ui& ui = ui::Ui::instance();
    if (index == 3 || index == 4) {
        const NumberKind kind = numberKind(value);
        // A short number takes the focus back to its box. Only the mobile, box 4, governs the SMS
        // button; for the telephone, box 3, the reminder state is merely worked out again.
        if (kind == NumberKind::Short) {
            forms::setForeColor(box, kRed);
            box->setFocus();
            ui.beep();
            if (index == 4)
                btnSMS->hide();
            reminderUpdate();
        } else if (index == 4 && kind == NumberKind::Complete) {
            showSmsButton();
            if (program().SmsEnabled)
                chkReminder->setEnabled(true);
        } else if (index == 4 && kind == NumberKind::Empty) {
            btnSMS->hide();
            reminderUpdate();
        }
        return;
    }
    if (isValidMail(value)) {
        showMailButton();
        // Enabled directly because reminderUpdate does nothing when SMS is off, and mail alone is
        // enough for a reminder.
        if (program().MailsEnabled)
            chkReminder->setEnabled(true);
    } else if (!value.isEmpty()) {
        forms::setForeColor(box, kRed);
        ui.beep();
        box->setFocus();
        btnMail->hide();
        reminderUpdate();
    } else {
        btnMail->hide();
        reminderUpdate();
    }
}

void frmEditEvent::contactChecksOnLoad() {
    // The same tests as txtBody_LostFocus but without beep or focus change, since the user has
    // typed nothing yet. Empty boxes leave their colour and buttons as they are.
    switch (numberKind(forms::textOf(txtBody(3)))) {
    case NumberKind::Short:
        forms::setForeColor(txtBody(3), kRed);
        break;
    case NumberKind::Complete:
        forms::setForeColor(txtBody(3), kWindowText);
        break;
    case NumberKind::Empty:
        break;
    }
    switch (numberKind(forms::textOf(txtBody(4)))) {
    case NumberKind::Short:
        forms::setForeColor(txtBody(4), kRed);
        btnSMS->hide();
        reminderUpdate();
        break;
    case NumberKind::Complete:
        showSmsButton();
        forms::setForeColor(txtBody(4), kWindowText);
        if (program().SmsEnabled)
            chkReminder->setEnabled(true);
        break;
    case NumberKind::Empty:
        break;
    }
    const QString mail = forms::textOf(txtBody(13));
    if (mail.isEmpty())
        return;
    if (isValidMail(mail)) {
        showMailButton();
        if (program().MailsEnabled)
            chkReminder->setEnabled(true);
    } else {
        forms::setForeColor(txtBody(13), kRed);
        btnMail->hide();
        reminderUpdate();
    }
}

void frmEditEvent::contactChecksOnCopy() {
    // Red left by the values typed before would otherwise stay on the copied ones. The telephone
    // only gets its colour back here; the mobile and the e-mail are tested again below.
    for (int i : {3, 4, 13})
        forms::setForeColor(txtBody(i), kWindowText);
    switch (numberKind(forms::textOf(txtBody(4)))) {
    case NumberKind::Complete:
        showSmsButton();
        if (program().SmsEnabled)
            chkReminder->setEnabled(true);
        reminderUpdate();
        break;
    case NumberKind::Short:
        forms::setForeColor(txtBody(4), kRed);
        btnSMS->hide();
        reminderUpdate();
        break;
    case NumberKind::Empty:
        break;
    }
    const QString mail = forms::textOf(txtBody(13));
    if (!mail.isEmpty() && !isValidMail(mail)) {
        forms::setForeColor(txtBody(13), kRed);
        btnMail->hide();
    } else if (isValidMail(mail)) {
        showMailButton();
        if (program().MailsEnabled)
            chkReminder->setEnabled(true);
    }
    // Run once both buttons have their final state, because the mail part may have hidden or shown
    // its button after the mobile part worked out the reminder.
    reminderUpdate();
    // The patient's details are filled in, so the typing goes on at the reason for the
    // appointment.
    txtLocation(0)->setFocus();
}

} // namespace cadrelle::appointments
