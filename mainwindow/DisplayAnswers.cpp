/*
 * These functions turn calendar requests into colours, texts and icons, and keep no state between
 * calls. cellColour combines the lunch break with a booking-rule look-up supplied by the caller,
 * and itemText picks its answer by request code, falling back to the proposed text. applyIcons is
 * the one that changes its input, rewriting the icon lists of the appointments. The French names
 * come from two tables shared by itemText, frenchLongDate and weekLabel.
 */
#include "DisplayAnswers.h"

#include "foundation/SlotRules.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/text/VbValues.h"

namespace cadrelle::mainwindow {

namespace {

// Sunday stands first because vbWeekday counts it as 1, and weekdayName subtracts 1 to index the
// table.
const char* const kDays[] = {"dimanche", "lundi",    "mardi", "mercredi",
                             "jeudi",    "vendredi", "samedi"};
const char* const kMonths[] = {"janvier",   "février", "mars",     "avril",
                               "mai",       "juin",    "juillet",  "août",
                               "septembre", "octobre", "novembre", "décembre"};

// The date must be valid; the callers test that first.
QString weekdayName(const QDate& date) {
    return QString::fromUtf8(kDays[text::vbWeekday(date) - 1]);
}

} // namespace

LunchBreak LunchBreak::fromTexts(const QString& start, const QString& end) {
    return {text::parseTime(start), text::parseTime(end)};
}

bool LunchBreak::contains(const QTime& time) const {
    // With a break from 12:00 to 14:00, a cell at 12:00 is inside and one at 14:00 is not. An end
    // at or before the start matches no time, so a break cannot run past midnight.
    return start && end && time >= *start && time < *end;
}

std::optional<std::uint32_t>
cellColour(const QDateTime& cellStart, bool selected, const LunchBreak& pause,
           const std::function<std::int32_t(const QDateTime&)>& ruleColour) {
    if (selected)
        return std::nullopt;
    const std::int32_t rule = ruleColour(cellStart);
    std::optional<std::uint32_t> colour;
    // The grey is set first so that the rule colour can replace it. On a Monday at 12:30 within
    // the break, rule 0 leaves kPauseGrey and rule 255 gives 255.
    if (text::vbWeekday(cellStart.date()) != 1 && pause.contains(cellStart.time()))
        colour = kPauseGrey;
    if (rule != 0)
        colour = static_cast<std::uint32_t>(rule);
    return colour;
}

QString tooltipText(const calendar::CalendarEvent& event) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("ID = [") + QString::number(event.EventID) + QStringLiteral("]  ") +
           crlf + event.Subject + crlf + event.Location + crlf + event.Body;
}

QString itemText(const calendar::ItemTextRequest& request, const calendar::CalendarEvent* event) {
    using namespace calendar;
    const QDate day = request.day;
    switch (request.code) {
    case ItemTextTooltip:
        // The event may be null, so codes that read it test it first and otherwise return the
        // proposed text.
        return event ? tooltipText(*event) : request.text;
    case ItemTextSubject:
        return QStringLiteral("*Custom subject* ") + request.text;
    case ItemTextScheduleId:
        return event ? QStringLiteral("ScheduleID = ") + QString::number(event->ScheduleID)
                     : request.text;
    case ItemTextBody:
        return QStringLiteral("custom BODY text.");
    case 0x4:
    case 0x8:
    case 0x10:
        return day.isValid() ? QStringLiteral("Date:") + text::formatDate(day) : request.text;
    // The nine codes from 0x20000 to 0x2000000 form three runs of three successive bits, each run
    // in the order day number, weekday name, year.
    case 0x20000:
    case 0x100000:
    case 0x800000:
        return day.isValid() ? QString::number(day.day()) : request.text;
    case 0x40000:
    case 0x200000:
    case 0x1000000:
        return day.isValid() ? weekdayName(day) : request.text;
    case 0x80000:
    case 0x400000:
    case 0x2000000:
        return day.isValid() ? QString::number(day.year()) : request.text;
    case ItemTextTimeScaleCell:
        return request.text + QStringLiteral(" - ") + QString::number(request.value);
    case ItemTextMarkup:
        // Only an appointment with markup of its own gets the template. The paths inside it, such
        // as /Calendar/Events/Event/Subject, are returned as they stand, not filled in here.
        if (!event ||
            event->customProperties.value(QStringLiteral("xtpMarkupTemplate")).toString().isEmpty())
            return request.text;
        return QStringLiteral(
            "<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'"
            "HorizontalAlignment='Center'>"
            "<TextBlock Padding='0,10,0,0' TextWrapping='Wrap'><Italic>Customized "
            "Subject:</Italic>  "
            "/Calendar/Events/Event/Subject</TextBlock>"
            "<TextBlock Padding='0,10,0,0'><Italic>Customized "
            "Body:</Italic>/Calendar/Events/Event/Body</TextBlock>"
            "<TextBlock Padding='10,10,0,0'>"
            "   - Vennic"
            "</TextBlock>"
            "</StackPanel>");
    default:
        return request.text;
    }
}

void applyIcons(const QList<calendar::CalendarEventPtr>& events) {
    for (const calendar::CalendarEventPtr& e : events) {
        if (!e)
            continue;
        // Clearing first keeps icons from piling up when the same appointments are laid out again.
        e->customIcons.clear();
        if (e->IsPrivate)
            e->customIcons.add(-5);
        if (e->IsReminder)
            e->customIcons.add(-1);
        if (e->RecurrenceState == 2)
            e->customIcons.add(-2);
        if (e->RecurrenceState == 3)
            e->customIcons.add(-3);
    }
    // The index and null tests let the calls below name positions freely. Null entries still count
    // in the list's size: with three entries and the second null, the first gets 3 and the third
    // gets its 6s.
    auto add = [&](int index, std::initializer_list<int> ids) {
        if (index < events.size() && events[index])
            for (int id : ids)
                events[index]->customIcons.add(id);
    };
    if (events.size() == 1) {
        add(0, {1, 4, 5});
    } else if (events.size() == 2) {
        add(0, {2, 5});
        add(1, {4, 6});
    } else if (events.size() >= 3) {
        // From the fourth appointment on, only the state icons set above remain.
        add(0, {3});
        add(1, {2, 6});
        add(2, {6, 6});
    }
}

QString frenchLongDate(const QDate& date) {
    // An invalid date has month 0, which would index before the start of kMonths.
    if (!date.isValid())
        return {};
    return weekdayName(date) + QLatin1Char(' ') + QString::number(date.day()) + QLatin1Char(' ') +
           QString::fromUtf8(kMonths[date.month() - 1]) + QLatin1Char(' ') +
           QString::number(date.year());
}

std::optional<QString> weekLabel(const QList<QDate>& shownDays) {
    if (shownDays.isEmpty())
        return std::nullopt;
    // The list is taken in its given order, without sorting, and the week number comes from its
    // first day even if later days fall in another week. 17 and 18 December 2026 give "Semaine 51
    // : jeudi 17 décembre 2026 - vendredi 18 décembre 2026".
    const QDate first = shownDays.first();
    QString label = QStringLiteral("Semaine ") + QString::number(foundation::IsoWeekNumber(first)) +
                    QStringLiteral(" : ") + frenchLongDate(first);
    if (shownDays.size() > 1)
        label += QStringLiteral(" - ") + frenchLongDate(shownDays.last());
    return label;
}

} // namespace cadrelle::mainwindow
