/*
 * Builds the login window and runs the download chain as a series of answers. The connect button
 * fills the shared connection values and sends the first command; each finished response then
 * reaches handleAnswer, which picks the next command from the status text, so no step counter
 * exists. All steps share the one request object Req, made in onLoad and dropped in onUnload.
 * busyLook and idleLook change busy_ together with the controls, and failures pass through fail,
 * which ends in the idle look.
 */
#include "frmInit.h"

#include "ClientControls.h"
#include "ClientFolder.h"
#include "ModZip.h"
#include "ServerProtocol.h"
#include "modCryptVennic.h"

#include "foundation/IniFiles.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/http/HttpRequest.h"
#include "platform/text/VbColor.h"
#include "platform/ui/Ui.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

#include <exception>

namespace cadrelle::webclient {

namespace {

const QString kTitle = QStringLiteral("Cadrelle");
const QString kUser = QStringLiteral("User");
// "¤", the password character of the password box.
constexpr char16_t kPasswordChar = 0x00A4;

void setPasswordHidden(QLineEdit* box, bool hidden) {
    box->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace

frmInit::frmInit(QObject* parent) : Form(QStringLiteral("frmInit"), Counting::NotCounted, parent) {}

frmInit::~frmInit() {
    // Unloading happens here because virtual calls made later, from the base destructor, would no
    // longer reach this class's overrides.
    if (isLoaded())
        unload(forms::UnloadMode::AppWindows, true);
}

void frmInit::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Client Agenda Serveur"));
    w.setCloseBox(false);
    w.setWindowFlags((w.windowFlags() | Qt::MSWindowsFixedSizeDialogHint) &
                     ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    w.setClientSizeTwips(7560, 7050);
    // A window manager may close the form all the same: see eventFilter().
    w.installEventFilter(this);

    Frame3D1 = addBackPanel(&w);

    const QFont font = forms::formFont(QStringLiteral("Arial"), 9.75);
    const QStringList labels = {QStringLiteral("Serveur :"), QStringLiteral("Port :"),
                                QStringLiteral("Identifiant :"), QStringLiteral("Mot de passe :")};
    // Rows lie 660 twips apart, so the password row (i = 3) is at 900 + 3 * 660 = 2880. Its box is
    // 3480 wide instead of 3960 and ends at 2400 + 3480 = 5880, which leaves room for the eye icon
    // at 5970.
    for (int i = 0; i < 4; ++i) {
        const double top = 900 + i * 660;
        QLabel* label = forms::addLabel(Frame3D1, QStringLiteral("Label1(%1)").arg(i), labels[i],
                                        {600, top, 1680, 375}, Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(font);
        QLineEdit* box = Text1.add(
            i, forms::addTextBox(Frame3D1, {}, {2400, top, i == 3 ? 3480.0 : 3960.0, 375}));
        box->setFont(font);
    }
    // The style sheet wants the character as a decimal code: 0x00A4 is written as 164.
    Text1(3)->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(int(kPasswordChar)));
    setPasswordHidden(Text1(3), true);

    AlphaImgCtl2 = new AlphaImage(AlphaImage::Picture::Eye, Frame3D1);
    // The 22 is about half of 375 - 330, which centres the icon on the height of the password box.
    forms::place(AlphaImgCtl2, QStringLiteral("AlphaImgCtl2"), {5970, 2880 + 22, 330, 330});
    AlphaImgCtl2->setToolTip(QStringLiteral("Afficher ou masquer le mot de passe"));

    btn_Connect = forms::addKnobwell(Frame3D1, QStringLiteral("btn_Connect"),
                                     QStringLiteral("Connexion au serveur d'Agenda"),
                                     {1080, 3720, 5400, 555});
    forms::setDefaultButton(btn_Connect);
    btnQuit.add(
        0, forms::addKnobwell(Frame3D1, {}, QStringLiteral("Quitter"), {2880, 6330, 1800, 435}));

    AlphaImgCtl1 = addAnimation(Frame3D1);
    AlphaImgCtl1->hide();
    // Left 9000 lies beyond the form's width of 7560, so the banner exists but cannot be seen
    // until busyLook moves it.
    Frame3D2 = addBanner(Frame3D1, 9000, 4200);
    // The banner was added after the button and would lie above it once moved into view.
    btnQuit(0)->raise();

    forms::onClick(btn_Connect, this, [this] { btn_Connect_Click(); });
    forms::onClick(btnQuit(0), this, [this] { btnQuit_Click(); });
    connect(AlphaImgCtl2, &AlphaImage::click, this, [this] { AlphaImgCtl2_Click(); });
}

bool frmInit::eventFilter(QObject* watched, QEvent* event) {
    // The form unloads without any close event: one that reaches its window
    // comes from the window system, and means "Quitter".
    if (event->type() == QEvent::Close && isLoaded() && watched == window()) {
        // Both halves are needed: ignore() tells Qt not to close the window, and returning true
        // keeps the event from the window's own handler, which could accept it again.
        event->ignore();
        btnQuit_Click();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void frmInit::onLoad() {
    Req = newRequest(
        window(), this, [this] { Req_OnResponseFinished(); },
        [this](int n, const QString& d) { Req_OnError(n, d); });
    AlphaImgCtl1->setAnimationMode(1);
    const QString ini = configIniPath();
    Text1(0)->setText(foundation::ReadIniValue(kUser, QStringLiteral("Server"),
                                               QStringLiteral("localhost"), ini));
    Text1(1)->setText(
        foundation::ReadIniValue(kUser, QStringLiteral("Port"), QStringLiteral("32880"), ini));
    Text1(2)->setText(foundation::ReadIniValue(kUser, QStringLiteral("ID"), QString(), ini));
    busy_ = false;
}

void frmInit::onActivate() {
    if (busy_)
        return;
    // Without a saved ID the user starts at the server box; with one, only the password is left to
    // type.
    QLineEdit* box = Text1(2)->text().isEmpty() ? Text1(0) : Text1(3);
    box->setFocus();
}

void frmInit::onUnload() {
    // The abort comes first, while the pointer is still set; nothing here deletes the object.
    if (Req)
        Req->abort();
    Req = nullptr;
    busy_ = false;
}

void frmInit::AlphaImgCtl2_Click() {
    // The echo mode is the only record of the state. hidden is its value before the click: when
    // true, the text becomes readable and the eye is drawn uncrossed.
    const bool hidden = Text1(3)->echoMode() == QLineEdit::Password;
    setPasswordHidden(Text1(3), !hidden);
    AlphaImgCtl2->setCrossed(!hidden);
}

void frmInit::idleLook() {
    // Cleared before the test, so that the flag falls even when the form is no longer loaded and
    // its controls must not be touched.
    busy_ = false;
    if (!isLoaded())
        return;
    btn_Connect->show();
    Frame3D2->setLeftTwips(9000);
    AlphaImgCtl1->hide();
}

void frmInit::busyLook(const QString& banner) {
    busy_ = true;
    btn_Connect->hide();
    Frame3D2->setLeftTwips(90);
    setFrameCaption(Frame3D2, banner);
    AlphaImgCtl1->show();
    // Each raise() puts its widget above the earlier ones, which gives, from back to front, the
    // animation, the banner and "Quitter".
    AlphaImgCtl1->raise();
    Frame3D2->raise();
    btnQuit(0)->raise();
}

void frmInit::btn_Connect_Click() {
    // A second click during a chain would start another command on the same Req.
    if (busy_)
        return;
    const QString server = Text1(0)->text();
    const QString port = Text1(1)->text();
    const QString why = checkServerAddress(server, port);
    if (!why.isEmpty()) {
        // The focus then goes to the box to correct: the server if it is blank after trimming,
        // otherwise the port.
        ui::Ui::instance().msgBox(why, ui::vbExclamation, kTitle);
        (server.trimmed().isEmpty() ? Text1(0) : Text1(1))->setFocus();
        return;
    }
    // Encryption comes before any change of state: when the key is missing, the form is still
    // idle, Config.ini is untouched and no request has left.
    QString password;
    try {
        password = EncryptForServer(Text1(3)->text());
    } catch (const MissingKey& e) {
        ui::Ui::instance().msgBox(e.message(), ui::vbCritical, kTitle);
        return;
    }
    busyLook(QStringLiteral("Connexion au Serveur..."));
    // Saved before the server has answered, so the values are offered again even after a refused
    // login.
    const QString ini = configIniPath();
    foundation::WriteIniValue(kUser, QStringLiteral("Server"), server, ini);
    foundation::WriteIniValue(kUser, QStringLiteral("Port"), port, ini);
    foundation::WriteIniValue(kUser, QStringLiteral("ID"), Text1(2)->text(), ini);
    // sendCommand receives only the request and the command's name, so the address and credentials
    // must be in the shared values first. c is a reference: the assignments change those values
    // directly.
    ConnectionValues& c = connection();
    c.UserID = Text1(2)->text();
    c.EncryptedPassword = password;
    c.ServerPort = port;
    c.ServerName = server;
    sendCommand(*Req, QStringLiteral("Init"));
}

void frmInit::btnQuit_Click() {
    unload();
}

void frmInit::request(const QString& banner, const QString& command) {
    // Req is null once the form is unloaded, so this test also guards the dereference below.
    if (!isLoaded())
        return;
    busyLook(banner);
    sendCommand(*Req, command);
}

void frmInit::Config() {
    request(QStringLiteral("Téléchargement de la configuration..."), QStringLiteral("config"));
}

void frmInit::Events() {
    request(QStringLiteral("Téléchargement de l'agenda"), QStringLiteral("events"));
}

void frmInit::Patients() {
    request(QStringLiteral("Téléchargement des données patients"), QStringLiteral("Patients"));
}

void frmInit::fail(const QString& message, int icon) {
    // busy_ stays true while the box is open, so btn_Connect_Click refuses a new chain until the
    // message is closed.
    ui::Ui::instance().msgBox(message, icon, kTitle);
    idleLook();
}

bool frmInit::storeArchive(const QString& archiveName, const QString& database) {
    // An empty text means success. Otherwise fail has already shown the reason and restored the
    // idle look, and the caller only has to stop.
    const QString why = StoreArchiveAnswer(archiveName, Req->responseBody(), database);
    if (why.isEmpty())
        return true;
    fail(why, ui::vbExclamation);
    return false;
}

void frmInit::Req_OnResponseFinished() {
    // Exceptions must not travel from a callback into Qt's event loop, which does not support
    // them.
    try {
        handleAnswer();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Erreur : ") + QString::fromUtf8(e.what()), ui::vbCritical);
    }
}

void frmInit::handleAnswer() {
    if (Req->status() != 200) {
        fail(serverAnswerMessage(Req->status(), Req->responseText()), ui::vbExclamation);
        return;
    }
    const QString status = Req->statusText();
    if (status == StatusText::InitOk) {
        Config();
    } else if (status == StatusText::ConfigOk) {
        if (storeArchive(QStringLiteral("Config.zip"), QStringLiteral("Config.mdb")))
            Events();
    } else if (status == StatusText::EventsOk) {
        if (!storeArchive(QStringLiteral("Events.zip"), QStringLiteral("Events.mdb")))
            return;
        // The chain is over before the opener runs, so isBusy() is already false while the
        // calendar window opens. With no opener set, the result counts as not shown and the form
        // goes idle instead of unloading.
        busy_ = false;
        const bool shown = openCalendar_ ? openCalendar_() : false;
        if (shown)
            unload();
        else
            idleLook();
    } else if (status == StatusText::PatientsOk) {
        if (storeArchive(QStringLiteral("Patients.zip"), QStringLiteral("Patients.mdb")))
            Events();
    } else if (isRecordsetAnswer(status)) {
        // An empty text again means success; the form goes idle in both cases, because no further
        // command follows.
        const QString why = ReplaceAppointmentsFromAnswer(Req->responseBody());
        if (!why.isEmpty())
            ui::Ui::instance().msgBox(why, ui::vbExclamation, kTitle);
        idleLook();
    } else {
        fail(unexpectedAnswerMessage(status), ui::vbExclamation);
    }
}

void frmInit::Req_OnError(int ErrorNumber, const QString& ErrorDescription) {
    fail(QStringLiteral("Erreur WinHTTP :") + QString::number(ErrorNumber) +
             QStringLiteral("\r\n\r\n") + ErrorDescription,
         ui::vbCritical);
}

} // namespace cadrelle::webclient
