// The login form against the agenda-server stand-in: the chain Init,
// config, events with its requests and files, the calendar on the
// downloaded appointments, Config.ini, the status texts, the error displays
// and the idle look after each of them.
#include "ClientFixture.h"

#include "foundation/EnCryptX.h"
#include "foundation/IniFiles.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingUi.h"
#include "webclient/ArchiveBody.h"
#include "webclient/ClientControls.h"
#include "webclient/ClientMain.h"
#include "webclient/ClientUI.h"
#include "webclient/ServerProtocol.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::webclient;
namespace foundation = cadrelle::foundation;
namespace forms = cadrelle::forms;
namespace http = cadrelle::http;
namespace text = cadrelle::text;
namespace ui = cadrelle::ui;
namespace ct = cadrelle::testing;
using cadrelle::testing::AgendaServerStandIn;
using cadrelle::testing::ClientWorld;
using cadrelle::testing::readBytes;
using cadrelle::testing::ScriptedReply;
using Kind = cadrelle::testing::ScriptedReply::Kind;

namespace {

// The form works through the event loop, so waiting has to keep it running, in slices of at most
// 20 ms. The condition is called many times and must not change anything. It is evaluated once
// more at the end, so a condition that becomes true in the last slice still counts.
bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Undoes the steps of the credential in reverse: hexadecimal to bytes, decryption in place with
// the client's key, then Windows-1252 to text. Comparing deciphered text is needed because the
// same password gives a different cipher text at each login.
QString decipher(const QString& hex) {
    QByteArray frame = foundation::EnCryptX::HexToString(hex);
    foundation::EnCryptX cipher;
    cipher.DecryptByte(frame, ct::kClientKey);
    return text::fromCp1252(frame);
}

// The web client started on the world, its login form filled for the stand-in.
struct Client {
    // Members are built in this order and destroyed in reverse, so the program goes away while the
    // server, the folders and the message recorder still exist.
    ClientWorld world;
    ui::RecordingUi ui;
    std::unique_ptr<ClientProgram> program = std::make_unique<ClientProgram>();
    // Refers to the form owned by program, so it must be declared after it. Once a test resets
    // program this reference is dead, and the new program's login() has to be used.
    frmInit& login = program->login();

    Client() {
        // The time-outs are shared settings, not part of the program object. They are set before
        // Main so that every request of the test runs under them, and a test that wants others
        // must change them after this constructor.
        requestTimeouts() = http::Timeouts{0, 10000, 10000, 30000};
        EXPECT_TRUE(program->Main());
        EXPECT_TRUE(login.isLoaded());
    }
    // Puts the long limits back for the tests that follow, including after a test that shortened
    // receiveMs.
    ~Client() { requestTimeouts() = http::Timeouts{0, 120000, 120000, 120000}; }

    // The boxes are told apart by index only: 0 is the server, 1 the port, 2 the user and 3 the
    // password. The port is text, so a test can also enter one that is not a number.
    void fill(const QString& server, const QString& port,
              const QString& password = ct::kClientPassword) {
        login.Text1(0)->setText(server);
        login.Text1(1)->setText(port);
        login.Text1(2)->setText(ct::kClientUser);
        login.Text1(3)->setText(password);
    }
    void fillForStandIn(const QString& password = ct::kClientPassword) {
        fill(QStringLiteral("127.0.0.1"), QString::number(world.server.port()), password);
    }
    void connect() { forms::click(login.btn_Connect); }
    // Busy and idle differ in several controls, and all of them must be back: the button shown,
    // the image hidden and the frame at 9000 twips, against 90 while connecting. A form that
    // restores only some of them is not idle, nor is one that has been unloaded.
    bool idle() const {
        return login.isLoaded() && !login.isBusy() && login.btn_Connect->isVisible() &&
               login.Frame3D2->leftTwips() == 9000 && !login.AlphaImgCtl1->isVisible();
    }
    // Connects and waits until the form is idle again after a message.
    void connectUntilIdleWithMessage() {
        connect();
        // A failure may be reported within the click itself, in which case the form is no longer
        // busy here but the message is already recorded.
        EXPECT_TRUE(login.isBusy() || !ui.messages().empty());
        // The message alone is not enough, since it can be recorded before the controls are
        // restored.
        EXPECT_TRUE(waitUntil([&] { return !ui.messages().empty() && idle(); }));
    }
    // The calendar window does not exist before the chain ends, so the pointer is tested first.
    // The login form must also be gone, which makes this the true end of a login.
    bool loggedIn() const {
        return program->calendarWindow() && program->calendarWindow()->isVisible() &&
               !login.isLoaded();
    }
};

} // namespace

