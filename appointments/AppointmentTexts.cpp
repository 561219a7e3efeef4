/*
 * Turns the boxes of an appointment into the strings stored with it and back. buildBody and
 * readBody are a pair: the first replaces a separator inside a field, so that the second can split
 * on it without ambiguity. splitLocation undoes buildLocation as long as the reason and the
 * referrer hold no arrow themselves. The functions keep no state between calls.
 */
#include "AppointmentTexts.h"

#include "patients/modMirabeth.h"
#include "platform/text/VbValues.h"

namespace cadrelle::appointments {

QString buildBody(const QStringList& fields) {
    QString body;
    for (int i = 0; i < kBodyFields; ++i) {
        // value(i) gives an empty string past the end of a short list, so the separators still
        // come out complete.
        QString field = fields.value(i);
        field.replace(kFieldSeparator, QStringLiteral("_"));
        body += field + kFieldSeparator;
    }
    return body;
}

BodyReading readBody(const QString& body) {
    BodyReading r;
    QString text = body;
    if (text.startsWith(kFieldSeparator))
        text.remove(0, 1);
    if (!text.contains(kFieldSeparator))
        return r;
    r.hasSeparator = true;
    QStringList pieces = text.split(kFieldSeparator);
    pieces.removeLast(); // after the last separator
    // Sixteen terminated pieces give 2 extra ones; ten give max(0, -4) = 0.
    r.extraFields = std::max<int>(0, static_cast<int>(pieces.size()) - kBodyFields);
    r.fields = pieces.mid(0, kBodyFields);
    return r;
}

bool concernsNoPatient(const QString& birthField) {
    return birthField.contains(kNoPatientMarker);
}

QString buildSubject(const QStringList& fields, const QDate& today) {
    const QString birth = fields.value(bodyField::DateNaissance);
    QString head = fields.value(bodyField::Nom).left(26) + QLatin1Char(' ') +
                   fields.value(bodyField::Prenom).left(14);
    if (patients::readBirthDate(birth))
        head += QStringLiteral(" (") + patients::AgeText(birth, today) + QLatin1Char(')');
    const QString phone = fields.value(bodyField::Telephone);
    // Full-length names take 26 + 1 + 14 = 41 characters, which leaves 9 for the blank, the
    // brackets and the age.
    QString subject = text::padRight(head, 50) + phone;
    if (!phone.isEmpty())
        subject += QLatin1Char(' ');
    subject += fields.value(bodyField::Portable) + QStringLiteral(" (Pris le ") +
               fields.value(bodyField::PrisLe).left(5) + QStringLiteral(") ");
    return subject;
}

QString buildLocation(const QString& reason, const QString& referrer) {
    return referrer.isEmpty() ? reason : reason + QStringLiteral(" => ") + referrer;
}

QPair<QString, QString> splitLocation(const QString& location) {
    const QString sep = QStringLiteral(" => ");
    const int first = location.indexOf(sep);
    if (first < 0)
        return {location, QString()};
    // In "Douleur => Dr A => x" first is 7, from is 11 and second is 15, so the referrer is the 4
    // characters "Dr A".
    const int second = location.indexOf(sep, first + sep.size());
    const int from = first + sep.size();
    return {location.left(first),
            second < 0 ? location.mid(from) : location.mid(from, second - from)};
}

int patientNumberOfField(const QString& field) {
    return text::valInt(field);
}

} // namespace cadrelle::appointments
