#pragma once
// frmMailSMSConfig, "Rappels Mails et SMS...": the practice's settings of
// the reminder e-mails and SMS, with a test mail, a probe of the GSM modem
// and a test SMS. Modal, counted among the open modal dialogs, fixed size,
// without a close box.
//
// Tab "Rappels par emails": sender Text1(0), SMTP server Combo1 (13 servers
// offered, any name typed), subject Text1(1), opening sentence Text1(2),
// closing text Text1(3), test address Text1(4) and Btn_Mail "&Test".
// Tab "Rappels par SMS": the port cmbPorts (the ports found, or a number or
// device path typed; stored as typed), cmdRefresh, cmdConnect
// "&Connecter"/"&Déconnecter" (the probe), the log List1 and last answer
// txtOut, the modem labels lblManufacturer, lblDevType, lblProvider,
// lblBauds, lblProtocoles, the SMS texts Text2(0) and Text2(1) with the
// counter Label6, and Frame5 "Test ..." with Text3 and cmdSend "Test".
// "&Valider" (Btn_Valider) writes every setting and closes; "&Annuler"
// (Btn_Annuler) closes without writing.
//
// Settings: Ini [Mails] From, SMTP, Subject, First, Last, MailTest; [SMS]
// First, Last, SMSTest; Agenda.ini [agenda] COM. Missing values read as
// their defaults (below). Multi-line texts are stored with CR LF line
// breaks.
//
// Decisions of this implementation:
// - the no-reply sender of the "From" default is ne-pas-repondre@example.com
//   (a name reserved for examples: the practice puts its own); the closing
//   text's sample address is "1 rue de la Santé" / "75000 Paris";
// - the form's modem dialogue is its own GsmModem (MSComm1()): it logs each
//   command and answer, waits 2 units for a test SMS's text and leaves
//   LastReply alone;
// - one probe or test at a time: while one runs every button but
//   "&Annuler" is disabled and a click that reaches a handler anyway is
//   refused; "&Annuler" and closing the form are deferred to its end;
// - a test SMS to a number that is not "+" and digits is refused before the
//   modem hears of it, and says why;
// - a setting that cannot be written leaves the form open and says why.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "reminders/modSMSGsmModem.h"

#include <QDate>
#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace cadrelle::mail {
class SmtpSender;
}
namespace cadrelle::richtext {
class HighEdit;
}
namespace cadrelle::forms {
class TabStrip;
}

namespace cadrelle::reminders {

struct MailSmsConfigServices {
    // The main window's text control and mail sender (the test mail).
    richtext::HighEdit* highEdit = nullptr;
    mail::SmtpSender* mailSender = nullptr;
    // Today (the date of the previews); the wall clock's when empty.
    std::function<QDate()> today;
    // Whether serial port n exists (ComPortExists when empty).
    std::function<bool(int port)> portExists;
};

class frmMailSMSConfig : public forms::Form {
    Q_OBJECT
  public:
    explicit frmMailSMSConfig(MailSmsConfigServices services, QObject* parent = nullptr);
    ~frmMailSMSConfig() override;

    // The form's own serial-port control and modem dialogue.
    GsmModem& MSComm1() { return modem_; }

    // Shows the status line and lets window messages run.
    void setStatus(const QString& text);
    // Recomputes the SMS counter Label6.
    void LongueurMessage();
    // The probe of the modem on the open port; false when no modem answered
    // "AT" (the form is then disconnected).
    bool getMobileInfo();

    // Handlers (the same as clicking the buttons).
    void cmdRefresh_Click();
    void cmdConnect_Click();
    void cmdSend_Click();
    void Btn_Mail_Click();
    void Btn_Valider_Click();
    void Btn_Annuler_Click();

    // True while a probe, a test mail or a test SMS runs.
    bool isBusy() const { return busy_; }

    // Controls while loaded (objectName as named in the header comment).
    forms::TabStrip* SSTab1 = nullptr;
    forms::ControlArray<QWidget> Text1{QStringLiteral("Text1")};
    forms::ControlArray<QWidget> Text2{QStringLiteral("Text2")};
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text3 = nullptr;
    QComboBox* cmbPorts = nullptr;
    QWidget* cmdRefresh = nullptr;
    QWidget* cmdConnect = nullptr;
    QWidget* cmdSend = nullptr;
    QWidget* Btn_Mail = nullptr;
    QWidget* Btn_Valider = nullptr;
    QWidget* Btn_Annuler = nullptr;
    QListWidget* List1 = nullptr;
    QPlainTextEdit* txtOut = nullptr;
    QLabel* lblManufacturer = nullptr;
    QLabel* lblDevType = nullptr;
    QLabel* lblProvider = nullptr;
    QLabel* lblBauds = nullptr;
    QLabel* lblProtocoles = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* Label6 = nullptr;
    forms::ControlArray<QLabel> lblPraticien{QStringLiteral("lblPraticien")};
    forms::ControlArray<QLabel> lblDate{QStringLiteral("lblDate")};
    QGroupBox* Frame5 = nullptr;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
    void onUnload() override;

  private:
    class BusyScope;
    void designMailTab(QWidget* page);
    void designSmsTab(QWidget* page);
    void setBusy(bool busy);
    void disconnectModem();
    bool probeCommand(const QByteArray& command, QString& answer);
    void connectionFailed(const QString& description);
    QString portText() const;

    MailSmsConfigServices services_;
    GsmModem modem_;
    QString answer_;
    bool busy_ = false;
    bool closeRequested_ = false;
};

// The defaults of the settings that the form edits.
QString defaultMailFrom();
QString defaultMailSubject();
QString defaultMailLast();
// The SMTP servers that Combo1 offers.
QStringList smtpServerNames();

} // namespace cadrelle::reminders
