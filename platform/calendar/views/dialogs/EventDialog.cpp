/*
 * Edits one appointment through form controls. load() fills the controls, the user changes them,
 * and accept() checks the times, has store() write the controls into a target object and passes
 * that to the provider. For an existing appointment, a copy taken at opening serves twice: as the
 * base of the changed object and as the state the store is compared with. load() and store() must
 * stay inverses of each other, above all for the all-day end and the reminder's lead time.
 */
#include "platform/calendar/views/dialogs/EventDialog.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/text/Durations.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cadrelle::calendar {

namespace {

// Names the control after its field so tests and callers reach it.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

bool isMidnight(const QDateTime& t) {
    return t.time() == QTime(0, 0);
}

} // namespace

// Builds and connects the controls first and loads the event last, since load() searches the
// filled duration list for its row. A null event leaves the form unfilled, and OK then stores
// nothing.
EventDialog::EventDialog(CalendarDataProvider& provider, CalendarEventPtr event, bool isNew,
                         QWidget* parent)
    : QDialog(parent), provider_(provider), event_(std::move(event)), isNew_(isNew) {
    setObjectName(QStringLiteral("dlgEvent"));
    setWindowTitle(isNew_ ? QStringLiteral("Nouveau rendez-vous") : QStringLiteral("Rendez-vous"));
    setModal(true);

    subject_ = named(new QLineEdit(this), "txtSubject");
    location_ = named(new QLineEdit(this), "txtLocation");
    start_ = named(new QDateTimeEdit(this), "dtpStart");
    end_ = named(new QDateTimeEdit(this), "dtpEnd");
    allDay_ = named(new QCheckBox(QStringLiteral("Toute la journée"), this), "chkAllDayEvent");
    reminder_ = named(new QCheckBox(QStringLiteral("Rappel"), this), "chkReminder");
    reminderMinutes_ = named(new QComboBox(this), "cmbReminder");
    reminderMinutes_->addItems(text::DurationChoices(false, false));
    for (QDateTimeEdit* edit : {start_, end_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QString::fromLatin1(TimedFormat));
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Objet :"), subject_);
    form->addRow(QStringLiteral("Lieu :"), location_);
    form->addRow(QStringLiteral("Début :"), start_);
    form->addRow(QStringLiteral("Fin :"), end_);
    form->addRow(QString(), allDay_);
    form->addRow(reminder_, reminderMinutes_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "cmdOK");
    named(buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole), "cmdCancel");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &EventDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &EventDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(allDay_, &QCheckBox::toggled, this, &EventDialog::allDayToggled);
    connect(reminder_, &QCheckBox::toggled, reminderMinutes_, &QWidget::setEnabled);
    if (event_) {
        // What the user sees: the save checks the store against it.
        if (!isNew_)
            read_ = event_->clone();
        load(*event_);
    }
}

void EventDialog::load(const CalendarEvent& event) {
    subject_->setText(event.Subject);
    location_->setText(event.Location);
    start_->setDateTime(event.StartDateTime);
    QDateTime end = event.EndDateTime;
    // Takes back the day that store() adds: an all-day appointment stored from 3 March 00:00 to 4
    // March 00:00 shows 3 March as its end. An end equal to the start is left alone, as a day less
    // would put it before the start.
    if (event.IsAllDayEvent && isMidnight(end) && end > event.StartDateTime)
        end = end.addDays(-1); // the last day, not the midnight after it
    end_->setDateTime(end);
    allDay_->setChecked(event.IsAllDayEvent);
    // Called directly because toggled() is emitted only when the box changes state, which loading
    // a timed appointment into a new dialog does not cause.
    allDayToggled(event.IsAllDayEvent);
    reminder_->setChecked(event.IsReminder);
    // Needed for the same reason: without a reminder the box stays unticked, no signal comes, and
    // the list would remain enabled.
    reminderMinutes_->setEnabled(event.IsReminder);
    const QString listed = text::MinutesToDurationText(event.ReminderMinutesBeforeStart);
    int row = reminderMinutes_->findText(listed);
    // The added entry carries its minutes as item data, which the standard entries lack. store()
    // reads that data back, so the exact number survives without being parsed from the text.
    if (row < 0 && event.ReminderMinutesBeforeStart >= 0) {
        // A lead time outside the list is kept as it is, not rounded away.
        reminderMinutes_->addItem(text::FormatDuration(event.ReminderMinutesBeforeStart, false),
                                  event.ReminderMinutesBeforeStart);
        row = reminderMinutes_->count() - 1;
    }
    // Reached without a row only for a negative lead time that matched no entry.
    if (row < 0)
        row = reminderMinutes_->findText(QStringLiteral("15 minutes"));
    reminderMinutes_->setCurrentIndex(row);
}

