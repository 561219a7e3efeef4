#pragma once
// The agenda program's main window: its creation turns the launcher's
// command line into an agenda and finds the agenda's folders (Initialize);
// its loading opens the settings and patient databases and attaches the
// calendar to its store Events.mdb with labels, views, hours and options
// (Load); its layout places the calendar and the date picker (Resize); its
// unloading saves the reminders switch and closes the store and the
// settings (Unload). It answers the calendar's notices: cell colours,
// tooltips, icons and the week label while it draws, and the mirror of
// every added, changed or deleted appointment into Patients.mdb and the
// activity log.
//
// Start-up errors that end the program (an Agenda.ini that cannot be
// opened, "Agenda non configuré !", the settings database not found, a
// calendar store that can be neither opened nor created) are shown in
// their message box, and Initialize or Load returns false: the caller ends
// the program without entering the event loop.
//
// Decisions of this implementation:
// - A store that exists but cannot be opened is never created over: the
//   failure is shown ("Le calendrier ne peut pas être ouvert : ") and the
//   start-up stops.
// - The mirror writes each row in one transaction, with Praticien and Motif
//   cut to their 64 characters. When it fails (Patients.mdb missing, locked
//   by another workstation past the busy time-out, table missing) the
//   status bar says that the appointment is stored in the calendar and not
//   yet in the patient's history, and why; the calendar change stands, no
//   log line is written, and the row is written from what the calendar then
//   holds at the next refresh, change or start (MirrorCatchUp.h). A log
//   line that cannot be written is said on the status bar too.
// - A booking-rule lookup that fails while a cell is drawn counts as "no
//   rule": painting never throws. Painting never waits either: while
//   another workstation holds Config.mdb, cells take the colours last read
//   (RuleColours.h), the status bar shows "Paramètres occupés"
//   (lblSettingsBusy), and the calendar is repainted once the file is free.
// - The window sees the keys before its controls (key preview): KeyUp is
//   raised for a key let go anywhere in the window, before the control
//   that has the focus gets it; nothing is done with it.
// - The kit's resource file and the display switches that have no role in
//   this calendar (the switch around the view type, the display sub-object's
//   colour and value, the print-option switch, the data provider's mode)
//   are not carried over. The print margins: 5 (millimetres) when the print
//   options count in millimetres, else 50 (hundredths of an inch: the old
//   500 thousandths).
// - The per-user "RemindersEnabled" setting goes to the per-user settings
//   file (platform/settings/UserSettings.h).
// - The mail object's two creation options and its ";" separator have no
//   counterpart in our sender (platform/mail/SmtpSender.h); it is created
//   with the window and kept for the whole run.
// - Closing the window while a reminder window sends its batch waits for
//   the batch's end: the window closes then.

#include "mainwindow/Windows.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/views/CalendarNotices.h"
#include "platform/forms/Form.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QStatusBar;

namespace cadrelle::calendar {
class CalendarKitDialogs;
class CalendarControl;
class DatePicker;
class CalendarReminders;
class CalendarEvent;
} // namespace cadrelle::calendar
namespace cadrelle::richtext {
class HighEdit;
}
namespace cadrelle::mail {
class SmtpSender;
}
namespace cadrelle::forms {
class IndexedToolBar;
}
namespace cadrelle::databases {
class SqlCalendarProvider;
class frmCalendarDataChooser;
} // namespace cadrelle::databases
namespace cadrelle::calendar {
class ResourcesManager;
} // namespace cadrelle::calendar

