// The data-provider chooser: its entries from the per-user settings, the
// type it opens on, switching types, the connection strings, what OK and
// Cancel (and the close box) write, passwords kept out of the settings, and
// a second process that finds what the first one stored.
#include "databases/frmCalendarDataChooser.h"

#include "ModalScript.h"
#include "TestSupport.h"
#include "platform/forms/Buttons.h"
#include "platform/settings/UserSettings.h"
#include "platform/text/Files.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <gtest/gtest.h>

// gtest looks this up through the argument's type, so it has to stand in the global namespace
// beside QString; inside the unnamed namespace below it would not be found.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using cadrelle::databases::frmCalendarDataChooser;
using cadrelle::testing::ModalScript;
using cadrelle::testing::TempFolder;
namespace forms = cadrelle::forms;
namespace settings = cadrelle::settings;

namespace {

// Indexed by provider type, 1 to 5. The blank entry at 0 only keeps the indexes aligned, so
// option(4) is rdDP_SQLServer.
const char* const kOptions[] = {"",          "rdDP_Memory",    "rdDP_Access",
                                "rdDP_MAPI", "rdDP_SQLServer", "rdDP_MySQL"};

// Gives each test its own temporary folder, settings file and chooser. A test calls run() to show
// the form and act in it, then reads the results from chooser_ and the written values through
// stored().
class Chooser : public ::testing::Test {
  protected:
    void SetUp() override {
        // Relative file names are expected to resolve against this folder, which folder() repeats
        // with a final slash.
        qputenv("CADRELLE_HOME", (tmp_.path() + QStringLiteral("/program")).toUtf8());
        settings::setUserSettingsFile(settingsFile());
    }
    // Both settings belong to the whole process and point into tmp_, which is deleted right after
    // this, so they are undone here.
    void TearDown() override {
        settings::setUserSettingsFile(QString());
        qunsetenv("CADRELLE_HOME");
    }
    QString settingsFile() const { return tmp_.file(QStringLiteral("user.ini")); }
    QString stored(const char* key) const {
        return settings::getSetting("Cadrelle", "Provider", QString::fromLatin1(key),
                                    QStringLiteral("<none>"));
    }
    QString folder() const { return tmp_.path() + QStringLiteral("/program/"); }

    // Shows the chooser on `active`, runs the action inside it.
    void run(int active, const std::function<void(frmCalendarDataChooser&)>& action) {
        // The type and the script must be in place before showModal, which returns only once the
        // form has closed. The action therefore has to close the form itself, by OK, Cancel or the
        // close box.
        chooser_.m_eActiveDataProvider = active;
        ModalScript script;
        script.then([&](QWidget*) { action(chooser_); });
        chooser_.showModal(nullptr);
    }
    QRadioButton* option(int type) { return chooser_.control<QRadioButton>(kOptions[type]); }
    QLineEdit* box() { return chooser_.control<QLineEdit>(QStringLiteral("txtConnectionStr")); }
    void press(const char* button) { forms::click(chooser_.control(QString::fromLatin1(button))); }

    TempFolder tmp_;
    frmCalendarDataChooser chooser_;
};

} // namespace

