/*
 * Keeps a control's properties as an ordered list of keys and values and converts them on reading.
 * The typed writes all end in write, which holds one entry per key. A typed read finds the entry
 * and passes its value to the convert function for its type, or returns the default when there is
 * no entry. Numeric conversions share one path: numberOf makes a double of the value, then
 * wholeNumberOf rounds and range-checks it for the integer types. Failures leave as ActiveXError.
 */
#include "platform/activex/PropertyBag.h"

#include "platform/activex/ActiveXError.h"
#include "platform/text/VbValues.h"

#include <cmath>
#include <limits>

namespace cadrelle::activex {

namespace {

[[noreturn]] void typeMismatch() {
    throw ActiveXError(ActiveXError::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void overflow() {
    throw ActiveXError(ActiveXError::kOverflow, "Overflow");
}

// Bool is not listed, so callers must handle it before asking: it has to become -1 or the word
// True, where QVariant's own conversion to a number would give 1.
bool isNumericKind(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

// A whole text that is a number: blanks around it, an optional sign,
// digits with one decimal point and an exponent, or "&H"/"&O" digits.
bool parseNumber(const QString& text, double& out) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int base = t.at(1).toUpper() == QLatin1Char('H') ? 16 : 8;
        QString digits = t.mid(2);
        if (digits.endsWith(QLatin1Char('&')))
            digits.chop(1);
        const qulonglong v = digits.toULongLong(&ok, base);
        // A bare "&H" leaves no digits and is refused here. What fits in 32 bits is then read as
        // signed: "&H1F" gives 31, "&HFFFF" gives -1, "&H10000" gives 65536 and "&HFFFFFFFF" gives
        // -1.
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        // Up to four hexadecimal digits are a 16-bit number, as the runtime reads them.
        if (base == 16 && digits.size() <= 4)
            out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
        else
            out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    for (const QChar c : t) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char('+') || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    }
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

// A text is tried as a Boolean word first and as a number second, so "True" read as a Long gives
// -1. An invalid QVariant, a font, a picture and any other text fall through to the type mismatch.
double numberOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (isNumericKind(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("Vrai"), Qt::CaseInsensitive) == 0)
            return -1.0;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("Faux"), Qt::CaseInsensitive) == 0)
            return 0.0;
        double d = 0;
        if (parseNumber(s, d))
            return d;
    }
    typeMismatch();
}

std::int64_t wholeNumberOf(const QVariant& v, std::int64_t low, std::int64_t high) {
    const double d = numberOf(v);
    // The window reaches half a unit past the range so that a value which rounds back inside can
    // pass. It is tested before rounding to keep huge values away from the integer conversion, and
    // it is written as a negation so that NaN, which fails every comparison, overflows too. For a
    // 16-bit integer, -32768.5 passes and rounds to -32768, while 32767.5 passes, rounds to 32768
    // and is refused by the second test.
    if (!(d > static_cast<double>(low) - 0.5 - 1e-9 && d < static_cast<double>(high) + 0.5 + 1e-9))
        overflow();
    const std::int64_t r = text::roundHalfEven(d);
    if (r < low || r > high)
        overflow();
    return r;
}

} // namespace

