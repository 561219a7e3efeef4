#include "Durations.h"

#include "platform/text/VbValues.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace cadrelle::text {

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

// The decimal number at the head of the number part (optional sign,
// digits, one point, digits; no digits reads 0) times factor, brought to
// the nearest whole number with a half going to the even number, clamped to
// 32 bits. The number is read as the decimal it is written as: "0.375" is
// exactly 3/8, so 0.375 h is 22.5 minutes exactly and gives 22. The product
// is worked out digit by digit, exactly, whatever the number of digits.
std::int32_t decimalTimes(const QString& s, int factor) {
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    auto isDigit = [&](qsizetype k) {
        return k < s.size() && s[k].unicode() >= u'0' && s[k].unicode() <= u'9';
    };
    std::vector<int> digits; // of the number without its point, most significant first
    qsizetype fraction = 0;  // how many of them follow the point
    while (isDigit(i))
        digits.push_back(s[i++].unicode() - u'0');
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            digits.push_back(s[i++].unicode() - u'0');
            ++fraction;
        }
    }
    // digits × factor, exactly, least significant digit first.
    std::vector<int> product;
    int carry = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        const int v = *d * factor + carry;
        product.push_back(v % 10);
        carry = v / 10;
    }
    for (; carry > 0; carry /= 10)
        product.push_back(carry % 10);
    while (product.size() < std::size_t(fraction) + 1)
        product.push_back(0);
    // Whole part, saturating well above the 32-bit range.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    std::int64_t whole = 0;
    for (std::size_t k = product.size(); k-- > std::size_t(fraction);)
        whole = std::min(kCap, whole * 10 + product[k]);
    // The fraction against one half: its first digit, then any other digit.
    if (fraction > 0) {
        const int first = product[std::size_t(fraction) - 1];
        bool rest = false;
        for (qsizetype k = 0; k + 1 < fraction; ++k)
            rest = rest || product[std::size_t(k)] != 0;
        if (first > 5 || (first == 5 && (rest || whole % 2 == 1)))
            ++whole;
    }
    const std::int64_t result = negative ? -whole : whole;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(result, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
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

QStringList DurationChoices(bool skipOneMinute, bool skipUpToTwoDays) {
    QStringList rows;
    if (!skipOneMinute)
        rows.append(QString::fromUtf16(kDurations[1].text));
    if (!skipUpToTwoDays) {
        for (std::size_t i = kFirstShortRow; i < kFirstLongRow; ++i)
            rows.append(QString::fromUtf16(kDurations[i].text));
    }
    for (std::size_t i = kFirstLongRow; i < kDurations.size(); ++i)
        rows.append(QString::fromUtf16(kDurations[i].text));
    return rows;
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
    minutes = decimalTimes(t.left(n), unitFactor(trimSpaces(t.mid(n))));
    return true;
}

QString FormatDuration(std::int32_t minutes, bool approximate) {
    const std::int64_t m = minutes;
    const std::int64_t weeks = roundHalfEven(double(m) / 10080.0);
    const std::int64_t days = roundHalfEven(double(m) / 1440.0);
    const std::int64_t hours = roundHalfEven(double(m) / 60.0);
    if ((m % 10080 == 0 || approximate) && weeks > 0)
        return counted(weeks, "semaine");
    if ((m % 1440 == 0 || approximate) && days > 0)
        return counted(days, "jour");
    if ((m % 60 == 0 || approximate) && hours > 0)
        return counted(hours, "heure");
    return counted(m, "minute");
}

} // namespace cadrelle::text