TEST_F(Chooser, WithoutStoredValuesSqlServerOffersItsDefault) {
    // The counter is read before, inside and after the form: it must rise by one while the form is
    // shown and fall back afterwards.
    const int before = forms::ModalFormsRunningCounter();
    int during = -1;
    run(2, [&](frmCalendarDataChooser& c) {
        during = forms::ModalFormsRunningCounter();
        EXPECT_EQ(c.window()->windowTitle(), "Select data provider and data file");
        option(4)->click();
        EXPECT_EQ(box()->text(), "DSN=Calendar_SQLServer");
        EXPECT_TRUE(option(4)->isChecked());
        EXPECT_FALSE(option(2)->isChecked());
        EXPECT_EQ(c.control<QLabel>("txtLabelTop")->text(), "Connection string:");
        press("btnOK");
    });
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(forms::ModalFormsRunningCounter(), before);
    EXPECT_FALSE(chooser_.Cancelled);
    EXPECT_EQ(chooser_.ProviderType(), 4);
    EXPECT_EQ(chooser_.ConnectionString(), "Provider=Custom;DSN=Calendar_SQLServer");
    // Every value is written, also of the types never looked at.
    EXPECT_EQ(stored("Memory"), "events.xml");
    EXPECT_EQ(stored("Access"), "events.mdb");
    EXPECT_EQ(stored("MAPI"), "");
    EXPECT_EQ(stored("SQLServer"), "DSN=Calendar_SQLServer");
    EXPECT_EQ(stored("MySQL"), "DSN=Calendar_MySQL");
    EXPECT_EQ(stored("Active"), "4");
    // ActivePath holds the text as typed, without the "Provider=Custom;" that ConnectionString()
    // puts in front.
    EXPECT_EQ(stored("ActivePath"), "DSN=Calendar_SQLServer");
}

TEST_F(Chooser, OpensOnTheStoreOpenNowWithItsStoredValue) {
    // Saved after the fixture has built chooser_, so these values appear only if the chooser reads
    // the settings when it is shown.
    settings::saveSetting("Cadrelle", "Provider", "Access", "events.mdb");
    settings::saveSetting("Cadrelle", "Provider", "Memory", "agenda.xml");
    run(2, [&](frmCalendarDataChooser& c) {
        EXPECT_TRUE(option(2)->isChecked());
        EXPECT_EQ(box()->text(), "events.mdb");
        EXPECT_EQ(c.control<QLabel>("txtLabelTop")->text(), "DataBase file (*.mdb):");
        EXPECT_EQ(c.control<QLabel>("txtLabelBottom")->text(),
                  "Load/Save events on the fly (when we need show or change data).");
        press("btnOK");
    });
    EXPECT_EQ(chooser_.ProviderType(), 2);
    EXPECT_EQ(chooser_.ConnectionString(),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder() + "events.mdb';");
    // The same chooser object is shown a second time, now on type 1, and must take up the new type
    // and its stored file name.
    run(1, [&](frmCalendarDataChooser&) { press("btnOK"); });
    EXPECT_EQ(chooser_.ConnectionString(),
              "Provider=XML;Data Source='" + folder() + "agenda.xml';Encoding=iso-8859-1;");
}

