// The appointment dialog's patient: the search and the copy of the chosen
// patient into the boxes, the patient form, and the one-off reminder by
// e-mail or SMS with its status line.
#include "frmEditEvent.h"

#include "AppointmentTexts.h"

#include "foundation/ConfigStore.h"
#include "foundation/CurrentPatient.h"
#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/ui/Ui.h"
#include "reminders/ReminderMail.h"
#include "reminders/modSMS.h"
#include "reminders/modSMSGsmModem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <exception>

namespace cadrelle::appointments {

using foundation::CurrentPatient;
using foundation::PatientChoice;
using foundation::program;

namespace {

void arrowPointer() {
    ui::Ui::instance().setBusyCursor(false);
}

// One address: no blank, no line break, one "@" with text on both sides.
bool isSingleAddress(const QString& address) {
    // "a@b" passes, since no dot is asked for; "a@b,c@d" fails on its second "@", and "@b" and
    // "a@" fail the position test at the end. A line break is refused because it would end the
    // mail's header line.
    if (address.isEmpty() || address.count(QLatin1Char('@')) != 1)
        return false;
    for (QChar c : address)
        if (c.isSpace() || c.unicode() < 32 || c == QLatin1Char(',') || c == QLatin1Char(';'))
            return false;
    const int at = address.indexOf(QLatin1Char('@'));
    return at > 0 && at < address.size() - 1;
}

} // namespace

// --- patient search -------------------------------------------------------------

void frmEditEvent::Command1_Click() {
    // The search and the patient forms hand their results over through two shared values,
    // PatientChoice and CurrentPatient. The loop goes back to the search as long as a form closes
    // without leaving a current patient.
    const auto& registry = mainwindow::WindowRegistry::instance();
    do {
        // Reset before each search so that closing the search window without a choice cannot be
        // read as the choice of an earlier round.
        PatientChoice() = foundation::PatientChoiceAbandoned;
        if (!registry.showModal(mainwindow::windowNames::RecherchePatientAG, nullptr))
            return;
        // Without a choice and without a current patient there is nothing to copy. If a patient is
        // already current, an abandoned search ends in the default case below, and the boxes stay
        // untouched.
        if (CurrentPatient().Numero == 0 && PatientChoice() <= 0)
            return;
        // A patient of the linked base opens a different form from one of the agenda's base; a new
        // patient shares the latter's form. Keeping the current patient needs no form and goes
        // straight to the copy.
        switch (PatientChoice()) {
        case foundation::PatientChoiceLinkedBase:
            arrowPointer();
            registry.showModal(mainwindow::windowNames::frmSignaletiques2AG, nullptr);
            break;
        case foundation::PatientChoiceAgendaBase:
        case foundation::PatientChoiceNewPatient:
            arrowPointer();
            registry.showModal(mainwindow::windowNames::frmSignaletiquesAG, nullptr);
            break;
        case foundation::PatientChoiceKeepCurrent:
            break;
        default:
            return;
        }
        arrowPointer();
        // The modal windows run their own event loop, during which this dialog may have been
        // unloaded; its control pointers would then no longer be valid.
        if (!isLoaded())
            return;
    } while (CurrentPatient().Numero == 0);
    // The choice is read again because it is shared and may have changed while the form was open;
    // zero or less means that nothing is to be copied.
    if (PatientChoice() <= 0)
        return;

    const foundation::PatientRecord& p = CurrentPatient();
    // Boxes 9 and 10 are not among those filled, so what the user typed there survives the copy.
    forms::setTextOf(txtBody(0), p.Nom);
    forms::setTextOf(txtBody(1), p.Prenom);
    forms::setTextOf(txtBody(2), p.DateNaissance);
    forms::setTextOf(txtBody(3), p.Telephone1);
    forms::setTextOf(txtBody(4), p.Telephone2);
    forms::setTextOf(txtBody(5), p.Adresse1);
    forms::setTextOf(txtBody(6), p.Adresse2);
    forms::setTextOf(txtBody(7), p.CodePostal);
    forms::setTextOf(txtBody(8), p.Ville);
    // Filling the number is also what brings up btnView, through txtBody_Change.
    forms::setTextOf(txtBody(11), QString::number(p.Numero));
    forms::setTextOf(txtBody(12), p.Agenda);
    forms::setTextOf(txtBody(13), p.Mel);
    // The box is ticked unless the patient's Agenda text contains "Agenda" with that capital; an
    // empty text therefore ticks it.
    chkMeeting->setChecked(!p.Agenda.contains(QStringLiteral("Agenda")));
    contactChecksOnCopy();
    // The choice has been used; left in place, it could be taken for a fresh one by the next
    // reader of the shared value.
    PatientChoice() = foundation::PatientChoiceAbandoned;
}

void frmEditEvent::btnView_Click() {
    try {
        // A form that is not registered returns false; throwing here sends that case to the same
        // message box as an error raised while the form opens.
        if (!mainwindow::WindowRegistry::instance().showModal(
                mainwindow::windowNames::frmSignaletiquesAG, nullptr))
            throw std::runtime_error("la fiche patient n'est pas disponible.");
    } catch (const std::exception& e) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Une erreur s'est produite à l'ouverture de la fiche patient. ") +
                QStringLiteral("\r\n\r\n") + QString::fromUtf8(e.what()),
            ui::vbCritical, QStringLiteral("Erreur..."));
    }
}

