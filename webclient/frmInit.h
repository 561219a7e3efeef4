#pragma once
// frmInit, "Client Agenda Serveur": the web client's login form. It takes
// the agenda server's name and port, the user ID and the password, keeps
// the first three in Config.ini [User] ("Server", "Port", "ID"; the
// password is never written anywhere), and runs the first download with
// the server: "Init" (the server checks the credentials), "config" (the
// settings and rules, Config.zip), "events" (the appointments, Events.zip).
// Once the appointments are unpacked it opens the calendar window and
// unloads itself. Modeless, fixed size, no close box; "Quitter" ends the
// program, and so does a close that a window manager still offers (its own
// close box or menu): the form then does what "Quitter" does.
//
// Idle look: "Connexion au serveur d'Agenda" shown, the banner Frame3D2
// out of view (Left 9000 twips), the animation hidden. Busy look: the
// button hidden, the banner in view with the current step, the animation
// turning over the boxes; "Quitter" stays usable.
//
// Answers (status 200, by status text, exactly): "INIT:OK" sends "config";
// "CONFIG:OK" stores and unpacks Config.zip, then sends "events";
// "EVENTS:OK" stores and unpacks Events.zip and opens the calendar;
// "PATIENTS:OK" stores and unpacks Patients.zip, then sends "events";
// "ALL: Ok" / "ALL:OK" replaces the appointments of Events.mdb. Another
// status shows "Réponse du serveur : " with the status and the answer's
// text (warning icon, title "Cadrelle"); a transport failure "Erreur
// WinHTTP :" with its number and description (critical icon); either way
// the form goes back to idle.
//
// Decisions of this implementation (the original's faults, mended):
// - an empty server box or a port that is not a number from 1 to 65535 is
//   refused before any request, with a message, and the form stays idle;
// - an answer that cannot be stored or unpacked (corrupt body, hostile or
//   broken archive, a file that is not the expected database) is shown,
//   nothing more is asked of the server and the form goes back to idle with
//   every old file in place; any other failure inside an answer handler is
//   shown the same way: never a crash, never a dead end;
// - a status text that the form does not handle is shown ("Réponse
//   inattendue du serveur : ") instead of being dropped in silence;
// - after a recordset answer the form goes back to idle, so that the user
//   can connect again (the original stayed busy with only "Quitter" left);
// - server texts are shown as plain text;
// - a missing shared key in Config.ini is said, and nothing is sent.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <QString>

#include <functional>

class QLineEdit;
class QLabel;

namespace cadrelle::http {
class HttpRequest;
}
namespace cadrelle::activex {
class UserControl;
}

namespace cadrelle::webclient {

class AlphaImage;

class frmInit : public forms::Form {
    Q_OBJECT
  public:
    explicit frmInit(QObject* parent = nullptr);
    ~frmInit() override;

    // Shows the calendar window once the appointments are there; returns
    // false when the window could not open (the program then ends).
    void setCalendarOpener(std::function<bool()> opener) { openCalendar_ = std::move(opener); }

    // Public methods, in slot order: set the banner and send the request.
    void Config();
    void Events();
    void Patients();

    // True between the connect button and the end of the chain.
    bool isBusy() const { return busy_; }

    // The controls while loaded (object names as in the form).
    forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    AlphaImage* AlphaImgCtl1 = nullptr; // the animation
    AlphaImage* AlphaImgCtl2 = nullptr; // the eye icon
    activex::UserControl* Frame3D1 = nullptr;
    activex::UserControl* Frame3D2 = nullptr; // the banner
    activex::UserControl* btn_Connect = nullptr;
    forms::ControlArray<QWidget> btnQuit{QStringLiteral("btnQuit")};
    http::HttpRequest* Req = nullptr;

  protected:
    void design(forms::FormWindow& window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;

  private:
    void btn_Connect_Click();
    void btnQuit_Click();
    void AlphaImgCtl2_Click();
    void Req_OnResponseFinished();
    void Req_OnError(int ErrorNumber, const QString& ErrorDescription);
    void handleAnswer();
    // Stores and unpacks an archive answer; false after saying why (the
    // form is then idle).
    bool storeArchive(const QString& archiveName, const QString& database);
    void fail(const QString& message, int icon);
    void idleLook();
    void busyLook(const QString& banner);
    void request(const QString& banner, const QString& command);

    std::function<bool()> openCalendar_;
    bool busy_ = false;
};

} // namespace cadrelle::webclient
