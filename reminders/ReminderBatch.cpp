/*
 * Runs a batch of appointment reminders by mail and SMS and words its outcome. run() settles the
 * modem state once, then turns each snapshot entry into one BatchItem, passing through the take
 * callback before sendOne() fills in the mail and SMS outcomes. The text functions and handled()
 * read only those items afterwards, so an outcome left unset there would be shown and dismissed as
 * nothing to send. handled() pairs items with reminders by index and needs the same snapshot that
 * run() received.
 */
#include "reminders/ReminderBatch.h"

#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "foundation/OperationsFichiers.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/mail/SmtpSender.h"
#include "platform/richtext/HighEdit.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"
#include "reminders/ReminderMail.h"
#include "reminders/modSMS.h"
#include "reminders/modSMSGsmModem.h"

#include <algorithm>
#include <exception>

namespace cadrelle::reminders {

namespace {

const QChar kFieldSeparator(u'§');
// Fields count from 0, so the mail address at index 13 is the last of the 14 and exists only in a
// complete body.
constexpr int kBodyFields = 14;
constexpr int kMobileField = 4;
constexpr int kMailField = 13;

// A setting with a slash, such as "/dev/ttyS0", counts as a device path and is not read as a
// number. Anything else must round to at least 1: "3" names a port, "0.5" rounds half to even to 0
// and names none.
bool namesNoPort(const QString& com) {
    const QString setting = com.trimmed();
    if (setting.contains(QLatin1Char('/')))
        return false;
    return text::roundHalfEven(text::val(setting)) <= 0;
}

// Failures at 2 and 5 give "2;5;". An empty result means no failure, which is what batchStatus()
// tests.
QString positions(const QList<BatchItem>& items, bool mail) {
    QString list;
    for (const BatchItem& item : items) {
        if ((mail ? item.mail : item.sms) == Outcome::Failed)
            list += QString::number(item.position) + QLatin1Char(';');
    }
    return list;
}

QString outcomeText(Outcome outcome, const QString& reason) {
    switch (outcome) {
    case Outcome::Sent:
        return QStringLiteral("envoyé");
    case Outcome::Failed:
        return QStringLiteral("erreur (") + reason + QLatin1Char(')');
    case Outcome::NotSent:
        return QStringLiteral("non envoyé (") + reason + QLatin1Char(')');
    case Outcome::NothingToSend:
        break;
    }
    return QStringLiteral("rien à envoyer");
}

// Taken gives an empty text, which resultLine() and handled() read as not left to another
// workstation.
QString elsewhereText(calendar::ReminderTakeOutcome outcome) {
    switch (outcome) {
    case calendar::ReminderTakeOutcome::Dismissed:
        return QStringLiteral("Déjà envoyé ou rejeté depuis un autre poste");
    case calendar::ReminderTakeOutcome::Snoozed:
        return QStringLiteral("Repoussé depuis un autre poste");
    case calendar::ReminderTakeOutcome::TakenElsewhere:
        return QStringLiteral("Envoi en cours depuis un autre poste");
    case calendar::ReminderTakeOutcome::Taken:
        break;
    }
    return {};
}

} // namespace

QString defaultSmsFirst() {
    return QStringLiteral(
        "Le secrétariat du Cabinet médical vous rappelle votre rendez-vous avec le");
}

BatchSettings BatchSettings::read() {
    using foundation::ReadConfigValue;
    BatchSettings s;
    s.com = foundation::ReadAgendaIni(foundation::program().AgendaName, QStringLiteral("COM"),
                                      QStringLiteral("0"));
    s.smsEnabled = foundation::program().SmsEnabled;
    const QString mails = QStringLiteral("Mails");
    s.mailFrom = ReadConfigValue(mails, QStringLiteral("From"), {});
    s.mailSmtp = ReadConfigValue(mails, QStringLiteral("SMTP"), {});
    s.mailSubject = ReadConfigValue(mails, QStringLiteral("Subject"), {});
    s.mailFirst = ReadConfigValue(mails, QStringLiteral("First"), {});
    s.mailLast = ReadConfigValue(mails, QStringLiteral("Last"), {});
    s.smsFirst = ReadConfigValue(QStringLiteral("SMS"), QStringLiteral("First"), defaultSmsFirst());
    s.smsLast = ReadConfigValue(QStringLiteral("SMS"), QStringLiteral("Last"), {});
    // The member's own initial value serves as the default, so the fallback name is written only
    // in the struct.
    s.praticien1 =
        ReadConfigValue(QStringLiteral("Praticien1"), QStringLiteral("Nom"), s.praticien1);
    s.praticien2 =
        ReadConfigValue(QStringLiteral("Praticien2"), QStringLiteral("Nom"), s.praticien2);
    return s;
}

QString batchStatus(const BatchReport& report) {
    const QString mailErrors = positions(report.items, true);
    const QString smsErrors = positions(report.items, false);
    const QString mail = mailErrors.isEmpty() ? QStringLiteral("Envois Mails OK")
                                              : QStringLiteral("Erreur Mail RdV :") + mailErrors;
    QString sms;
    switch (report.modem) {
    case ModemState::NotConfigured:
        sms = QStringLiteral("SMS non envoyés : port COM non configuré");
        break;
    case ModemState::Unavailable:
        // With SMS reminders off, sendOne() records NotSent instead of Failed for a missing modem,
        // so there are no positions to list here.
        if (!report.smsEnabled) {
            sms = QStringLiteral("SMS non envoyés : modem indisponible");
            break;
        }
        sms = smsErrors.isEmpty() ? QStringLiteral("Erreur SMS : modem indisponible")
                                  : QStringLiteral("Erreur SMS RdV :") + smsErrors +
                                        QStringLiteral(" (modem indisponible)");
        break;
    case ModemState::Ready:
        sms = smsErrors.isEmpty() ? QStringLiteral("Envois SMS OK")
                                  : QStringLiteral("Erreur SMS RdV :") + smsErrors;
        break;
    }
    return mail + QStringLiteral(" / ") + sms;
}

QString resultLine(const BatchItem& item) {
    const QString head = QString::number(item.position) + QStringLiteral(". ") + item.subject;
    // Skipped and elsewhere are tested first because such items keep their initial outcomes, which
    // would otherwise read as nothing to send for both mail and SMS.
    if (item.skipped)
        return head + QStringLiteral(" — rien à envoyer (pas de fiche patient)");
    if (!item.elsewhere.isEmpty())
        return head + QStringLiteral(" — ") + item.elsewhere;
    return head + QStringLiteral(" — Mail : ") + outcomeText(item.mail, item.mailReason) +
           QStringLiteral(" — SMS : ") + outcomeText(item.sms, item.smsReason);
}

QString practitionerFor(const QString& labelName, const BatchSettings& settings) {
    return labelName.contains(QLatin1String("Praticien 1")) ? settings.praticien1
                                                            : settings.praticien2;
}

// The limit counts converted bytes, not characters of the settings. When the whole is too long the
// end is lost, so smsLast goes first and the date only after it.
QByteArray reminderSms(const BatchSettings& settings, const QString& practitioner,
                       const QString& dateText) {
    const QChar cr(u'\r');
    return ConvertToGSM(settings.smsFirst + cr + practitioner + cr + dateText + cr +
                        settings.smsLast)
        .left(159);
}

// "06.00.00.00.00" becomes "0600000000", whose 10 characters pass the length test in sendOne().
// Other separators stay and count towards that length.
QString mobileOf(const QString& field) {
    QString number = field;
    number.remove(QLatin1Char('.'));
    number.remove(QLatin1Char(' '));
    return number;
}

ReminderBatch::ReminderBatch(richtext::HighEdit& edit, mail::SmtpSender& mail, GsmModem& modem)
    : edit_(edit), mail_(mail), modem_(modem), pause_(&foundation::WaitSeconds) {}

BatchReport ReminderBatch::run(const QList<calendar::CalendarReminderPtr>& snapshot,
                               const BatchSettings& settings) {
    BatchReport report;
    report.smsEnabled = settings.smsEnabled;
    if (namesNoPort(settings.com)) {
        report.modem = ModemState::NotConfigured;
    } else {
        bool ready = false;
        // InitMobile() is tried only on an opened port, and both steps must succeed for the modem
        // to be Ready.
        if (modem_.msComConnect(settings.com) > 0) {
            ui::Ui::instance().processEvents();
            ready = modem_.InitMobile();
        }
        report.modem = ready ? ModemState::Ready : ModemState::Unavailable;
    }

    int position = 0;
    // Each entry appends exactly one item, null reminders included, so that item i still belongs
    // to snapshot entry i in handled(). An entry without an event or without "§" is appended early
    // and gets neither the take nor the pause.
    for (const calendar::CalendarReminderPtr& reminder : snapshot) {
        BatchItem item;
        item.position = ++position;
        if (progress_)
            progress_(position);
        const calendar::CalendarEventPtr event = reminder ? reminder->event() : nullptr;
        item.subject = event ? event->Subject : QString();
        if (!event || !event->Body.contains(kFieldSeparator)) {
            item.skipped = true;
            report.items.append(item);
            continue;
        }
        // Starting from Taken lets the reminder go out when no take callback is set.
        calendar::ReminderTakeOutcome taken = calendar::ReminderTakeOutcome::Taken;
        // A failed take is recorded as a mail failure even if the reminder has no address. That
        // keeps it due, since handled() passes over an item that failed without reaching anyone.
        if (take_ && !take_(reminder, &taken)) {
            item.mail = Outcome::Failed;
            item.mailReason = QStringLiteral("non envoyé : le calendrier ne peut pas être écrit");
        } else if (taken != calendar::ReminderTakeOutcome::Taken) {
            item.elsewhere = elsewhereText(taken);
        } else {
            sendOne(reminder, settings, report.modem, item);
            // The same test as in handled(), so it also holds when there was nothing to send. It
            // comes before the pause and processEvents(), so the reminder is reported before other
            // window work can run.
            if (sent_ && (!item.failed() || item.reached()))
                sent_(reminder);
        }
        report.items.append(item);
        if (pause_)
            pause_(pauseSeconds_);
        ui::Ui::instance().processEvents();
    }
    modem_.msComDisconnect();
    return report;
}

// The reminder and its event must not be null, which run() has checked. Mail comes first and its
// failure, thrown or returned, does not stop the SMS; the early returns further down end only the
// SMS half.
void ReminderBatch::sendOne(const calendar::CalendarReminderPtr& reminder,
                            const BatchSettings& settings, ModemState modem, BatchItem& item) {
    const calendar::CalendarEvent& event = *reminder->event();
    const QStringList fields = event.Body.split(kFieldSeparator);
    // Reading past the end gives an empty text. A body of 6 fields is thus a mail error but still
    // yields its mobile number, while one of 3 fields yields none and sends no SMS.
    const auto field = [&fields](int n) { return n < fields.size() ? fields.at(n) : QString(); };
    const QString practitioner =
        practitionerFor(labelName_ ? labelName_(event.LabelID) : QString(), settings);
    const QString dateText = reminderDateText(event.StartDateTime);

    if (fields.size() < kBodyFields) {
        item.mail = Outcome::Failed;
        item.mailReason = QStringLiteral("fiche du rendez-vous incomplète");
    } else {
        const QString address = field(kMailField);
        // An address without both characters leaves the mail as nothing to send, not as a failure.
        if (address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.'))) {
            try {
                const mail::MailResult result = SendMailReminder(
                    edit_, mail_, settings.mailFrom, address, settings.mailSmtp,
                    settings.mailSubject, settings.mailFirst, settings.mailLast, dateText,
                    practitioner);
                item.mail = result.sent ? Outcome::Sent : Outcome::Failed;
                item.mailReason = result.sent ? QString() : result.text;
            } catch (const std::exception& e) {
                item.mail = Outcome::Failed;
                item.mailReason = QString::fromUtf8(e.what());
            }
        }
    }

    const QString number = mobileOf(field(kMobileField));
    // Tested before the modem state, so that a missing or short number is no SMS error even when
    // the modem is unavailable.
    if (number.size() <= 9)
        return;
    switch (modem) {
    case ModemState::NotConfigured:
        item.sms = Outcome::NotSent;
        item.smsReason = QStringLiteral("port COM non configuré");
        return;
    case ModemState::Unavailable:
        // With SMS reminders off a missing modem fails nothing.
        item.sms = settings.smsEnabled ? Outcome::Failed : Outcome::NotSent;
        item.smsReason = QStringLiteral("modem indisponible");
        return;
    case ModemState::Ready:
        break;
    }
    if (!isValidSmsNumber(number)) {
        item.sms = Outcome::Failed;
        item.smsReason = QStringLiteral("numéro refusé");
        return;
    }
    const QByteArray text = reminderSms(settings, practitioner, dateText);
    // The modem is prepared again before each message; the outcome rests on SendSMS() alone.
    modem_.InitMobile();
    if (modem_.SendSMS(number, text)) {
        item.sms = Outcome::Sent;
    } else {
        item.sms = Outcome::Failed;
        item.smsReason = QStringLiteral("erreur du modem");
    }
}

QList<calendar::CalendarReminderPtr>
ReminderBatch::handled(const QList<calendar::CalendarReminderPtr>& snapshot,
                       const BatchReport& report) {
    // One failure anywhere, even on a reminder that was reached the other way, holds back the
    // skipped ones. With 1 sent, 2 skipped and 3 failed, only 1 is returned; had 3 been sent, all
    // three would be.
    const bool anyError = std::any_of(report.items.begin(), report.items.end(),
                                      [](const BatchItem& item) { return item.failed(); });
    QList<calendar::CalendarReminderPtr> handled;
    for (qsizetype i = 0; i < snapshot.size() && i < report.items.size(); ++i) {
        const BatchItem& item = report.items.at(i);
        // Reached on one way, the patient is not reminded again the other
        // way round: a second mail or SMS is worse than the one that failed.
        if (snapshot.at(i) && item.elsewhere.isEmpty() && (!item.failed() || item.reached()) &&
            !(item.skipped && anyError))
            handled.append(snapshot.at(i));
    }
    return handled;
}

} // namespace cadrelle::reminders