namespace cadrelle::mainwindow {

struct LunchBreak;
class MenuTree;
class MirrorCatchUp;
class frmResourcesManager;
class RuleColours;

class frmMain : public QMainWindow {
    Q_OBJECT
  public:
    // Store types of OpenProvider.
    enum DataProviderType {
        ProviderXml = 1,
        ProviderAccess = 2,
        ProviderMapi = 3,
        ProviderSqlServer = 4,
        ProviderMySql = 5
    };

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Creation: deciphers the command line (the launcher's arguments joined
    // by blanks), takes the agenda number, reads DataFolder, AgendaName,
    // LogFolder and PatientFolder into foundation::program(). False after
    // "Agenda non configuré !" (missing section, empty folder or name,
    // undecipherable command line): the program must end.
    bool Initialize(const QString& commandLine);
    // Loading: creates a missing Config.mdb and Patients.mdb, opens the
    // settings database, attaches the calendar to DataFolder/Events.mdb and
    // sets it up. False after the box that says why the program must end.
    bool Load();
    // Lays out the calendar, the date picker and the week label for the
    // window's present size, and shows them (each step on its own).
    void Resize();
    // Shut-down: saves and closes the store, writes the reminders switch
    // ("Vrai"/"Faux") to the per-user settings and to Agenda.ini, closes the
    // settings database. Runs once; later calls do nothing.
    virtual void Unload();

    // Attaches the calendar to the store of the type and connection text,
    // opening it, or creating it when no store exists yet. False (after a
    // message box) when the store can be neither opened nor created; the
    // active type is then unchanged. Types 4 and 5 attach a SQL Server or
    // MySQL store (SqlStoreHandler, kept until the next call): when its
    // database cannot be opened ("Cannot open SQL Server DB: ..."), the
    // calendar keeps the store it had.
    bool OpenProvider(int eDataProviderType, const QString& strConnectionString);
    // The SQL store of types 4 and 5; null for the other types.
    databases::SqlCalendarProvider* sqlStoreHandler() const { return SqlStoreHandler.get(); }

    // 0 or 1: the calendar's tooltips on, 2: off; 1 also asks the program's
    // tooltip text (item-text flag 64), any other mode removes that flag.
    int ToolTips_Mode() const { return toolTipsMode_; }
    void setToolTips_Mode(int mode);

    // Sets the page of HighEdit from Agenda.ini "PrinterFormat" of the
    // agenda (default "A4").
    void InitHighEdit();

    // Whether Config.mdb was created by this start.
    bool configCreatedAtStart() const { return configCreated_; }
    // The calendar's reminders (on or off by the reminders switch).
    calendar::CalendarReminders* reminders() const { return reminders_.get(); }
    // The mail sender of the reminder mails, kept for the whole run.
    mail::SmtpSender* poSendMail() const { return poSendMail_; }

    // Public switches, read and changed by the advanced options.
    bool DisableDragging_ForRecurrenceEvents = false;
    bool DisableInPlaceCreateEvents_ForSaSu = false;
    bool EnableScrollV_DayView = true;
    bool EnableScrollH_DayView = true;
    bool EnableScrollV_WeekView = true;
    bool EnableScrollV_MonthView = true;
    bool g_bUseBuiltInCalendarDialogs = false;
    int m_eActiveDataProvider = 0;
    // The count of open modal dialogs: the forms layer's one counter.
    int& ModalFormsRunningCounter = forms::ModalFormsRunningCounter();

    // --- the settings dialogs (frmMainCommands.cpp) --------------------------
    // "&Options de l'agenda": frmSettings shown modally, owned by this
    // window. "Options &Avancées": frmAdvancedOptions the same way. Nothing
    // happens while no settings dialog is registered (WindowRegistry).
    void ShowSettings();
    void ShowAdvancedOptions();

    // --- appointment commands and reminder routing (frmMainCommands.cpp) ---
    // Opens an existing appointment in the appointment dialog; for a
    // recurring one, asks first whether the occurrence or the series is
    // meant. On return ModEvent may hold the series' master or the new
    // exception instead of the appointment passed.
    virtual void EditAppointment(calendar::CalendarEventPtr& ModEvent);
    // The window's appointment dialog, chooser and reminder windows, each
    // one instance for the whole run, made at first use (WindowRegistry).
    AppointmentDialog& frmEditEvent();
    OccurrenceSeriesChooser& frmOccurrenceSeriesChooser();
    ReminderWindow& frmReminders();
    ReminderWindow& frmReminderSMS();
    // The calendar kit's dialogs for its own reminders window; null until
    // first used (by the reminder routing or the advanced options).
    calendar::CalendarKitDialogs* g_dlgCalendarReminders() const { return kitReminders_.get(); }
    calendar::CalendarKitDialogs& ensureKitReminderDialogs();
    // The appointment under the mouse while its pop-up menu is open
    // (m_pMenuEvent); none at all other times.
    calendar::CalendarEventPtr menuEvent() const { return m_pMenuEvent; }

    // --- commands: menus, tool bar, themes (frmMainMenus.cpp) ---------------
    // The menu item of that name (and control-array index), or null; a
    // submenu's item is the action that opens it. Names, captions,
    // shortcuts and states as shipped (MenuTree.h).
    QAction* menuItem(const QString& name, int index = 0) const;
    QMenu* menu(const QString& name) const;
    // The command that the item's Click runs; items whose commands belong to
    // later windows get theirs from those windows' builders.
    void setMenuCommand(const QString& name, std::function<void()> command, int index = 0);
    // Runs the item's Click (its command), as the program's own code does.
    void menuClick(const QString& name, int index = 0);
    // Clears the eleven theme check marks, then shows the caption bar's
    // switch buttons.
    void UncheckAllTheme();
    // Cut, copy and paste enabled from the active view: the three menu
    // items, buttons 6 to 8 of the hidden standard tool bar (when there is
    // one) and of ZentaToolbar1.
    virtual void UpdateEditCommands();
    // The click of ZentaToolbar1: 1-4 views, 6-8 cut/copy/paste, 12 the
    // patient loop, 14-16 page setup, preview, print; then the edit refresh.
    virtual void ZentaToolbar1_ButtonClick(std::int16_t index, const QString& text);

    // --- dialogs and hidden commands (frmMainHidden.cpp) ---------------------
    // The Monday of the date's week (Monday to Sunday) at the same time of
    // day. (Friday to Sunday give that week's Monday too.)
    static QDateTime GetMonday(const QDateTime& dtDate);
    // The calendar kit's resources manager of the samples and of the
    // resources manager dialog; made at its first use, kept for the run.
    calendar::ResourcesManager& g_DataResourcesMan();
    // The dialogs of the hidden commands, each loaded afresh at every
    // showing, kept for the run.
    databases::frmCalendarDataChooser& CalendarDataChooser();
    frmResourcesManager& ResourcesManagerForm();
    // The hidden standard tool bar's click (1-4 views, 6-8 cut, copy and
    // paste, 12 the data-provider chooser, 14-16 page setup, preview,
    // print); then the edit refresh.
    void Toolbar_ButtonClick(std::int16_t index, const QString& text);
    // The calendar's edit-operation query: the two rules whose switches are
    // DisableDragging_ForRecurrenceEvents and
    // DisableInPlaceCreateEvents_ForSaSu; then a drag, a resize or a rename
    // in place of an appointment whose slot another workstation's open
    // appointment dialog holds is refused (WindowRegistry's held-slot
    // check, which shows the slot's warning).
    void CalendarControl_IsEditOperationDisabled(calendar::EditOperation& operation,
                                                 const calendar::CalendarEventPtr& event);
    // The calendar's before-draw notice (the dynamic customisation).
    void CalendarControl_BeforeDrawThemeObject(int kind, const QVariantMap& parameter);

    // The window's controls (objectName = the member's name).
    forms::IndexedToolBar* ZentaToolbar1 = nullptr; // 16 slots across the top, Label1 on it
    // The hidden standard tool bar at the bottom edge, once its builder
    // sets it (UpdateEditCommands keeps its edit buttons up to date).
    forms::IndexedToolBar* Toolbar = nullptr;
    QLabel* Label1 = nullptr;     // the agenda's name
    QLabel* lblCaption = nullptr; // "Cadrelle"
    QLabel* lblDate = nullptr;    // week and shown dates
    QLabel* lblNom = nullptr;     // the current patient's name
    calendar::DatePicker* wndDatePicker = nullptr;
    calendar::CalendarControl* CalendarControl = nullptr;
    QStatusBar* StatusBar = nullptr;
    richtext::HighEdit* HighEdit = nullptr; // never shown
    QTimer* Timer1 = nullptr;               // 10 s: re-read the store
    QTimer* timerRMDForm = nullptr;         // 1 s, off as designed
    QLabel* lblSettingsBusy = nullptr;      // status bar: "Paramètres occupés"

  signals:
    // A key let go in the window, seen before the control that has the
    // focus (key preview): Qt's key code and the shift state (1 Shift,
    // 2 Ctrl, 4 Alt). The window itself does nothing with it.
    void KeyUp(int KeyCode, int Shift);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The steps that a variant of the window (the web client's) answers in
    // its own way.
    // The calendar set-up of the loading, from the view type to the theme;
    // firstRunOptions adds the option block of a newly created Config.mdb.
    void setUpCalendar(bool firstRunOptions);
    // Reads the linked patient bases (paths, identities, user files) from
    // Agenda.ini, at its place in the calendar set-up.
    virtual void readLinkedBases();
    // The right click on the calendar: the pop-up menu of what lies there.
    virtual void onContextMenu(const QPoint& viewPoint);
    // The calendar's reminders notice.
    virtual void onRemindersNotice(int action, const calendar::CalendarReminderPtr& reminder);
    // The store's notices of an added, changed or deleted appointment: the
    // mirror into Patients.mdb and the activity log.
    virtual void mirrorAddedOrChanged(const std::shared_ptr<calendar::CalendarEvent>& event,
                                      int action);
    virtual void mirrorDeleted(const std::shared_ptr<calendar::CalendarEvent>& event);

  private:
    void createControls();
    void connectNotices();
    // The current patient's name in lblNom, then the row laid out again.
    void showPatientName(const QString& name);
    // Places lblNom and lblDate so that their texts never meet
    // (computeHeaderRow): the name shortened when the row is too narrow.
    void placeHeaderRow();
    // frmMainHidden.cpp
    void createHiddenCommands();
    void createStandardToolBar();
    void mnuOpenDataProvider_Click();
    void mnuMultiSchedulesSimple_Click();
    void mnuMultiSchedulesExtended_Click();
    void mnuResourcesManager_Click();
    void mnuShowDynamicCustomization_Click();
    void mnuCustomIcons_Click();
    void mnuEnableMarkup_Click();
    void mnuCustomText_Click();
    // frmMainMenus.cpp
    void createToolBar(QWidget* client);
    void toolBarClick(int index, const std::function<void()>& button12);
    void createCommands();
    void setThemeCommands();
    void themeCommand(const char* item, int paintTheme);
    void styleThemeCommand(const char* item, const char* library, const char* section,
                           bool office2010);
    void ApplyPaintTheme();
    void mnuCalendar_Opening();
    void mnuRappels_Opening();
    void mnuHelp_Click();
    void lblCaption_Click();
    // Appointment commands (frmMainCommands.cpp).
    void createAppointmentCommands();
    void unloadCommandWindows();
    // The reminder window that is sending its batch, or null.
    ReminderWindow* busyReminderWindow() const;
    // Whether a window listing the reminders is on screen.
    bool reminderWindowShown() const;
    void onDblClick();
    void timerRMDForm_Timer();
    void mnuNewEvent_Click();
    void mnuDeleteEvent_Click();
    void setMenuEventPresence(int busyStatus);
    ReminderWindow& chosenReminderWindow();
    // frmMainDialogs.cpp
    void setDialogCommands();
    void mnuReminders_Click();
    void mnuChangeTimeZone_Click();
    void OpenPatientSearch();
    // frmMainPrint.cpp
    void setPrintCommands();
    void mnuPageSetup_Click();
    void mnuPrintPreview_Click();
    void mnuPrintCalendar_Click();
    void readStartValues();
    // Notices of the calendar.
    void onBeforeDrawCell(calendar::CellDrawInfo& cell);
    void onItemText(calendar::ItemTextRequest& request,
                    const std::shared_ptr<calendar::CalendarEvent>& event);
    void onShownDaysChanged();
    void confirmKitDeletion(int operation, bool& cancel);
    void reportMirrorFailure(const QString& why);
    // Says on the status bar why the activity log's line of a change (a
    // deletion, with deleted) was lost, if it was.
    void reportLogProblem(const QString& problem, bool deleted = false);
    // Brings the rows of Patients.mdb that earlier changes could not write
    // up to date (MirrorCatchUp.h); with wait false, a busy base is left
    // for the next time at once.
    bool catchUpMirror(bool wait, QString* why = nullptr);

    MenuTree* menus_ = nullptr;
    RuleColours* ruleColours_ = nullptr;
    // The key event last previewed (an event reaches each parent in turn).
    const QEvent* previewedKey_ = nullptr;
    quint64 previewedKeyTime_ = 0;
    int toolTipsMode_ = 0;
    bool configCreated_ = false;
    QString patientName_; // whole, as lblNom may show it shortened
    // lblDate's place as the window's layout gives it (pixels).
    int dateRowLeft_ = 0;
    int dateRowWidth_ = 0;
    bool unloaded_ = false;
    std::unique_ptr<LunchBreak> pause_;
    std::unique_ptr<calendar::CalendarReminders> reminders_;
    mail::SmtpSender* poSendMail_ = nullptr;
    // Appointment commands.
    calendar::CalendarEventPtr m_pMenuEvent;
    std::unique_ptr<AppointmentDialog> editEvent_;
    std::unique_ptr<OccurrenceSeriesChooser> chooser_;
    std::unique_ptr<ReminderWindow> remindersWindow_;
    std::unique_ptr<ReminderWindow> reminderSmsWindow_;
    std::unique_ptr<calendar::CalendarKitDialogs> kitReminders_;
    std::unique_ptr<databases::SqlCalendarProvider> SqlStoreHandler;
    std::unique_ptr<calendar::ResourcesManager> resourcesManager_;
    std::unique_ptr<databases::frmCalendarDataChooser> dataChooser_;
    std::unique_ptr<frmResourcesManager> resourcesManagerForm_;
    // The rows of Patients.mdb still to be written.
    std::unique_ptr<MirrorCatchUp> mirrorCatchUp_;
    // The last history failure the status bar showed: taken away once the
    // rows are written, if the bar still shows it.
    QString mirrorFailureShown_;
};

} // namespace cadrelle::mainwindow
