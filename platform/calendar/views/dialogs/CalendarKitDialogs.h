#pragma once
// The calendar kit's own dialogs: a new appointment on the calendar's
// current selection, an appointment to edit, the time scales' zones, and
// the modeless reminders window. Each appointment and time-zone dialog is
// modal, made afresh at each call and gone when it closes.
//
// Give the parent window and the calendar first; the data provider defaults
// to the calendar's own. Without a calendar, the new-appointment and
// time-zone dialogs do nothing (they have no selection and no time scale to
// work on); without a provider, the appointment dialogs do nothing.
//
// Decisions: with no selection in the calendar, a new appointment starts at
// the next whole hour and lasts an hour. The reminders window belongs to
// this object (it is closed and deleted with it); it is made at its first
// showing and made again when asked for another reminders collection.

#include "platform/calendar/resources/CalendarDialogs.h"

#include <QPointer>
#include <QWidget>

namespace cadrelle::calendar {

class CalendarControl;
class RemindersWindow;

class CalendarKitDialogs : public CalendarDialogs {
  public:
    CalendarKitDialogs() = default;
    ~CalendarKitDialogs() override;
    CalendarKitDialogs(const CalendarKitDialogs&) = delete;
    CalendarKitDialogs& operator=(const CalendarKitDialogs&) = delete;

    void setParentWindow(QWidget* parent) override { parent_ = parent; }
    QWidget* parentWindow() const { return parent_; }
    // The calendar whose selection and time scales the dialogs work on.
    void setCalendar(CalendarControl* calendar);
    CalendarControl* calendar() const;
    void setDataProvider(CalendarDataProvider* provider) override;
    // The provider given, else the calendar's; null when neither.
    CalendarDataProvider* dataProvider() const;

    void showNewEventDialog() override;
    void showEditEventDialog(const CalendarEventPtr& event) override;
    void showTimeZoneDialog() override;
    void showRemindersWindow(CalendarReminders& reminders) override;
    // Closes the reminders window (it is made again at its next showing).
    void closeRemindersWindow();
    // The reminders window, null before its first showing.
    RemindersWindow* remindersWindow() const;

  private:
    QPointer<QWidget> parent_;
    QPointer<CalendarControl> calendar_;
    QPointer<CalendarDataProvider> provider_;
    QPointer<RemindersWindow> reminders_;
};

} // namespace cadrelle::calendar
