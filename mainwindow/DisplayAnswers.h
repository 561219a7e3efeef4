#pragma once
// What the main window answers when the calendar draws: the colour of a time
// cell (booking-rule colour, lunch-break grey), the item texts (the
// appointment's tooltip and the demonstration texts), the icons of the
// appointments about to be laid out, and the week label above the calendar.
// Plain functions, so that each rule can be checked on its own.

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/views/CalendarNotices.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>

namespace cadrelle::mainwindow {

// The grey of the lunch-break cells, RGB(198, 198, 198), VB-packed.
inline constexpr std::uint32_t kPauseGrey = 198u + 256u * 198u + 65536u * 198u;

// The lunch break as read at start-up ("hh:nn:ss" texts of the settings).
// A text that is not a time leaves that end unset, and an unset end means
// no break at all (nothing is greyed) rather than a guessed one.
struct LunchBreak {
    std::optional<QTime> start;
    std::optional<QTime> end;
    static LunchBreak fromTexts(const QString& start, const QString& end);
    // At or after start and strictly before end (times of day).
    bool contains(const QTime& time) const;
};

// The colour a time cell takes, or nothing when the calendar keeps its own:
// a selected cell is left alone (and ruleColour is not even asked); a cell
// starting on a weekday other than Sunday inside the lunch break is grey;
// a rule colour other than 0 wins over the grey, also on Sundays.
// ruleColour gives the TypeColor of the booking rule of a moment (0: none).
std::optional<std::uint32_t>
cellColour(const QDateTime& cellStart, bool selected, const LunchBreak& pause,
           const std::function<std::int32_t(const QDateTime&)>& ruleColour);

// The appointment's tooltip: "ID = [" + id + "]  ", CR LF, subject, CR LF,
// location, CR LF, the raw body (with its "§" separators).
QString tooltipText(const calendar::CalendarEvent& event);

// The text the calendar shows for an item-text request: the tooltip (64),
// or the texts of the demonstration codes; any other code, or a request
// without the appointment or day it needs, keeps the proposed text.
// Dates are written the French way ("dd/mm/yyyy", French weekday names).
QString itemText(const calendar::ItemTextRequest& request, const calendar::CalendarEvent* event);

// The icons of the appointments about to be laid out, in list order: each
// loses its custom icons, then gets -5 when private, -1 with a reminder, -2
// as an occurrence, -3 as an exception; then the demonstration ids go to the
// first appointments (1: 1,4,5; 2: 2,5 and 4,6; 3 or more: 3; 2,6; 6,6).
void applyIcons(const QList<calendar::CalendarEventPtr>& events);

// The French long date of the practice's systems: "jeudi 17 décembre 2026".
QString frenchLongDate(const QDate& date);

// The week label of the shown days: "Semaine " + ISO week of the first day +
// " : " + its long date, and for several days " - " + the last day's long
// date. No day: nothing (the label keeps its text).
std::optional<QString> weekLabel(const QList<QDate>& shownDays);

} // namespace cadrelle::mainwindow