// The phases share one client because each needs the one before: the calendar reads the downloaded
// base, and the second login starts from the Config.ini written by the first.
TEST(Login, TheChainDownloadsTheAgendaAndOpensTheCalendar) {
    Client c;
    // A first start: the defaults, the focus in the server box.
    EXPECT_EQ(c.login.Text1(0)->text(), QStringLiteral("localhost"));
    EXPECT_EQ(c.login.Text1(1)->text(), QStringLiteral("32880"));
    EXPECT_EQ(c.login.Text1(2)->text(), QString());
    EXPECT_EQ(c.login.window()->windowTitle(), QStringLiteral("Client Agenda Serveur"));
    EXPECT_TRUE(waitUntil([&] { return c.login.Text1(0)->hasFocus(); }, 5000));
    EXPECT_EQ(c.login.Text1(3)->echoMode(), QLineEdit::Password);

    c.fillForStandIn();
    c.connect();
    // No event has been processed since the click, so these checks see what the click handler
    // itself sets, before any answer can arrive.
    EXPECT_TRUE(c.login.isBusy());
    EXPECT_FALSE(c.login.btn_Connect->isVisible());
    EXPECT_EQ(c.login.Frame3D2->leftTwips(), 90);
    EXPECT_EQ(frameCaption(c.login.Frame3D2), QStringLiteral("Connexion au Serveur..."));
    ASSERT_TRUE(waitUntil([&] { return c.loggedIn(); })) << c.ui.messages().size();
    EXPECT_TRUE(c.ui.messages().empty());

    // Three exchanges, in order, POST, empty bodies. The credentials go out
    // once the server asks for them, then with every request of the login:
    // the user and a password that deciphers to the one typed.
    const auto& log = c.world.server.requests();
    // paths() holds each request received, while answeredPaths() leaves out the one that was only
    // met with a demand for credentials. That is why "/Init" is there twice here and once in the
    // next check.
    ASSERT_EQ(c.world.server.paths(), (QList<QByteArray>{"/Init", "/Init", "/config", "/events"}));
    EXPECT_EQ(c.world.server.answeredPaths(), (QList<QByteArray>{"/Init", "/config", "/events"}));
    EXPECT_EQ(log[0].headerCount("Authorization"), 0);
    for (int i = 0; i < log.size(); ++i) {
        const auto& r = log[i];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_TRUE(r.body.isEmpty());
        if (i == 0)
            continue;
        EXPECT_EQ(r.headerCount("Authorization"), 1);
        EXPECT_EQ(r.user, ct::kClientUser);
        // The password is enciphered once for the whole login: each later request repeats the text
        // of the first one with credentials.
        EXPECT_EQ(r.password, log[1].password);
        EXPECT_EQ(decipher(r.password), ct::kClientPassword);
        EXPECT_EQ(r.password, r.password.toUpper());
        // The frame: 6 bytes of password + 12, rounded up to 24, in hexadecimal.
        EXPECT_EQ(r.password.size(), 48);
    }

    // The three files in place, as the server holds them.
    for (const char* name : {"Config.mdb", "Events.mdb"})
        EXPECT_EQ(readBytes(c.world.clientFolder() + QLatin1String(name)),
                  readBytes(c.world.serverData() + QLatin1String(name)))
            << name;
    EXPECT_TRUE(QFile::exists(c.world.clientFolder() + "Config.zip"));
    EXPECT_TRUE(QFile::exists(c.world.clientFolder() + "Events.zip"));

    // The calendar shows the downloaded appointments.
    frmMain& w = *c.program->calendarWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadrelle : Client Internet"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Client Internet"));
    w.CalendarControl->populate();
    const auto shown = w.CalendarControl->dataProvider()->events();
    // Must stop here when nothing is shown, because the loop below would pass on an empty list.
    ASSERT_FALSE(shown.isEmpty());
    QStringList subjects;
    for (const auto& e : shown)
        subjects.append(e->Subject);
    // Checked in one direction only: each event shown must come from the downloaded base, but a
    // stored appointment need not be among those shown.
    for (const QString& s : subjects)
        EXPECT_TRUE(c.world.clientSubjects().contains(s)) << s.toStdString();

    // Config.ini: server, port and ID, never the password in any form.
    const QString ini = c.world.configIni();
    EXPECT_EQ(foundation::ReadIniValue("User", "Server", {}, ini), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(foundation::ReadIniValue("User", "Port", {}, ini),
              QString::number(c.world.server.port()));
    EXPECT_EQ(foundation::ReadIniValue("User", "ID", {}, ini), ct::kClientUser);
    // The raw bytes are searched rather than a key, so a password stored under any section or name
    // would be found. The cipher text is looked for in both letter cases, as hexadecimal means the
    // same in either.
    const QByteArray stored = readBytes(ini);
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_FALSE(stored.contains(log[1].password.toLatin1()));
    EXPECT_FALSE(stored.contains(log[1].password.toLatin1().toLower()));

    // A second login: the same password gives another credential text,
    // and the stored ID puts the focus in the password box.
    const QString firstPassword = log[1].password;
    // The old program is destroyed before the next is built. Assigning the new one directly would
    // build it while the old one still exists. From here on c.login must not be used.
    c.program.reset();
    c.program = std::make_unique<ClientProgram>();
    frmInit& again = c.program->login();
    ASSERT_TRUE(c.program->Main());
    EXPECT_EQ(again.Text1(2)->text(), ct::kClientUser);
    EXPECT_TRUE(waitUntil([&] { return again.Text1(3)->hasFocus(); }, 5000));
    // Only the password is typed again: server, port and ID come back from Config.ini.
    again.Text1(3)->setText(ct::kClientPassword);
    c.world.server.clearLog();
    forms::click(again.btn_Connect);
    // The first request has no credentials, so the one to look at is the second, at index 1.
    ASSERT_TRUE(c.world.server.waitForRequests(2));
    EXPECT_NE(c.world.server.requests()[1].password, firstPassword);
    EXPECT_EQ(decipher(c.world.server.requests()[1].password), ct::kClientPassword);
    // Lets the second login run to its end before the client is torn down.
    EXPECT_TRUE(waitUntil([&] { return c.program->calendarWindow() != nullptr; }));
}

