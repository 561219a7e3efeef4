#pragma once
// The SMS text and the network operator: turning a French text into the
// modem's character codes, and naming the operator from the modem's answer
// with the operator table "System/Opérateurs.txt" of the program folder.

#include <QByteArray>
#include <QString>

namespace cadrelle::reminders {

// The bytes of an SMS text as the modem takes them in text mode. Each
// character, compared exactly (case matters), becomes:
//   @ 128, £ 129, $ 130, è 132, é 133, ù 134, ç and Ç 137, ä 123, à 127
//   (positions of the GSM 7-bit default alphabet, 128 added below 32);
//   É Ê Ë -> "E", ê ë -> "e", â -> "a", Â Ä -> "A", ü û -> "u", Û Ü -> "U",
//   ö ô -> "o", Ö Ô -> "O", ï î -> "i", Ï Î -> "I", € -> "Euro";
// every other character goes out as its Windows-1252 byte ("?" when it has
// none). One byte a character, so cutting the result to n bytes keeps its n
// first characters ("Réservé à" gives 52 85 73 65 72 76 85 20 7F).
QByteArray ConvertToGSM(const QString& text);

// The operator's name from the answer to "AT+COPS?", read from its result
// line "+COPS: ..." alone (the first line that begins with it, blanks
// aside), never from the echo of the command or from an unsolicited notice
// such as +CMTI: "SM",3 that arrived with it:
// - no such line, or a line without a double quote (+COPS: 0, not
//   registered), gives "Inconnu";
// - the text between the line's first double quote and the next one (the
//   end of the line without a second one); empty gives "Inconnu";
// - up to four leading characters with codes 13 or less are removed, then
//   such characters at the end; a trailing "OK" is removed, and again the
//   trailing characters with codes 13 or less;
// - a numeric code is replaced by its name (OperatorName);
// - "+COPS: 1" gives "Inconnu"; anything else is the result.
QString GetOperator(const QString& reply);

// The operator's name for a numeric code from the operator table: every line
// of the table is a code, "; " and the name (ended by the next "; " or the
// end of the line), in Windows-1252. A line's code is its leading number
// (0 without one); the last line whose code equals the code text's leading
// number wins. The code text comes back unchanged when:
// - it does not begin with a number (an operator already named, such as
//   "Orange F", is never looked up as code 0);
// - the table is missing or cannot be read;
// - no line matches, or the matching line has no "; ".
// The table's file name is matched without regard to case.
QString OperatorName(const QString& code);

// The path of the operator table: "System/Opérateurs.txt" in the program
// folder, spelt as it is on disk when it exists under another case. The
// table supplied with the program is modSMSOperateurs.txt of this folder
// (the French networks), installed under that name.
QString operatorTablePath();

} // namespace cadrelle::reminders
