#include "Utils.h"

#include "platform/text/VbValues.h"

#include <QComboBox>

#include <array>
#include <limits>

namespace cadrelle::foundation {

namespace {

struct Row {
    const char16_t* text;
    std::int32_t minutes;
};

constexpr std::array<Row, 17> kDurations = {{
    {u"0 minutes", 0},
    {u"1 minute", 1},
    {u"5 minutes", 5},
    {u"10 minutes", 10},
    {u"15 minutes", 15},
    {u"30 minutes", 30},
    {u"1 heure", 60},
    {u"2 heures", 120},
    {u"4 heures", 240},
    {u"8 heures", 480},
    {u"0.5 jour", 720},
    {u"1 jour", 1440},
    {u"2 jours", 2880},
    {u"3 jours", 4320},
    {u"4 jours", 5760},
    {u"1 semaine", 10080},
    {u"2 semaines", 20160},
}};

// Rows 2 ("5 minutes") to 12 ("2 jours") and 13 ("3 jours") onwards.
constexpr std::size_t kFirstShortRow = 2;
constexpr std::size_t kFirstLongRow = 13;

QString trimSpaces(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// The decimal number at the head of the number part: optional sign, digits,
// one point, digits; no digits reads 0.
double readNumber(const QString& s) {
    qsizetype i = 0;
    double sign = 1;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-')
            sign = -1;
        ++i;
    }
    double value = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') {
            value += (s[i].unicode() - u'0') * scale;
            scale /= 10;
            ++i;
        }
    }
    return sign * value;
}

int unitFactor(const QString& unit) {
    if (unit.isEmpty())
        return 1;
    switch (unit[0].unicode()) {
    case u'M':
    case u'm':
        return 1;
    case u'H':
    case u'h':
        return 60;
    case u'J':
    case u'j':
    case u'D':
    case u'd':
        return 1440;
    case u'S':
    case u's':
    case u'W':
    case u'w':
        return 10080;
    default:
        return 1;
    }
}

QString counted(std::int64_t n, const char* unit) {
    return QString::number(n) + u' ' + QString::fromLatin1(unit) +
           (n > 1 ? QStringLiteral("s") : QString());
}

} // namespace

std::int32_t DurationTextToMinutes(const QString& text) {
    for (const Row& row : kDurations) {
        if (text == QStringView(row.text))
            return row.minutes;
    }
    return 0;
}

QString MinutesToDurationText(std::int32_t minutes) {
    if (minutes == 0)
        return QStringLiteral("0 minute");
    for (const Row& row : kDurations) {
        if (row.minutes == minutes)
            return QString::fromUtf16(row.text);
    }
    return {};
}

void FillDurationCombo(QComboBox* combo, bool skipOneMinute, bool skipUpToTwoDays) {
    if (!combo)
        return;
    if (!skipOneMinute)
        combo->addItem(QString::fromUtf16(kDurations[1].text));
    if (!skipUpToTwoDays) {
        for (std::size_t i = kFirstShortRow; i < kFirstLongRow; ++i)
            combo->addItem(QString::fromUtf16(kDurations[i].text));
    }
    for (std::size_t i = kFirstLongRow; i < kDurations.size(); ++i)
        combo->addItem(QString::fromUtf16(kDurations[i].text));
}

bool ParseDuration(const QString& text, std::int32_t& minutes) {
    minutes = 0;
    const QString t = trimSpaces(text);
    if (t.isEmpty())
        return false;
    static const QString numberChars = QStringLiteral("-+.,0123456789");
    qsizetype n = 0;
    while (n < t.size() && numberChars.contains(t[n]))
        ++n;
    if (n == 0)
        return false;
    const double total = readNumber(t.left(n)) * unitFactor(trimSpaces(t.mid(n)));
    constexpr double maxMinutes = std::numeric_limits<std::int32_t>::max();
    constexpr double minMinutes = std::numeric_limits<std::int32_t>::min();
    if (total >= maxMinutes)
        minutes = std::numeric_limits<std::int32_t>::max();
    else if (total <= minMinutes)
        minutes = std::numeric_limits<std::int32_t>::min();
    else
        minutes = static_cast<std::int32_t>(text::roundHalfEven(total));
    return true;
}

QString FormatDuration(std::int32_t minutes, bool approximate) {
    const std::int64_t m = minutes;
    const std::int64_t weeks = text::roundHalfEven(double(m) / 10080.0);
    const std::int64_t days = text::roundHalfEven(double(m) / 1440.0);
    const std::int64_t hours = text::roundHalfEven(double(m) / 60.0);
    if ((m % 10080 == 0 || approximate) && weeks > 0)
        return counted(weeks, "semaine");
    if ((m % 1440 == 0 || approximate) && days > 0)
        return counted(days, "jour");
    if ((m % 60 == 0 || approximate) && hours > 0)
        return counted(hours, "heure");
    return counted(m, "minute");
}

int BoolToCheckValue(bool flag) {
    return flag ? 1 : 0;
}

bool CheckValueToBool(std::int32_t value) {
    return value != 0;
}

} // namespace cadrelle::foundation
