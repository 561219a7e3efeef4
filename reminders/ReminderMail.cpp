/*
 * Builds one reminder mail in a rich-text control, turns the control's RTF into HTML and passes
 * the result to an SMTP sender. SendMailReminder drives the work: it refuses while the sender is
 * busy, fills the control through composeReminder, saves a scratch copy, takes the body from
 * reminderBody and sends only when the scratch file exists. The control is shared state: each
 * composition clears what it held, and reminderBody reads whatever it holds at that moment.
 */
#include "reminders/ReminderMail.h"

#include "platform/text/Cp1252.h"
#include "reminders/Rtf2HTML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <optional>

namespace cadrelle::reminders {

namespace {

constexpr int kWholeText = 99999999;

} // namespace

QString replyNotice() {
    return QStringLiteral(
        "Ne pas répondre : Aucune demande ne pourra être traitée en réponse à cet e-mail");
}

QString reminderDateText(const QDateTime& start) {
    const QLocale french(QLocale::French, QLocale::France);
    // The quoted H is literal text while HH is the hour from 00 to 23, so five past nine gives
    // "09H05 ".
    return QStringLiteral("Le ") +
           french.toString(start.date(), QStringLiteral("dddd dd MMMM yyyy")) +
           QStringLiteral(" à ") + start.time().toString(QStringLiteral("HH'H'mm "));
}

void composeReminder(richtext::HighEdit& edit, const QString& strFirst, const QString& StrLast,
                     const QString& strDate, const QString& strPraticien) {
    const QString lineEnd = QStringLiteral("\r\n");
    edit.setPageHeight(16839.9);
    edit.setPageWidth(11907);
    edit.clear();
    // Alignment and font settings are made before the text they are meant for, so the order of
    // setters and insertions is the layout.
    edit.setAlignment(richtext::HighEdit::Center);
    edit.setFontName(QStringLiteral("Arial"));
    edit.setFontSize(11);
    edit.insertText(strFirst + lineEnd);
    edit.setFontSize(14);
    edit.insertText(strPraticien + lineEnd);
    edit.insertText(strDate + lineEnd);
    edit.setFontSize(11);
    edit.insertText(StrLast + lineEnd + lineEnd);
    edit.setFontSize(9);
    edit.setFontBold(true);
    edit.setFontItalic(true);
    edit.insertText(replyNotice());
}

// Leaves the whole text selected in the control. The options hold none of the flags that RTF2HTML
// looks for, so no default size is set and the sizes are written out: 11 pt, which is 22
// half-points in RTF, becomes size 3.
QString reminderBody(richtext::HighEdit& edit) {
    edit.setSelStart(0);
    edit.setSelLength(kWholeText);
    return RTF2HTML(text::fromCp1252(edit.selectedRtf()), QStringLiteral("+H"));
}

mail::MailResult SendMailReminder(richtext::HighEdit& edit, mail::SmtpSender& sender,
                                  const QString& strFrom, const QString& strTo,
                                  const QString& strSMTP, const QString& strSubject,
                                  const QString& strFirst, const QString& StrLast,
                                  const QString& strDate, const QString& strPraticien) {
    if (sender.isBusy())
        return {false, QStringLiteral("Un envoi de message est déjà en cours."), {}};

    // A private folder under the system's temporary folder; when that folder
    // is missing (an unusable TMPDIR), no file is written anywhere else.
    const QString temporary = QDir::tempPath();
    // Declared at function level because the folder is deleted together with this object, and the
    // file must outlast the existence check below.
    std::optional<QTemporaryDir> scratchFolder;
    if (!temporary.isEmpty() && QFileInfo(temporary).isDir())
        scratchFolder.emplace(temporary + QStringLiteral("/cadrelle-mail-XXXXXX"));
    const QString scratch = scratchFolder && scratchFolder->isValid()
                                ? scratchFolder->filePath(QStringLiteral("Html.htm"))
                                : QString();

    composeReminder(edit, strFirst, StrLast, strDate, strPraticien);
    if (!scratch.isEmpty())
        edit.save(scratch, richtext::HighEdit::SaveFormat::Html);
    const QString body = reminderBody(edit);

    // The body was read from the control, not from this file; the file's existence is what shows
    // that the save worked.
    if (scratch.isEmpty() || !QFile::exists(scratch))
        return {false, QStringLiteral("Le fichier temporaire du message n'a pas pu être écrit : "
                                      "le message n'a pas été envoyé."),
                {}};

    mail::MailMessage message;
    message.server = strSMTP;
    message.from = strFrom;
    message.fromName = QStringLiteral("Rappel de Rendez-Vous");
    message.to = strTo;
    message.subject = strSubject;
    message.htmlBody = body;
    return sender.send(message);
}

bool SendUniqueSMS(const QString& number, const QString& text) {
    Q_UNUSED(number);
    Q_UNUSED(text);
    return false;
}

} // namespace cadrelle::reminders
