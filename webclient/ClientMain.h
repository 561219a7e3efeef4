#pragma once
// The web client's start and the forms it owns for the whole run: the
// login form, the progress form and the calendar window.
//
// Main() makes the web client's folder the program folder (ClientFolder.h),
// puts right what a killed run left there (ModZip.h, TidyClientFolder),
// checks that Config.ini holds the shared key (a missing key is a start-up
// error: nothing could be enciphered for the server), plugs the web
// client's own windows into the main window's registry, and shows the login
// form modeless. Qt's widgets need no initialisation of common controls.
//
// The program ends (finished()) when the login form unloads without having
// opened the calendar, when the calendar window closes, or, with code 1,
// when the calendar window cannot load its databases.

#include <QObject>

#include <memory>

class QWidget;

namespace cadrelle::webclient {

class frmInit;
class frmRefresh;
class frmMain;

class ClientProgram : public QObject {
    Q_OBJECT
  public:
    ClientProgram();
    ~ClientProgram() override;

    // The running program (one at a time); null when none.
    static ClientProgram* instance();

    // The start procedure; false after the message that says why the
    // program cannot start.
    bool Main();

    frmInit& login() { return *login_; }
    frmRefresh& refresh() { return *refresh_; }
    // The calendar window once the login opened it, else null.
    frmMain* calendarWindow() const { return main_.get(); }

    // Shows the progress form modally for the current RefreshAction, owned
    // by owner; returns when it has unloaded itself.
    void runRefresh(QWidget* owner);

  signals:
    void finished(int exitCode);
    // The calendar window has just been shown after the login.
    void calendarShown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool openCalendar();

    std::unique_ptr<frmInit> login_;
    std::unique_ptr<frmRefresh> refresh_;
    std::unique_ptr<frmMain> main_;
};

} // namespace cadrelle::webclient
