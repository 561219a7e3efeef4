#pragma once
// The batch of the mail and SMS reminder window: for every due reminder, a
// reminder e-mail to the patient's address and an SMS to the patient's
// mobile (fields 13 and 4 of the appointment body), then the reminders
// that were handled are dismissed.
//
// What differs from the batch as it was first written, on purpose:
// - the batch works on a snapshot of the reminders due when the user
//   confirmed it; each one ends sent, nothing to send or failed with its
//   reason, one result line each (resultLine());
// - no false success: "Envois SMS OK" only when the modem was ready and no
//   SMS failed. With SMS reminders on (SmsEnabled), a "COM" setting that
//   names a port whose modem cannot be opened or prepared makes every
//   reminder that needed an SMS an SMS failure ("modem indisponible");
//   with them off the SMS are only said not sent ("SMS non envoyés : modem
//   indisponible"), and "COM" "0" or empty (no modem) says so ("SMS non
//   envoyés : port COM non configuré"): neither holds anything back;
// - a reminder is never sent twice: one that reached the patient (its mail
//   or its SMS went out) is dismissed even when the other one failed, which
//   its result line and the status still say; one that failed without
//   reaching the patient stays due for the next batch;
// - only what was handled is dismissed, each reminder of the snapshot on
//   its own occurrence, all in one write (one occurrence of a series stays
//   due when another went out; a reminder that fell due during the batch
//   stays due);
// - a body with "§" but fewer than 14 fields is a mail error, and its SMS is
//   still sent; a number that is not "+" and digits is refused before the
//   modem hears of it ("numéro refusé");
// - the results name no address, number or message text;
// - two workstations never send the same reminder: just before a
//   reminder's mail or SMS goes, the batch takes it in the calendar store
//   (setTake); one that another workstation dismissed, snoozed or is
//   sending meanwhile is skipped, said so in its line, and neither counted
//   an error nor dismissed by this batch.
//
// The transports are the main window's: its hidden text control and mail
// sender, and its modem dialogue. The pause of 1 second after each reminder
// is injectable (tests shorten it).

#include "platform/calendar/reminders/CalendarReminders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cadrelle::mail {
class SmtpSender;
}
namespace cadrelle::richtext {
class HighEdit;
}

namespace cadrelle::reminders {

class GsmModem;

// What one batch reads: Agenda.ini "COM" of the agenda (default "0"), Ini
// [Mails] From, SMTP, Subject, First, Last (default empty), [SMS] First
// (default the secretariat's sentence) and Last (default empty),
// [Praticien1] and [Praticien2] Nom (defaults "Praticien 1", "Praticien 2"),
// and whether SMS reminders are on (the program-wide SmsEnabled).
struct BatchSettings {
    QString com = QStringLiteral("0");
    bool smsEnabled = false;
    QString mailFrom;
    QString mailSmtp;
    QString mailSubject;
    QString mailFirst;
    QString mailLast;
    QString smsFirst;
    QString smsLast;
    QString praticien1 = QStringLiteral("Praticien 1");
    QString praticien2 = QStringLiteral("Praticien 2");

