#pragma once
// The calendar kit's own appointment dialog, for a new appointment or an
// existing one: subject, location, start, end, all-day and reminder.
//
// Controls (object names): txtSubject, txtLocation, dtpStart, dtpEnd,
// chkAllDayEvent, chkReminder, cmbReminder (the reminder-duration list),
// cmdOK, cmdCancel.
//
// OK checks the times (an end before the start is refused with a message
// and the dialog stays open, nothing typed lost), then stores: a new
// appointment through addEvent (one added notice), an existing one as a
// changed copy through changeEventIfUnchanged (one changed notice; an
// occurrence becomes an exception of its series), made from the copy read
// when the dialog opened and stored only while the store still holds that
// copy. When another workstation changed or deleted the appointment since,
// nothing is written: a message says so and the dialog closes (rejected,
// conflict() says which). When the store refuses otherwise, its error is
// shown and the dialog stays open. Cancel stores nothing.
//
// All-day appointments are edited as whole days: the end shown is the last
// day (the stored end is midnight after it).

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/store/CalendarDataProvider.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace cadrelle::calendar {

class EventDialog : public QDialog {
    Q_OBJECT
  public:
    // `event` is the appointment to edit, or (isNew) a fresh object made by
    // the provider with its times already set.
    EventDialog(CalendarDataProvider& provider, CalendarEventPtr event, bool isNew,
                QWidget* parent = nullptr);

    // The texts of the times' editors for timed and all-day appointments.
    static constexpr const char* TimedFormat = "dd/MM/yyyy HH:mm";
    static constexpr const char* DayFormat = "dd/MM/yyyy";

    void accept() override;
    // Why the last OK stored nothing: Changed or Deleted on another
    // workstation, else Unchanged.
    StoredSince conflict() const { return conflict_; }

  private:
    void load(const CalendarEvent& event);
    // Writes the controls into an appointment object.
    void store(CalendarEvent& event) const;
    void allDayToggled(bool on);

    CalendarDataProvider& provider_;
    CalendarEventPtr event_;
    CalendarEventPtr read_; // an existing appointment as the dialog read it
    bool isNew_;
    StoredSince conflict_ = StoredSince::Unchanged;
    QLineEdit* subject_ = nullptr;
    QLineEdit* location_ = nullptr;
    QDateTimeEdit* start_ = nullptr;
    QDateTimeEdit* end_ = nullptr;
    QCheckBox* allDay_ = nullptr;
    QCheckBox* reminder_ = nullptr;
    QComboBox* reminderMinutes_ = nullptr;
};

} // namespace cadrelle::calendar
