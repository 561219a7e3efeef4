#pragma once
// ClientUI: the developer's test form of the agenda server's protocol.
// Nothing in the program shows it; tests open it.
//
// It has no credentials of its own: the user ID and password boxes are
// filled at load from the environment (CADRELLE_TEST_USER,
// CADRELLE_TEST_PASSWORD), and so are the server it talks to
// (CADRELLE_TEST_SERVER, default "localhost") and the port
// (CADRELLE_TEST_PORT, default 32880).
//
// "Connexion" sends "Init" to the server, and its Config and Events send
// "config" and "events", with the boxes' user ID and the enciphered
// password; "Test" sends "test" to the local machine; the "Go" of the
// hidden "Query" frame sends "Init" ("All rows", the default) or "config"
// ("Field value =") to the local machine with the environment's account.
// The options only enable or disable the field list and the value box,
// whose contents are never sent.
//
// Answers: "INIT:OK" and "CONFIG:OK" lead to its own Config and Events
// (Config.zip and Events.zip stored and unpacked as the login form does);
// "EVENTS:OK" and "PATIENTS:OK" store and unpack their archives; a
// recordset answer replaces the appointments and is shown in the results
// grid; any other status text hides the grid. Another status shows
// "Réponse du serveur : "; a transport failure "WinHTTP error " with its
// number and description. Failures to store or unpack are shown.

#include "platform/forms/Form.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTableWidget;

namespace cadrelle::http {
class HttpRequest;
}

namespace cadrelle::webclient {

struct PersistedRecordset;

class ClientUI : public forms::Form {
    Q_OBJECT
  public:
    explicit ClientUI(QObject* parent = nullptr);
    ~ClientUI() override;

    void Config();
    void Events();

    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QWidget* cmdConnect = nullptr;
    QWidget* cmdTest = nullptr;
    QGroupBox* fraQuery = nullptr;
    QRadioButton* optAll = nullptr;
    QRadioButton* optField = nullptr;
    QListWidget* lstFields = nullptr;
    QLineEdit* txtValue = nullptr;
    QWidget* cmdGo = nullptr;
    QTableWidget* grdResults = nullptr;
    http::HttpRequest* Req = nullptr;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void send(const QString& server, const QString& user, const QString& password,
              const QString& command);
    void sendToServer(const QString& command);
    void Req_OnResponseFinished();
    void Req_OnError(int ErrorNumber, const QString& ErrorDescription);
    void showRecordset(const PersistedRecordset& recordset);
    void layOut();
    void say(const QString& message, int icon);
};

} // namespace cadrelle::webclient
