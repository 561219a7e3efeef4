/*
 * Turns a typed birth date into an age in words. AgeText passes the text to readBirthDate, which
 * checks its form and then the calendar, and picks days, weeks, months or years from the days
 * elapsed. Neither function reports an error: a text that fails gives an empty result.
 */
#include "modMirabeth.h"

#include <QRegularExpression>

namespace cadrelle::patients {

namespace {

// Two-digit years: 00-29 are this century's, 30-99 the last one's.
int fullYear(int twoDigits) {
    return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
}

} // namespace

std::optional<QDate> readBirthDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year = fullYear(year);
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString AgeText(const QString& birthDate, const QDate& today) {
    const auto read = readBirthDate(birthDate);
    if (!read || !today.isValid())
        return {};
    QDate born = *read;
    // Lets the birthday fall on 28 February in common years: born 29/02/2004, the person is 19 on
    // 28/02/2023, not still 18.
    if (born.month() == 2 && born.day() == 29)
        born = QDate(born.year(), 2, 28);
    const qint64 d = born.daysTo(today);
    if (d < 0)
        return {};
    qint64 n = 0;
    QString unit;
    if (d <= 91) {
        n = d;
        unit = n == 1 ? QStringLiteral("jour") : QStringLiteral("jours");
    } else if (d <= 364) {
        // Here d runs from 92 to 364, so n is 13 to 52 and the plural fits.
        n = d / 7;
        unit = QStringLiteral("semaines");
    } else if (d <= 1865) {
        // Counts calendar months, less one while the day of birth is not reached: 31/01/2022 to
        // 28/02/2023 gives 13, then 12.
        n = (today.year() - born.year()) * 12 + (today.month() - born.month());
        if (born.day() > today.day())
            --n;
        unit = QStringLiteral("mois");
    } else {
        n = today.year() - born.year();
        if (born.month() > today.month() ||
            (born.month() == today.month() && born.day() > today.day()))
            --n;
        if (n > 210)
            return {};
        unit = n == 1 ? QStringLiteral("an") : QStringLiteral("ans");
    }
    return QString::number(n) + QLatin1Char(' ') + unit;
}

} // namespace cadrelle::patients
