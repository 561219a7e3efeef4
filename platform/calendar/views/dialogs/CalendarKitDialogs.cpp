/*
 * Opens the calendar's dialogs for its callers and hands each one what it works on. The modal
 * dialogs live on the stack and run with exec(), so control comes back here when they close and
 * their outcome can still be read; the reminders window lives on the heap and outlasts the call.
 * Parent, calendar, provider and window are held as QPointers, so one destroyed elsewhere reads as
 * null and is caught by the null checks.
 */
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/EventDialog.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/calendar/views/dialogs/TimeZoneDialog.h"

namespace cadrelle::calendar {

CalendarKitDialogs::~CalendarKitDialogs() {
    // The parent widget may already have deleted the window; the QPointer is then null and delete
    // does nothing.
    delete reminders_.data();
}

void CalendarKitDialogs::setCalendar(CalendarControl* calendar) {
    calendar_ = calendar;
}

CalendarControl* CalendarKitDialogs::calendar() const {
    return calendar_;
}

void CalendarKitDialogs::setDataProvider(CalendarDataProvider* provider) {
    provider_ = provider;
}

RemindersWindow* CalendarKitDialogs::remindersWindow() const {
    return reminders_;
}

CalendarDataProvider* CalendarKitDialogs::dataProvider() const {
    if (provider_)
        return provider_;
    return calendar_ ? calendar_->dataProvider() : nullptr;
}

void CalendarKitDialogs::showNewEventDialog() {
    CalendarDataProvider* provider = dataProvider();
    if (!calendar_ || !provider)
        return;
    const Selection selection = calendar_->activeView()->selection();
    CalendarEventPtr event = provider->createEvent();
    if (selection.isValid()) {
        event->StartDateTime = selection.begin;
        event->EndDateTime = selection.end;
        event->IsAllDayEvent = selection.allDay;
        event->ScheduleID = selection.scheduleId;
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        // The time is cut to the start of its hour, then an hour is added: at 14:25 the
        // appointment runs from 15:00 to 16:00, and at 23:40 it starts at midnight of the next
        // day.
        event->StartDateTime = QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(3600);
        event->EndDateTime = event->StartDateTime.addSecs(3600);
    }
    EventDialog dialog(*provider, event, true, parent_);
    dialog.exec();
}

void CalendarKitDialogs::showEditEventDialog(const CalendarEventPtr& event) {
    CalendarDataProvider* provider = dataProvider();
    if (!event || !provider)
        return;
    EventDialog dialog(*provider, event, false, parent_);
    dialog.exec();
    // Refused for another workstation's change: the calendar shows the
    // appointment as stored now.
    if (dialog.conflict() != StoredSince::Unchanged && calendar_)
        calendar_->populate();
}

void CalendarKitDialogs::showTimeZoneDialog() {
    if (!calendar_)
        return;
    TimeZoneDialog dialog(*calendar_->activeView(), parent_);
    if (dialog.exec() == QDialog::Accepted)
        calendar_->redrawControl();
}

void CalendarKitDialogs::showRemindersWindow(CalendarReminders& reminders) {
    // A window whose collection has been destroyed gives null here, so it is replaced as well.
    if (reminders_ && reminders_->reminders() != &reminders)
        closeRemindersWindow();
    if (!reminders_)
        reminders_ = new RemindersWindow(reminders, parent_);
    // A window the user closed is only hidden and is used again, so its list is rebuilt before it
    // shows.
    reminders_->refresh();
    reminders_->show();
    reminders_->raise();
}

void CalendarKitDialogs::closeRemindersWindow() {
    delete reminders_.data();
    reminders_ = nullptr;
}

} // namespace cadrelle::calendar
