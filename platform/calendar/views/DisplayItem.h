#pragma once
// What the calendar views know of an appointment: the values they draw and
// the key by which they report it back. The calendar control fills these
// from its store; the views never reach the store themselves.

#include "platform/calendar/views/ItemKey.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

namespace cadrelle::calendar {

struct DisplayItem {
    ItemKey key; // the appointment it shows (see ItemKey.h)
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString subject;
    QString location;
    QString body;
    std::uint32_t labelColor = 0xFFFFFF; // VB-packed label colour
    int busyStatus = 0;                  // 0 free .. 3 out of office
    bool isPrivate = false;
    bool hasReminder = false;
    int recurrenceState = 0; // 0 none, 1 master, 2 occurrence, 3 exception
    bool isMeeting = false;
    int scheduleId = 0;
    int group = 0;    // resource column of the day views (0 with a single resource)
    QList<int> icons; // custom icon ids, drawn in order
    QString markup;   // markup text; empty draws the subject
};

} // namespace cadrelle::calendar
