/*
 * Adapts the settings dialog and the rule editor by letting the base class build or load its
 * window first, then changing the result. Both OK and the restore button name their exchange in
 * the shared RefreshAction before calling runRefresh_, because the progress form reads it on
 * becoming active. registerWebSettingsWindow keeps the single dialog and gives the window registry
 * a function that shows it.
 */
#include "SettingsClient.h"

#include "ServerProtocol.h"
#include "frmMainClient.h"

#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/TabStrip.h"
#include "platform/text/Twips.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"
#include "settings/SettingsValues.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace cadrelle::webclient {

namespace {

const QString kShortTimeMask = QStringLiteral("##:##");

// An invalid time gives an empty text; otherwise hours have two digits on the 24-hour clock, as in
// "09:05", which fits the mask.
QString shortTime(const QDateTime& t) {
    return t.isValid() ? t.time().toString(QStringLiteral("HH:mm")) : QString();
}

// The control of that name in the window, moved to (left, top) in twips.
void moveTo(QWidget* control, double left, double top) {
    if (control)
        control->move(text::twipsToPixels(left), text::twipsToPixels(top));
}

} // namespace

// --- the rule editor ---------------------------------------------------------------

void frmReglesClient::design(forms::FormWindow& w) {
    frmRegles::design(w);
    // The boxes exist only after the base design has run. Box 2 takes the start hour and box 4 the
    // end hour, as onLoad shows.
    for (int n : {2, 4})
        MaskEdBox(n)->setMask(kShortTimeMask);
}

void frmReglesClient::onLoad() {
    frmRegles::onLoad();
    const settings::SettingsValues& v = settings::settingsValues();
    const settings::RuleRecord& rule = v.CurrentRule;
    // Hours are filled in for an existing rule or one with a non-zero TypeColor; otherwise the
    // boxes keep what the base onLoad gave them.
    if (v.CurrentRuleExists || rule.TypeColor != 0) {
        MaskEdBox(2)->setMaskedText(shortTime(rule.HeureDebut));
        MaskEdBox(4)->setMaskedText(shortTime(rule.HeureFin));
    }
}

// --- the settings dialog ------------------------------------------------------------

frmSettingsClient::frmSettingsClient(frmMain& main, std::function<void(QWidget*)> runRefresh)
    : frmSettings(main), main_(main), runRefresh_(std::move(runRefresh)) {}

void frmSettingsClient::design(forms::FormWindow& w) {
    frmSettings::design(w);
    w.setClientSizeTwips(7440, 8055);
    moveTo(control<QGroupBox>(QStringLiteral("SSFrame2")), 9000, 0);
    // The tabs' frame moved up and shortened so that it ends above the buttons.
    auto* tabsFrame = control<QGroupBox>(QStringLiteral("SSFrame1"));
    moveTo(tabsFrame, 60, 135);
    // Converted once and used for both the frame and the tabs inside it, so they shrink by the
    // same number of pixels.
    const int tabsShorter = text::twipsToPixels(180);
    tabsFrame->resize(tabsFrame->width(), tabsFrame->height() - tabsShorter);
    if (QWidget* tabs = control(QStringLiteral("SSTab1")))
        tabs->resize(tabs->width(), tabs->height() - tabsShorter);
    auto* back = control<activex::UserControl>(QStringLiteral("cmdCancel"));
    auto* okButton = control<activex::UserControl>(QStringLiteral("cmdOk"));
    back->setTopTwips(7515);
    okButton->setTopTwips(7515);
    QWidget* restore = forms::addKnobwell(&w, QStringLiteral("cmdRestore"),
                                          QStringLiteral("Restaurer les règles précédentes"),
                                          {2295, 7515, 2940, 375});
    forms::onClick(restore, this, [this] { cmdRestore_Click(); });
    // What the web client's dialog leaves without effect.
    QList<QWidget*> idle = {control<QWidget>(QStringLiteral("btn_MB")),
                            control<QWidget>(QStringLiteral("cmdTimeZone"))};
    for (int row : {0, 1})
        idle << control<QWidget>(forms::arrayMemberName(QStringLiteral("DBpathDialog"), row));
    // Removes the connections from these controls to this dialog, so it must follow the base
    // design, where they are made. Connections to other objects stay. A control that is not found
    // is null and is passed over.
    for (QWidget* c : idle)
        if (c)
            c->disconnect(this);
}

