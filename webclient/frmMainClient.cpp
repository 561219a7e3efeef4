/*
 * Turns the agenda program's main window into a viewer of the downloaded databases. The
 * constructor hides or replaces commands; Initialize sets the folder from which Load opens
 * Config.mdb and Events.mdb, so it must run first. Unload and RefreshFromServer close the same two
 * databases, and the refresh opens them again after the exchange. Changes reported by the store
 * lead to showLocalChange, whose flag keeps the status bar notice alive until a refresh finds that
 * Events.mdb was replaced.
 */
#include "frmMainClient.h"

#include "ClientFolder.h"
#include "ServerProtocol.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/StartupValues.h"
#include "mainwindow/Windows.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/ConnectionString.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/text/Files.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <exception>

#include <sys/stat.h>

namespace cadrelle::webclient {

using calendar::CalendarEventPtr;
using foundation::program;

namespace {

// The status bar's text after a change of the local copy.
QString localChangeText() {
    return QStringLiteral("Modification locale : elle n'est pas envoyée au cabinet.");
}

// What tells one file from the one that replaced it: a download unpacks a
// new file in its place.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;

    static FileStamp of(const QString& path) {
        FileStamp s;
        struct stat st {};
        // When stat fails the stamp keeps exists false and zeros elsewhere, so two missing files
        // compare equal, while a file that appears or vanishes counts as changed.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return s;
        s.exists = true;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.modified = st.st_mtim;
        s.size = st.st_size;
        return s;
    }
    bool operator==(const FileStamp& o) const {
        // The inode tells a new file from the old one, and the time and size also catch a file
        // rewritten in place. Nanoseconds are compared too, since two writes can fall within the
        // same second.
        return exists == o.exists && device == o.device && inode == o.inode &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               size == o.size;
    }
};

} // namespace

frmMain::frmMain(QWidget* parent) : mainwindow::frmMain(parent) {
    for (const char* item : {"mnuAdvancedOptions", "mnuRappels", "mnuDeleteEvent",
                             "mnuPutPatientInRoom", "mnuPullOutPatient"})
        menuItem(QString::fromLatin1(item))->setVisible(false);
    // Hiding an item does not take its command away, so mnuAdvancedOptions is in both lists; items
    // found only here, such as mnuHelp, are not hidden by this constructor but do nothing.
    for (const char* item :
         {"mnuAdvancedOptions", "mnuChangeTimeZone", "mnuHelp", "mnuSMSConfig", "mnuReminders",
          "mnuOpenDataProvider", "mnuResourcesManager", "mnuRTL"})
        setMenuCommand(QString::fromLatin1(item), [] {});
    // Hidden above, yet it keeps a working command, which deletes the event itself.
    setMenuCommand(QStringLiteral("mnuDeleteEvent"), [this] { mnuDeleteEvent_Click(); });
    // Cut and paste would change the local copy only: gone, as "Supprimer".
    for (const char* item : {"mnuCut", "mnuPaste"}) {
        menuItem(QString::fromLatin1(item))->setVisible(false);
        setMenuCommand(QString::fromLatin1(item), [] {});
    }
    // A button without an action gives null and is skipped.
    for (int button : {6, 8})
        if (QAction* action = ZentaToolbar1->buttonAction(button))
            action->setVisible(false);
    ZentaToolbar1->setButtonLook(12, QStringLiteral("Rafraichir..."), QStringLiteral("Rafraichir"));
    // Called again here because virtual calls made while the base constructor runs do not reach
    // this class's override.
    UpdateEditCommands();
    // The notice stays while the local change is shown: a menu's status
    // tips, which clear the bar, do not take it away.
    connect(StatusBar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        // The notice is not empty, so the signal raised by showing it stops at this test instead
        // of looping.
        if (message.isEmpty() && localChangeShown_)
            StatusBar->showMessage(localChangeText());
    });
}

void frmMain::showLocalChange() {
    localChangeShown_ = true;
    StatusBar->showMessage(localChangeText());
}

