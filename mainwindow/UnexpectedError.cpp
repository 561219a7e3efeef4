#include "UnexpectedError.h"

#include "platform/jet/JetError.h"
#include "platform/ui/Ui.h"

namespace cadrelle::mainwindow {

QString ReportUnexpectedError(const std::exception* error) {
    const int number = error ? jet::errorNumber(*error) : 3000;
    const QString what = error ? jet::userText(*error)
                               : QStringLiteral("Erreur inattendue du programme.");
    const QString text = QStringLiteral("Erreur d'exécution '%1' :\r\n\r\n").arg(number) + what;
    ui::Ui::instance().msgBox(text, ui::vbCritical, QStringLiteral("Cadrelle"));
    return text;
}

} // namespace cadrelle::mainwindow
