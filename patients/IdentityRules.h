#pragma once
// The rules of the identity forms that are plain functions of their texts:
// the case of names, the birth-date check, the attending doctor's names in
// Sesam_Divers, the complementary-insurance block kept in Photo, and the
// rows of the postal-code pick list.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace cadrelle::patients {

// --- names -----------------------------------------------------------------
// Last names and towns: the whole text upper-cased ("d'arc" -> "D'ARC").
QString upperCaseName(const QString& text);
// First names: the first character upper-cased, and every character that
// follows a "-" or a blank ("jean-pierre marc" -> "Jean-Pierre Marc",
// "jean-p" -> "Jean-P"); the others as typed.
QString firstNameCase(const QString& text);

// --- birth date ----------------------------------------------------------------
// The check made when the birth-date box is left, on its masked text.
struct BirthDateCheck {
    enum Outcome {
        Nothing,  // "__/__/____": nothing typed, nothing done
        Accepted, // text: the date as the box then shows it ("01/02/03__" -> "01/02/2003")
        Wrong,    // "Date de naissance erronée"
        Future,   // "Date de naissance dans le futur !!"
    };
    Outcome outcome = Nothing;
    QString text;
};
BirthDateCheck checkBirthDate(const QString& maskedText, const QDate& today);

// The date of today for the identity forms (the computer's, unless a test
// sets another clock; an empty function goes back to the computer's).
QDate formsToday();
void setFormsClock(std::function<QDate()> clock);

// --- attending doctor -----------------------------------------------------------
// Sesam_Divers holds last name, "@", first name ("MOI-MEME@" for the
// practitioner himself, "@" alone for none): the two names when the text
// holds "@" (parts before and after the first one), else nothing.
bool splitDoctor(const QString& sesamDivers, QString* lastName, QString* firstName);

// --- complementary-insurance block ------------------------------------------------
// The 19 items, each followed by "|", then "§".
inline constexpr int kAmcItems = 19;
QString storeAmcBlock(const QStringList& items);
// The parts of a stored block (the text before its first "§" split at each
// "|"); empty when the text holds no "§", or no "|" before it (no block).
QStringList amcBlockParts(const QString& photo);
// Whether a character may be typed into an insurance box ("|" and "§"
// would cut the block).
bool amcCharacterAllowed(QChar c);

// --- postal codes -------------------------------------------------------------------
// Whether a typed postal code can be looked up: 2 characters or more, all
// digits.
bool isPostalPrefix(const QString& text);
// A pick-list row: the code padded with blanks to 8 characters, then the
// town ("75001   PARIS"); a longer code is followed by one blank.
QString postalRow(const QString& code, const QString& town);
// The code and town of a row: 9 characters or more give the first 7
// trimmed and the rest after the 8th trimmed; fewer give the row trimmed
// and no town.
void splitPostalRow(const QString& row, QString* code, QString* town);
// The postal-code base of the program folder (System/cp.mdb).
QString postalBasePath();
// The rows of the postal-code base whose code begins with prefix (digits
// only, bound to the query), distinct, ordered by town then code. Throws
// jet::JetError when the base cannot be read; a missing base gives the
// French text "La base des codes postaux est introuvable : " + path.
QStringList postalRows(const QString& prefix);

} // namespace cadrelle::patients
