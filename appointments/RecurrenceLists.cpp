/*
 * Supplies the texts of the recurrence editor's lists and converts between what a list shows and
 * the values behind it. The day kinds rest on one order shared by kMasks and dayKindNames: a
 * position in one is the same kind in the other, so both must change together. startTimeEntries
 * and durationEntries write texts that readStartTime and readDuration can read back.
 */
#include "RecurrenceLists.h"

#include <array>

namespace cadrelle::appointments {

namespace {
// Each mask adds up its days: 62 is 2 + 4 + 8 + 16 + 32, Monday to Friday, and 65 is 1 + 64,
// Sunday and Saturday.
constexpr std::array<int, 10> kMasks = {127, 62, 65, 1, 2, 4, 8, 16, 32, 64};
}

int WhichDayMask2index(int nWDay) {
    // Higher bits are dropped first: 190 is 128 + 62, so it is looked up as 62 and gives index 1.
    const int mask = nWDay & 127;
    for (int i = 0; i < static_cast<int>(kMasks.size()); ++i)
        if (kMasks[i] == mask)
            return i;
    return 0;
}

int index2WhichDayMask(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(kMasks.size()))
        return 0;
    return kMasks[nIndex];
}

QStringList dayKindNames() {
    return {QStringLiteral("Jour"),     QStringLiteral("Jour de semaine"),
            QStringLiteral("Weekend"),  QStringLiteral("Dimanche"),
            QStringLiteral("Lundi"),    QStringLiteral("Mardi"),
            QStringLiteral("Mercredi"), QStringLiteral("Jeudi"),
            QStringLiteral("Vendredi"), QStringLiteral("Samedi")};
}

QStringList ordinalNames() {
    return {QStringLiteral("premier"), QStringLiteral("second"), QStringLiteral("troisième"),
            QStringLiteral("quatrième"), QStringLiteral("dernier")};
}

QStringList monthNames() {
    return {QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
            QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
            QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
            QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
}

QStringList startTimeEntries() {
    QStringList out;
    // 1440 is included, so the last entry is "24:00", which readStartTime accepts.
    for (int minutes = 0; minutes <= 1440; minutes += 30)
        out << QStringLiteral("%1:%2")
                   .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                   .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return out;
}

// Each text starts with its number of minutes, the part that readDuration takes.
QStringList durationEntries() {
    return {QStringLiteral("5 minutes"),
            QStringLiteral("10 minutes"),
            QStringLiteral("15 minutes"),
            QStringLiteral("30 minutes"),
            QStringLiteral("60 minutes (1 Heure)"),
            QStringLiteral("120 minutes (2 Heures)"),
            QStringLiteral("180 minutes (3 Heures)"),
            QStringLiteral("240 minutes (4 Heures)"),
            QStringLiteral("1440 minutes (1 Jour)"),
            QStringLiteral("2880 minutes (2 Jours)")};
}

std::optional<QTime> readStartTime(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Parts after the minutes are ignored: "9:30:45" reads as 09:30.
    if (parts.size() < 2)
        return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].trimmed().toInt(&okH);
    const int m = parts[1].trimmed().toInt(&okM);
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59 || (h == 24 && m != 0))
        return std::nullopt;
    // QTime has no hour 24, so 24 % 24 = 0 stands for midnight.
    return QTime(h % 24, m);
}

std::optional<int> readDuration(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    // Nine digits give at most 999999999, which fits an int; a tenth could overflow.
    if (i == 0 || i > 9)
        return std::nullopt;
    return t.left(i).toInt();
}

QString shortTime(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace cadrelle::appointments
