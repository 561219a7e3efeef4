#pragma once
// The frame's error report (`LogError`) and the error trap that its
// property-bag handlers and painter routines share.
//
// The log is "ErrorLog.txt" in the per-user data folder of Cadrelle
// ($XDG_DATA_HOME/Cadrelle, else ~/.local/share/Cadrelle): the folder of the
// library file is not writable for its users on Linux. One line per call,
// Windows-1252, ended by CR LF:
//   #yyyy-mm-dd hh:nn:ss#,"number","description","module","procedure",
//   "Bevelon v1.0.0","user","computer"
// Nothing inside the quotes is escaped. The user is the environment's
// "username" (Linux: USER when unset) and the computer its "computername"
// (Linux: the host name when unset).
//
// A log file that cannot be opened or written is passed over silently: the
// trap that called must always go on.

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

namespace cadrelle::frame3d {

// Title, version and module name the log and the box use.
inline const QString kLibraryTitle = QStringLiteral("Bevelon");
inline const QString kLibraryVersion = QStringLiteral("1.0.0");

// The full path of the log file, as resolved now (the environment is read
// at each call, so a test can point XDG_DATA_HOME at a temporary folder).
QString errorLogPath();

// The text of the error box: "Error occured: " + number (when not empty),
// CR LF; "Description: " + description + CR LF when not empty; "Module: " +
// module + CR LF when not empty; "Function: " + procedure when not empty.
QString errorMessageText(const QString& errNumber, const QString& errDescription,
                         const QString& moduleName, const QString& procName);

// One log line (with its CR LF) for the given time, user and computer.
QString errorLogLine(const QDateTime& when, const QString& errNumber, const QString& errDescription,
                     const QString& moduleName, const QString& procName, const QString& userName,
                     const QString& computerName);

// Shows the error box. The default goes through the program's user-interface
// service (critical icon, OK button, title "Bevelon - ERROR"); a host or a
// test may put its own in place (an empty function restores the default).
using ErrorBoxHook = std::function<void(const QString& text, const QString& title)>;
void setErrorBoxHook(ErrorBoxHook hook);

// Shows the box when showMessage is true (and waits for it), then appends the
// line to the log.
void LogError(bool showMessage, const QString& errNumber, const QString& errDescription,
              const QString& moduleName, const QString& procName);

// The shared trap of one procedure: every step runs through step(); a step
// that throws is reported to LogError with the procedure's settings and
// module "Bevelon", and the procedure goes on with its next step.
class ErrorTrap {
  public:
    ErrorTrap(bool showMessage, QString procName)
        : showMessage_(showMessage), procName_(std::move(procName)) {}

    // Runs f; true when it did not fail.
    template <typename F> bool step(F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            report(std::current_exception());
            return false;
        }
    }

  private:
    void report(std::exception_ptr error) const;

    bool showMessage_;
    QString procName_;
};

} // namespace cadrelle::frame3d
