// The web client's settings dialog (the rules alone, with the upload
// question and the restore) and its rule editor ("##:##" hours), on a
// client logged in to the stand-in.
#include "ClientFixture.h"
#include "ModalScript.h"

#include "foundation/ConfigStore.h"
#include "mainwindow/Windows.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/TabStrip.h"
#include "platform/jet/Database.h"
#include "platform/text/Twips.h"
#include "platform/ui/RecordingUi.h"
#include "settings/SettingsValues.h"
#include "webclient/ClientMain.h"
#include "webclient/ExportRegles.h"
#include "webclient/ServerProtocol.h"
#include "webclient/SettingsClient.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"
#include "webclient/modCryptVennic.h"

#include <QComboBox>
#include <QGroupBox>

#include <gtest/gtest.h>

using namespace cadrelle::webclient;
namespace ct = cadrelle::testing;
namespace forms = cadrelle::forms;
namespace foundation = cadrelle::foundation;
namespace mainwindow = cadrelle::mainwindow;
namespace settings = cadrelle::settings;
namespace ui = cadrelle::ui;
namespace jet = cadrelle::jet;

namespace {

// A client whose calendar window is open on the downloaded files, with the
// connection values of a login to the stand-in.
class WebSettings : public ::testing::Test {
  protected:
    // The databases are in place before Main runs and before the window loads, because Load fails
    // when the client folder has no Config.mdb. The login dialog is not played: its result is
    // written straight into the shared connection values and the form is unloaded, so a test
    // starts where a successful login would end.
    void SetUp() override {
        // These timeouts are shared by the whole process, not held by the fixture. TearDown has to
        // write the long values again, or later tests would run with the short ones.
        requestTimeouts() = cadrelle::http::Timeouts{0, 10000, 10000, 30000};
        world.copyServerDataToClient();
        ASSERT_TRUE(program.Main());
        ConnectionValues& c = connection();
        c.ServerName = QStringLiteral("127.0.0.1");
        c.ServerPort = QString::number(world.server.port());
        c.UserID = ct::kClientUser;
        c.EncryptedPassword = EncryptForServer(ct::kClientPassword);
        program.login().unload();
        window = std::make_unique<frmMain>();
        // The settings window gets its way to the server as a callback. The upload of the rules
        // and their restore both run through program.runRefresh, so they use the same exchange as
        // the calendar's refresh.
        registerWebSettingsWindow(*window, [this](QWidget* owner) { program.runRefresh(owner); });
        window->Initialize();
        ASSERT_TRUE(window->Load());
        window->show();
        // A stand-in for the patient-base link dialog, to see that nothing opens it.
        mainwindow::WindowRegistry::instance().registerModal(QStringLiteral("frmMB_AG2"),
                                                             [this](QWidget*) { ++linkDialogs; });
    }
    // The window is unloaded and destroyed before the registry is cleared. The registry must be
    // emptied here because the callback registered in SetUp captures this fixture, which is about
    // to disappear.
    void TearDown() override {
        window->Unload();
        window.reset();
        mainwindow::WindowRegistry::instance().clear();
        requestTimeouts() = cadrelle::http::Timeouts{0, 120000, 120000, 120000};
    }
    // Opens the settings from the menu as the user does; action runs on the dialog.
    void openSettings(const std::function<void(QWidget*)>& action) {
        // The action is queued before the click: the dialog is modal, so the click does not return
        // while it is open, and nothing set up afterwards could reach it.
        ct::ModalScript script;
        script.then(action);
        window->menuClick(QStringLiteral("mnuSettings"));
    }
    // Asks for the configuration database at each call instead of keeping a recordset, so that a
    // count taken after a restore comes from the file that replaced the old one.
    int ruleCount() {
        return foundation::ConfigDatabase()
            .openRecordset(QStringLiteral("SELECT * FROM Regles"), jet::RecordsetType::Dynaset)
            .recordCount();
    }