    // From the open settings database and Agenda.ini (section AgendaName).
    static BatchSettings read();
};

// The secretariat's opening sentence, the default of [SMS] First.
QString defaultSmsFirst();

enum class ModemState {
    NotConfigured, // "COM" is "0", empty or no number: no modem
    Ready,         // opened and prepared
    Unavailable,   // "COM" names a port, but it could not be opened or prepared
};

enum class Outcome {
    NothingToSend, // no address, no mobile of more than 9 characters
    Sent,
    Failed,  // see the reason
    NotSent, // an SMS with no modem configured, or none ready while SMS
             // reminders are off: not held back
};

struct BatchItem {
    int position = 0; // 1 for the first reminder of the batch
    QString subject;
    bool skipped = false; // a body without "§": nothing to send
    // Not sent because of another workstation (its line says why), or empty.
    QString elsewhere;
    Outcome mail = Outcome::NothingToSend;
    QString mailReason;
    Outcome sms = Outcome::NothingToSend;
    QString smsReason;
    bool failed() const { return mail == Outcome::Failed || sms == Outcome::Failed; }
    // Whether the patient was reached: the mail or the SMS went out.
    bool reached() const { return mail == Outcome::Sent || sms == Outcome::Sent; }
};

struct BatchReport {
    ModemState modem = ModemState::NotConfigured;
    bool smsEnabled = false; // SMS reminders on when the batch ran
    QList<BatchItem> items;
};

// The status line after a batch: the mail half ("Envois Mails OK", or
// "Erreur Mail RdV :" and the failed positions each followed by ";"), " / ",
// the SMS half ("Envois SMS OK", "Erreur SMS RdV :" and positions, the same
// followed by " (modem indisponible)", "Erreur SMS : modem indisponible"
// when no reminder needed an SMS, "SMS non envoyés : modem indisponible"
// with SMS reminders off, or "SMS non envoyés : port COM non configuré").
QString batchStatus(const BatchReport& report);

// One line of the results list: "2. Subject — Mail : erreur (Le serveur
// SMTP a refusé le destinataire (code 550).) — SMS : envoyé"; a skipped
// reminder "6. Subject — rien à envoyer (pas de fiche patient)"; one left to
// another workstation "3. Subject — Déjà envoyé ou rejeté depuis un autre
// poste" ("Repoussé depuis un autre poste", "Envoi en cours depuis un autre
// poste"). The
// outcomes read "envoyé", "rien à envoyer", "erreur (reason)" and, for an
// SMS not sent, "non envoyé (port COM non configuré)" or "non envoyé (modem
// indisponible)".
QString resultLine(const BatchItem& item);

// The practitioner of an appointment: practitioner 1's name when its
// label's name holds "Praticien 1", else practitioner 2's.
QString practitionerFor(const QString& labelName, const BatchSettings& settings);

// The SMS of a reminder: [SMS] First, CR, the practitioner, CR, the date
// text, CR, [SMS] Last, converted for the modem (ConvertToGSM) and cut to
// its first 159 characters.
QByteArray reminderSms(const BatchSettings& settings, const QString& practitioner,
                       const QString& dateText);

// The mobile number of field 4 without its dots and blanks.
QString mobileOf(const QString& field);

class ReminderBatch {
  public:
    ReminderBatch(richtext::HighEdit& edit, mail::SmtpSender& mail, GsmModem& modem);

    // The name of a label of the calendar (empty for an unknown id).
    void setLabelName(std::function<QString(int labelId)> labelName) {
        labelName_ = std::move(labelName);
    }
    // The pause after each reminder, in seconds (WaitSeconds by default,
    // which lets window messages run).
    void setPause(std::function<void(double seconds)> pause) { pause_ = std::move(pause); }
    void setPauseSeconds(double seconds) { pauseSeconds_ = seconds; }
    // Takes a reminder for this workstation just before its mail or SMS
    // goes (CalendarReminders::take); false when the store cannot be
    // written, which fails that reminder unsent. None: every reminder is
    // sent.
    void setTake(
        std::function<bool(const calendar::CalendarReminderPtr&, calendar::ReminderTakeOutcome*)>
            take) {
        take_ = std::move(take);
    }
    // Told each reminder that reached its patient (see handled()) as soon
    // as it went, before the next one is sent.
    void setSent(std::function<void(const calendar::CalendarReminderPtr&)> sent) {
        sent_ = std::move(sent);
    }
    // Told the position of each reminder as the batch reaches it.
    void setProgress(std::function<void(int position)> progress) {
        progress_ = std::move(progress);
    }

    // Sends the batch for the reminders of the snapshot, in their order:
    // opens and prepares the modem (unless "COM" names none), a mail and an
    // SMS for each reminder, a pause after each one that has a body, and
    // always closes the port at the end. Errors of one reminder never stop
    // the batch.
    BatchReport run(const QList<calendar::CalendarReminderPtr>& snapshot,
                    const BatchSettings& settings);

    // The reminders of the snapshot to dismiss after the batch: those that
    // did not fail or that reached the patient all the same; a skipped one
    // (a body without "§") only when no reminder of the batch failed; never
    // one left to another workstation.
    static QList<calendar::CalendarReminderPtr>
    handled(const QList<calendar::CalendarReminderPtr>& snapshot, const BatchReport& report);

  private:
    void sendOne(const calendar::CalendarReminderPtr& reminder, const BatchSettings& settings,
                 ModemState modem, BatchItem& item);

    richtext::HighEdit& edit_;
    mail::SmtpSender& mail_;
    GsmModem& modem_;
    std::function<QString(int)> labelName_;
    std::function<void(double)> pause_;
    double pauseSeconds_ = 1;
    std::function<void(int)> progress_;
    std::function<void(const calendar::CalendarReminderPtr&)> sent_;
    std::function<bool(const calendar::CalendarReminderPtr&, calendar::ReminderTakeOutcome*)> take_;
};

} // namespace cadrelle::reminders
