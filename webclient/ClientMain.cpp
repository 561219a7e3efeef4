/*
 * Drives the run from start-up checks to the exit code. Main() shows the login form, which calls
 * openCalendar() through the opener given to it; the calendar window is built at that point and
 * uses the shared progress form through runRefresh(). The end is decided by whether the calendar
 * is visible once the login form unloads or the calendar is asked to close.
 */
#include "ClientMain.h"

#include "ClientFolder.h"
#include "ModZip.h"
#include "ServerProtocol.h"
#include "SettingsClient.h"
#include "WebWindowsRegistration.h"
#include "frmInit.h"
#include "frmMainClient.h"
#include "frmRefresh.h"

#include "foundation/modAPI.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/ui/Ui.h"

#include <QEvent>
#include <QTimer>

namespace cadrelle::webclient {

namespace {
// Not an owner: set by the constructor and cleared by the destructor of the same object.
ClientProgram* running = nullptr;
}

ClientProgram::ClientProgram()
    : login_(std::make_unique<frmInit>()), refresh_(std::make_unique<frmRefresh>()) {
    running = this;
    login_->setCalendarOpener([this] { return openCalendar(); });
    // openCalendar() shows the calendar, so a login form that unloads after that does not end the
    // program.
    connect(login_.get(), &forms::Form::formUnloaded, this, [this] {
        if (!main_ || !main_->isVisible())
            emit finished(0);
    });
}

ClientProgram::~ClientProgram() {
    if (main_) {
        // The filter goes first, so that unloading cannot schedule another finished(). The
        // calendar is destroyed before the progress form because its refresh callbacks use that
        // form.
        main_->removeEventFilter(this);
        main_->Unload();
    }
    main_.reset();
    refresh_.reset();
    login_.reset();
    if (running == this)
        running = nullptr;
}

ClientProgram* ClientProgram::instance() {
    return running;
}

bool ClientProgram::Main() {
    QString why;
    if (!setUpClientFolder(&why)) {
        ui::Ui::instance().msgBox(why, ui::vbCritical, kClientTitle);
        return false;
    }
    // What a kill left: a half-replaced set of databases, temporary files.
    // The login downloads a new set anyway, so the start goes on.
    why = TidyClientFolder();
    if (!why.isEmpty())
        ui::Ui::instance().msgBox(why, ui::vbExclamation, kClientTitle);
    // Must follow setUpClientFolder(), which decides where Config.ini is looked for.
    if (!foundation::readSharedCipherKey(configIniPath())) {
        ui::Ui::instance().msgBox(foundation::missingCipherKeyMessage(configIniPath()),
                                  ui::vbCritical, kClientTitle);
        return false;
    }
    registerWebClientWindows();
    login_->show(nullptr);
    return true;
}

void ClientProgram::runRefresh(QWidget* owner) {
    refresh_->showModal(owner);
}

// Builds the window on the first call and shows the same one again on later calls.
bool ClientProgram::openCalendar() {
    if (!main_) {
        main_ = std::make_unique<frmMain>();
        main_->setRefreshRunner([this](QWidget* owner) { runRefresh(owner); });
        main_->installEventFilter(this);
        registerWebSettingsWindow(*main_, [this](QWidget* owner) { runRefresh(owner); });
        main_->Initialize();
        if (!main_->Load()) {
            main_.reset();
            // The message said why; the program ends once the login form is gone.
            QTimer::singleShot(0, this, [this] { emit finished(1); });
            return false;
        }
    }
    main_->showMaximized();
    emit calendarShown();
    return true;
}

bool ClientProgram::eventFilter(QObject* watched, QEvent* event) {
    // The Close event arrives before the window has answered it, so visibility is tested on the
    // next turn of the loop: a window that refused to close is still visible and the program goes
    // on.
    if (main_ && watched == main_.get() && event->type() == QEvent::Close)
        QTimer::singleShot(0, this, [this] {
            if (main_ && !main_->isVisible())
                emit finished(0);
        });
    return QObject::eventFilter(watched, event);
}

} // namespace cadrelle::webclient