TEST(Login, AServerThatNeverAsksForCredentialsNeverGetsThem) {
    Client c;
    c.world.server.setChallenging(false);
    c.fillForStandIn();
    c.connect();
    ASSERT_TRUE(waitUntil([&] { return c.loggedIn(); })) << c.ui.messages().size();
    // Without the challenge "/Init" is asked once, so there are three requests instead of the four
    // of a challenged login.
    EXPECT_EQ(c.world.server.paths(), (QList<QByteArray>{"/Init", "/config", "/events"}));
    for (const auto& r : c.world.server.requests()) {
        EXPECT_EQ(r.headerCount("Authorization"), 0) << r.path.constData();
        EXPECT_FALSE(r.hasCredentials);
    }
}

TEST(Login, StatusTextsAreMatchedExactly) {
    struct Case {
        const char* text;
        bool goesOn; // "config" is asked next
    };
    // The wrong texts each differ from "INIT:OK" in one way: letter case, a space at the end or
    // inside, no prefix, or the prefix of another step. Trimming or ignoring case in the
    // comparison would let some of them through.
    const Case cases[] = {
        {"INIT:OK", true},   {"init:ok", false},  {"INIT:ok", false}, {"Init:OK", false},
        {"INIT:OK ", false}, {"INIT: OK", false}, {"OK", false},      {"CONFIG:ok", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // A new client for each text, so that the request log and the messages start empty and can
        // be counted.
        Client c;
        c.world.server.script("/Init", ScriptedReply::answer(200, k.text));
        // The next step is left without an answer, which holds the chain at "/config" long enough
        // to check the caption and the busy state.
        c.world.server.script("/config", ScriptedReply::of(Kind::Hang));
        c.fillForStandIn();
        c.connect();
        if (k.goesOn) {
            ASSERT_TRUE(c.world.server.waitForRequests(2));
            // The scripted "/Init" answers at once with 200 and asks for no credentials, so index
            // 1 is already the next step.
            EXPECT_EQ(c.world.server.paths()[1], "/config");
            EXPECT_EQ(frameCaption(c.login.Frame3D2),
                      QStringLiteral("Téléchargement de la configuration..."));
            EXPECT_TRUE(c.login.isBusy());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return !c.ui.messages().empty() && c.idle(); }));
        const auto box = c.ui.messages().at(0);
        EXPECT_EQ(box.text,
                  QStringLiteral("Réponse inattendue du serveur : \r\n") + QLatin1String(k.text));
        EXPECT_EQ(box.title, QStringLiteral("Cadrelle"));
        // After an unexpected text the chain stops: "/config" must not have been asked.
        EXPECT_EQ(c.world.server.requests().size(), 1);
    }
}