// Each type keeps its own edited text while the form is open: going from 5 to 1 shows the default
// of 1, and going back to 5 brings the typed text back.
TEST_F(Chooser, TypedTextSurvivesSwitchingAndCancelWritesNothing) {
    run(5, [&](frmCalendarDataChooser&) {
        box()->setText("DSN=Autre");
        option(1)->click();
        EXPECT_EQ(box()->text(), "events.xml");
        option(5)->click();
        EXPECT_EQ(box()->text(), "DSN=Autre");
        press("btnCancel");
    });
    EXPECT_TRUE(chooser_.Cancelled);
    // This test saves nothing itself, so a missing file proves that Cancel wrote no key
    // whatsoever.
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(Chooser, TheCloseBoxIsCancel) {
    run(4, [&](frmCalendarDataChooser& c) {
        box()->setText("DSN=Changé");
        // Closes the window without pressing a button; the form must still unload and count as
        // cancelled.
        c.window()->close();
    });
    EXPECT_FALSE(chooser_.isLoaded());
    EXPECT_TRUE(chooser_.Cancelled);
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(Chooser, MapiIgnoresItsTextAndHasNoTopLabel) {
    run(3, [&](frmCalendarDataChooser& c) {
        EXPECT_EQ(c.control<QLabel>("txtLabelTop")->text(), "");
        EXPECT_EQ(c.control<QLabel>("txtLabelBottom")->text(),
                  "Work with events from your Outlook calendar.");
        // The text is stored like that of the other types, but the connection string stays
        // "Provider=MAPI;".
        box()->setText("quelque chose");
        press("btnOK");
    });
    EXPECT_EQ(chooser_.ProviderType(), 3);
    EXPECT_EQ(chooser_.ConnectionString(), "Provider=MAPI;");
    EXPECT_EQ(stored("MAPI"), "quelque chose");
}

TEST_F(Chooser, AnUnknownOpenTypeShowsNoEntry) {
    // Values just below and well above the range 1 to 5. No option is checked, the box and labels
    // are disabled, and the type reads 0 afterwards.
    for (int active : {0, 9}) {
        run(active, [&](frmCalendarDataChooser& c) {
            for (int t = 1; t <= 5; ++t)
                EXPECT_FALSE(option(t)->isChecked()) << t;
            EXPECT_FALSE(box()->isEnabled());
            EXPECT_FALSE(c.control<QLabel>("txtLabelTop")->isEnabled());
            EXPECT_FALSE(c.control<QLabel>("txtLabelBottom")->isEnabled());
            EXPECT_EQ(box()->text(), "");
            press("btnCancel");
        });
        EXPECT_EQ(chooser_.ProviderType(), 0);
        EXPECT_EQ(chooser_.ConnectionString(), "");
    }
}

TEST_F(Chooser, PasswordsServeTheOpeningButAreNeverStored) {
    run(5, [&](frmCalendarDataChooser&) {
        // The braces protect the semicolon, so the password part runs up to ";Server". Cutting at
        // the first semicolon would leave "b}c" behind in the settings.
        box()->setText("DSN=Calendar_MySQL;UID=agenda;pwd={a;b}c;Server=db");
        option(4)->click();
        // Typed for a type that is not the one chosen at OK. Since OK writes the texts of all
        // types, this password has to be removed as well.
        box()->setText("DSN=Calendar_SQLServer;Password=s3cret");
        option(5)->click();
        press("btnOK");
    });
    EXPECT_EQ(chooser_.ConnectionString(),
              "Provider=Custom;DSN=Calendar_MySQL;UID=agenda;pwd={a;b}c;Server=db");
    EXPECT_EQ(stored("MySQL"), "DSN=Calendar_MySQL;UID=agenda;Server=db");
    EXPECT_EQ(stored("SQLServer"), "DSN=Calendar_SQLServer");
    EXPECT_EQ(stored("ActivePath"), "DSN=Calendar_MySQL;UID=agenda;Server=db");
    // Searches the raw file too, so a password stored under some other key would also be found.
    // Lowering the case catches "PWD" and "Pwd".
    const QByteArray file = cadrelle::testing::readBytes(settingsFile());
    EXPECT_FALSE(file.contains("s3cret"));
    EXPECT_FALSE(file.toLower().contains("pwd"));
    EXPECT_FALSE(file.contains("a;b"));
}

TEST_F(Chooser, AnotherProcessFindsTheStoredValues) {
    run(2, [&](frmCalendarDataChooser&) {
        box()->setText("cabinet.mdb");
        option(1)->click();
        box()->setText("cabinet.xml");
        option(5)->click();
        box()->setText("DSN=Cabinet");
        press("btnOK");
    });
    QProcess peer;
    peer.start(cadrelle::testing::binFolder() + "/chooser_peer", {settingsFile(), "2"});
    ASSERT_TRUE(peer.waitForFinished(60000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    // The peer prints the types in order from 1 to 5. SQL Server was never edited and shows its
    // default, and the last empty element comes from splitting after the final newline.
    EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()).split('\n'),
              QStringList(
                  {"cabinet.xml", "cabinet.mdb", "", "DSN=Calendar_SQLServer", "DSN=Cabinet", ""}));
    // The peer opened on type 2 and cancelled, so the 5 stored by this process must still be
    // there.
    EXPECT_EQ(stored("Active"), "5");
    EXPECT_EQ(stored("ActivePath"), "DSN=Cabinet");
}
