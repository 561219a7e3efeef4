/*
 * Reads numbers, dates and times from text and writes dates and times in formats that ignore the
 * machine's locale. val() strips blanks and gives a double, handing "&" digits to radixValue();
 * valInt() then limits and rounds that double through roundHalfEven(). Date and time parsing
 * checks the shape by pattern first, then the calendar or clock. An unreadable number becomes 0,
 * an unreadable date or time an empty optional.
 */
#include "VbValues.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace cadrelle::text {

namespace {

bool isSkipped(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

double radixValue(const QString& digits, int radix) {
    if (digits.isEmpty())
        return 0;
    std::uint64_t v = 0;
    for (QChar c : digits) {
        // Letters count from 10, so F is 15. Before each step v fits in 32 bits, so the 64-bit
        // product cannot overflow.
        v = v * radix + static_cast<std::uint64_t>(c.digitValue() >= 0 ? c.digitValue()
                                                                          : c.toUpper().unicode() - u'A' + 10);
        if (v > 0xFFFFFFFFull)
            return 0; // overflow: the old reader failed here; a number of nothing is the safe reading
    }
    // The digit count matters as well as the value: "&HFFFF" is -1, but "&H0FFFF" has five digits
    // and stays 65535. Six octal digits can exceed 16 bits, as "&O200000" (65536) does, hence the
    // second test.
    if (digits.size() <= (radix == 16 ? 4 : 6) && v <= 0xFFFF)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

} // namespace

double val(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isSkipped(c))
            s.append(c);

    if (s.startsWith(u'&') && s.size() >= 2) {
        const QChar kind = s.at(1).toUpper();
        const int radix = kind == u'H' ? 16 : (kind == u'O' ? 8 : 0);
        if (radix == 0)
            return 0;
        QString digits;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const QChar c = s.at(i);
            // isDigit() also accepts digits of other scripts, so the test on 128 keeps hexadecimal
            // to ASCII.
            const bool ok = radix == 16 ? (c.isDigit() && c.unicode() < 128) ||
                                              (c.toUpper() >= u'A' && c.toUpper() <= u'F')
                                        : (c >= u'0' && c <= u'7');
            if (!ok)
                break;
            digits.append(c);
        }
        return radixValue(digits, radix);
    }

    // sign, digits, point, digits, exponent
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        num.append(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        num.append(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        num.append(s[i++]);
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            num.append(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        QString exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
            exp.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0;
}

std::int64_t roundHalfEven(double value) {
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value); // default rounding mode: to nearest, ties to even
    // Converting a value outside the 64-bit range is undefined: it takes the
    // nearest end instead (2^63 itself is already outside).
    constexpr double twoTo63 = 9223372036854775808.0;
    if (r >= twoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (r < -twoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::int32_t valInt(const QString& text) {
    const double v = val(text);
    // The limits are tested before rounding; a value strictly between them rounds to one that
    // still fits.
    if (v >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(roundHalfEven(v));
}

// Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 + 1 = 7.
int vbWeekday(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

QString formatDate(const QDate& d) {
    return QString::asprintf("%02d/%02d/%04d", d.day(), d.month(), d.year());
}

QString formatTime(const QTime& t) {
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

QString formatDateTime(const QDateTime& dt) {
    return formatDate(dt.date()) + u' ' + formatTime(dt.time());
}

QString formatCompactDate(const QDate& d) {
    return QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day());
}

QString jetDateLiteral(const QDate& d) {
    return QString::asprintf("#%04d/%02d/%02d#", d.year(), d.month(), d.day());
}

QString jetTimeLiteral(const QTime& t) {
    return QString::asprintf("#%02d:%02d:%02d#", t.hour(), t.minute(), t.second());
}

std::optional<QDate> parseDate(const QString& text) {
    static const QRegularExpression re(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern accepts 31/02/2024; isValid() is what refuses it.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> parseTime(const QString& text) {
    static const QRegularExpression re(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Seconds left out count as 0, so "9:05" reads 09:05:00.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(),
                  m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDateTime> parseDateTime(const QString& text) {
    const QString s = text.trimmed();
    // Trimming comes first so that a leading blank is not taken for the separator. Further blanks
    // before the time are accepted by parseTime().
    const qsizetype blank = s.indexOf(u' ');
    if (blank < 0) {
        if (auto d = parseDate(s))
            return QDateTime(*d, QTime(0, 0));
        return std::nullopt;
    }
    const auto d = parseDate(s.left(blank));
    const auto t = parseTime(s.mid(blank + 1));
    if (!d || !t)
        return std::nullopt;
    return QDateTime(*d, *t);
}

QString boolWord(bool value) { return value ? QStringLiteral("Vrai") : QStringLiteral("Faux"); }

// leftJustified() alone would not shorten: with width 4, "abcdef" gives "abcd" and "ab" gains two
// blanks.
QString padRight(const QString& text, int width) {
    return text.left(width).leftJustified(width, u' ');
}

} // namespace cadrelle::text