void frmMain::UpdateEditCommands() {
    // The base goes first because it sets the states by its own rules; the disabling below must
    // have the last word.
    mainwindow::frmMain::UpdateEditCommands();
    menuItem(QStringLiteral("mnuCut"))->setEnabled(false);
    menuItem(QStringLiteral("mnuPaste"))->setEnabled(false);
    for (forms::IndexedToolBar* bar : {Toolbar, ZentaToolbar1}) {
        if (!bar)
            continue;
        bar->setButtonEnabled(6, false);
        bar->setButtonEnabled(8, false);
    }
}

frmMain::~frmMain() = default;

void frmMain::Initialize() {
    // The defaults come first, so that the client's own values below replace them.
    foundation::InitDefaults();
    foundation::ProgramValues& p = program();
    p.DataFolder = foundation::EnsureBackslash(clientFolder());
    p.AgendaName = kClientAgendaName;
    p.PatientFolder = foundation::AddTrailingBackslash(clientFolder());
}

bool frmMain::Load() {
    foundation::ProgramValues& p = program();
    Label1->setText(p.AgendaName);
    setWindowTitle(QStringLiteral("Cadrelle : ") + p.AgendaName);
    if (!foundation::OpenConfigDatabase(
            text::resolvePath(p.DataFolder + QStringLiteral("Config.mdb")))) {
        ui::Ui::instance().msgBox(
            QStringLiteral("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                p.DataFolder,
            ui::vbCritical, kClientTitle);
        return false;
    }
    DisableDragging_ForRecurrenceEvents = false;
    DisableInPlaceCreateEvents_ForSaSu = false;
    EnableScrollV_DayView = EnableScrollH_DayView = true;
    EnableScrollV_WeekView = EnableScrollV_MonthView = true;
    // With this flag false, EditAppointment opens the registered appointment dialog instead of
    // passing the event to the base class.
    g_bUseBuiltInCalendarDialogs = false;
    m_eActiveDataProvider = 0;
    // The labels are read through ReadConfigValue, so Config.mdb must already be open.
    mainwindow::buildEventLabels(CalendarControl->dataProvider()->labels(),
                                 &foundation::ReadConfigValue);
    if (!openStore())
        return false;
    setUpCalendar(false);
    // Started only after both databases are open; the early returns above leave it stopped.
    Timer1->start();
    unloaded_ = false;
    return true;
}

bool frmMain::openStore() {
    return OpenProvider(ProviderAccess, calendar::accessConnectionString(
                                            program().DataFolder + QStringLiteral("Events.mdb")));
}

void frmMain::readLinkedBases() {
    program().LinkedBasePath1 =
        foundation::AddTrailingBackslash(clientFolder()) + QStringLiteral("Patients.mdb");
}

void frmMain::Unload() {
    if (unloaded_)
        return;
    // Set before the work, so that a second call, even one made during the closing, returns at
    // once. The timer stops next, so that no tick meets a closed store.
    unloaded_ = true;
    Timer1->stop();
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    provider.save();
    provider.close();
    foundation::CloseConfigDatabase();
}

void frmMain::onContextMenu(const QPoint& viewPoint) {
    if (CalendarControl->hitTest(viewPoint).event)
        mainwindow::frmMain::onContextMenu(viewPoint);
}

void frmMain::onRemindersNotice(int, const calendar::CalendarReminderPtr&) {}

void frmMain::mirrorAddedOrChanged(const std::shared_ptr<calendar::CalendarEvent>&, int) {
    showLocalChange();
}

void frmMain::mirrorDeleted(const std::shared_ptr<calendar::CalendarEvent>&) {
    showLocalChange();
}

void frmMain::EditAppointment(CalendarEventPtr& ModEvent) {
    if (!ModEvent)
        return;
    if (g_bUseBuiltInCalendarDialogs) {
        mainwindow::frmMain::EditAppointment(ModEvent);
        return;
    }
    mainwindow::AppointmentDialog& dialog = frmEditEvent();
    // The dialog must receive its appointment before it is shown, since showModal holds this call
    // until the dialog closes.
    dialog.ModifyEvent(ModEvent);
    dialog.showModal(this);
}

void frmMain::mnuDeleteEvent_Click() {
    const CalendarEventPtr event = menuEvent();
    if (!event)
        return;
    // vbDefaultButton2 makes "No" the default, so pressing Enter at once deletes nothing.
    const int answer = ui::Ui::instance().msgBox(
        QStringLiteral("Êtes-vous sûr de vouloir supprimer ce Rendez-Vous ? "),
        ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion,
        QStringLiteral("Supprimer un Rendez-Vous"));
    if (answer != ui::vbYes)
        return;
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    if (!provider.deleteEvent(event))
        ui::Ui::instance().msgBox(QStringLiteral("Le rendez-vous n'a pas pu être supprimé : ") +
                                      provider.lastError(),
                                  ui::vbExclamation, kClientTitle);
    // Runs after a failed deletion as well, so that the view shows what the store really holds.
    CalendarControl->populate();
}

void frmMain::ZentaToolbar1_ButtonClick(std::int16_t index, const QString& text) {
    switch (index) {
    case 6: // cut and paste: not in the client
    case 8:
        UpdateEditCommands();
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        CalendarControl->showDay(QDateTime::currentDateTime().date(), true);
        // The button's position gives the view type: button 1 gives value 0 and button 4 gives
        // value 3.
        CalendarControl->setViewType(static_cast<calendar::ViewType>(index - 1));
        UpdateEditCommands();
        break;
    case 12:
        RefreshFromServer();
        UpdateEditCommands();
        break;
    default:
        mainwindow::frmMain::ZentaToolbar1_ButtonClick(index, text);
        break;
    }
}

void frmMain::RefreshFromServer() {
    // Every step runs whatever the earlier ones did.
    auto step = [](const auto& work) {
        // A std::exception ends only the step that threw it, so the databases are opened again
        // even after a failed exchange.
        try {
            work();
        } catch (const std::exception&) {
        }
    };
    foundation::ProgramValues& p = program();
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    // Local changes are saved and the files released before the exchange; a connection left open
    // could go on using the file that the download replaces.
    step([&] {
        provider.save();
        provider.close();
    });
    step([] { foundation::CloseConfigDatabase(); });
    ui::Ui::instance().processEvents();

    // The local changes live in the local copy: they are gone when the
    // download replaced it, and still shown when it did not.
    const QString events = text::resolvePath(p.DataFolder + QStringLiteral("Events.mdb"));
    // Taken after the save and close above, because the program's own writing would otherwise look
    // like a replaced file.
    const FileStamp local = FileStamp::of(events);
    // The runner receives only the owner window, so the action to perform is left in this shared
    // value before it starts.
    RefreshAction() = QStringLiteral("EVENTSREFRESH");
    if (runRefresh_)
        step([&] { runRefresh_(this); });
    if (localChangeShown_ && !(FileStamp::of(events) == local)) {
        // The flag must fall before the bar is cleared: the messageChanged handler would otherwise
        // put the notice straight back.
        localChangeShown_ = false;
        // Another message that has taken the notice's place is left alone.
        if (StatusBar->currentMessage() == localChangeText())
            StatusBar->clearMessage();
    }

    // Opened before the labels and the calendar set-up, which read settings from it. The result is
    // kept until the end, so that the calendar is already redrawn when the warning appears.
    const bool configOpen = foundation::OpenConfigDatabase(
        text::resolvePath(p.DataFolder + QStringLiteral("Config.mdb")));
    step([&] { openStore(); });
    step([&] { mainwindow::buildEventLabels(provider.labels(), &foundation::ReadConfigValue); });
    step([&] { setUpCalendar(true); });
    CalendarControl->populate();
    CalendarControl->redrawControl();
    if (!configOpen)
        ui::Ui::instance().msgBox(
            QStringLiteral("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                p.DataFolder +
                QStringLiteral("\r\n\r\nL'agenda s'affiche sans les réglages ni les règles."),
            ui::vbExclamation, kClientTitle);
}

} // namespace cadrelle::webclient
