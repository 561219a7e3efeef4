#pragma once
// frmRefresh: the modal progress form of the exchanges after login. Its
// callers set RefreshAction (ServerProtocol.h) and show it modally; when it
// becomes active it runs that exchange, shows its banner over the turning
// animation, and unloads itself once the answer or the error has come. It
// has no caption and no control with which the user could close it.
//
//   RefreshAction     banner                                   request
//   "EVENTSREFRESH"   "Téléchargement de l'agenda..."          "EVENTSREFRESH"
//   "RESTOREREGLES"   "Restauration des règles de l'agenda..." "RESTOREREGLES"
//   "REGLES"          "Synchronisation des règles..."          "REGLES" + rules text
//   anything else     none: the form unloads at once
//
// Answers (status 200): "INIT:OK" sends "config" and keeps the form open;
// "RESTOREREGLES:OK" closes Config.mdb, stores and unpacks Config.zip and
// opens Config.mdb again; "EVENTSREFRESH:OK" stores and unpacks Events.zip;
// "REGLES:OK" nothing; "ALL: Ok" / "ALL:OK" replaces the appointments; the
// "CONFIG:OK" that answers the form's own "config" nothing. Then the form
// unloads. Another status: "Réponse du serveur : " (warning icon); a
// transport failure: "WinHTTP error " with its number and description
// (plain box); both titled "Cadrelle Client", then the form unloads.
//
// Decisions of this implementation (the original's faults, mended):
// - the exchange starts at the first activation after each load only (a
//   message box closing gives the form the focus back: no second request);
// - "REGLES" sends nothing when the rules text cannot be made (a Null
//   column is an empty field; a text with a TAB or a line break is refused
//   naming the rule; any other error is said): an empty text would wipe the
//   server's rules;
// - a store or unpack that fails is said and leaves the old files; after a
//   restore, Config.mdb is opened again whatever happened, and a failure to
//   open it is said;
// - a status text that answers nothing the form asked is said, not dropped;
// - server texts are shown as plain text.

#include "platform/forms/Form.h"

#include <QString>

namespace cadrelle::http {
class HttpRequest;
}
namespace cadrelle::activex {
class UserControl;
}

namespace cadrelle::webclient {

class AlphaImage;

class frmRefresh : public forms::Form {
    Q_OBJECT
  public:
    explicit frmRefresh(QObject* parent = nullptr);
    ~frmRefresh() override;

    // Public methods, in slot order: "config" (banner unchanged), "events".
    void Config();
    void Events();

    // Whether the last exchange ended with the answer it asked for (false
    // after an error, another status or an unexpected text).
    bool lastExchangeSucceeded() const { return succeeded_; }

    activex::UserControl* Frame3D1 = nullptr;
    activex::UserControl* Frame3D2 = nullptr; // the banner
    AlphaImage* AlphaImgCtl1 = nullptr;
    http::HttpRequest* Req = nullptr;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;

  private:
    void start();
    void Req_OnResponseFinished();
    void Req_OnError(int ErrorNumber, const QString& ErrorDescription);
    void handleAnswer();
    void send(const QString& command, const QByteArray& body = {});
    void say(const QString& message, int icon);

    bool started_ = false;
    bool succeeded_ = false;
    QString sent_; // the last command sent
};

} // namespace cadrelle::webclient
