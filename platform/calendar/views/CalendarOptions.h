#pragma once
// Display options of the calendar views that the program sets and the
// settings dialog edits.

#include <QString>

namespace cadrelle::calendar {

// Options the program sets on the calendar and the settings dialog edits.
struct CalendarOptions {
    // Always-shown times: 1 month start, 2 month end, 4 week start, 8 week
    // end (further bits are kept as given).
    int alwaysShowTimes = 0;
    bool weekShowTimeAsClock = false;
    bool weekShowEndTime = false;
    bool monthShowTimeAsClock = false;
    bool monthShowEndTime = false;
    bool monthCompressWeekendDays = true;
    // Day-header formats (day, month, year tokens as in "ddd, dd MMMM").
    QString monthDayHeaderFormats[4] = {QStringLiteral("d"), QStringLiteral("MMM d"),
                                        QStringLiteral("MMMM d"), QStringLiteral("d")};
    QString dayHeaderFormatLong = QStringLiteral("dddd d MMMM");
    QString weekViewDayHeaderFormat = QStringLiteral("dddd d MMMM");
    // The tooltip over an empty cell, inviting to add an appointment.
    bool enableAddNewTooltip = true;
    QString addNewTooltipText = QStringLiteral("Cliquer pour ajouter un rendez-vous");
};

// The current-time mark of the day views: 0 none, 1 in today's column
// (and on the time scale) while today is shown, 2 on the time scale always
// (and in today's column when shown); 4 added: also on printed pages.
constexpr int CurrentTimeMarkNone = 0;
constexpr int CurrentTimeMarkToday = 1;
constexpr int CurrentTimeMarkAlways = 2;
constexpr int CurrentTimeMarkPrinted = 4;

// Bits of alwaysShowTimes.
constexpr int AlwaysShowMonthStart = 1;
constexpr int AlwaysShowMonthEnd = 2;
constexpr int AlwaysShowWeekStart = 4;
constexpr int AlwaysShowWeekEnd = 8;

} // namespace cadrelle::calendar
