// frmSettings: the dialog frame, its load and close, OK, the link button
// and the old link rows. The tabs are in frmSettingsGeneral.cpp,
// frmSettingsCalendar.cpp and frmSettingsRules.cpp.

#include "settings/frmSettings.h"

#include "settings/SettingsValues.h"
#include "settings/frmRegles.h"

#include "foundation/IniFiles.h"
#include "foundation/SlotRules.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "patients/frmMB_AG2.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/TabStrip.h"
#include "platform/text/VbValues.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace cadrelle::settings {

using namespace forms;

// The data control is created once with the dialog as its parent and serves every showing;
// onLoad() points it at the database and onUnload() releases it. The main window is held by
// reference and must outlive the dialog.
frmSettings::frmSettings(mainwindow::frmMain& main)
    : Form(QStringLiteral("frmSettings"), Counting::Counted), main_(main),
      data1_(new DataControl(this)) {
    data1_->setObjectName(QStringLiteral("Data1"));
    data1_->setKeyField(QStringLiteral("Compteur"));
}

// Unloads here because onUnload() needs data1_ and main_, and once this destructor is done the
// base class can no longer reach this class's override. In a derived dialog, the derived part is
// already gone by now, so its own overrides do not run from here.
frmSettings::~frmSettings() {
    if (isLoaded())
        unload(UnloadMode::AppWindows, true);
}

calendar::CalendarControl* frmSettings::CalendarControl() const {
    return main_.CalendarControl;
}

TabStrip* frmSettings::SSTab1() const {
    return control<TabStrip>(QStringLiteral("SSTab1"));
}

void frmSettings::design(FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Configuration...."));
    w.setClientSizeTwips(7440, 9270);
    w.setCloseBox(false);
    w.setFont(formFont(QStringLiteral("Arial"), 8.25));

    designLinkFrame(&w);

    QGroupBox* frame = addFrame(&w, QStringLiteral("SSFrame1"), {}, {60, 1020, 7320, 7500});
    auto* tabs = new TabStrip(frame);
    place(tabs, QStringLiteral("SSTab1"), {60, 60, 7200, 7380});
    // The order of the pages is the order of the tabs, and setTab(0) in onLoad() counts on
    // "Générale" being first. The calendar page also has to be built before the rules page,
    // because it creates tabOptions_, the group shared with the end-date buttons.
    designGeneralTab(tabs->addPage(QStringLiteral("Générale")));
    designCalendarTab(tabs->addPage(QStringLiteral("Calendrier")));
    designRulesTab(tabs->addPage(QStringLiteral("Règles")));

    QWidget* back = addKnobwell(&w, QStringLiteral("cmdCancel"), QStringLiteral("Retour"),
                                {120, 8640, 1500, 480});
    QWidget* okButton =
        addKnobwell(&w, QStringLiteral("cmdOk"), QStringLiteral("OK"), {5820, 8640, 1500, 480});
    setCancelButton(back);
    setDefaultButton(okButton);
    onClick(back, this, [this] { unload(); });
    // ok() is virtual, so the button runs the override of a derived dialog.
    onClick(okButton, this, [this] { ok(); });
}

void frmSettings::designLinkFrame(QWidget* parent) {
    QGroupBox* frame =
        addFrame(parent, QStringLiteral("SSFrame2"),
                 QStringLiteral("Liaison avec les bases de données Mirabeth"), {60, 60, 7320, 900});
    frame->setToolTip(QStringLiteral("Vous  pouvez associer 2 bases patients à votre Agenda : les "
                                     "coordonnées des patients y seront recherchées et mises à "
                                     "jour"));
    // The rows of an earlier design, covered by the button (and the user-file
    // boxes beyond the dialog's right edge): filled at load, never saved.
    // Hidden, so that no piece of them shows around the button.
    const char* const captions[2] = {"Principale :", "Secondaire :"};
    for (int row = 0; row < 2; ++row) {
        const double top = 240 + row * 300;
        QLabel* caption = addLabel(frame, arrayMemberName(QStringLiteral("lblDB"), row),
                                   QString::fromUtf8(captions[row]), {120, top, 1000, 285});
        QLineEdit* path = addTextBox(frame, arrayMemberName(QStringLiteral("DBPath"), row),
                                     {1140, top, 3900, 285});
        QLineEdit* identity = addTextBox(frame, arrayMemberName(QStringLiteral("DBIdentity"), row),
                                         {5100, top, 1300, 285});
        QWidget* choose = addKnobwell(frame, arrayMemberName(QStringLiteral("DBpathDialog"), row),
                                      QStringLiteral("..."), {6450, top, 420, 285});
        QLineEdit* userFile = addTextBox(parent, arrayMemberName(QStringLiteral("TextMRB"), row),
                                         {7600, 300.0 + row * 300, 2000, 285});
        // The casts give the braced list a single element type, QWidget*, without which it would
        // not compile. Hidden boxes still hold text and emit textChanged, so the handlers
        // connected below keep working.
        for (QWidget* covered :
             {static_cast<QWidget*>(caption), static_cast<QWidget*>(path),
              static_cast<QWidget*>(identity), choose, static_cast<QWidget*>(userFile)})
            covered->hide();
        connect(path, &QLineEdit::textChanged, this, [this, row] { linkPathChanged(row); });
        onClick(choose, this, [this, row] { chooseUserFile(row); });
    }
    // The button's larger font, 9.75 instead of the form's 8.25, is passed in as a property.
    activex::PropertyBag font;
    font.writeFont(QStringLiteral("FONT"), formFont(QStringLiteral("Arial"), 9.75));
    QWidget* link = addKnobwell(frame, QStringLiteral("btn_MB"),
                                QStringLiteral("Configurer la liaison avec Mirabeth"),
                                {120, 240, 7080, 570}, font);
    // Puts the button above the row widgets created before it in the same frame.
    link->raise();
    onClick(link, this, [] {
        mainwindow::WindowRegistry::instance().showModal(mainwindow::windowNames::frmMBAG2,
                                                         nullptr);
    });
}

