#pragma once
// An error that nothing caught while the window is created, loaded, laid
// out or answering an event (a damaged Config.mdb page, a table missing, a
// store that throws): shown with its number and its text, then the program
// ends with a non-zero status, never an abort without a word.
//
// The box: "Erreur d'exécution 'N' :", an empty line, what went wrong in
// French and, on its own line, the technical detail; critical icon, title
// "Cadrelle" (the program's own title for the web client).

#include <QApplication>
#include <QString>

#include <exception>

namespace cadrelle::mainwindow {

// Shows the box for error; returns the text shown. For an exception that is
// no std::exception, pass nullptr.
QString ReportUnexpectedError(const std::exception* error,
                              const QString& title = QStringLiteral("Cadrelle"));

// The application object of the programs: an error that escapes an event
// handler is reported (ReportUnexpectedError, with the program's title) and
// the event loop ends with status 1. Reported once.
class ReportingApplication : public QApplication {
  public:
    ReportingApplication(int& argc, char** argv, QString title);
    bool notify(QObject* receiver, QEvent* event) override;
    // Whether an error was reported.
    bool failed() const { return failed_; }
    // Reports the error (once) and asks the event loop to end with 1.
    void fail(const std::exception* error);

  private:
    QString title_;
    bool failed_ = false;
};

} // namespace cadrelle::mainwindow