TEST(Login, A401ShowsTheServersAnswerAndTheFormIsIdleAgain) {
    // A wrong password, and an empty one, which goes out as an empty
    // credential password.
    for (const QString& password : {QStringLiteral("wrong"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        Client c;
        c.fillForStandIn(password);
        c.connectUntilIdleWithMessage();
        ASSERT_EQ(c.ui.messages().size(), 1u);
        const auto box = c.ui.messages()[0];
        EXPECT_EQ(box.text, QStringLiteral("Réponse du serveur : \r\n401\r\nIdentifiant ou mot "
                                           "de passe incorrect."));
        EXPECT_EQ(box.title, QStringLiteral("Cadrelle"));
        EXPECT_EQ(box.style & 0xF0, ui::vbExclamation);
        // Asked without credentials, then once with them: no retry loop.
        ASSERT_EQ(c.world.server.requests().size(), 2);
        EXPECT_FALSE(c.world.server.requests()[0].hasCredentials);
        EXPECT_EQ(c.world.server.requests()[1].user, ct::kClientUser);
        // For an empty password both sides are true, for "wrong" both are false. An empty password
        // is therefore not turned into a cipher text of nothing, which would still have a length.
        EXPECT_EQ(c.world.server.requests()[1].password.isEmpty(), password.isEmpty());
        EXPECT_TRUE(c.login.isLoaded());
    }
}

TEST(Login, TransportFailuresShowTheErrorAndKeepTheOldFiles) {
    struct Case {
        const char* name;
        QByteArray path; // where the failure is scripted ("" : the server is gone)
        Kind kind;
        // The WinHTTP error number that the message must carry: 12029 for no connection, 12002 for
        // a time-out, 12030 for a connection broken off.
        int number;
    };
    const Case cases[] = {
        {"refused connection", "", Kind::Hang, 12029},
        {"silence past the time-out", "/config", Kind::Hang, 12002},
        {"closed in the middle of the archive", "/events", Kind::CloseMidBody, 12030},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Client c;
        // Old files are put in place first, as the test is about what a failed download leaves of
        // them.
        c.world.copyServerDataToClient();
        const QByteArray oldConfig = readBytes(c.world.clientFolder() + "Config.mdb");
        const QByteArray oldEvents = readBytes(c.world.clientFolder() + "Events.mdb");
        // Set after the constructor, which sets its own limits. Half a second keeps the silent
        // case short.
        requestTimeouts().receiveMs = 500;
        // Read before the server may stop listening, so the refused case still dials the port it
        // had.
        quint16 port = c.world.server.port();
        if (k.path.isEmpty())
            c.world.server.stopListening();
        else
            c.world.server.setHandler([&k](const ct::LoggedRequest& r) {
                return r.path == k.path ? std::optional<ScriptedReply>(ScriptedReply::of(k.kind))
                                        : std::nullopt;
            });
        c.fill(QStringLiteral("127.0.0.1"), QString::number(port));
        c.connectUntilIdleWithMessage();
        ASSERT_EQ(c.ui.messages().size(), 1u);
        const auto box = c.ui.messages()[0];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Erreur WinHTTP :%1\r\n\r\n").arg(k.number)))
            << box.text.toStdString();
        EXPECT_EQ(box.style & 0xF0, ui::vbCritical);
        EXPECT_EQ(box.title, QStringLiteral("Cadrelle"));
        EXPECT_EQ(readBytes(c.world.clientFolder() + "Events.mdb"), oldEvents);
        // When "/events" fails, "/config" has already succeeded and Config.mdb may have been
        // replaced, so its old bytes are required only in the other cases.
        if (k.path != "/events") {
            EXPECT_EQ(readBytes(c.world.clientFolder() + "Config.mdb"), oldConfig);
        }
        EXPECT_EQ(c.program->calendarWindow(), nullptr);
    }
}

TEST(Login, AnArchiveThatCannotBeUnpackedStopsTheChain) {
    Client c;
    c.world.copyServerDataToClient();
    const QByteArray oldConfig = readBytes(c.world.clientFolder() + "Config.mdb");
    // The status text is the right one and the body is the three bytes "odd", so it is the
    // unpacking that stops the chain and not the text check.
    c.world.server.script("/config",
                          ScriptedReply::answer(200, "CONFIG:OK", QByteArray("odd\0", 3)));
    c.fillForStandIn();
    c.connectUntilIdleWithMessage();
    EXPECT_TRUE(c.ui.messages()[0].text.contains(QStringLiteral("endommagée")));
    // "/events" is not asked after the failure, so the client does not go on with a configuration
    // it could not store.
    EXPECT_EQ(c.world.server.answeredPaths(), (QList<QByteArray>{"/Init", "/config"}));
    EXPECT_EQ(readBytes(c.world.clientFolder() + "Config.mdb"), oldConfig);
}

TEST(Login, AServerOrPortThatCannotBeUsedIsRefusedBeforeAnyRequest) {
    // An empty server, an empty port, a port that is not a number, and 99999, which is above the
    // highest TCP port, 65535.
    for (const auto& [server, port] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", "32880"}, {"127.0.0.1", ""}, {"127.0.0.1", "huit"}, {"127.0.0.1", "99999"}}) {
        SCOPED_TRACE(std::string(server) + ":" + port);
        Client c;
        c.fill(QString::fromLatin1(server), QString::fromLatin1(port));
        c.connect();
        // The refusal comes within the click: no event is processed between connect() and this
        // check.
        ASSERT_EQ(c.ui.messages().size(), 1u);
        EXPECT_TRUE(c.idle());
        // Gives a request that was merely queued the chance to go out, so that the empty log below
        // means something.
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.world.server.requests().isEmpty());
        // Nothing was written either.
        EXPECT_EQ(foundation::ReadIniValue("User", "Server", "-", c.world.configIni()), "-");
    }
}

TEST(Login, ARecordsetAnswerReplacesTheAppointmentsAndTheFormIsIdleAgain) {
    Client c;
    // The recordset goes into an existing base, whose appointments it must replace and not add to.
    c.world.copyServerDataToClient();
    // An ADO recordset in its XML form: the schema part declares the fields ID and Sujet, and each
    // z:row is one record, here a single one.
    const QByteArray recordset = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
      xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
      xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
      <s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
        <s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>
        <s:AttributeType name='Sujet' rs:number='2'><s:datatype dt:type='string'/></s:AttributeType>
      </s:ElementType></s:Schema>
      <rs:data><z:row ID='7' Sujet='Seul rendez-vous'/></rs:data></xml>)";
    c.world.server.script("/Init", ScriptedReply::answer(200, "ALL: Ok", recordset));
    c.fillForStandIn();
    c.connect();
    // Neither a message nor the calendar marks the end of this exchange, so the wait is on the
    // stored appointments and the idle look.
    ASSERT_TRUE(waitUntil([&] { return c.world.clientSubjects().size() == 1 && c.idle(); }));
    EXPECT_EQ(c.world.clientSubjects(), QStringList{QStringLiteral("Seul rendez-vous")});
    EXPECT_TRUE(c.ui.messages().empty());
    // The answer to "/Init" already brings the data, so "/config" and "/events" are not asked.
    EXPECT_EQ(c.world.server.requests().size(), 1);
}

