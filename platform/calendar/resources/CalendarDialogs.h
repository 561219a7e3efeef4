#pragma once
// The calendar kit's own dialogs, behind one interface: the views half of
// the kit implements them with widgets; the program reaches them only when
// its switch for the kit's own dialogs is on. The parent window and the
// calendar are given before a dialog is opened.

#include "platform/calendar/model/CalendarTypes.h"

class QWidget;

namespace cadrelle::calendar {

class CalendarDataProvider;
class CalendarReminders;

class CalendarDialogs {
  public:
    virtual ~CalendarDialogs() = default;

    virtual void setParentWindow(QWidget* parent) = 0;
    // The calendar's data provider, where the dialogs store what they edit.
    virtual void setDataProvider(CalendarDataProvider* provider) = 0;

    // A new appointment on the calendar's current selection; stored through
    // the provider when confirmed.
    virtual void showNewEventDialog() = 0;
    // Edits an appointment; stored through the provider when confirmed.
    virtual void showEditEventDialog(const CalendarEventPtr& event) = 0;
    virtual void showTimeZoneDialog() = 0;
    // The kit's own list of due reminders (modeless).
    virtual void showRemindersWindow(CalendarReminders& reminders) = 0;
};

} // namespace cadrelle::calendar
