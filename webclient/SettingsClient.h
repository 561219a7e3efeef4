#pragma once
// The web client's build of the settings dialog and of the rule editor
// (settings/): the settings reduced to the booking rules, which the web
// client can send back to the agenda server.
//
// frmSettings (web client): 8055 twips high; the patient-base link frame
// (SSFrame2, with btn_MB) moved out of the dialog (left 9000); the tab
// frame at top 135; "Retour" and "OK" at top 7515, and between them
// "Restaurer les règles précédentes" (cmdRestore). It opens on "Règles"
// alone ("Générale" and "Calendrier" cannot be reached); the
// patient-records program's folder is not read; the work-day lists
// cmbStartTime and cmbEndTime hold 11 entries each, from 07:00:00 and
// 18:00:00 in steps of 30 minutes. btn_MB, the old link rows'
// DBpathDialog and cmdTimeZone do nothing.
// - OK: applies and saves as the agenda program's OK does, re-reads the
//   calendar, then asks "Voulez vous synchroniser les règles avec le
//   serveur ?" (title "Sauvegarger les règles", spelled so); Yes sends the
//   rules ("REGLES" through the progress form); either way the dialog
//   closes.
// - "Restaurer les règles précédentes", without a question: the calendar
//   window's 10-second timer stops, the rules grid lets go of Config.mdb,
//   the progress form fetches the server's previous rules
//   ("RESTOREREGLES", which replaces Config.mdb), the timer starts again
//   and the dialog closes.
//
// frmRegles (web client): the start and end hours take the mask "##:##"
// and a rule opens with its hours as "hh:nn"; OK reads them as times.

#include "settings/frmRegles.h"
#include "settings/frmSettings.h"

#include <functional>

namespace cadrelle::webclient {

class frmMain;

class frmReglesClient : public settings::frmRegles {
    Q_OBJECT
  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
};

class frmSettingsClient : public settings::frmSettings {
    Q_OBJECT
  public:
    // runRefresh shows the progress form modally (ClientProgram::runRefresh).
    frmSettingsClient(frmMain& main, std::function<void(QWidget*)> runRefresh);

    void cmdRestore_Click();

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void ok() override;
    settings::frmRegles& ruleEditor() override;

  private:
    frmMain& main_;
    std::function<void(QWidget*)> runRefresh_;
    frmReglesClient editor_;
};

// Plugs the web client's settings dialog into the registry for that
// calendar window (mainwindow/Windows.h), replacing an earlier one.
void registerWebSettingsWindow(frmMain& main, std::function<void(QWidget*)> runRefresh);

} // namespace cadrelle::webclient