TEST(Login, TheEyeShowsAndHidesThePasswordAndQuitEndsTheProgram) {
    Client c;
    c.login.Text1(3)->setText(QStringLiteral("secret"));
    QTest::mouseClick(c.login.AlphaImgCtl2, Qt::LeftButton);
    EXPECT_EQ(c.login.Text1(3)->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(c.login.AlphaImgCtl2, Qt::LeftButton);
    EXPECT_EQ(c.login.Text1(3)->echoMode(), QLineEdit::Password);

    // The spy is attached before the click, because the signal may be emitted during it and would
    // be missed afterwards.
    QSignalSpy finished(c.program.get(), &ClientProgram::finished);
    forms::click(c.login.btnQuit(0));
    EXPECT_FALSE(c.login.isLoaded());
    // Stops the test when nothing was emitted, since the next line reads the first argument, the
    // exit code, of the first signal.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 0);
}

TEST(Login, NoCloseBoxAndAWindowManagersCloseQuitsAsQuitterDoes) {
    // Closing must work the same way with a request under way as without one.
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "idle");
        Client c;
        QWidget* w = c.login.window();
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
        // Qt applies its default title bar buttons unless this hint is set, so the two missing
        // flags above have effect only together with it.
        EXPECT_TRUE(w->windowFlags() & Qt::CustomizeWindowHint);
        if (busy) {
            // A request without an answer keeps the form busy until the close arrives.
            c.world.server.script("/Init", ScriptedReply::of(Kind::Hang));
            c.fillForStandIn();
            c.connect();
            ASSERT_TRUE(c.world.server.waitForRequests(1));
            ASSERT_TRUE(c.login.isBusy());
        }
        QSignalSpy finished(c.program.get(), &ClientProgram::finished);
        // The close that a window manager sends (its close box or menu).
        ASSERT_NE(w->windowHandle(), nullptr);
        // The close is sent to the native window and not to the widget, since that is where a
        // window manager's close arrives. The handle exists only once the window has been created,
        // hence the check before it.
        w->windowHandle()->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.login.isLoaded());
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished[0][0].toInt(), 0);
        // The request broken off by the close must not be reported as an error.
        EXPECT_TRUE(c.ui.messages().empty());
    }
}

