/*
 * Carries values between QVariant and SQLite in the forms a Jet table uses: True as -1, a date as
 * its OLE number. On the way in, coerce fits a value to its field or throws, and bindValue hands a
 * value to a statement. On the way out, columnValue converts by field type, while columnStored
 * leaves a date as a number that presented can turn into a QDateTime later. The reading functions
 * fall back on natural, which follows SQLite's storage class, when the stored value does not suit
 * the type.
 */
#include "platform/jet/Values.h"

#include "platform/jet/JetSql.h"
#include "platform/jet/SchemaSql.h"
#include "platform/text/OleDate.h"
#include "platform/text/VbValues.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace cadrelle::jet::detail {

// Returns SQLite's result code and throws nothing, so the caller has to check it. The C++ type
// held by v alone decides the storage class; the field's type plays no part here.
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& v) {
    if (!v.isValid() || v.metaType().id() == QMetaType::Nullptr)
        return sqlite3_bind_null(stmt, index);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QDate:
        return sqlite3_bind_double(stmt, index, text::toOleDate(v.toDate()));
    case QMetaType::QTime:
        return sqlite3_bind_double(stmt, index, text::toOleTime(v.toTime()));
    case QMetaType::QDateTime:
        return sqlite3_bind_double(stmt, index, text::toOleDateTime(v.toDateTime()));
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // The buffer dies when this function returns, so SQLite must take its own copy
        // (SQLITE_TRANSIENT). An empty array still has a non-null pointer and is bound as an empty
        // blob, not as Null.
        return sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        // Any other type goes in as its text form. An empty string is bound as "", which stays
        // distinct from Null.
        const QByteArray u = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
}

namespace {

QString columnText(sqlite3_stmt* stmt, int col) {
    // The text must be fetched before its size: this call may convert the value to UTF-8, and the
    // byte count then refers to the converted form. A number in a text column comes out as its
    // digits.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int n = sqlite3_column_bytes(stmt, col);
    return QString::fromUtf8(p, n);
}

QVariant natural(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, col);
        // Small integers come out as int, the type columnValue gives for a Long; 3000000000 does
        // not fit and stays a qint64.
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(int(v));
        return QVariant(v);
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, col)));
    }
    default:
        return QVariant(columnText(stmt, col));
    }
}

} // namespace

QVariant columnValue(sqlite3_stmt* stmt, int col, FieldType type) {
    // The storage class is read before any column call that converts, because SQLite leaves it
    // undefined after a conversion.
    const int t = sqlite3_column_type(stmt, col);
    if (t == SQLITE_NULL)
        return {};
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(columnText(stmt, col));
    case FieldType::Boolean:
        return QVariant(sqlite3_column_int64(stmt, col) != 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        // SQLite lets a column hold any storage class, so a text found in a number column is
        // returned as it is rather than read as 0.
        if (t == SQLITE_INTEGER)
            return QVariant(int(sqlite3_column_int64(stmt, col)));
        return natural(stmt, col);
    case FieldType::Date:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            return QVariant(text::fromOleDate(sqlite3_column_double(stmt, col)));
        return natural(stmt, col);
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(stmt, col));
        return natural(stmt, col);
    }
    return natural(stmt, col);
}

// Differs from columnValue for numeric dates only; a date column holding text gives that text in
// both.
QVariant columnStored(sqlite3_stmt* stmt, int col, FieldType type) {
    if (type == FieldType::Date) {
        const int t = sqlite3_column_type(stmt, col);
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(stmt, col));
    }
    return columnValue(stmt, col, type);
}

// Only a double is turned into a date, so Null, a text or a value that is already a QDateTime
// passes through unchanged.
QVariant presented(FieldType type, const QVariant& stored) {
    if (type == FieldType::Date && stored.metaType().id() == QMetaType::Double)
        return QVariant(text::fromOleDate(stored.toDouble()));
    return stored;
}

bool columnFieldType(sqlite3_stmt* stmt, int col, FieldType* type) {
    // SQLite gives a declared type only for a result that is directly a table column; for an
    // expression such as a sum it returns null, and *type is then left unset.
    const char* decl = sqlite3_column_decltype(stmt, col);
    if (!decl)
        return false;
    *type = fieldTypeOfDeclared(QString::fromLatin1(decl));
    return true;
}

QVariant columnValue(sqlite3_stmt* stmt, int col) {
    FieldType type;
    if (columnFieldType(stmt, col, &type))
        return columnValue(stmt, col, type);
    return natural(stmt, col);
}

