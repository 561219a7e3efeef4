// Jet date literals: the inside of #...# read as an OLE date
// (parseJetDateLiteral, declared in JetSql.h).

#include "platform/jet/JetSql.h"
#include "platform/text/OleDate.h"

#include <QDate>
#include <QTime>

#include <optional>

namespace cadrelle::jet {

namespace {

// Reads up to 4 digits at i; false when there is none.
bool digits(QStringView s, qsizetype& i, int* value, int* count) {
    int v = 0, n = 0;
    // The loop may take a fifth digit so that a long run is refused: "12345" gives n = 5 and
    // false, where stopping at four would leave the 5 to be read as another number.
    while (i < s.size() && n < 5 && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
        v = v * 10 + (s[i].unicode() - '0');
        ++i;
        ++n;
    }
    *value = v;
    *count = n;
    return n > 0 && n <= 4;
}

void skipBlanks(QStringView s, qsizetype& i) {
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
}

} // namespace

// Each turn reads a number first, and the character after it decides between date and time. A
// second date or a second time is refused, and *ole is written only on success.
bool parseJetDateLiteral(QStringView s, double* ole) {
    // One pass: numbers separated by "/" or "-" make a date, by ":" a
    // time; AM/PM after the time.
    std::optional<QDate> date;
    std::optional<QTime> time;
    qsizetype i = 0;
    skipBlanks(s, i);
    while (i < s.size()) {
        int a = 0, na = 0;
        if (!digits(s, i, &a, &na))
            return false;
        if (i < s.size() && (s[i] == QLatin1Char('/') || s[i] == QLatin1Char('-'))) {
            const QChar sep = s[i++];
            int b = 0, nb = 0, c = 0, nc = 0;
            // Both separators must be the same, so 1/2-2000 is refused.
            if (date || !digits(s, i, &b, &nb) || i >= s.size() || s[i] != sep)
                return false;
            ++i;
            if (!digits(s, i, &c, &nc))
                return false;
            QDate d;
            if (na == 4) {
                d = QDate(a, b, c); // yyyy/mm/dd
            } else {
                int y = c;
                // Years of one or two digits are completed: 29 becomes 2029 and 30 becomes 1930.
                // Longer ones are kept as written.
                if (nc <= 2)
                    y += c < 30 ? 2000 : 1900; // the engine's two-digit window
                // The first number is the month: 3/5/98 is 5 March 1998.
                d = QDate(y, a, b);            // m/d/yyyy, as the engine reads it
            }
            if (!d.isValid())
                return false;
            date = d;
        } else if (i < s.size() && s[i] == QLatin1Char(':')) {
            ++i;
            int m = 0, nm = 0, sec = 0, ns = 0;
            if (time || !digits(s, i, &m, &nm) || na > 2 || nm > 2)
                return false;
            if (i < s.size() && s[i] == QLatin1Char(':')) {
                ++i;
                if (!digits(s, i, &sec, &ns) || ns > 2)
                    return false;
            }
            int h = a;
            skipBlanks(s, i);
            // The M in second place marks AM or PM, with or without a blank before it. The letter
            // ahead of it must then be A or P, and the hour 1 to 12, so 13:00 PM fails.
            if (i + 1 < s.size() &&
                (s[i + 1] == QLatin1Char('M') || s[i + 1] == QLatin1Char('m'))) {
                const QChar ap = s[i].toUpper();
                if ((ap != QLatin1Char('A') && ap != QLatin1Char('P')) || h < 1 || h > 12)
                    return false;
                // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM
                // gives 12 and 3 PM gives 15.
                h = h % 12 + (ap == QLatin1Char('P') ? 12 : 0);
                i += 2;
            }
            if (h > 23 || m > 59 || sec > 59)
                return false;
            time = QTime(h, m, sec);
        } else {
            return false;
        }
        if (i < s.size() && s[i] != QLatin1Char(' '))
            return false;
        skipBlanks(s, i);
    }
    // Empty or blank text never enters the loop and is refused here.
    if (!date && !time)
        return false;
    if (date && time)
        *ole = text::toOleDateTime(*date, *time);
    else if (date)
        *ole = text::toOleDate(*date);
    else
        *ole = text::toOleTime(*time);
    return true;
}

} // namespace cadrelle::jet