// --- one-off reminders -------------------------------------------------------------

void frmEditEvent::setSending(bool on) {
    // The flag is set before the loaded test, so it is also lowered when the window has gone in
    // the meantime; only the buttons need a loaded window.
    sending_ = on;
    if (!isLoaded())
        return;
    for (QWidget* b : {cmdOk(0), cmdOk(1), cmdCancel, btnMail, btnSMS, btnRecurrence, Command1})
        forms::setEnabled(b, !on);
    // The loop has just enabled every button, but the search button may only be enabled when a
    // search window is registered, so it is set again from the registry.
    if (!on) {
        const auto& registry = mainwindow::WindowRegistry::instance();
        forms::setEnabled(Command1, registry.hasModal(mainwindow::windowNames::RecherchePatientAG));
    }
}

void frmEditEvent::btnMail_Click() {
    // Events may still be handled during a send, and a second click must not start another one.
    if (sending_)
        return;
    if (!program().MailsEnabled) {
        setStatus(QStringLiteral("Envoi de mails non configuré"));
        ui::Ui::instance().beep();
        return;
    }
    // From here each way out passes through setSending(false): the failures caught below only
    // leave ok false, so the buttons come back and the status line reports the error.
    setSending(true);
    bool ok = false;
    try {
        // A missing setting reads as an empty text and not as an error.
        auto mails = [](const char* item) {
            return foundation::ReadConfigValue(QStringLiteral("Mails"), QString::fromUtf8(item),
                                               QString());
        };
        const QString from = mails("From");
        const QString smtp = mails("SMTP");
        const QString subject = mails("Subject");
        const QString first = mails("First");
        const QString last = mails("Last");
        const QString to = forms::textOf(txtBody(13));
        const QDateTime start =
            DateFromString(forms::comboText(cmbStartDate), forms::comboText(cmbStartTime));
        // A bad address, an unreadable start or a missing mail object skips the send and ends in
        // the same error status as a send that failed.
        if (isSingleAddress(to) && start.isValid() && main_.poSendMail()) {
            const mail::MailResult result = reminders::SendMailReminder(
                *main_.HighEdit, *main_.poSendMail(), from, to, smtp, subject, first, last,
                reminders::reminderDateText(start), lblPraticien->text());
            ok = result.sent;
        }
    } catch (const std::exception&) {
        ok = false;
    }
    setSending(false);
    setStatus(ok ? QStringLiteral("Envoi du mail : OK")
                 : QStringLiteral("Erreur d'envoi du mail ..."));
}

void frmEditEvent::btnSMS_Click() {
    if (sending_)
        return;
    if (!program().SmsEnabled) {
        setStatus(QStringLiteral("Envoi de SMS non configuré"));
        ui::Ui::instance().beep();
        return;
    }
    setSending(true);
    setStatus(QStringLiteral("Envoi du SMS...."));
    const QString port =
        foundation::ReadAgendaIni(program().AgendaName, QStringLiteral("COM"), QStringLiteral("0"));
    // Unlike digitsText this keeps the "+", which a number may begin with: "06.12.34.56.78"
    // becomes "0612345678" and "+33 6 12 34 56 78" becomes "+33612345678".
    QString number = forms::textOf(txtBody(4));
    number.remove(QLatin1Char('.'));
    number.remove(QLatin1Char(' '));
    const QString first = foundation::ReadConfigValue(
        QStringLiteral("SMS"), QStringLiteral("First"),
        QStringLiteral(
            "Le secrétariat du Cabinet médical vous rappelle votre rendez-vous avec le"));
    const QString last =
        foundation::ReadConfigValue(QStringLiteral("SMS"), QStringLiteral("Last"), QString());
    const QDateTime start =
        DateFromString(forms::comboText(cmbStartDate), forms::comboText(cmbStartTime));
    const QString message = first + QLatin1Char('\r') + lblPraticien->text() + QLatin1Char('\r') +
                            reminders::reminderDateText(start) + QLatin1Char('\r') + last;
    // Cut after the conversion, so the limit counts converted bytes and not typed characters. The
    // closing text stands last and is lost first: of 170 bytes, the final 11 are dropped.
    const QByteArray gsm = reminders::ConvertToGSM(message).left(159);
    // Starts as the failure of the first stage; each stage that is reached replaces it, so the
    // status names the point where the send stopped.
    QString result = QStringLiteral("Port Com ") + port + QStringLiteral(" inaccessible");
    reminders::GsmModem& modem = reminders::modemOfWindow(main_);
    if (modem.msComConnect(port) > 0) {
        if (modem.InitMobile()) {
            // The number is tested first, so an invalid one never reaches the modem's send and is
            // reported as a failed send.
            const bool sent = reminders::isValidSmsNumber(number) && modem.SendSMS(number, gsm);
            result = sent ? QStringLiteral("Envoi du SMS : OK")
                          : QStringLiteral("Echec de l'envoi du SMS");
        } else {
            result = QStringLiteral("Echec d'accès au Mobile GSM");
        }
    }
    // Runs after a failed connection too. The modem belongs to the main window and outlives this
    // click, so the port must not stay held.
    modem.msComDisconnect();
    setSending(false);
    setStatus(result);
}

} // namespace cadrelle::appointments
