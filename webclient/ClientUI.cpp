/*
 * Drives the agenda server's commands from a form and reacts to the status text of each answer.
 * The buttons end in send, which enciphers the password and passes the command to Req, the one
 * request object that onLoad creates and onUnload drops. Req calls back into
 * Req_OnResponseFinished or Req_OnError. The answer handler may itself send the next command on
 * the same Req, so a successful "Init" leads to "config" and then "events", each started after the
 * previous answer has been dealt with.
 */
#include "ClientUI.h"

#include "ModZip.h"
#include "RecordsetXml.h"
#include "ServerProtocol.h"
#include "modCryptVennic.h"

#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/http/HttpRequest.h"
#include "platform/text/Twips.h"
#include "platform/ui/Ui.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>

#include <exception>

namespace cadrelle::webclient {

namespace {

// A variable that is unset and one that is set to nothing both read as empty, so both give the
// fallback.
QString environment(const char* name, const QString& fallback = {}) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString testPort() {
    return environment("CADRELLE_TEST_PORT", QStringLiteral("32880"));
}

} // namespace

ClientUI::ClientUI(QObject* parent)
    : Form(QStringLiteral("ClientUI"), Counting::NotCounted, parent) {}

// Unloading happens here, while the object is still a ClientUI, so that virtual calls made by
// unload can reach this class's onUnload. From the base destructor they no longer could.
ClientUI::~ClientUI() {
    if (isLoaded())
        unload(forms::UnloadMode::AppWindows, true);
}

// Positions are left, top, width and height in twips, 1440 to the inch. At 96 dots per inch that
// is 15 twips a pixel, so the window of 9600 by 7200 opens at 640 by 480.
void ClientUI::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("ClientUI"));
    w.resize(text::twipsToPixels(9600), text::twipsToPixels(7200));
    forms::addLabel(&w, {}, QStringLiteral("Identifiant :"), {120, 150, 1500, 315});
    txtUser = forms::addTextBox(&w, QStringLiteral("txtUser"), {1680, 120, 2400, 315});
    forms::addLabel(&w, {}, QStringLiteral("Mot de passe :"), {120, 570, 1500, 315});
    txtPassword = forms::addTextBox(&w, QStringLiteral("txtPassword"), {1680, 540, 2400, 315});
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdConnect = forms::addKnobwell(&w, QStringLiteral("cmdConnect"), QStringLiteral("Connexion"),
                                    {4320, 120, 1680, 375});
    cmdTest = forms::addKnobwell(&w, QStringLiteral("cmdTest"), QStringLiteral("Test"),
                                 {4320, 540, 1680, 375});

    fraQuery = forms::addFrame(&w, QStringLiteral("fraQuery"), QStringLiteral("Query"),
                               {120, 1080, 9360, 1800});
    optAll = forms::addOption(fraQuery, QStringLiteral("optAll"), QStringLiteral("All rows"),
                              {120, 300, 1800, 315});
    optField = forms::addOption(fraQuery, QStringLiteral("optField"),
                                QStringLiteral("Field value ="), {120, 720, 1800, 315});
    lstFields = new QListWidget(fraQuery);
    forms::place(lstFields, QStringLiteral("lstFields"), {2040, 300, 2400, 1380});
    for (const char* field :
         {"ID", "Last Name", "First Name", "Address", "City", "Zip", "Phone", "Mobile"})
        lstFields->addItem(QString::fromLatin1(field));
    txtValue = forms::addTextBox(fraQuery, QStringLiteral("txtValue"), {4560, 300, 2400, 315});
    cmdGo = forms::addKnobwell(fraQuery, QStringLiteral("cmdGo"), QStringLiteral("Go"),
                               {7200, 300, 1200, 375});
    // The hidden frame keeps its geometry, and layOut still places the grid below it.
    fraQuery->hide();

    grdResults = new QTableWidget(&w);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResults->hide();

    connect(optAll, &QRadioButton::toggled, this, [this](bool all) {
        lstFields->setEnabled(!all);
        txtValue->setEnabled(!all);
    });
    // This must follow the connection above: checking the option emits toggled, and that first
    // signal is what disables the field list and the value box. Checked earlier, they would start
    // enabled.
    optAll->setChecked(true);
    forms::onClick(cmdConnect, this, [this] { sendToServer(QStringLiteral("Init")); });
    forms::onClick(cmdTest, this, [this] {
        send(QStringLiteral("localhost"), txtUser->text(), txtPassword->text(),
             QStringLiteral("test"));
    });
    forms::onClick(cmdGo, this, [this] {
        send(QStringLiteral("localhost"), environment("CADRELLE_TEST_USER"),
             environment("CADRELLE_TEST_PASSWORD"),
             optAll->isChecked() ? QStringLiteral("Init") : QStringLiteral("config"));
    });
    // The window is an object of its own, so its resize events reach this class through the
    // filter.
    w.installEventFilter(this);
}

// Req has to exist before a button is pressed, because send dereferences it without a test. The
// first layout is done directly and does not wait for a resize event.
void ClientUI::onLoad() {
    Req = newRequest(
        window(), this, [this] { Req_OnResponseFinished(); },
        [this](int n, const QString& d) { Req_OnError(n, d); });
    txtUser->setText(environment("CADRELLE_TEST_USER"));
    txtPassword->setText(environment("CADRELLE_TEST_PASSWORD"));
    layOut();
}

