#pragma once
// Arguments of the notices that the calendar views raise while they draw and
// while the user works in them. They are passed by reference: a handler that
// changes a member changes what the calendar does next.

#include "platform/calendar/views/ItemKey.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace cadrelle::calendar {

// A time cell of the day views about to be drawn.
struct CellDrawInfo {
    QDateTime begin;
    QDateTime end;
    bool selected = false;
    bool workCell = false;
    std::uint32_t backgroundColor = 0; // VB-packed; arrives holding the calendar's own colour
    int scheduleId = 0;
};

// Item-text request flags (the code of the request is one of them).
enum ItemTextCode : int {
    ItemTextSubject = 0x1,
    ItemTextScheduleId = 0x2,
    ItemTextDayHeader = 0x4,       // day views' day header
    ItemTextWeekViewHeader = 0x8,  // week view's day header
    ItemTextMonthDayHeader = 0x10, // month view's day header
    ItemTextTimeScaleCell = 0x20,
    ItemTextTooltip = 0x40,
    ItemTextBody = 0x10000,
    // Parts of the day headers, for the day views, the week view and the
    // month view in that order: the day of the month, the weekday, the year.
    ItemTextDayNumberDay = 0x20000,
    ItemTextWeekdayDay = 0x40000,
    ItemTextYearDay = 0x80000,
    ItemTextDayNumberWeek = 0x100000,
    ItemTextWeekdayWeek = 0x200000,
    ItemTextYearWeek = 0x400000,
    ItemTextDayNumberMonth = 0x800000,
    ItemTextWeekdayMonth = 0x1000000,
    ItemTextYearMonth = 0x2000000,
    ItemTextMarkup = 0x4000000,
};

struct ItemTextRequest {
    int code = 0;
    QString text;          // arrives holding the calendar's own text
    ItemKey key; // appointment concerned, null for none
    QDate day;
    qint64 value = 0;
};

// A drag, a resize, an in-place subject change or an in-place creation about
// to be applied. The codes are those of the edit-operation query: 1 to 4 the
// drag operations, 12 and 13 the calendar's own deletions (raised by the
// data provider), 14 the creation of an appointment in place on the
// selection.
struct EditOperation {
    enum Kind {
        DragCopy = 1,
        DragMove = 2,
        DragResizeBegin = 3,
        DragResizeEnd = 4,
        EditSubject = 5,
        DeleteSelected = 12,
        DeleteEvent = 13,
        InPlaceCreate = 14,
    };
    Kind kind = DragMove;
    ItemKey key; // the appointment (null for an in-place creation)
    QDateTime newStart;
    QDateTime newEnd;
    QString newSubject;
    bool cancel = false;
};

// Theme parts of the before-draw notice (kinds and their parameter keys).
enum BeforeDrawKind : int {
    DrawTimeScale = 1, // parameter: number
    DrawTimeScaleCaption = 2,
    DrawTimeScaleCell = 4,          // parameter: Index, Minutes
    DrawDayViewDay = 16,            // parameter: Date
    DrawDayViewCell = 64,           // parameter: Index, WorkCell
    DrawMonthViewDay = 4096,        // parameter: Date
    DrawMonthWeekDayHeader = 16384, // parameter: number
    DrawMonthWeekHeader = 32768,    // parameter: number
};

} // namespace cadrelle::calendar