void EventDialog::allDayToggled(bool on) {
    for (QDateTimeEdit* edit : {start_, end_})
        edit->setDisplayFormat(QString::fromLatin1(on ? DayFormat : TimedFormat));
}

void EventDialog::store(CalendarEvent& event) const {
    event.Subject = subject_->text();
    event.Location = location_->text();
    event.IsAllDayEvent = allDay_->isChecked();
    if (event.IsAllDayEvent) {
        event.StartDateTime = QDateTime(start_->date(), QTime(0, 0));
        // The stored end is exclusive: with 3 March in both editors the appointment runs from 3
        // March 00:00 to 4 March 00:00, one whole day.
        event.EndDateTime = QDateTime(end_->date().addDays(1), QTime(0, 0));
    } else {
        event.StartDateTime = start_->dateTime();
        event.EndDateTime = end_->dateTime();
    }
    event.IsReminder = reminder_->isChecked();
    // Valid only for an entry added by load(); for a standard entry the minutes are worked out
    // from its text.
    const QVariant listed = reminderMinutes_->currentData();
    event.ReminderMinutesBeforeStart =
        listed.isValid() ? listed.toInt()
                         : text::DurationTextToMinutes(reminderMinutes_->currentText());
}

void EventDialog::accept() {
    // All-day appointments compare by date because store() ignores the editors' times for them.
    // Equal values pass, so a one-day all-day appointment and a timed one of zero length are both
    // accepted.
    const bool endsBeforeStart = allDay_->isChecked() ? end_->date() < start_->date()
                                                      : end_->dateTime() < start_->dateTime();
    if (endsBeforeStart) {
        ui::Ui::instance().msgBox(QStringLiteral("La fin du rendez-vous précède son début."),
                                  ui::vbExclamation, QStringLiteral("Erreur de saisie"));
        end_->setFocus();
        return;
    }
    // Must come before read_ is used, since that copy exists only when an event was given.
    if (!event_)
        return;
    // An existing appointment changes only once the store has taken the
    // copy, made from what the dialog showed: a re-read since may have put
    // another workstation's change in the shown object.
    CalendarEventPtr target = isNew_ ? event_ : read_->clone();
    // For an existing appointment this writes into a fresh clone and leaves read_ as it was, so a
    // second OK after a failure starts from the same base with the controls' current values. A new
    // appointment is written straight into the object the dialog was given.
    store(*target);
    const bool stored =
        isNew_ ? provider_.addEvent(target) : provider_.changeEventIfUnchanged(target, read_);
    // Tested before the general failure because pressing OK again would not help: the save would
    // be compared with the same outdated copy, so the dialog closes instead.
    if (!stored && !isNew_ && provider_.lastConflict() != StoredSince::Unchanged) {
        ui::Ui::instance().msgBox(
            (provider_.lastConflict() == StoredSince::Deleted
                 ? QStringLiteral("Ce rendez-vous a été supprimé sur un autre poste depuis son "
                                  "ouverture : ")
                 : QStringLiteral("Ce rendez-vous a été modifié sur un autre poste depuis son "
                                  "ouverture : ")) +
                QStringLiteral("vos modifications n'ont pas été enregistrées."),
            ui::vbExclamation, QStringLiteral("Rendez-vous"));
        // Set before closing, so that the caller finds the reason through conflict() once exec()
        // returns.
        conflict_ = provider_.lastConflict();
        QDialog::reject();
        return;
    }
    if (!stored) {
        ui::Ui::instance().msgBox(QStringLiteral("Le rendez-vous n'a pas pu être enregistré :\n") +
                                      provider_.lastError(),
                                  ui::vbCritical, QStringLiteral("Erreur"));
        return;
    }
    QDialog::accept();
}

} // namespace cadrelle::calendar
