/*
 * Converts colours, field values and typed dates into what the button control, Jet SQL text and
 * QDate need; the functions share no state.
 */
#include "patients/PatientFormKit.h"

#include "foundation/modCadrelle.h"
#include "platform/text/VbValues.h"

#include <QDateTime>

namespace cadrelle::patients {

activex::PropertyBag knobLook(std::uint32_t back, std::uint32_t fore, const QFont& font,
                              std::uint32_t foreOver) {
    activex::PropertyBag bag;
    bag.writeLong(QStringLiteral("COLTYPE"), 2); // the colours below, not the system's
    bag.writeLong(QStringLiteral("BCOL"), std::int32_t(back));
    bag.writeLong(QStringLiteral("BCOLO"), std::int32_t(back));
    bag.writeLong(QStringLiteral("FCOL"), std::int32_t(fore));
    // Since 0 means "same as fore", black cannot be asked for as a separate mouse-over colour.
    bag.writeLong(QStringLiteral("FCOLO"), std::int32_t(foreOver ? foreOver : fore));
    bag.writeFont(QStringLiteral("FONT"), font);
    return bag;
}

QString jetLiteral(const QVariant& value) {
    // Only an invalid QVariant gives Null; a valid one that holds a null QString goes on to the
    // quoted branch.
    if (!value.isValid())
        return QStringLiteral("Null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // 17 significant digits are enough to read back the same double: 0.1 is written
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return text::jetDateLiteral(value.toDate());
    case QMetaType::QDateTime:
        // The time of day is dropped; only the date goes into the literal.
        return text::jetDateLiteral(value.toDateTime().date());
    default:
        return QLatin1Char('\'') + foundation::EscapeSqlQuotes(value.toString()) +
               QLatin1Char('\'');
    }
}

QDate dateOfText(const QString& text) {
    const auto d = text::parseDate(text);
    return d ? *d : QDate();
}

} // namespace cadrelle::patients
