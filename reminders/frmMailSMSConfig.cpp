/*
 * Lets the user edit, test and save the settings for mail and SMS reminders, on one tab each.
 * design builds the controls, onLoad fills them from the stored settings, and Btn_Valider_Click
 * writes them back under the same sections and keys. The SMS tab also drives a GSM modem: each
 * command goes through probeCommand, and the modem's signals bring the reply back into answer_ and
 * the on-screen log. Status updates and modem or mail work may let other events run, so a busy
 * flag blocks a second action, a close is put off until the work ends, and methods test isLoaded()
 * again before touching controls.
 */
#include "reminders/frmMailSMSConfig.h"

#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/TabStrip.h"
#include "platform/text/VbColor.h"
#include "platform/ui/Ui.h"
#include "reminders/ModemAnswers.h"
#include "reminders/ReminderBatch.h"
#include "reminders/ReminderMail.h"
#include "reminders/modDeclaresSMS.h"
#include "reminders/modSMS.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <exception>

namespace cadrelle::reminders {

namespace {

using forms::TwipsRect;

const QString kTitle = QStringLiteral("Cadrelle");
// The two captions double as the connection state: cmdConnect_Click compares the button's caption
// with them to choose between connecting and disconnecting. Any other caption on that button, even
// one without the "&", makes the click do nothing.
const QString kConnect = QStringLiteral("&Connecter");
const QString kDisconnect = QStringLiteral("&Déconnecter");
// Section names for ReadConfigValue and WriteConfigValue. Changing one cuts the dialog off from
// the values already stored under it.
const QString kMails = QStringLiteral("Mails");
const QString kSms = QStringLiteral("SMS");

// A multi-line box shows "\n" line breaks; the settings keep CR LF.
QString storedText(const QWidget* box) {
    QString text = forms::textOf(box);
    // Single-line boxes are returned as they are. In a multi-line box "a\nb" becomes "a\r\nb";
    // this relies on the box holding no CR of its own, which would give "\r\r\n".
    if (qobject_cast<const QPlainTextEdit*>(box))
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void showStoredText(QWidget* box, QString text) {
    if (qobject_cast<QPlainTextEdit*>(box)) {
        // The pair has to go before the lone CR: "a\r\nb" becomes "a\nb" here, while the other
        // order would make it "a\n\nb" and add an empty line at each load and save.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    forms::setTextOf(box, text);
}

QLabel* caption(QWidget* parent, const QString& text, const TwipsRect& at) {
    return forms::addLabel(parent, {}, text, at);
}

} // namespace

// One probe or test at a time: the buttons but "&Annuler" are disabled for
// its length, and a close asked meanwhile happens at its end.
class frmMailSMSConfig::BusyScope {
  public:
    // Held as a local variable, so each early return of a handler ends the busy state too. The
    // destructor may unload the form through setBusy, so no control may be used once the scope has
    // ended. Copying is ruled out because the copy's destructor would end the busy state too
    // early.
    explicit BusyScope(frmMailSMSConfig& form) : form_(form) { form_.setBusy(true); }
    ~BusyScope() { form_.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    frmMailSMSConfig& form_;
};

// Fallback for the "From" key, used by onLoad when the settings hold no sender; it is stored once
// the user confirms the dialog.
QString defaultMailFrom() {
    return QStringLiteral("ne-pas-repondre@example.com");
}

QString defaultMailSubject() {
    return QStringLiteral("Rappel de votre Rendez-Vous");
}

// Written with CR LF, the form in which the settings keep multi-line text; showStoredText turns it
// into "\n" for the box. The leading break puts an empty line before the closing text.
QString defaultMailLast() {
    return QStringLiteral("\r\nMerci de prévenir le secrétariat au 01.02.03.04.05 en cas "
                          "d'empèchement.\r\n\r\nCabinet Médical Cadrelle\r\n1 rue de la "
                          "Santé\r\n75000 Paris");
}

// Suggestions for the drop-down of Combo1. onLoad does not select one, so without a stored server
// the field stays empty and the mail test refuses to start.
QStringList smtpServerNames() {
    return {QStringLiteral("smtp.orange.fr"),        QStringLiteral("smtp.wanadoo.fr"),
            QStringLiteral("smtp.free.fr"),          QStringLiteral("smtp.sfr.fr"),
            QStringLiteral("smtp.neuf.fr"),          QStringLiteral("smtp.club-internet.fr"),
            QStringLiteral("smtp.bbox.fr"),          QStringLiteral("smtp.bouygtel.fr"),
            QStringLiteral("smtp.laposte.net"),      QStringLiteral("smtp.numericable.fr"),
            QStringLiteral("smtp.aliceadsl.fr"),     QStringLiteral("smtp.nordnet.fr"),
            QStringLiteral("smtp.cegetel.net")};
}

// The services may be left partly empty: without today or portExists the form uses the system date
// and ComPortExists, and without highEdit or mailSender the mail test does nothing.
frmMailSMSConfig::frmMailSMSConfig(MailSmsConfigServices services, QObject* parent)
    : Form(QStringLiteral("frmMailSMSConfig"), Counting::Counted, parent),
      services_(std::move(services)) {
    modem_.setObjectName(QStringLiteral("MSComm1"));
    modem_.setTextTimeOut(2);
    modem_.setUpdatesLastReply(false);
    // The modem lives as long as this object, the list only while the form is loaded, hence the
    // test of List1 in both handlers.
    connect(&modem_, &GsmModem::commandSent, this, [this](const QByteArray& command) {
        if (List1)
            List1->addItem(QStringLiteral("Envoi de la commande: ") +
                           QString::fromLatin1(command));
    });
    connect(&modem_, &GsmModem::replyReceived, this, [this](const QString& reply) {
        // Stored before the test of List1, so that probeCommand still gets its answer when the
        // controls are gone. If several replies arrive for one command, the last one stays.
        answer_ = reply;
        if (!List1)
            return;
        List1->addItem(QStringLiteral("-Réponse :"));
        if (!reply.isEmpty())
            List1->addItem(QStringLiteral("--> ") + reply);
        txtOut->setPlainText(reply);
        List1->setFocus();
        List1->scrollToBottom();
    });
}

frmMailSMSConfig::~frmMailSMSConfig() {
    // Unloading has to happen here, while modem_ and the control pointers that onUnload works on
    // still exist; they are destroyed before the base class's destructor runs.
    if (isLoaded())
        unload(forms::UnloadMode::AppWindows, true);
}

void frmMailSMSConfig::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Rappels Mails et SMS..."));
    w.setCloseBox(false);
    // Positions are in twips, 1440 to the inch, so 9000 is 6.25 inches. The rows follow from each
    // other: the tabs end at 120 + 7020 = 7140, the status label runs from 7230 to 7830 and the
    // buttons start at 7920, which leaves 90 between rows. A change to one height moves the rows
    // below it.
    w.setClientSizeTwips(9000, 8580);

    SSTab1 = new forms::TabStrip(&w);
    forms::place(SSTab1, QStringLiteral("SSTab1"), {120, 120, 8760, 7020});
    designMailTab(SSTab1->addPage(QStringLiteral("Rappels par emails")));
    designSmsTab(SSTab1->addPage(QStringLiteral("Rappels par SMS")));

    // Two lines: the port's name after "...Connecté au port COM" may be a
    // long device path.
    lblStatus = forms::addLabel(&w, QStringLiteral("lblStatus"), {}, {120, 7230, 8760, 600},
                                Qt::AlignLeft | Qt::AlignTop);
    lblStatus->setWordWrap(true);
    Btn_Valider = forms::addKnobwell(&w, QStringLiteral("Btn_Valider"), QStringLiteral("&Valider"),
                                     {5940, 7920, 1380, 420});
    Btn_Annuler = forms::addKnobwell(&w, QStringLiteral("Btn_Annuler"), QStringLiteral("&Annuler"),
                                     {7500, 7920, 1380, 420});

    // The handlers can be attached only now, because designMailTab and designSmsTab create
    // Btn_Mail, cmdRefresh, cmdConnect and cmdSend.
    forms::onClick(Btn_Valider, this, [this] { Btn_Valider_Click(); });
    forms::onClick(Btn_Annuler, this, [this] { Btn_Annuler_Click(); });
    forms::onClick(Btn_Mail, this, [this] { Btn_Mail_Click(); });
    forms::onClick(cmdRefresh, this, [this] { cmdRefresh_Click(); });
    forms::onClick(cmdConnect, this, [this] { cmdConnect_Click(); });
    forms::onClick(cmdSend, this, [this] { cmdSend_Click(); });
    // Text2(0) is a single-line box and Text2(1) a multi-line one, with different textChanged
    // signals. The cast that does not fit gives null, so each box gets exactly one connection.
    for (int i : {0, 1}) {
        if (auto* line = qobject_cast<QLineEdit*>(Text2(i)))
            connect(line, &QLineEdit::textChanged, this, [this] { LongueurMessage(); });
        if (auto* box = qobject_cast<QPlainTextEdit*>(Text2(i)))
            connect(box, &QPlainTextEdit::textChanged, this, [this] { LongueurMessage(); });
    }
}

void frmMailSMSConfig::designMailTab(QWidget* page) {
    // The index is the field's fixed place in Text1, by which onLoad, Btn_Mail_Click and
    // Btn_Valider_Click find it: 0 sender, 1 subject, 2 opening phrase. The closing text (3) and
    // the test address (4) are added further down. The caption sits 30 twips lower than the box to
    // line up with its text.
    const auto line = [&](int index, const QString& label, double top) {
        caption(page, label, {120, top + 30, 2400, 255});
        Text1.add(index, forms::addTextBox(page, {}, {2640, top, 5880, 315}));
    };
    line(0, QStringLiteral("Adresse de l'expéditeur :"), 180);
    caption(page, QStringLiteral("Serveur SMTP :"), {120, 630, 2400, 255});
    Combo1 = forms::addComboBox(page, QStringLiteral("Combo1"), forms::ComboStyle::DropDownCombo,
                                {2640, 600, 5880, 315});
    for (const QString& server : smtpServerNames())
        forms::addItem(Combo1, server);
    line(1, QStringLiteral("Objet du mail :"), 1020);
    line(2, QStringLiteral("Phrase d'introduction :"), 1440);

    // Index 0 of lblPraticien and lblDate is the mail tab, index 1 the SMS tab. They are more than
    // a preview: the two tests send the text of these labels.
    lblPraticien.add(0, forms::addLabel(page, {}, {}, {2640, 1830, 5880, 330}, Qt::AlignCenter));
    lblPraticien(0)->setFont(forms::formFont(QStringLiteral("Arial"), 12, true));
    lblDate.add(0, forms::addLabel(page, {}, {}, {2640, 2160, 5880, 330}, Qt::AlignCenter));
    lblDate(0)->setFont(forms::formFont(QStringLiteral("Arial"), 12));

    caption(page, QStringLiteral("Texte de fin :"), {120, 2580, 2400, 255});
    Text1.add(3, forms::addMultiLineBox(page, {}, {2640, 2550, 5880, 1680}));
    QLabel* notice = forms::addLabel(page, QStringLiteral("lblNePasRepondre"), replyNotice(),
                                     {2640, 4290, 5880, 255}, Qt::AlignCenter);
    notice->setFont(forms::formFont(QStringLiteral("Arial"), 7, true, true));

    QGroupBox* test = forms::addFrame(page, QStringLiteral("Frame1"), QStringLiteral("Test"),
                                      {120, 4740, 8400, 1080});
    caption(test, QStringLiteral("Adresse de test :"), {120, 450, 2280, 255});
    Text1.add(4, forms::addTextBox(test, {}, {2520, 420, 3960, 315}));
    Btn_Mail = forms::addKnobwell(test, QStringLiteral("Btn_Mail"), QStringLiteral("&Test"),
                                  {6720, 390, 1440, 420});
}

void frmMailSMSConfig::designSmsTab(QWidget* page) {
    caption(page, QStringLiteral("Port COM :"), {120, 210, 960, 255});
    cmbPorts = forms::addComboBox(page, QStringLiteral("cmbPorts"), forms::ComboStyle::DropDownCombo,
                                  {1080, 180, 1560, 315});
    auto* refresh = new QPushButton(page);
    forms::place(refresh, QStringLiteral("cmdRefresh"), {2700, 150, 375, 375});
    refresh->setIcon(refresh->style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setToolTip(QStringLiteral("Rechercher à nouveau les ports COM"));
    cmdRefresh = refresh;
    cmdConnect = forms::addKnobwell(page, QStringLiteral("cmdConnect"), kConnect,
                                    {3120, 150, 1380, 375});

    List1 = new QListWidget(page);
    forms::place(List1, QStringLiteral("List1"), {120, 630, 4380, 1620});
    txtOut = forms::addMultiLineBox(page, QStringLiteral("txtOut"), {120, 2310, 4380, 780});
    txtOut->setReadOnly(true);

    // Makes one row, a fixed caption on the left and a wrapping value on the right, and returns
    // the value label for getMobileInfo to fill. The height must suit the longest expected answer,
    // as the next row has a fixed position.
    const auto modemLabel = [&](const char* name, const QString& text, double top, double height) {
        caption(page, text, {120, top, 2400, 255});
        QLabel* value = forms::addLabel(page, QString::fromLatin1(name), {},
                                        {2520, top, 1980, height}, Qt::AlignLeft | Qt::AlignTop);
        value->setWordWrap(true);
        return value;
    };
    // A modem that echoes its commands (as most do) puts the command's line
    // above what the cleaners keep: the answers of "ATI", "AT+IPR?" and
    // "AT+CSCS=?" take several lines.
    lblManufacturer = modemLabel("lblManufacturer", QStringLiteral("Fabricant : "), 3180, 255);
    lblDevType = modemLabel("lblDevType", QStringLiteral("Appareil connecté :"), 3480, 1440);
    lblProvider = modemLabel("lblProvider", QStringLiteral("Opérateur de téléphonie :"), 4980, 255);
    lblBauds = modemLabel("lblBauds", QStringLiteral("Vitesse du port :"), 5280, 510);
    lblProtocoles =
        modemLabel("lblProtocoles", QStringLiteral("Protocoles disponibles :"), 5850, 510);

    caption(page, QStringLiteral("Phrase d'introduction :"), {4680, 180, 3840, 255});
    Text2.add(0, forms::addTextBox(page, {}, {4680, 450, 3840, 315}));
    lblPraticien.add(1, forms::addLabel(page, {}, {}, {4680, 810, 3840, 255}));
    lblDate.add(1, forms::addLabel(page, {}, {}, {4680, 1080, 3840, 255}));
    caption(page, QStringLiteral("Texte de fin :"), {4680, 1380, 3840, 255});
    Text2.add(1, forms::addMultiLineBox(page, {}, {4680, 1650, 3840, 1200}));
    caption(page, QStringLiteral("Longueur du message :"), {4680, 2940, 2160, 255});
    Label6 = forms::addLabel(page, QStringLiteral("Label6"), QStringLiteral("0"),
                             {6840, 2940, 720, 255});
    QLabel* note = forms::addLabel(
        page, QStringLiteral("Label7"),
        QStringLiteral("La longueur du message ne doit pas dépasser 160 caractères !!!"),
        {4680, 3240, 3840, 480}, Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);

    Frame5 = forms::addFrame(page, QStringLiteral("Frame5"), QStringLiteral("Test ..."),
                             {4680, 3840, 3840, 1140});
    caption(Frame5, QStringLiteral("N° de téléphone :"), {120, 330, 1920, 255});
    Text3 = forms::addTextBox(Frame5, QStringLiteral("Text3"), {120, 630, 2280, 315});
    cmdSend = forms::addKnobwell(Frame5, QStringLiteral("cmdSend"), QStringLiteral("Test"),
                                 {2520, 600, 1200, 375});
    // The SMS test stays out of sight until cmdConnect_Click has reached a modem for which
    // GsmFlag() holds.
    Frame5->hide();
}

void frmMailSMSConfig::onLoad() {
    try {
        const QString praticien = foundation::ReadConfigValue(
            QStringLiteral("Praticien1"), QStringLiteral("Nom"),
            QStringLiteral("Docteur Xxxxxx YYYYYYYY"));
        const QDate today = services_.today ? services_.today() : QDate::currentDate();
        // A sample appointment in French whatever the system language is. "dd" keeps two digits,
        // so the first day of a month reads "01".
        const QString date =
            QStringLiteral("Le ") +
            QLocale(QLocale::French, QLocale::France).toString(today, QStringLiteral("dddd dd MMMM yyyy")) +
            QStringLiteral(" à 18h:15");
        for (int i : {0, 1}) {
            lblPraticien(i)->setText(praticien);
            lblDate(i)->setText(date);
        }

        using foundation::ReadConfigValue;
        showStoredText(Text1(0), ReadConfigValue(kMails, QStringLiteral("From"), defaultMailFrom()));
        forms::setComboText(Combo1, ReadConfigValue(kMails, QStringLiteral("SMTP"), {}));
        showStoredText(Text1(1),
                       ReadConfigValue(kMails, QStringLiteral("Subject"), defaultMailSubject()));
        showStoredText(Text1(2), ReadConfigValue(kMails, QStringLiteral("First"), defaultSmsFirst()));
        showStoredText(Text1(3), ReadConfigValue(kMails, QStringLiteral("Last"), defaultMailLast()));
        showStoredText(Text1(4), ReadConfigValue(kMails, QStringLiteral("MailTest"), {}));

        // Must come before the stored port is shown: the search empties the combo box and selects
        // the first port found, which would overwrite the stored choice.
        cmdRefresh_Click();
        forms::setComboText(cmbPorts,
                            foundation::ReadAgendaIni(foundation::program().AgendaName,
                                                      QStringLiteral("COM"), {}));
        showStoredText(Text2(0), ReadConfigValue(kSms, QStringLiteral("First"), defaultSmsFirst()));
        showStoredText(Text2(1), ReadConfigValue(kSms, QStringLiteral("Last"), {}));
        Text3->setText(ReadConfigValue(kSms, QStringLiteral("SMSTest"), {}));
        // With no stored port the line above has blanked the selection made by the search, so the
        // first port found is selected again. A stored port stays even if the search did not find
        // it.
        if (portText().isEmpty() && forms::listCount(cmbPorts) > 0)
            forms::setListIndex(cmbPorts, 0);
    } catch (const std::exception& e) {
        ui::Ui::instance().msgBox(QStringLiteral("Les réglages des rappels ne peuvent pas être "
                                                 "lus : ") +
                                      QString::fromUtf8(e.what()),
                                  ui::vbCritical, kTitle);
        // After the unload the control pointers are null, so the return keeps the code below from
        // using them.
        unload(forms::UnloadMode::FromCode, true);
        return;
    }
    // Counts once in any case; if both boxes stayed empty, there may have been no textChanged
    // signal to do it, and the two labels still count.
    LongueurMessage();
    SSTab1->setTab(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QWidget* w = window();
        // Centres on the part of the screen that taskbars leave free. For a free area of 1920 by
        // 1040 with its corner at 0,0, the centre is (959, 519), and a window of 600 by 572 goes
        // to (659, 233).
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

void frmMailSMSConfig::onQueryUnload(bool& cancel, forms::UnloadMode) {
    // A running probe or test still has this object's methods on the call stack, so the close is
    // refused but remembered; setBusy(false) carries it out.
    if (busy_) {
        closeRequested_ = true;
        cancel = true;
    }
}

void frmMailSMSConfig::onUnload() {
    // The port is closed first, while the controls still exist for anything the modem may signal.
    // The pointers are then cleared, since the handlers and isolated tests such as "if (List1)"
    // take null to mean that the form is gone.
    modem_.msComDisconnect();
    SSTab1 = nullptr;
    Text1.clear();
    Text2.clear();
    lblPraticien.clear();
    lblDate.clear();
    Combo1 = cmbPorts = nullptr;
    Text3 = nullptr;
    cmdRefresh = cmdConnect = cmdSend = Btn_Mail = Btn_Valider = Btn_Annuler = nullptr;
    List1 = nullptr;
    txtOut = nullptr;
    lblManufacturer = lblDevType = lblProvider = lblBauds = lblProtocoles = lblStatus = Label6 =
        nullptr;
    Frame5 = nullptr;
}

void frmMailSMSConfig::setBusy(bool busy) {
    busy_ = busy;
    if (isLoaded()) {
        // Btn_Annuler is left out on purpose of the logic: its click during a probe is what sets
        // closeRequested_.
        for (QWidget* control : {cmdConnect, cmdRefresh, cmdSend, Btn_Mail, Btn_Valider})
            forms::setEnabled(control, !busy);
    }
    // busy_ is already false at this point; otherwise onQueryUnload would cancel this unload and
    // ask for the close again. The request is cleared first so that it cannot close the form a
    // second time after a later load.
    if (!busy && closeRequested_) {
        closeRequested_ = false;
        unload();
    }
}

// Trimmed because the combo box accepts typed text; an unloaded form gives an empty text.
QString frmMailSMSConfig::portText() const {
    return cmbPorts ? forms::comboText(cmbPorts).trimmed() : QString();
}

void frmMailSMSConfig::setStatus(const QString& text) {
    if (lblStatus)
        lblStatus->setText(text);
    // Lets the new text be painted before the caller goes on with blocking work. It also runs
    // waiting clicks and close requests, so callers must expect the form's state to have changed
    // afterwards.
    ui::Ui::instance().processEvents();
}

void frmMailSMSConfig::LongueurMessage() {
    if (!Label6 || !Text2(0) || !Text2(1))
        return;
    // The parts are counted as shown: a line break in the closing text counts as one character,
    // and the CRs that cmdSend_Click puts between the four parts are not included. With 30 + 25 +
    // 40 + 55 = 150 the number stays black; one more character turns it bold and red.
    const qsizetype length = forms::textOf(Text2(0)).size() + forms::textOf(Text2(1)).size() +
                             lblPraticien(1)->text().size() + lblDate(1)->text().size();
    Label6->setText(QString::number(length));
    const bool tooLong = length > 150;
    QFont font = Label6->font();
    font.setBold(tooLong);
    Label6->setFont(font);
    forms::setForeColor(Label6, tooLong ? text::vbRgb(192, 0, 0) : text::vbRgb(0, 0, 0));
}

void frmMailSMSConfig::cmdRefresh_Click() {
    if (busy_ || !isLoaded())
        return;
    setStatus(QStringLiteral("Recherche des ports Com..."));
    forms::clearList(cmbPorts);
    // The box is editable, so its text is reset separately from the list entries.
    forms::setComboText(cmbPorts, {});
    setStatus(QStringLiteral("Rechercher des Ports Com Disponibles..."));
    for (int n = 1; n <= 16; ++n) {
        const bool exists = services_.portExists ? services_.portExists(n) : ComPortExists(n);
        // Once the form is unloaded, the remaining numbers pass without touching a control.
        // Entries are bare numbers such as "3", which is also the form in which cmdConnect_Click
        // hands a selected port to the modem.
        if (!exists || !isLoaded())
            continue;
        forms::addItem(cmbPorts, QString::number(n));
        setStatus(QStringLiteral("Com %1 trouvé").arg(n));
    }
    if (!isLoaded())
        return;
    if (forms::listCount(cmbPorts) > 0)
        forms::setListIndex(cmbPorts, 0);
    setStatus(QString::number(forms::listCount(cmbPorts)) +
              QStringLiteral(" Port(s) COM trouvé(s)"));
}

void frmMailSMSConfig::connectionFailed(const QString& description) {
    ui::Ui& u = ui::Ui::instance();
    u.msgBox(QStringLiteral("Désolé, connexion impossible. Vérifiez la configuration des ports et "
                            "vos connections avec le Modem GSM.\r\n") +
                 description,
             ui::vbOKOnly, kTitle);
    u.setBusyCursor(false);
    // The caller passes the modem's error text as a finished string, so disconnecting here cannot
    // change the description shown above.
    modem_.msComDisconnect();
    if (!isLoaded())
        return;
    forms::setCaption(cmdConnect, kConnect);
    List1->clear();
}

void frmMailSMSConfig::disconnectModem() {
    // Stands outside the isLoaded() test so that the port is released even when the form is
    // already gone. Serves both the user's click and getMobileInfo when no modem answers.
    modem_.msComDisconnect();
    if (isLoaded()) {
        forms::setCaption(cmdConnect, kConnect);
        List1->clear();
        txtOut->clear();
        for (QLabel* label : {lblManufacturer, lblDevType, lblProvider, lblBauds, lblProtocoles})
            label->clear();
        setStatus(QStringLiteral("Déconnecté du Port COM") + portText());
    }
    ui::Ui::instance().setBusyCursor(false);
}

void frmMailSMSConfig::cmdConnect_Click() {
    if (busy_ || !isLoaded())
        return;
    Frame5->hide();
    const QString state = forms::caption(cmdConnect);
    if (state == kDisconnect) {
        disconnectModem();
        return;
    }
    if (state != kConnect)
        return;
    const QString port = portText();
    if (port.isEmpty()) {
        ui::Ui::instance().msgBox(QStringLiteral("Veuillez sélectionner un port valide..."),
                                  ui::vbOKOnly, kTitle);
        cmbPorts->setFocus();
        return;
    }
    BusyScope busy(*this);
    // The caption changes before the attempt, so connectionFailed and disconnectModem have to set
    // it back on failure. The button itself is disabled by the busy scope until this method
    // returns.
    forms::setCaption(cmdConnect, kDisconnect);
    setStatus(QStringLiteral("Connecxion en cours..."));
    if (modem_.msComConnect(port) <= 0) {
        connectionFailed(modem_.MSComm1().ErrorText());
        return;
    }
    setStatus(QStringLiteral("Connecté au Port: ") + port);
    setStatus(QStringLiteral("Récupération du statut...."));
    // A false result needs no message here: either getMobileInfo has reported the missing modem
    // and disconnected, or the form was unloaded.
    if (!getMobileInfo() || !isLoaded())
        return;
    setStatus(QStringLiteral("...Connecté au port COM") + port +
              (GsmFlag() ? QStringLiteral(" : Le modem possède la fonction GSM-SMS.")
                         : QStringLiteral(" : Le modem ne possède PAS la fonction GSM-SMS.")));
    Frame5->setVisible(GsmFlag());
    ui::Ui::instance().setBusyCursor(false);
}

// Sends one command and hands back its reply. Returns true only if the modem accepted the command
// and the form is still loaded, so false has two meanings, and callers about to use controls test
// isLoaded() separately. If the form is unloaded at the start, answer keeps its earlier value.
bool frmMailSMSConfig::probeCommand(const QByteArray& command, QString& answer) {
    if (!isLoaded())
        return false;
    txtOut->clear();
    // answer_ is filled by the replyReceived handler while sendIt runs. Without clearing it, a
    // command with no reply would return the reply of the one before.
    answer_.clear();
    const bool ok = modem_.sendIt(command, QStringLiteral("OK"), QStringLiteral("ERROR"), 2);
    answer = answer_;
    return ok && isLoaded();
}

bool frmMailSMSConfig::getMobileInfo() {
    QString answer;
    // The bare "AT" decides whether a modem is there at all. It is the one command whose refusal
    // ends the whole inquiry; a later refusal leaves a label empty or is passed over.
    if (!probeCommand("AT", answer)) {
        ui::Ui::instance().msgBox(QStringLiteral("Pas de Modem GSM trouvé"), ui::vbOKOnly, kTitle);
        disconnectModem();
        if (isLoaded())
            Frame5->hide();
        return false;
    }
    // The result is kept before isLoaded() is tested, to tell a refused command, which empties the
    // label, from an unloaded form, whose labels no longer exist.
    const bool devType = probeCommand("ATI", answer);
    if (!isLoaded())
        return false;
    lblDevType->setText(devType ? getDevType(answer) : QString());
    const bool maker = probeCommand("AT+CGMI", answer);
    if (!isLoaded())
        return false;
    lblManufacturer->setText(maker ? getManufacturer(answer) : QString());
    const bool provider = probeCommand("AT+COPS?", answer);
    if (!isLoaded())
        return false;
    lblProvider->setText(provider ? GetOperator(answer) : QString());
    probeCommand("AT+COPN=?", answer);
    probeCommand("AT+IPR?", answer);
    if (!isLoaded())
        return false;
    lblBauds->setText(GetBauds(answer));
    // These replies reach the user through the log alone, as answer is overwritten each time.
    // AT+CSMP is read before and after it is set, so the log shows both states.
    for (const char* command :
         {"AT+CSCA?", "AT+CSDH?", "AT+CSMP?", "AT+CSMP=17,167,0,16", "AT+CSMP?"})
        probeCommand(command, answer);
    probeCommand("AT+CSCS=?", answer);
    if (!isLoaded())
        return false;
    lblProtocoles->setText(GetProtocles(answer));
    // Selects the modem's GSM character set, after AT+CSCS=? has listed those on offer.
    // cmdSend_Click does not repeat this and sends text that went through ConvertToGSM, so it
    // counts on this step of the connection.
    probeCommand("AT+CSCS=\"GSM\"", answer);
    return isLoaded();
}

void frmMailSMSConfig::cmdSend_Click() {
    if (busy_ || !isLoaded())
        return;
    BusyScope busy(*this);
    setStatus(QStringLiteral("Envoi du Message... "));
    const QChar cr(u'\r');
    // The parts are joined by CR in the order of the tab. storedText gives the breaks inside the
    // closing text as CR LF, while the other three parts are single lines.
    const QByteArray text = ConvertToGSM(forms::textOf(Text2(0)) + cr + lblPraticien(1)->text() +
                                         cr + lblDate(1)->text() + cr + storedText(Text2(1)));
    QString answer;
    // Puts the modem in text mode for messages, which has to happen before SendSMS; if it is
    // refused, nothing is sent.
    if (!probeCommand("AT+CMGF=1", answer)) {
        setStatus(QStringLiteral("Une erreur s'est produite lors de la configuration du Modem..."));
        return;
    }
    const QString number = Text3->text();
    setStatus(QStringLiteral("Envoi en cours au ") + number + QStringLiteral("..."));
    QString why;
    bool sent = false;
    // The number is checked before the modem is asked to send. why is set in both branches but
    // shown only when sent is false, so a refused number and a refused message give different
    // explanations.
    if (!isValidSmsNumber(number)) {
        why = QStringLiteral(" Le numéro doit s'écrire en chiffres, précédés ou non de « + ».");
    } else {
        sent = modem_.SendSMS(number, text);
        why = QStringLiteral(" Le modem n'a pas accepté le message.");
    }
    if (!isLoaded())
        return;
    if (sent) {
        setStatus(QStringLiteral("Envoi effectué."));
        return;
    }
    const QString failed = QStringLiteral("Une erreur s'est produite lors de l'envoi du message...");
    setStatus(failed);
    ui::Ui::instance().msgBox(failed + why, ui::vbOKOnly, kTitle);
}

void frmMailSMSConfig::Btn_Mail_Click() {
    if (busy_ || !isLoaded())
        return;
    ui::Ui& u = ui::Ui::instance();
    const QString to = forms::textOf(Text1(4));
    // Only a coarse check: an address without "@" is refused with a beep and the focus goes back
    // to the field, while "a@" would pass.
    if (to.isEmpty() || !to.contains(QLatin1Char('@'))) {
        u.beep();
        Text1(4)->setFocus();
        return;
    }
    const QString server = forms::comboText(Combo1);
    if (server.isEmpty()) {
        u.beep();
        Combo1->setFocus();
        return;
    }
    if (!services_.highEdit || !services_.mailSender)
        return;
    // Starts after the checks, so a refused input does not disable the buttons. It lasts until the
    // result message is closed, and a close requested during the sending happens then.
    BusyScope busy(*this);
    const mail::MailResult result = SendMailReminder(
        *services_.highEdit, *services_.mailSender, forms::textOf(Text1(0)), to, server,
        forms::textOf(Text1(1)), forms::textOf(Text1(2)), storedText(Text1(3)),
        lblDate(0)->text(), lblPraticien(0)->text());
    if (result.sent)
        u.msgBox(QStringLiteral("L'envoi s'est correctement déroulé. Veuillez consulter votre "
                                "boite mail pour vérification."),
                 ui::vbQuestion, QStringLiteral("Test"));
    else
        u.msgBox(QStringLiteral("L'envoi ne s'est pas correctement déroulé. Veuillez vérifier vos "
                                "paramètres."),
                 ui::vbExclamation, QStringLiteral("Test"));
}

void frmMailSMSConfig::Btn_Valider_Click() {
    if (busy_ || !isLoaded())
        return;
    // Values are written one after the other, and nothing here takes back those written before an
    // exception. The form then stays open with its input, so the user can confirm again. Sections
    // and keys must match those read in onLoad.
    try {
        using foundation::WriteConfigValue;
        WriteConfigValue(kMails, QStringLiteral("From"), storedText(Text1(0)));
        WriteConfigValue(kMails, QStringLiteral("SMTP"), forms::comboText(Combo1));
        WriteConfigValue(kMails, QStringLiteral("Subject"), storedText(Text1(1)));
        WriteConfigValue(kMails, QStringLiteral("First"), storedText(Text1(2)));
        WriteConfigValue(kMails, QStringLiteral("Last"), storedText(Text1(3)));
        WriteConfigValue(kMails, QStringLiteral("MailTest"), storedText(Text1(4)));
        foundation::WriteAgendaIni(foundation::program().AgendaName, QStringLiteral("COM"),
                                   forms::comboText(cmbPorts));
        WriteConfigValue(kSms, QStringLiteral("First"), storedText(Text2(0)));
        WriteConfigValue(kSms, QStringLiteral("Last"), storedText(Text2(1)));
        WriteConfigValue(kSms, QStringLiteral("SMSTest"), Text3->text());
    } catch (const std::exception& e) {
        ui::Ui::instance().msgBox(QStringLiteral("Les réglages n'ont pas pu être enregistrés : ") +
                                      QString::fromUtf8(e.what()),
                                  ui::vbExclamation, kTitle);
        return;
    }
    unload();
}

void frmMailSMSConfig::Btn_Annuler_Click() {
    if (busy_) {
        closeRequested_ = true; // when the probe or test is over
        return;
    }
    unload();
}

} // namespace cadrelle::reminders
