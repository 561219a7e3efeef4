#pragma once
// What the reminder windows take from the main window: the calendar's due
// reminders and labels, the mail and modem transports of the batch, the
// window's own appointment dialog, and the clock and pause (tests fix the
// one and shorten the other).

#include "platform/calendar/model/CalendarTypes.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace cadrelle::calendar {
class CalendarReminders;
}
namespace cadrelle::mail {
class SmtpSender;
}
namespace cadrelle::richtext {
class HighEdit;
}

namespace cadrelle::reminders {

class GsmModem;

struct ReminderServices {
    calendar::CalendarReminders* reminders = nullptr;
    // The name of the calendar label of that id (empty when unknown).
    std::function<QString(int labelId)> labelName;
    richtext::HighEdit* highEdit = nullptr;
    mail::SmtpSender* mailSender = nullptr;
    GsmModem* modem = nullptr;
    // Opens the appointment in the window's own appointment dialog (its
    // ModifyEvent), shown modally and owned by `owner`; returns when it
    // closes.
    std::function<void(calendar::CalendarEventPtr& event, QWidget* owner)> openAppointment;
    // The time now (the wall clock when empty).
    std::function<QDateTime()> now;
    // The pause after each reminder of a batch, in seconds (WaitSeconds when
    // empty) and its length.
    std::function<void(double seconds)> pause;
    double pauseSeconds = 1;
};

} // namespace cadrelle::reminders