    // Members are destroyed in reverse order, so world, with its folders and its server, outlives
    // the program and the window that use them.
    ct::ClientWorld world;
    ui::RecordingUi ui;
    ClientProgram program;
    std::unique_ptr<frmMain> window;
    int linkDialogs = 0;
};

// Lets the expected positions be written in twips although Qt reports widget geometry in pixels.
int px(double twips) {
    return cadrelle::text::twipsToPixels(twips);
}

} // namespace

TEST_F(WebSettings, TheDialogShowsTheRulesAlone) {
    // The expectations sit in a callback, and would pass unseen if the dialog never opened. An
    // ASSERT that fails in there also leaves only the callback. The flag is set near its end and
    // so proves that the checks were reached.
    bool checked = false;
    openSettings([&](QWidget* dialog) {
        EXPECT_EQ(dialog->height(), px(8055));
        EXPECT_GE(dialog->findChild<QGroupBox*>("SSFrame2")->x(), px(9000));
        EXPECT_EQ(dialog->findChild<QGroupBox*>("SSFrame1")->y(), px(135));
        auto* tabs = dialog->findChild<forms::TabStrip*>("SSTab1");
        EXPECT_EQ(tabs->currentIndex(), 2);
        EXPECT_FALSE(tabs->TabVisible(0));
        EXPECT_FALSE(tabs->TabVisible(1));
        EXPECT_TRUE(tabs->TabVisible(2));
        auto* restore = dialog->findChild<cadrelle::activex::UserControl*>("cmdRestore");
        ASSERT_NE(restore, nullptr);
        EXPECT_EQ(forms::caption(restore), QStringLiteral("Restaurer les règles précédentes"));
        EXPECT_EQ(restore->topTwips(), 7515);
        EXPECT_EQ(dialog->findChild<cadrelle::activex::UserControl*>("cmdOk")->topTwips(), 7515);
        auto items = [dialog](const char* name) {
            QStringList out;
            auto* c = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        const QStringList start = items("cmbStartTime");
        // Eleven entries from 07:00 to 12:00 fit half-hour steps: five hours make ten steps, plus
        // the first entry. The end times cover 18:00 to 23:00 in the same number.
        ASSERT_EQ(start.size(), 11);
        EXPECT_EQ(start.first(), QStringLiteral("07:00:00"));
        EXPECT_EQ(start.last(), QStringLiteral("12:00:00"));
        const QStringList end = items("cmbEndTime");
        ASSERT_EQ(end.size(), 11);
        EXPECT_EQ(end.first(), QStringLiteral("18:00:00"));
        EXPECT_EQ(end.last(), QStringLiteral("23:00:00"));
        // These controls still exist in the dialog, so they are clicked for real. None of them may
        // open the patient-base link dialog, whose registered replacement counts its openings.
        for (const char* idle : {"btn_MB", "DBpathDialog(0)", "cmdTimeZone"})
            forms::click(dialog->findChild<QWidget*>(QString::fromLatin1(idle)));
        EXPECT_EQ(linkDialogs, 0);
        checked = true;
        forms::click(dialog->findChild<QWidget*>("cmdCancel"));
    });
    EXPECT_TRUE(checked);
    // Opening the dialog and cancelling it must not contact the server at all.
    EXPECT_TRUE(world.server.requests().isEmpty());
}

TEST_F(WebSettings, OkAsksWhetherToSendTheRules) {
    // Both answers run on the same client, so the messages and the server's log are emptied at
    // each turn. Otherwise the second turn would also count what the first one left.
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        ui.clear();
        world.server.clearLog();
        ui.answerMessages({answer});
        QString noFile;
        // The expected text is exported before the dialog opens, from the same rules that OK will
        // send without any edit.
        const RulesText rules = ExportReglesText(noFile);
        ASSERT_TRUE(rules.ok);
        openSettings([](QWidget* dialog) { forms::click(dialog->findChild<QWidget*>("cmdOk")); });
        ASSERT_FALSE(ui.messages().empty());
        const auto question = ui.messages()[0];
        EXPECT_EQ(question.text,
                  QStringLiteral("Voulez vous synchroniser les règles avec le serveur ?"));
        EXPECT_EQ(question.title, QStringLiteral("Sauvegarger les règles"));
        // The mask keeps the icon part of the message box style and drops the buttons. With Yes/No
        // (4) and the question icon (32) the style is 36, and 36 & 0xF0 gives 32.
        EXPECT_EQ(question.style & 0xF0, ui::vbQuestion);
        if (answer == ui::vbYes) {
            EXPECT_EQ(world.server.answeredPaths(), QList<QByteArray>{"/REGLES"});
            EXPECT_EQ(world.server.lastRules(), rules.text.toUtf8());
        } else {
            EXPECT_TRUE(world.server.requests().isEmpty());
        }
        // The question is the only box in both cases: a successful upload is not announced.
        EXPECT_EQ(ui.messages().size(), 1u);
    }
}

