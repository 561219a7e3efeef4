#pragma once
// The texts that an appointment carries for its patient: the body (fourteen
// fields, each followed by "§"), the subject that the calendar shows, and
// the location (the reason, " => ", the referrer). This is the one place of
// these formats; the main window reads the patient number (field 11) and
// the reminder windows the mobile (field 4) and e-mail (field 13) from it.
//
// Fields of the body, in order: 0 last name (or the title of an
// appointment without patient), 1 first name (or a complement), 2 birth
// date ("£" inside marks an appointment without patient), 3 phone, 4
// mobile, 5 address, 6 address complement, 7 postal code, 8 town, 9
// comment, 10 moment taken "dd/mm/yyyy hh:nn:ss", 11 patient number, 12
// patient key, 13 e-mail.
//
// "§" is the field separator: every field is written with its "§" turned
// into "_", whatever put it there (typed, pasted, copied from a patient),
// so a body always has exactly fourteen fields.

#include <QDate>
#include <QString>
#include <QStringList>

namespace cadrelle::appointments {

inline constexpr int kBodyFields = 14;
inline const QString kFieldSeparator = QStringLiteral("§");
inline const QString kNoPatientMarker = QStringLiteral("£");

namespace bodyField {
constexpr int Nom = 0, Prenom = 1, DateNaissance = 2, Telephone = 3, Portable = 4, Adresse = 5,
              AdresseCplt = 6, CodePostal = 7, Ville = 8, Commentaire = 9, PrisLe = 10, Numero = 11,
              Cle = 12, Mel = 13;
}

// The fourteen fields (missing ones empty, extra ones ignored), each
// followed by "§", a "§" inside a field written "_".
QString buildBody(const QStringList& fields);

// How a stored body reads back into the dialog's boxes.
struct BodyReading {
    bool hasSeparator = false; // false: the whole body is a comment
    QStringList fields;        // the pieces before each "§" (at most 14)
    int extraFields = 0;       // "§"-terminated pieces beyond the fourteenth
};
// A first "§" is dropped; the piece after the last "§" is ignored; a body
// without any "§" has no fields.
BodyReading readBody(const QString& body);

// Whether field 2 marks an appointment without patient.
bool concernsNoPatient(const QString& birthField);

// The subject: last name (26) + " " + first name (14) + " (" + age + ")"
// when the birth field is a date, padded or cut to 50; then the phone, a
// blank when there is a phone, the mobile, " (Pris le " + the day and month
// taken + ") ". The age is counted on `today`.
QString buildSubject(const QStringList& fields, const QDate& today = QDate::currentDate());

// The location: the reason, or the reason + " => " + the referrer.
QString buildLocation(const QString& reason, const QString& referrer);
// Reason and referrer back: the text before the first " => ", and the text
// between it and a second one (anything after that is dropped).
QPair<QString, QString> splitLocation(const QString& location);

// The number of field 11 (its leading number, rounded; 0 for none).
int patientNumberOfField(const QString& field);

} // namespace cadrelle::appointments
