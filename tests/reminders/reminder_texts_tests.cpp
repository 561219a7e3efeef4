// Plain functions of the reminder windows and of the mail and SMS settings
// form: the list texts and the cleaners of the modem's answers.
#include "reminders/ModemAnswers.h"
#include "reminders/ReminderBatch.h"
#include "reminders/ReminderListTexts.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace cadrelle::reminders;

// Must stay outside the unnamed namespace, where GoogleTest would not find it for a QString.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Always March 2026: the month holds the change to summer time that a test below needs.
QDateTime at(int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
}

} // namespace

TEST(ReminderListTexts, TimeToTheStart) {
    // The 30 seconds matter: minutes are counted by the boundaries crossed and not by the time
    // elapsed.
    const QDateTime now = at(10, 9, 0, 30);
    // With now at 09:00:30, a start at 09:01 is one minute away after 30 seconds, while 09:00 is
    // in the same minute and reads "0 minute de retard", so zero counts as late. 45 minutes are
    // rounded to an hour, and 14 days become two weeks.
    const struct {
        QDateTime start;
        const char* text;
    } cases[] = {
        {at(10, 11, 0), "2 heures"},                 // in 2 hours
        {at(10, 8, 57), "3 minutes de retard"},      // 3 minutes ago
        {at(10, 9, 0), "0 minute de retard"},        // now
        {at(10, 9, 1), "1 minute"},                  // 30 s away, one minute boundary
        {at(10, 9, 25), "25 minutes"},
        {at(10, 9, 45), "1 heure"}, // approximate
        {at(11, 9, 0), "1 jour"},
        {at(24, 9, 0), "2 semaines"},
        {at(9, 9, 0), "1 jour de retard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeToStartText(c.start, now), u(c.text)) << c.text;
}

// From 01:30 to 03:30 the clock moves 120 minutes although one real hour passes in Paris. Counting
// elapsed seconds there would give 60.
TEST(ReminderListTexts, MinuteBoundariesIgnoreDaylightSaving) {
    // Europe/Paris springs forward on 29 March 2026 at 02:00.
    EXPECT_EQ(minuteBoundaries(at(29, 1, 30), at(29, 3, 30)), 120);
    // One second apart but across a boundary gives 1; the 59 seconds on the next line stay within
    // one minute and give 0.
    EXPECT_EQ(minuteBoundaries(at(10, 10, 0, 59), at(10, 10, 1, 0)), 1);
    EXPECT_EQ(minuteBoundaries(at(10, 10, 0, 0), at(10, 10, 0, 59)), 0);
    // Negative when the second time is the earlier one.
    EXPECT_EQ(minuteBoundaries(at(10, 10, 5), at(10, 10, 0)), -5);
}

TEST(ReminderListTexts, CaptionsDescriptionsAndSnoozePresets) {
    // Zero takes the singular, as French does; the plural begins at 2.
    EXPECT_EQ(reminderCaption(0), u("0 Rappel"));
    EXPECT_EQ(reminderCaption(1), u("1 Rappel"));
    EXPECT_EQ(reminderCaption(2), u("2 Rappels"));
    // The count decides between "nothing to show" and "nothing selected".
    EXPECT_EQ(noSelectionText(0), u("Pas de Rappel à afficher."));
    EXPECT_EQ(noSelectionText(3), u("Pas de Rappel sélectionné"));
    EXPECT_EQ(startText(at(21, 14, 30)), u("RDV à :  21/03/2026 14:30:00"));
    // A start at midnight shows the date without a time.
    EXPECT_EQ(startText(at(21, 0, 0)), u("RDV à :  21/03/2026"));

    // The key is the lead time in minutes. Values below 5 are raised to 5 minutes; 60, 1440 and
    // 10080 are exactly one hour, one day and one week, while 90 is not a whole number of hours
    // and stays in minutes.
    const std::pair<int, const char*> presets[] = {
        {0, "5 minutes"},  {4, "5 minutes"}, {5, "5 minutes"},  {15, "15 minutes"},
        {60, "1 heure"},   {90, "90 minutes"}, {1440, "1 jour"}, {10080, "1 semaine"},
    };
    for (const auto& [lead, text] : presets)
        EXPECT_EQ(snoozePreset(lead), u(text)) << lead;

    EXPECT_EQ(snoozeLabelText(false), u("Cliquer sur Snooze pour être rapellé à nouveau"));
    // With true the sentence goes on with "dans :", leading to a delay.
    EXPECT_EQ(snoozeLabelText(true), u("Cliquer sur Snooze pour être rapellé à nouveau dans :"));
}

TEST(ModemAnswers, Cleaners) {
    const struct {
        // A function pointer lets one table serve all the cleaners, which share the same
        // signature.
        QString (*cleaner)(const QString&);
        const char* answer;
        const char* text;
    } cases[] = {
        // The maker's name alone, out of its echo and result.
        {getManufacturer, "AT+CGMI\r\r\nACME Modems\r\n\r\nOK\r\n", "ACME Modems"},
        {getManufacturer, "", ""},
        {getManufacturer, "\r\nHuawei\r\n\r\nOK\r\n", "Huawei"},
        {getManufacturer, "\n\nWavecom\nOK\n", "Wavecom"}, // line feeds only
        {getManufacturer, "Siemens", "Siemens"},
        {getDevType, "\r\n\r\nModel X\r\nRevision 2\r\n\r\nOK\r\n", "Model X\r\nRevision 2"},
        {getDevType, "\r\r\r\r\rX\r\nOK", "\rX"}, // four leading removed, no more
        {getDevType, "ATI\r\r\nE220\r\n\r\nOK\r\n", "ATI\r\r\nE220"},
        {GetBauds, "\r\n+IPR: 19200\r\n\r\nOK\r\n", "19200 Bauds"},
        {GetBauds, "\r\n\r\n\r\n\r\n\r\n+IPR: 0\r\n", "0 Bauds"},
        {GetBauds, "", " Bauds"},
        {GetProtocles, "\r\n+CSCS: (\"IRA\",\"UCS2\")\r\n\r\nOK\r\n", "\"IRA\",\"UCS2\""},
    };
    // The cleaners differ in what they remove. getManufacturer() drops the echo, but getDevType()
    // removes at most four leading line-end characters, so five carriage returns leave one and the
    // echo "ATI" stays. GetBauds() adds its unit even to an empty answer, which gives " Bauds".
    for (const auto& c : cases)
        EXPECT_EQ(c.cleaner(u(c.answer)), u(c.text)) << QByteArray(c.answer).toHex().toStdString();
}

TEST(ModemAnswers, ProtocolsListingGsmSetTheFlagForTheRun) {
    // GsmFlag() returns a reference to one value shared by the whole run, so the test sets its
    // starting state and does not rely on the order of the tests.
    GsmFlag() = false;
    EXPECT_EQ(GetProtocles(u("\r\n+CSCS: (\"IRA\",\"UCS2\")\r\n\r\nOK\r\n")), u("\"IRA\",\"UCS2\""));
    EXPECT_FALSE(GsmFlag());
    // "GSM" in the list sets the flag as a side effect. The echo stays in the returned text; what
    // goes is the +CSCS: prefix, the brackets and the final result.
    EXPECT_EQ(GetProtocles(u("AT+CSCS=?\r\r\n+CSCS: (\"IRA\",\"GSM\",\"UCS2\")\r\n\r\nOK\r\n")),
              u("AT+CSCS=?\r\r\n\"IRA\",\"GSM\",\"UCS2\""));
    EXPECT_TRUE(GsmFlag());
    GetProtocles(u("\r\n+CSCS: (\"IRA\")\r\nOK\r\n")); // never cleared
    EXPECT_TRUE(GsmFlag());
    // Put back for the tests that follow, since GetProtocles() never clears it.
    GsmFlag() = false;
}

TEST(ReminderBatchTexts, StatusLine) {
    using O = Outcome;
    // Builds an item without reasons, because the status line names positions and not causes.
    auto item = [](int position, O mail, O sms) {
        BatchItem i;
        i.position = position;
        i.mail = mail;
        i.sms = sms;
        return i;
    };
    // NothingToSend is not a failure, so this list counts as a full success.
    const QList<BatchItem> clean = {item(1, O::Sent, O::Sent), item(2, O::NothingToSend, O::Sent)};
    const QList<BatchItem> mixed = {item(1, O::Sent, O::Sent), item(2, O::Failed, O::Sent),
                                    item(3, O::NothingToSend, O::NothingToSend),
                                    item(4, O::Sent, O::Failed), item(5, O::Sent, O::Failed)};
    // The third item has position 5: the status must show an item's own position and not its place
    // in the list.
    const QList<BatchItem> mailOnly = {item(1, O::Sent, O::NothingToSend),
                                       item(2, O::Failed, O::Sent), item(5, O::Failed, O::Sent)};
    // NotSent is not an error either, but it changes the wording to "SMS non envoyés" followed by
    // the cause.
    const QList<BatchItem> noSms = {item(1, O::Sent, O::NotSent), item(2, O::Sent, O::NothingToSend)};
    // An unavailable modem is worded in three ways: after the positions when some SMS failed, as
    // an error of its own when SMS are enabled and none failed, and as "non envoyés" when SMS are
    // not enabled. An empty list reads as success for both kinds.
    const struct {
        ModemState modem;
        bool smsEnabled;
        QList<BatchItem> items;
        const char* status;
    } cases[] = {
        {ModemState::Ready, true, clean, "Envois Mails OK / Envois SMS OK"},
        {ModemState::Ready, true, mixed, "Erreur Mail RdV :2; / Erreur SMS RdV :4;5;"},
        {ModemState::Ready, false, mailOnly, "Erreur Mail RdV :2;5; / Envois SMS OK"},
        {ModemState::Ready, true, {}, "Envois Mails OK / Envois SMS OK"},
        {ModemState::Unavailable, true, mixed,
         "Erreur Mail RdV :2; / Erreur SMS RdV :4;5; (modem indisponible)"},
        {ModemState::Unavailable,
         true,
         {item(1, O::Sent, O::NothingToSend)},
         "Envois Mails OK / Erreur SMS : modem indisponible"},
        {ModemState::Unavailable, false, noSms,
         "Envois Mails OK / SMS non envoyés : modem indisponible"},
        {ModemState::NotConfigured, true, noSms,
         "Envois Mails OK / SMS non envoyés : port COM non configuré"},
    };
    for (const auto& c : cases) {
        BatchReport report;
        report.modem = c.modem;
        report.smsEnabled = c.smsEnabled;
        report.items = c.items;
        EXPECT_EQ(batchStatus(report), u(c.status));
    }
}

TEST(ReminderBatchTexts, ResultLines) {
    BatchItem item;
    item.position = 2;
    item.subject = u("Dupont Jean");
    item.mail = Outcome::Failed;
    item.mailReason = u("Le serveur SMTP a refusé le destinataire (code 550).");
    item.sms = Outcome::Sent;
    EXPECT_EQ(resultLine(item), u("2. Dupont Jean — Mail : erreur (Le serveur SMTP a refusé le "
                                  "destinataire (code 550).) — SMS : envoyé"));
    // mailReason still holds the SMTP text from above but no longer appears: a reason is not shown
    // when there was nothing to send.
    item.mail = Outcome::NothingToSend;
    item.sms = Outcome::NotSent;
    item.smsReason = u("port COM non configuré");
    EXPECT_EQ(resultLine(item), u("2. Dupont Jean — Mail : rien à envoyer — SMS : non envoyé (port "
                                  "COM non configuré)"));
    // Neither NothingToSend nor NotSent makes an item failed; the Failed outcome set next does.
    EXPECT_FALSE(item.failed());
    item.sms = Outcome::Failed;
    item.smsReason = u("numéro refusé");
    EXPECT_EQ(resultLine(item),
              u("2. Dupont Jean — Mail : rien à envoyer — SMS : erreur (numéro refusé)"));
    EXPECT_TRUE(item.failed());
    BatchItem skipped;
    skipped.position = 6;
    skipped.subject = u("Réunion");
    // A skipped item gets one common text in place of the separate mail and SMS parts.
    skipped.skipped = true;
    EXPECT_EQ(resultLine(skipped), u("6. Réunion — rien à envoyer (pas de fiche patient)"));
}

TEST(ReminderBatchTexts, SmsPractitionerAndNumber) {
    BatchSettings s;
    s.smsFirst = u("Rappel");
    s.smsLast = u("Merci");
    // The parts are joined by carriage returns as first text, practitioner, date, last text. The
    // conversion has already been made: ë becomes e, à becomes 7F, and the date keeps its trailing
    // space.
    EXPECT_EQ(reminderSms(s, u("Dr Noël"), u("Le lundi à 14H30 ")),
              QByteArray("Rappel\rDr Noel\rLe lundi \x7F 14H30 \rMerci"));
    // Cut at 159 characters after the conversion: "€" counts four.
    s.smsFirst = QString(150, QLatin1Char('x')) + u("€€€");
    // 150 letters and three times "Euro" make 162 bytes, so the cut leaves "EuroEuroE", and the
    // practitioner, the date and the closing text fall away entirely.
    const QByteArray cut = reminderSms(s, u("P"), u("D"));
    EXPECT_EQ(cut.size(), 159);
    EXPECT_EQ(cut, QByteArray(150, 'x') + "EuroEuroE");

    // The practitioner is what stands before the colon. An empty text falls back to "Praticien 2",
    // which this test does not set, so it comes from the defaults of BatchSettings.
    EXPECT_EQ(practitionerFor(u("Praticien 1:Consultation"), s), u("Praticien 1"));
    EXPECT_EQ(practitionerFor(u("Praticien 2: Absent"), s), u("Praticien 2"));
    EXPECT_EQ(practitionerFor(u(""), s), u("Praticien 2"));
    // Spaces and dots are removed, wherever they stand; dashes are kept, as the next line shows.
    EXPECT_EQ(mobileOf(u("06 12.34 56 78")), u("0612345678"));
    EXPECT_EQ(mobileOf(u("06-12-34-56-78")), u("06-12-34-56-78"));
    EXPECT_EQ(defaultSmsFirst(), u("Le secrétariat du Cabinet médical vous rappelle votre "
                                   "rendez-vous avec le"));
}