QVariant coerce(const FieldDef& f, const QVariant& v, const QString& fileName,
                const QString& table) {
    // Always throws; the code after a call to it counts on that. The QVariant return type is only
    // formal.
    auto fail = [&](ErrorKind kind, const QString& why) -> QVariant {
        throw JetError(
            kind, QStringLiteral("%1: table %2, field %3: %4").arg(fileName, table, f.name, why));
    };
    // Null passes for every field type, before any check: f.required is not consulted here.
    if (!v.isValid() || v.metaType().id() == QMetaType::Nullptr)
        return {};
    const int id = v.metaType().id();
    const bool isText =
        id == QMetaType::QString || id == QMetaType::QChar || id == QMetaType::QByteArray;
    const bool isDate =
        id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;

    // A number from a value: texts must hold a number and nothing else.
    auto number = [&](double* out) {
        if (isDate) {
            if (id == QMetaType::QDate)
                *out = text::toOleDate(v.toDate());
            else if (id == QMetaType::QTime)
                *out = text::toOleTime(v.toTime());
            else
                *out = text::toOleDateTime(v.toDateTime());
            return;
        }
        // True counts as -1 in number fields too, matching what bindValue stores for a bool.
        if (id == QMetaType::Bool) {
            *out = v.toBool() ? -1 : 0;
            return;
        }
        bool ok = false;
        const QString s = v.toString().trimmed();
        *out = isText ? s.toDouble(&ok) : v.toDouble(&ok);
        // The point is tried first, then the comma: "12,5" is read as 12.5, while "1,234,5"
        // becomes "1.234.5" and is refused.
        if (!ok && isText) {
            // "12,5" written the French way
            QString t = s;
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            *out = t.toDouble(&ok);
        }
        if (!ok)
            fail(ErrorKind::TypeMismatch,
                 QStringLiteral("\"%1\" is not a number").arg(v.toString()));
    };

    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString s;
        if (id == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        else if (id == QMetaType::QDate)
            s = text::formatDate(v.toDate());
        else if (id == QMetaType::QTime)
            s = text::formatTime(v.toTime());
        else if (id == QMetaType::QDateTime)
            s = text::formatDateTime(v.toDateTime());
        else
            s = v.toString();
        // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // takes two of the f.size places. A Memo has no limit.
        if (f.type == FieldType::Text && s.size() > f.size)
            fail(ErrorKind::TooLong, QStringLiteral("text longer than %1 characters").arg(f.size));
        if (s.isEmpty() && !f.allowZeroLength)
            fail(ErrorKind::ZeroLength, QStringLiteral("a zero-length text is not allowed"));
        // A null QString becomes an empty one, so that code testing isNull() on the text does not
        // take it for a missing value.
        return QVariant(s.isNull() ? QString(QLatin1String("")) : s);
    }
    case FieldType::Boolean: {
        double d = 0;
        if (isText) {
            const QString s = v.toString().trimmed();
            if (!s.compare(QLatin1String("True"), Qt::CaseInsensitive) ||
                !s.compare(QLatin1String("Vrai"), Qt::CaseInsensitive))
                return QVariant(true);
            if (!s.compare(QLatin1String("False"), Qt::CaseInsensitive) ||
                !s.compare(QLatin1String("Faux"), Qt::CaseInsensitive))
                return QVariant(false);
        }
        // Other texts must be numbers: "2" gives true, "0" false, and "oui" throws TypeMismatch.
        // Nothing is rounded, so 0.4 is true.
        number(&d);
        return QVariant(d != 0);
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        double d = 0;
        number(&d);
        const qint64 lo = f.type == FieldType::Byte      ? 0
                          : f.type == FieldType::Integer ? -32768
                                                         : -2147483648LL;
        const qint64 hi = f.type == FieldType::Byte      ? 255
                          : f.type == FieldType::Integer ? 32767
                                                         : 2147483647LL;
        // This first test keeps NaN, infinities and huge values away from the conversion to
        // qint64. The margin of 0.5 lets through what may still round into range: -0.5 becomes 0
        // for a Byte.
        if (!std::isfinite(d) || d < double(lo) - 0.5 || d > double(hi) + 0.5)
            fail(ErrorKind::OutOfRange,
                 QStringLiteral("%1 is outside %2 .. %3").arg(v.toString()).arg(lo).arg(hi));
        const qint64 n = text::roundHalfEven(d);
        // Needed after rounding: for an Integer, 32767.5 passes the test above, rounds to the even
        // 32768 and is refused here, while -32768.5 rounds to -32768 and is kept.
        if (n < lo || n > hi)
            fail(ErrorKind::OutOfRange,
                 QStringLiteral("%1 is outside %2 .. %3").arg(v.toString()).arg(lo).arg(hi));
        return QVariant(int(n));
    }
    case FieldType::Date: {
        // Kept as the stored OLE number: a wall-clock time that daylight
        // saving skips must not move.
        if (isText) {
            const QString s = v.toString().trimmed();
            const int blank = s.indexOf(QLatin1Char(' '));
            // A blank suggests a date followed by a time. If either half fails to parse, the whole
            // text still goes through the attempts below.
            if (blank > 0) {
                const auto d = text::parseDate(s.left(blank));
                const auto t = text::parseTime(s.mid(blank + 1));
                if (d && t)
                    return QVariant(text::toOleDateTime(*d, *t));
            }
            if (auto d = text::parseDate(s))
                return QVariant(text::toOleDate(*d));
            // A time alone is stored as a fraction of day 0: noon is 0.5.
            if (auto t = text::parseTime(s))
                return QVariant(text::toOleTime(*t));
            // The engine's own forms: yyyy/mm/dd, m/d/yyyy, with or without "#".
            QStringView inside(s);
            // The size test stops a lone "#" from counting as both the opening and the closing
            // mark. The view points into s, which outlives it.
            if (inside.size() >= 2 && inside.startsWith(u'#') && inside.endsWith(u'#'))
                inside = inside.mid(1, inside.size() - 2);
            double ole = 0;
            if (parseJetDateLiteral(inside, &ole))
                return QVariant(ole);
            fail(ErrorKind::TypeMismatch, QStringLiteral("\"%1\" is not a date").arg(s));
        }
        double d = 0;
        number(&d);
        // Reached by non-text values only, as each text has returned or thrown above. Day 2958465
        // is 31 December 9999; the upper bound is exclusive so that a time on that day, such as
        // 2958465.75, still passes.
        if (d < -657434 || d >= 2958466)
            fail(ErrorKind::OutOfRange, QStringLiteral("the date is outside years 100 to 9999"));
        return QVariant(d);
    }
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        double d = 0;
        number(&d);
        // Single and Currency keep the full double: nothing is narrowed or rounded to the type's
        // own precision.
        return QVariant(d);
    }
    }
    // Reached only if f.type holds a number that is no FieldType enumerator.
    return v;
}

} // namespace cadrelle::jet::detail