// A request still under way is aborted before the pointer is dropped. Req can be null here when
// loading did not get as far as creating it.
void ClientUI::onUnload() {
    if (Req)
        Req->abort();
    Req = nullptr;
}

bool ClientUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Resize)
        layOut();
    // The event is passed on after the layout; returning true for a resize would keep it from the
    // window itself.
    return Form::eventFilter(watched, event);
}

// Stretches the frame to the window's width and gives the grid what is left below it. With 15
// twips a pixel and a window of 640 by 480, margin is 8 and width 624. The frame, at 72 and 120
// high, has its bottom() at 191, since Qt counts the last pixel inside, so the grid starts at 199
// and is 273 high.
void ClientUI::layOut() {
    const int margin = text::twipsToPixels(120);
    const int width = window()->width() - 2 * margin;
    fraQuery->resize(width, fraQuery->height());
    const int top = fraQuery->geometry().bottom() + margin;
    grdResults->setGeometry(margin, top, width, window()->height() - top - margin);
}

// The password is enciphered before anything goes out, so a missing key ends in a message and no
// request. The port comes from the environment whichever server is named.
void ClientUI::send(const QString& server, const QString& user, const QString& password,
                    const QString& command) {
    QString enciphered;
    try {
        enciphered = EncryptForServer(password);
    } catch (const MissingKey& e) {
        say(e.message(), ui::vbCritical);
        return;
    }
    sendCommandTo(*Req, server, testPort(), user, enciphered, command);
}

void ClientUI::sendToServer(const QString& command) {
    // The boxes are read at each call, so the "config" and "events" that follow an "Init" carry
    // what the boxes hold at that moment, even if they were edited since.
    send(environment("CADRELLE_TEST_SERVER", QStringLiteral("localhost")), txtUser->text(),
         txtPassword->text(), command);
}

void ClientUI::Config() {
    sendToServer(QStringLiteral("config"));
}

void ClientUI::Events() {
    sendToServer(QStringLiteral("events"));
}

void ClientUI::say(const QString& message, int icon) {
    ui::Ui::instance().msgBox(message, icon, kClientTitle);
}

// This runs as a callback of the request, so standard exceptions from reading, storing or sending
// end in a message here and do not travel back into the caller. The HTTP status is tested first,
// and the status text then picks the branch.
void ClientUI::Req_OnResponseFinished() {
    try {
        if (Req->status() != 200) {
            say(serverAnswerMessage(Req->status(), Req->responseText()), ui::vbExclamation);
            return;
        }
        // Both are taken out of Req before a branch below can start the next command on it.
        const QString status = Req->statusText();
        const QByteArray body = Req->responseBody();
        // Shows the reason when storing fails and returns false, which stops the chain: "events"
        // is not sent after settings or patients that could not be stored.
        auto store = [&](const QString& archive, const QString& database) {
            const QString why = StoreArchiveAnswer(archive, body, database);
            if (!why.isEmpty())
                say(why, ui::vbExclamation);
            return why.isEmpty();
        };
        if (isRecordsetAnswer(status)) {
            QString why;
            // The body is read here for the grid and a second time inside
            // ReplaceAppointmentsFromAnswer for the table. The grid is filled after the table was
            // replaced, so it does not show rows that were refused. Showing *recordset relies on
            // why being filled whenever the reading gives nothing.
            const auto recordset = readPersistedRecordset(body, &why);
            if (recordset)
                why = ReplaceAppointmentsFromAnswer(body);
            if (!why.isEmpty()) {
                say(why, ui::vbExclamation);
                return;
            }
            showRecordset(*recordset);
            return;
        }
        grdResults->hide();
        if (status == StatusText::InitOk) {
            Config();
        } else if (status == StatusText::ConfigOk) {
            if (store(QStringLiteral("Config.zip"), QStringLiteral("Config.mdb")))
                Events();
        } else if (status == StatusText::EventsOk) {
            store(QStringLiteral("Events.zip"), QStringLiteral("Events.mdb"));
        } else if (status == StatusText::PatientsOk) {
            if (store(QStringLiteral("Patients.zip"), QStringLiteral("Patients.mdb")))
                Events();
        }
    } catch (const std::exception& e) {
        say(QStringLiteral("Erreur : ") + QString::fromUtf8(e.what()), ui::vbCritical);
    }
}

// The counts are set before the headers and cells because QTableWidget ignores an item outside its
// current size. The table takes ownership of the items. The inner loop follows each row's own
// length, so a short row leaves its last cells empty.
void ClientUI::showRecordset(const PersistedRecordset& recordset) {
    grdResults->clear();
    grdResults->setColumnCount(static_cast<int>(recordset.columns.size()));
    grdResults->setRowCount(static_cast<int>(recordset.rows.size()));
    QStringList headers;
    for (const RecordsetColumn& c : recordset.columns)
        headers << c.name;
    grdResults->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < recordset.rows.size(); ++r)
        for (int c = 0; c < recordset.rows[r].size(); ++c)
            grdResults->setItem(r, c, new QTableWidgetItem(recordset.rows[r][c].toString()));
    grdResults->show();
}

// No further command is sent from here, so a chain begun by "Init" ends at the step that failed.
void ClientUI::Req_OnError(int ErrorNumber, const QString& ErrorDescription) {
    say(QStringLiteral("WinHTTP error ") + QString::number(ErrorNumber) +
            QStringLiteral("\r\n\r\n") + ErrorDescription,
        ui::vbOKOnly);
}

} // namespace cadrelle::webclient