TEST(TestForm, SpeaksTheProtocolWithTheEnvironmentsAccount) {
    ClientWorld world;
    ui::RecordingUi ui;
    requestTimeouts() = http::Timeouts{0, 10000, 10000, 30000};
    // The variables are set before the form is built, as it fills its boxes from them.
    qputenv("CADRELLE_TEST_USER", ct::kClientUser.toUtf8());
    qputenv("CADRELLE_TEST_PASSWORD", ct::kClientPassword.toUtf8());
    qputenv("CADRELLE_TEST_SERVER", "127.0.0.1");
    qputenv("CADRELLE_TEST_PORT", QByteArray::number(world.server.port()));
    {
        ClientUI form;
        form.load();
        ASSERT_TRUE(form.isLoaded());
        EXPECT_EQ(form.txtUser->text(), ct::kClientUser);
        EXPECT_FALSE(form.fraQuery->isVisible());
        // "Connexion": Init, then its own config and events.
        forms::click(form.cmdConnect);
        // The server has answered before the client has unpacked, so the wait also asks for the
        // file on disk.
        ASSERT_TRUE(waitUntil([&] {
            return world.server.answeredPaths().size() == 3 &&
                   QFile::exists(world.clientFolder() + "Events.mdb");
        }));
        EXPECT_EQ(world.server.answeredPaths(), (QList<QByteArray>{"/Init", "/config", "/events"}));
        EXPECT_EQ(decipher(world.server.requests().last().password), ct::kClientPassword);
        EXPECT_TRUE(waitUntil([&] { return world.clientSubjects().size() > 0; }));
        // "Test" to the local machine: the stand-in knows no "test".
        forms::click(form.cmdTest);
        // Relies on the connection having recorded no message: the first one must be the answer to
        // "test".
        ASSERT_TRUE(waitUntil([&] { return !ui.messages().empty(); }));
        EXPECT_EQ(world.server.paths().last(), "/test");
        EXPECT_TRUE(
            ui.messages()[0].text.startsWith(QStringLiteral("Réponse du serveur : \r\n404")));
        // "Go" with "Field value =" asks for the configuration; a recordset
        // answer fills the grid.
        form.optField->setChecked(true);
        EXPECT_TRUE(form.lstFields->isEnabled());
        // Scripted just before "Go", as the earlier "/config" of the connection needed the
        // ordinary archive.
        world.server.script("/config", ScriptedReply::answer(200, "ALL:OK", R"(<xml
          xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
          xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
          xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
          <s:Schema id='RowsetSchema'><s:ElementType name='row'>
          <s:AttributeType name='ID'><s:datatype dt:type='int'/></s:AttributeType>
          <s:AttributeType name='Sujet'/></s:ElementType></s:Schema>
          <rs:data><z:row ID='3' Sujet='Grille'/></rs:data></xml>)"));
        forms::click(form.cmdGo);
        ASSERT_TRUE(waitUntil([&] { return !form.grdResults->isHidden(); }));
        EXPECT_EQ(world.server.paths().last(), "/config");
        EXPECT_EQ(form.grdResults->rowCount(), 1);
        // Column 1 is the second declared field, Sujet. Column 0 holds the ID.
        EXPECT_EQ(form.grdResults->item(0, 1)->text(), QStringLiteral("Grille"));
        // The recordset fills the grid and also replaces the appointments of the local base.
        EXPECT_EQ(world.clientSubjects(), QStringList{QStringLiteral("Grille")});
    }
    // The environment belongs to the whole process, so the account is removed for the tests that
    // follow. The form is already destroyed here, at the end of its block.
    for (const char* name : {"CADRELLE_TEST_USER", "CADRELLE_TEST_PASSWORD", "CADRELLE_TEST_SERVER",
                             "CADRELLE_TEST_PORT"})
        qunsetenv(name);
    requestTimeouts() = http::Timeouts{0, 120000, 120000, 120000};
}
