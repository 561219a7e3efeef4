#pragma once
// The web client's calendar window: the agenda program's main window
// (mainwindow::frmMain) on the databases that the web client downloaded
// into its folder, for reading. What differs from the agenda program:
//
// - Initialize: AgendaName is "Client Internet", DataFolder and
//   PatientFolder are the web client's folder; no command line, no
//   Agenda.ini, no mail object.
// - Load: Config.mdb of the folder is opened, never created ("La base de
//   donnée n'est pas trouvée dans le chemin : " titled "Cadrelle Client"
//   when it cannot be); Patients.mdb is neither looked for nor created; the
//   store Events.mdb is attached as in the agenda program; LinkedBasePath1
//   is the folder's Patients.mdb and no other linked base is read; the
//   option block of a newly created Config.mdb never runs; the text control
//   is not set up.
// - Unload: the store is saved and closed and Config.mdb closed; no
//   registry value, no Agenda.ini key, no reminder window.
// - The store's notices of added, changed and deleted appointments write
//   nothing (no Patients.mdb mirror, no activity log, CurrentSlotRule left
//   alone); the change stays in the local copy, which "Rafraichir..."
//   replaces, and the status bar says so: "Modification locale : elle
//   n'est pas envoyée au cabinet." The notice stays exactly while a local
//   change is shown: opening a menu does not take it away, and a
//   "Rafraichir..." that replaced the local copy does. The reminders
//   notice is ignored.
// - Right click: on an appointment the appointment menu, whose only visible
//   item is "&Ouvrir"; elsewhere nothing.
// - EditAppointment opens the appointment as received, without the
//   occurrence-or-series question; "&Supprimer" (hidden) deletes the very
//   appointment, never a series.
// - Hidden: "Options &Avancées", the "Rappels" menu, and "&Supprimer" and
//   the two waiting-room items of the appointment menu. "Aide", the time
//   zone, the mail and SMS settings, the reminders, the store chooser and
//   the kit's sample commands do nothing.
// - Like "&Supprimer", "Couper" and "Coller" would change the local copy
//   only, as if the practice's agenda had changed: their menu items and
//   tool-bar buttons (6 and 8) are hidden and stay disabled, so Ctrl+X and
//   Ctrl+V do nothing, and their commands do nothing. "Copier" stays.
// - Tool bar: buttons 1 to 4 first bring today into view; button 12
//   ("Rafraichir...") runs RefreshFromServer instead of the patient search.
//
// Decisions of this implementation:
// - The calendar control's Boolean property number 260, which the original
//   set once after opening the store, has no counterpart in our calendar:
//   nothing is set (nothing visible depended on it).
// - RefreshFromServer says so when Config.mdb could not be opened again
//   (the original went on in silence, with every later settings read
//   failing); the calendar then paints without rule colours.

#include "mainwindow/frmMain.h"

#include <functional>

namespace cadrelle::webclient {

inline const QString kClientAgendaName = QStringLiteral("Client Internet");

class frmMain : public mainwindow::frmMain {
    Q_OBJECT
  public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    void Initialize();
    // False after the box that says why the program must end.
    bool Load();
    void Unload() override;

    void EditAppointment(calendar::CalendarEventPtr& ModEvent) override;
    void ZentaToolbar1_ButtonClick(std::int16_t index, const QString& text) override;
    // As in the agenda program, but cut and paste stay disabled.
    void UpdateEditCommands() override;

    // Tool-bar button 12: closes the store and Config.mdb, runs the
    // "EVENTSREFRESH" exchange through the progress form, opens both again
    // and sets the calendar up again (see the header comment). Every step
    // runs whatever the earlier ones did.
    void RefreshFromServer();

    // How the progress form is shown modally (set by the web client's
    // start; without it RefreshFromServer exchanges nothing).
    void setRefreshRunner(std::function<void(QWidget* owner)> run) { runRefresh_ = std::move(run); }

  protected:
    void readLinkedBases() override;
    void onContextMenu(const QPoint& viewPoint) override;
    void onRemindersNotice(int action, const calendar::CalendarReminderPtr& reminder) override;
    void mirrorAddedOrChanged(const std::shared_ptr<calendar::CalendarEvent>& event,
                              int action) override;
    void mirrorDeleted(const std::shared_ptr<calendar::CalendarEvent>& event) override;

  private:
    bool openStore();
    void mnuDeleteEvent_Click();
    // The local copy now differs from the practice's: says so.
    void showLocalChange();

    std::function<void(QWidget*)> runRefresh_;
    bool unloaded_ = false;
    // A change of the local copy is shown (until a download replaces it).
    bool localChangeShown_ = false;
};

} // namespace cadrelle::webclient
