/*
 * Runs the agenda's main window inside the test process and drives its modal dialogs from a
 * script. SetUp builds the window on the test's folder and plugs in the settings windows and the
 * colour answer; TearDown takes it all down in the reverse sense. A dialog blocks its caller, so
 * showSettings and showAdvanced queue the test's actions first and open the dialog afterwards. The
 * actions reach controls by name through the free functions at the end, while addRule, rules and
 * ini go straight to the stored data.
 */
#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/TabStrip.h"
#include "platform/jet/Database.h"
#include "settings/SettingsWindows.h"

#include <QApplication>
#include <QRadioButton>

namespace cadrelle::testing {

// The order matters: the recorder comes first so that message boxes during start-up are caught,
// and the folder is in use before the main window reads its settings from it.
void SettingsTest::SetUp() {
    ui = std::make_unique<ui::RecordingUi>();
    folder.useInThisProcess();
    main = std::make_unique<mainwindow::frmMain>();
    ASSERT_TRUE(main->Initialize(AgendaFolder::commandLine(QStringLiteral("1"))));
    ASSERT_TRUE(main->Load());
    settings::registerSettingsWindows(*main);
    // The chooser reads chosenColour when the dialog is asked for, not now, so a test can change
    // the answer between two actions.
    forms::setColorChooser(
        [this](QWidget*, std::uint32_t) -> std::optional<std::uint32_t> { return chosenColour; });
    // These values are shared by the process, so they start afresh and nothing carries over from
    // an earlier test.
    settings::settingsValues() = settings::SettingsValues();
}

void SettingsTest::TearDown() {
    // The chooser holds a pointer to this fixture and must not outlive it.
    forms::setColorChooser({});
    main->Unload();
    main.reset();
    // No event loop runs between tests, so objects given to deleteLater would linger; they are
    // deleted here, while the recorder still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui.reset();
}

int SettingsTest::addRule(const Rule& r) {
    jet::Recordset rs = foundation::ConfigDatabase().openRecordset(QStringLiteral("Regles"),
                                                                   jet::RecordsetType::Dynaset);
    rs.addNew();
    // The counter is read between addNew and update: Jet gives out the number as soon as the new
    // row is begun.
    const int n = rs.value(QStringLiteral("Compteur")).toInt();
    rs.setValue(QStringLiteral("DateDebut"), r.from);
    rs.setValue(QStringLiteral("DateFin"), r.to);
    // Jet stores a time without a date on its day zero, 30 December 1899; rules() drops that date
    // again by taking only the time.
    rs.setValue(QStringLiteral("HeureDebut"), QDateTime(QDate(1899, 12, 30), r.start));
    rs.setValue(QStringLiteral("HeureFin"), QDateTime(QDate(1899, 12, 30), r.end));
    rs.setValue(QStringLiteral("JourNumero"), r.day);
    // Days count from Sunday as 1, so day 2 is "Lundi". The day is used as an index and has to lie
    // between 0 and 7.
    static const char* const names[] = {"",         "Dimanche", "Lundi",    "Mardi",
                                        "Mercredi", "Jeudi",    "Vendredi", "Samedi"};
    rs.setValue(QStringLiteral("Jour"), QString::fromUtf8(names[r.day]));
    rs.setValue(QStringLiteral("Semaine"), r.week);
    rs.setValue(QStringLiteral("Praticien"), r.practitionerName);
    rs.setValue(QStringLiteral("PraticienNumero"), r.practitioner);
    rs.setValue(QStringLiteral("TypeRV"), r.type);
    rs.setValue(QStringLiteral("TypeText"), r.typeText);
    rs.setValue(QStringLiteral("TypeColor"), r.colour);
    rs.update();
    return n;
}

QList<Rule> SettingsTest::rules() {
    QList<Rule> out;
    jet::Recordset rs = foundation::ConfigDatabase().openRecordset(
        QStringLiteral("SELECT * FROM Regles ORDER BY Compteur"), jet::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        Rule r;
        r.compteur = rs.value(QStringLiteral("Compteur")).toInt();
        r.day = rs.value(QStringLiteral("JourNumero")).toInt();
        r.from = rs.value(QStringLiteral("DateDebut")).toDateTime().date();
        r.to = rs.value(QStringLiteral("DateFin")).toDateTime().date();
        r.start = rs.value(QStringLiteral("HeureDebut")).toDateTime().time();
        r.end = rs.value(QStringLiteral("HeureFin")).toDateTime().time();
        r.week = rs.value(QStringLiteral("Semaine")).toInt();
        r.practitioner = rs.value(QStringLiteral("PraticienNumero")).toInt();
        r.practitionerName = rs.value(QStringLiteral("Praticien")).toString();
        r.type = rs.value(QStringLiteral("TypeRV")).toInt();
        r.typeText = rs.value(QStringLiteral("TypeText")).toString();
        r.colour = rs.value(QStringLiteral("TypeColor")).toInt();
        out.append(r);
    }
    return out;
}

QString SettingsTest::ini(const QString& section, const QString& item) {
    return foundation::ReadConfigValue(section, item, QStringLiteral("<missing>"));
}

void SettingsTest::showSettings(std::initializer_list<Action> actions, int tab) {
    showSettings(std::vector<Action>(actions), tab);
}

// Only the first action is wrapped, because only the first runs on the settings dialog itself; it
// switches the tab before the test's action sees the window.
void SettingsTest::showSettings(const std::vector<Action>& actions, int tab) {
    ModalScript script;
    bool first = true;
    for (const Action& a : actions) {
        if (first && tab >= 0)
            script.then([a, tab](QWidget* w) {
                childOf<forms::TabStrip>(w, QStringLiteral("SSTab1"))->setTab(tab);
                a(w);
            });
        else
            script.then(a);
        first = false;
    }
    // Returns when the dialog has closed, so the actions have to close each window they are given.
    main->ShowSettings();
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
}

void SettingsTest::showAdvanced(const Action& action) {
    {
        ModalScript script;
        script.then(action);
        main->ShowAdvancedOptions();
    }
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
}

void AdvancedOptionsTest::SetUp() {
    // The base comes first, since the printers are set up on the data folder that it prepares.
    SettingsTest::SetUp();
    printers = std::make_unique<forms::PdfPrinters>(folder.dataFolder(),
                                                    QStringList{"Bureau", "Ticket 80"});
    forms::PrinterSystem::setInstance(printers.get());
}

void AdvancedOptionsTest::TearDown() {
    // The print system keeps a plain pointer to the printers of this fixture, so it is cleared
    // before they are destroyed.
    forms::PrinterSystem::setInstance(nullptr);
    SettingsTest::TearDown();
}

QString textIn(QWidget* window, const QString& control) {
    return forms::textOf(findChildNamed(window, control));
}

void setTextIn(QWidget* window, const QString& control, const QString& text) {
    if (QWidget* w = findChildNamed(window, control))
        forms::setTextOf(w, text);
}

void press(QWidget* window, const QString& name) {
    if (QWidget* b = findChildNamed(window, name))
        forms::click(b);
}

void type(QWidget* window, const QString& box, const QString& text) {
    if (auto* b = childOf<forms::MaskedEdit>(window, box)) {
        // The box can refuse text that does not fit its mask; that fails the test and names the
        // text.
        EXPECT_TRUE(b->setMaskedText(text)) << qPrintable(text);
    }
}

void choose(QWidget* window, const QString& option) {
    if (auto* b = childOf<QRadioButton>(window, option))
        b->setChecked(true);
}

} // namespace cadrelle::testing
