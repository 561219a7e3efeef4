/*
 * Builds the French wording of the reminder windows from plain values, with no state kept between
 * calls. The time to a start is first reduced to whole wall-clock minutes, then its sign chooses
 * between the remaining and the late wording.
 */
#include "reminders/ReminderListTexts.h"

#include "foundation/Utils.h"
#include "platform/text/VbValues.h"

#include <algorithm>
#include <limits>

namespace cadrelle::reminders {

namespace {

// Minutes of the wall clock since a fixed day, so that a difference is the
// number of minute boundaries crossed.
qint64 wallMinutes(const QDateTime& at) {
    // Seconds are dropped before subtracting, and the day number carries the count across
    // midnight: 23:59 to 00:00 the next day is 1440 - 1439 = 1.
    return at.date().toJulianDay() * 1440 + at.time().hour() * 60 + at.time().minute();
}

} // namespace

qint64 minuteBoundaries(const QDateTime& from, const QDateTime& to) {
    return wallMinutes(to) - wallMinutes(from);
}

QString timeToStartText(const QDateTime& start, const QDateTime& now) {
    const qint64 minutes = minuteBoundaries(now, start);
    // Only the upper bound needs limiting before the narrowing, because both calls below pass zero
    // or more: a start that is not ahead is negated first.
    const auto clamp = [](qint64 m) {
        return static_cast<std::int32_t>(std::min<qint64>(m, std::numeric_limits<std::int32_t>::max()));
    };
    if (minutes > 0)
        return foundation::FormatDuration(clamp(minutes), true);
    return foundation::FormatDuration(clamp(-minutes), true) + QStringLiteral(" de retard");
}

QString reminderCaption(int rows) {
    return QString::number(rows) + QStringLiteral(" Rappel") +
           (rows > 1 ? QStringLiteral("s") : QString());
}

QString noSelectionText(int rows) {
    return rows == 0 ? QStringLiteral("Pas de Rappel à afficher.")
                     : QStringLiteral("Pas de Rappel sélectionné");
}

QString startText(const QDateTime& start) {
    const QString when = start.time() == QTime(0, 0) ? text::formatDate(start.date())
                                                     : text::formatDateTime(start);
    return QStringLiteral("RDV à :  ") + when;
}

// A lead of 5 is worded by FormatDuration, while 4, 0 or a negative one falls back to the fixed
// text.
QString snoozePreset(int leadMinutes) {
    return leadMinutes > 4 ? foundation::FormatDuration(leadMinutes, false)
                           : QStringLiteral("5 minutes");
}

QString snoozeLabelText(bool mailAndSms) {
    const QString text = QStringLiteral("Cliquer sur Snooze pour être rapellé à nouveau");
    return mailAndSms ? text + QStringLiteral(" dans :") : text;
}

} // namespace cadrelle::reminders
