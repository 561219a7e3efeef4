#pragma once
// The appointment reminder e-mail: a short centred message composed in the
// main window's hidden text control, turned from its RTF into HTML by the
// converter, and sent to one recipient.
//
// The composed text is also saved as HTML to a scratch file "Html.htm", as
// the mail has always done; the file lives in a private temporary folder
// (owner-only, removed after the mail) rather than in the program folder,
// and when it cannot be written the mail is not sent and the failure is
// reported, never taken for a success.

#include "platform/mail/SmtpSender.h"
#include "platform/richtext/HighEdit.h"

#include <QDateTime>
#include <QString>

namespace cadrelle::reminders {

// The fixed closing notice of every reminder mail.
QString replyNotice();

// The appointment's date and time as the mail's callers pass it: "Le " +
// the date as "dddd dd mmmm yyyy" with French day and month names (always
// French, whatever the machine's language) + " à " + the time as two-digit
// hours, "H", two-digit minutes and a trailing blank:
// "Le lundi 21 décembre 2026 à 14H30 ".
QString reminderDateText(const QDateTime& start);

// Composes the reminder in `edit`: page A4 upright (whatever the printer
// format), text cleared, centred, Arial 11: strFirst; then 14 pt:
// strPraticien and strDate on their own lines; 11 pt: StrLast and an empty
// line; 9 pt bold italic: the notice. Texts are inserted as they are (CR LF
// inside them makes new lines).
void composeReminder(richtext::HighEdit& edit, const QString& strFirst, const QString& StrLast,
                     const QString& strDate, const QString& strPraticien);

// The HTML body of the text composed in `edit`: the RTF of the whole text
// through RTF2HTML with the options "+H".
QString reminderBody(richtext::HighEdit& edit);

// Composes and sends one reminder e-mail with the sender's display name
// "Rappel de Rendez-Vous". `sent` is true only when the server accepted
// it; otherwise `text` says why (scratch file not written, a malformed
// address or server name, a line break in the subject, the server's
// refusal, no answer within the time-out, a send already running).
// strDate is what the callers build: "Le " + the date as "dddd dd mmmm
// yyyy" in French + " à " + the time as hh"H"nn + a blank.
mail::MailResult SendMailReminder(richtext::HighEdit& edit, mail::SmtpSender& sender,
                                  const QString& strFrom, const QString& strTo,
                                  const QString& strSMTP, const QString& strSubject,
                                  const QString& strFirst, const QString& StrLast,
                                  const QString& strDate, const QString& strPraticien);

// The one-message SMS of the mail module: kept for its callers' sake, it
// sends nothing and answers false (SMS go through the modem dialogue).
bool SendUniqueSMS(const QString& number, const QString& text);

} // namespace cadrelle::reminders