void frmSettings::onLoad() {
    foundation::program().MirabethFolder = foundation::ReadIniValue(
        QStringLiteral("Mirabeth.32"), QStringLiteral("Path"), {}, QStringLiteral("Zentareg.reg"));
    // Names the database but leaves the list without a query and closed.
    data1_->setDatabaseName(foundation::program().DataFolder + QStringLiteral("Config.mdb"));
    data1_->setRecordSource({});
    data1_->close();
    // The dialog object can be shown again, so the day and the tab of the last showing are reset.
    chosenDay_ = 0;
    SSTab1()->setTab(0);

    struct TimeList {
        const char* name;
        QTime first;
        int step;
    };
    // Name of the list, first time and step in minutes.
    const TimeList lists[] = {{"cbOuverture", QTime(7, 0), 30},
                              {"cbFermeture", QTime(18, 0), 30},
                              {"cbDebutPause", QTime(11, 0), 15},
                              {"cbFinPause", QTime(12, 30), 15}};
    // Each list gets 11 entries, so the last one is ten steps after the first: cbOuverture runs
    // from 7:00 to 12:00, cbFermeture from 18:00 to 23:00, cbDebutPause from 11:00 to 13:30 and
    // cbFinPause from 12:30 to 15:00. Keep first + 10 steps before midnight, as QTime wraps round
    // to 0:00.
    for (const TimeList& l : lists) {
        auto* combo = control<QComboBox>(QString::fromUtf8(l.name));
        for (int i = 0; i < 11; ++i)
            addItem(combo, text::formatTime(l.first.addSecs(qint64(i) * l.step * 60)));
    }
    LoadSettings();
    loadCalendarTab();
    // The duration list is filled with the calendar tab.
    shown_.boxes = generalFromBoxes();
    // (the form base counts the dialog once this returns; the add-tooltip
    // values come last, as they always did)
    fillAddTooltip();
}

// Runs at every unload, whether by OK, "Retour" or the destructor, so it takes in rules written
// before a "Retour" too. The redraw is left out when RefreshSlotRules() returns false or there is
// no calendar.
void frmSettings::onUnload() {
    // The list and its connection to Config.mdb go with the window.
    data1_->setDatabaseName({});
    // The rules written through that connection colour the cells at once.
    if (foundation::RefreshSlotRules())
        if (calendar::CalendarControl* cal = CalendarControl())
            cal->redrawControl();
}

frmRegles& frmSettings::ruleEditor() {
    return rulesEditor();
}

// The calendar tab is applied before the save is tried. If SaveSettings() returns false, the
// dialog stays open for another attempt, with the calendar already showing the new display values.
void frmSettings::ok() {
    ApplySettings();
    if (!SaveSettings())
        return;
    if (calendar::CalendarControl* cal = CalendarControl())
        cal->populate();
    unload();
}

// ---- old link rows ----------------------------------------------------------

void frmSettings::linkPathChanged(int row) {
    // Reacts only to a path that has become empty and then clears the identity and user file of
    // the same row. Any other change of the path leaves them alone.
    auto* path = control<QLineEdit>(arrayMemberName(QStringLiteral("DBPath"), row));
    if (!path || !path->text().isEmpty())
        return;
    control<QLineEdit>(arrayMemberName(QStringLiteral("DBIdentity"), row))->clear();
    control<QLineEdit>(arrayMemberName(QStringLiteral("TextMRB"), row))->clear();
}

// The file dialog answers through the program values UserFileChosen and ChosenUserFile, not
// through a return value. This dialog may have been unloaded while the other was open, so
// isLoaded() is tested before its controls are used.
void frmSettings::chooseUserFile(int row) {
    foundation::ProgramValues& p = foundation::program();
    patients::frm_OuvrirBase_AG().showModal(window());
    if (!p.UserFileChosen || !isLoaded())
        return;
    const QString file = p.ChosenUserFile;
    auto* path = control<QLineEdit>(arrayMemberName(QStringLiteral("DBPath"), row));
    // The chosen file names the folder of the base: C:\Base becomes C:\Base\Patients.mdb. An empty
    // entry stays empty and does not turn into a bare file name.
    QString base =
        foundation::ReadIniValue(QStringLiteral("Base"), QStringLiteral("Patients"), {}, file);
    if (!base.isEmpty())
        base = foundation::AddTrailingBackslash(base) + QStringLiteral("Patients.mdb");
    // The path has to be set first. Setting an empty one over a filled one runs linkPathChanged()
    // at once, which clears the two other boxes; in the reverse order it would wipe the values
    // just written.
    path->setText(base);
    control<QLineEdit>(arrayMemberName(QStringLiteral("DBIdentity"), row))
        ->setText(foundation::ReadIniValue(QStringLiteral("Base"), QStringLiteral("Identifiant"),
                                           {}, file));
    control<QLineEdit>(arrayMemberName(QStringLiteral("TextMRB"), row))->setText(file);
}

} // namespace cadrelle::settings