namespace convert {

std::int32_t toLong(const QVariant& value) {
    return static_cast<std::int32_t>(wholeNumberOf(value, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
}

std::int16_t toInteger(const QVariant& value) {
    return static_cast<std::int16_t>(wholeNumberOf(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

double toDouble(const QVariant& value) {
    return numberOf(value);
}

float toSingle(const QVariant& value) {
    const double d = numberOf(value);
    // The test must precede the cast, because converting a double beyond float's range is
    // undefined. An infinite value overflows here as well.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        overflow();
    return static_cast<float>(d);
}

bool toBool(const QVariant& value) {
    // Nothing is rounded first, so 0.4 is True although toLong turns it into 0. The text "0" is
    // False.
    return numberOf(value) != 0.0;
}

QString toString(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Seven digits match a float's precision. With the fifteen used for the other kinds, 0.1f
    // would print as 0.100000001490116.
    if (value.typeId() == QMetaType::Float)
        return QString::number(static_cast<double>(value.toFloat()), 'g', 7);
    if (isNumericKind(value))
        return QString::number(value.toDouble(), 'g', 15);
    typeMismatch();
}

QFont toFont(const QVariant& value) {
    // The kind must match exactly, since QVariant could otherwise build a font from a text.
    if (value.typeId() != QMetaType::QFont)
        typeMismatch();
    return value.value<QFont>();
}

Picture toPicture(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<Picture>())
        typeMismatch();
    return value.value<Picture>();
}

} // namespace convert

// The pointer leads into entries_, so it must be used before the next write or remove.
const PropertyBag::Entry* PropertyBag::find(const QString& key) const {
    for (const Entry& e : entries_) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

void PropertyBag::write(const QString& key, const QVariant& value) {
    // The search is repeated here because find gives only const access. Assigning in place keeps
    // the key's position in the list, and the new value may be of another kind.
    for (Entry& e : entries_) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    entries_.append(Entry{key, value});
}

void PropertyBag::writeLong(const QString& key, std::int32_t value) {
    write(key, QVariant::fromValue<qint32>(value));
}
void PropertyBag::writeInteger(const QString& key, std::int16_t value) {
    // Naming the type keeps the value a 16-bit one; a plain QVariant(value) would promote it to
    // Int.
    write(key, QVariant::fromValue<qint16>(value));
}
void PropertyBag::writeSingle(const QString& key, float value) {
    write(key, QVariant::fromValue<float>(value));
}
void PropertyBag::writeBool(const QString& key, bool value) {
    write(key, QVariant(value));
}
void PropertyBag::writeString(const QString& key, const QString& value) {
    write(key, QVariant(value));
}
void PropertyBag::writeFont(const QString& key, const QFont& value) {
    write(key, QVariant::fromValue(value));
}
void PropertyBag::writePicture(const QString& key, const Picture& value) {
    write(key, QVariant::fromValue(value));
}

bool PropertyBag::contains(const QString& key) const {
    return find(key) != nullptr;
}

QVariant PropertyBag::value(const QString& key) const {
    const Entry* e = find(key);
    return e ? e->value : QVariant();
}

void PropertyBag::remove(const QString& key) {
    // Stopping at the first match is enough, as write never adds a second entry for a key. A
    // missing key is ignored, and a removed key that is written again goes to the end.
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            entries_.removeAt(i);
            return;
        }
    }
}

QStringList PropertyBag::keys() const {
    QStringList out;
    for (const Entry& e : entries_)
        out << e.key;
    return out;
}

std::int32_t PropertyBag::readLong(const QString& key, std::int32_t defaultValue) const {
    const Entry* e = find(key);
    // An entry that holds an invalid QVariant still counts as present, so it throws a type
    // mismatch instead of giving the default. The same goes for the other typed reads.
    return e ? convert::toLong(e->value) : defaultValue;
}
std::int16_t PropertyBag::readInteger(const QString& key, std::int16_t defaultValue) const {
    const Entry* e = find(key);
    return e ? convert::toInteger(e->value) : defaultValue;
}
float PropertyBag::readSingle(const QString& key, float defaultValue) const {
    const Entry* e = find(key);
    return e ? convert::toSingle(e->value) : defaultValue;
}
bool PropertyBag::readBool(const QString& key, bool defaultValue) const {
    const Entry* e = find(key);
    return e ? convert::toBool(e->value) : defaultValue;
}
QString PropertyBag::readString(const QString& key, const QString& defaultValue) const {
    const Entry* e = find(key);
    return e ? convert::toString(e->value) : defaultValue;
}
QFont PropertyBag::readFont(const QString& key, const QFont& defaultValue) const {
    const Entry* e = find(key);
    return e ? convert::toFont(e->value) : defaultValue;
}
Picture PropertyBag::readPicture(const QString& key, const Picture& defaultValue) const {
    const Entry* e = find(key);
    return e ? convert::toPicture(e->value) : defaultValue;
}

} // namespace cadrelle::activex
