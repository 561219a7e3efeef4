#pragma once
// ExportReglesText: the booking rules of the open Config.mdb as the text
// that the "REGLES" request carries to the agenda server. For every row of
// "SELECT * FROM Regles", in the order the query gives them, every column in
// table order (Compteur, DateDebut, DateFin, HeureDebut, HeureFin,
// JourNumero, Jour, Semaine, PraticienNumero, Praticien, TypeRV, TypeText,
// TypeColor) as text followed by a TAB; each row ends with CR LF; no
// header. An empty table gives the empty text.
//
// Text forms, fixed whatever the machine's settings: numbers in decimal; a
// date-only value "dd/MM/yyyy", a time-only value (on 30 December 1899)
// "HH:mm:ss", a value with both "dd/MM/yyyy HH:mm:ss"; Yes/No "Vrai" or
// "Faux"; texts as they are.
//
// Where the original built an empty text on any error (and so sent an empty
// rule set that wiped the server's rules): a Null column is an empty field;
// a text holding a TAB, CR or LF would break the format and is refused,
// naming the rule; any error gives no text at all, with the reason, and
// nothing must be sent.

#include <QString>

namespace cadrelle::webclient {

struct RulesText {
    bool ok = false;
    QString text;  // the rules text when ok
    QString error; // why not, in French, when not ok
};

// The rules text of the open settings database (foundation OpenConfigDatabase).
// When FileName is not empty the text is also written to that file
// (Windows-1252, replaced whole); a file that cannot be written is an error.
RulesText ExportReglesText(QString& FileName);

} // namespace cadrelle::webclient
