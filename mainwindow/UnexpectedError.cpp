/*
 * Catches exceptions that escape an event handler, shows the first one in a message box and ends
 * the event loop with code 1.
 */
#include "UnexpectedError.h"

#include "platform/jet/JetError.h"
#include "platform/ui/Ui.h"

namespace cadrelle::mainwindow {

QString ReportUnexpectedError(const std::exception* error, const QString& title) {
    // A null error stands for something thrown that is not a std::exception.
    const int number = error ? jet::errorNumber(*error) : 3000;
    const QString what = error ? jet::userText(*error)
                               : QStringLiteral("Erreur inattendue du programme.");
    const QString text = QStringLiteral("Erreur d'exécution '%1' :\r\n\r\n").arg(number) + what;
    ui::Ui::instance().msgBox(text, ui::vbCritical, title);
    return text;
}

ReportingApplication::ReportingApplication(int& argc, char** argv, QString title)
    : QApplication(argc, argv), title_(std::move(title)) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        fail(&e);
    } catch (...) {
        fail(nullptr);
    }
    // Tells Qt the event was not handled.
    return false;
}

void ReportingApplication::fail(const std::exception* error) {
    if (failed_)
        return;
    // Set before the box opens: a failure in an event delivered meanwhile comes back here and must
    // not open a second box.
    failed_ = true;
    ReportUnexpectedError(error, title_);
    QCoreApplication::exit(1);
}

} // namespace cadrelle::mainwindow