TEST_F(WebSettings, RestoreBringsThePreviousRulesBack) {
    // The previous rules kept on the server's side hold one rule less than the current ones, so a
    // count lower by one shows that the file was really exchanged and opened again.
    const int before = ruleCount();
    openSettings([](QWidget* dialog) { forms::click(dialog->findChild<QWidget*>("cmdRestore")); });
    EXPECT_EQ(world.server.answeredPaths(), QList<QByteArray>{"/RESTOREREGLES"});
    EXPECT_TRUE(ui.messages().empty()) << ui.messages()[0].text.toStdString();
    EXPECT_EQ(ruleCount(), before - 1);
    EXPECT_TRUE(window->Timer1->isActive());
}

TEST_F(WebSettings, TheRuleEditorTakesHoursAndMinutes) {
    // The editor takes its rule from these shared values, not from an argument, so the rule and
    // CurrentRuleExists must be set before load().
    settings::SettingsValues& v = settings::settingsValues();
    v.CurrentRule = settings::RuleRecord{};
    v.CurrentRule.JourNumero = QStringLiteral("2");
    v.CurrentRule.Semaine = 3;
    v.CurrentRule.DateDebut = QDateTime(QDate(2025, 9, 1), QTime(0, 0));
    v.CurrentRule.DateFin = QDateTime(QDate(2026, 6, 30), QTime(0, 0));
    // Hours are stored as full dates on 30 December 1899, the zero day of OLE automation dates.
    // Only the time part has a meaning, which is why the checks below compare time() alone.
    v.CurrentRule.HeureDebut = QDateTime(QDate(1899, 12, 30), QTime(8, 30));
    v.CurrentRule.HeureFin = QDateTime(QDate(1899, 12, 30), QTime(12, 15));
    v.CurrentRule.PraticienNumero = QStringLiteral("1");
    v.CurrentRule.TypeColor = 255;
    v.CurrentRuleExists = true;
    frmReglesClient editor;
    editor.load();
    ASSERT_TRUE(editor.isLoaded());
    EXPECT_EQ(editor.MaskEdBox(2)->mask(), QStringLiteral("##:##"));
    EXPECT_EQ(editor.MaskEdBox(4)->mask(), QStringLiteral("##:##"));
    EXPECT_EQ(editor.MaskEdBox(2)->maskedText(), QStringLiteral("08:30"));
    EXPECT_EQ(editor.MaskEdBox(4)->maskedText(), QStringLiteral("12:15"));
    EXPECT_EQ(editor.MaskEdBox(1)->maskedText(), QStringLiteral("01/09/2025"));
    // Only the start hour is edited. OK must write 09:45 back to the shared rule and carry the
    // untouched 12:15 through the mask unchanged.
    editor.MaskEdBox(2)->setMaskedText(QStringLiteral("09:45"));
    forms::click(editor.cmdOk());
    // The form unloads only if it accepted the values. When it stays open, the first message box,
    // if there is one, is printed as the reason.
    EXPECT_FALSE(editor.isLoaded())
        << (ui.messages().empty() ? "" : ui.messages()[0].text.toStdString());
    EXPECT_EQ(v.CurrentRule.HeureDebut.time(), QTime(9, 45));
    EXPECT_EQ(v.CurrentRule.HeureFin.time(), QTime(12, 15));
}