void frmSettingsClient::onLoad() {
    frmSettings::onLoad();
    foundation::program().MirabethFolder.clear(); // not read in the web client
    forms::TabStrip* tabs = SSTab1();
    // The rules tab is selected before the other two are hidden, so the current tab is never one
    // being hidden.
    tabs->setTab(2);
    tabs->setTabVisible(0, false);
    tabs->setTabVisible(1, false);
    // The work-day lists, empty in the agenda program, keep the texts the
    // calendar gave them.
    struct List {
        const char* name;
        QTime first;
    };
    for (const List& l : {List{"cmbStartTime", QTime(7, 0)}, List{"cmbEndTime", QTime(18, 0)}}) {
        auto* combo = control<QComboBox>(QString::fromLatin1(l.name));
        // Saved before the entries are added, since a QComboBox filled from empty can take its
        // first item as current; the text is put back after the loop.
        const QString shown = forms::comboText(combo);
        // i runs from 0 to 10, so the last entry is 5 hours after the first: 07:00 to 12:00 in one
        // list, 18:00 to 23:00 in the other.
        for (int i = 0; i < 11; ++i)
            forms::addItem(combo, text::formatTime(l.first.addSecs(qint64(i) * 30 * 60)));
        forms::setComboText(combo, shown);
    }
}

// Hands out the dialog's own editor_, so code that asks for the rule editor through this override
// gets the one with masked hours. The reference is valid as long as the dialog lives.
settings::frmRegles& frmSettingsClient::ruleEditor() {
    return editor_;
}

void frmSettingsClient::ok() {
    ApplySettings();
    // When saving fails the dialog stays open and nothing is sent, though ApplySettings has
    // already run.
    if (!SaveSettings())
        return;
    if (calendar::CalendarControl* cal = CalendarControl())
        cal->populate();
    const int answer = ui::Ui::instance().msgBox(
        QStringLiteral("Voulez vous synchroniser les règles avec le serveur ?"),
        ui::vbYesNo | ui::vbQuestion, QStringLiteral("Sauvegarger les règles"));
    if (answer == ui::vbYes) {
        RefreshAction() = QStringLiteral("REGLES");
        if (runRefresh_)
            runRefresh_(window());
    }
    unload();
}

// The order matters: the timer is stopped and Data1 closed before the exchange replaces the file
// they could be using. runRefresh_ shows a modal form, so the timer starts again only after it has
// closed, whatever the outcome.
void frmSettingsClient::cmdRestore_Click() {
    main_.Timer1->stop();
    Data1()->close();
    RefreshAction() = QStringLiteral("RESTOREREGLES");
    if (runRefresh_)
        runRefresh_(window());
    main_.Timer1->start();
    unload();
}

void registerWebSettingsWindow(frmMain& main, std::function<void(QWidget*)> runRefresh) {
    static std::unique_ptr<frmSettingsClient> dialog;
    dialog = std::make_unique<frmSettingsClient>(main, std::move(runRefresh));
    // The dialog holds a reference to main and so must not outlive it. Using the dialog as context
    // ties the connection to it: once replaced, its connection is gone, and the end of an earlier
    // window cannot reset the newer dialog.
    QObject::connect(&main, &QObject::destroyed, dialog.get(), [] { dialog.reset(); });
    mainwindow::WindowRegistry::instance().registerModal(mainwindow::windowNames::frmSettings,
                                                         [](QWidget* owner) {
                                                             // The static pointer is read at each call, so after
                                                             // the window's destruction the registered function
                                                             // does nothing.
                                                             if (dialog)
                                                                 dialog->showModal(owner);
                                                         });
}

} // namespace cadrelle::webclient
