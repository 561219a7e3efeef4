#pragma once
// The cleaners of the modem's answers that the mail and SMS settings form
// shows after its probe: each takes the whole answer to one command (echo
// and final result included) and gives the text of one label.
//
// A control character here is one whose code is 13 or less; to trim the
// end is to remove characters from the end while the last one is a control
// character.

#include <QString>

namespace cadrelle::reminders {

// "ATI": up to four leading control characters removed (one pass each),
// the end trimmed, a final "OK" removed, the end trimmed again. Every line
// of the answer stays.
QString getDevType(const QString& answer);

// "AT+CGMI": empty gives empty; every "AT+CGMI" removed; cut before the
// first CR from the third character on (the first LF from the third
// character on when there is no such CR; no cut without either); up to four
// leading control characters removed; the end trimmed; a final "OK"
// removed; the end trimmed. The echo, CR, CR LF, "ACME", CR LF, CR LF, "OK",
// CR LF gives "ACME".
QString getManufacturer(const QString& answer);

// "AT+IPR?": every "OK" and every "+IPR: " removed; the end trimmed; a final
// "OK" removed; every leading control character removed; " Bauds" appended.
QString GetBauds(const QString& answer);

// "AT+CSCS=?": every "OK", every "+CSCS: (" and every ")" removed; the end
// trimmed; a final "OK" removed; every leading control character removed.
// When the result holds "GSM", the GSM flag (GsmFlag()) is set.
QString GetProtocles(const QString& answer);

// The program-wide GSM flag: false when the program starts, set by a probe
// that finds "GSM" among the modem's character sets (GetProtocles), never
// cleared during the run.
bool& GsmFlag();

} // namespace cadrelle::reminders
