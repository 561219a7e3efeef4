/*
 * Lists the machine's serial ports in a stable, human order and picks one from a setting text. The
 * order matters beyond display: a numeric setting is an index into the sorted list, so a change in
 * the sorting changes which device a number selects.
 */
#include "platform/serial/PortNames.h"

#include "platform/text/VbValues.h"

#include <QtSerialPort/QSerialPortInfo>

#include <algorithm>

namespace cadrelle::serial {

namespace {

// Natural order: runs of digits compare by value, the rest character by
// character.
bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QString da = a.mid(i, ei - i);
            QString db = b.mid(j, ej - j);
            // Leading zeros go, so that the lengths can be compared, but one digit stays: "000"
            // becomes "0".
            while (da.size() > 1 && da[0] == QLatin1Char('0'))
                da.remove(0, 1);
            while (db.size() > 1 && db[0] == QLatin1Char('0'))
                db.remove(0, 1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. Nothing is converted to an integer, so a long run cannot overflow.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (da != db)
                return da < db;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // At least one text is used up here; the one with nothing left comes first, "ttyS" before
    // "ttyS0".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Names that differ only in leading zeros, such as "tty01" and "tty1", get a fixed order here
    // instead of counting as equal.
    return a < b;
}

} // namespace

QStringList sortPortPaths(QStringList paths) {
    std::stable_sort(paths.begin(), paths.end(), naturalLess);
    return paths;
}

QStringList serialPortPaths() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    // A path listed twice would take two numbers and shift the ports after it.
    paths.removeDuplicates();
    return sortPortPaths(paths);
}

QString resolveCommPort(const QString& setting, const QStringList& ports) {
    const QString trimmed = setting.trimmed();
    if (trimmed.contains(QLatin1Char('/')))
        return trimmed;
    const double number = text::val(trimmed);
    // The range is checked on the double, before rounding, and the negated form also refuses a
    // NaN.
    if (!(number >= 0.5 && number < ports.size() + 0.5))
        return {};
    const auto n = text::roundHalfEven(number);
    // Still needed after the range check: 0.5 passes that one but rounds half to even to 0, which
    // would index before the list.
    if (n < 1 || n > ports.size())
        return {};
    return ports.at(static_cast<qsizetype>(n - 1));
}

QString resolveCommPort(const QString& setting) {
    // The ports are listed anew at each call, so the same number can name another device once a
    // port is added or removed.
    return resolveCommPort(setting, serialPortPaths());
}

} // namespace cadrelle::serial
