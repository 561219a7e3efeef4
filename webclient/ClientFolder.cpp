/*
 * Settles the program folder once at start; the path helpers then read it back from the text
 * module.
 */
#include "ClientFolder.h"

#include "platform/text/Files.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace cadrelle::webclient {

bool setUpClientFolder(QString* error) {
    const char* home = std::getenv("CADRELLE_HOME");
    // An empty variable counts as unset. The default must be set before programFolder() is read
    // below.
    if (!home || !*home)
        text::setDefaultProgramFolder(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString folder = text::programFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Le dossier %1 ne peut pas être créé.").arg(folder);
        return false;
    }
    return true;
}

QString clientFolder() {
    return text::programFolder();
}

QString configIniPath() {
    return clientFolder() + QStringLiteral("Config.ini");
}

} // namespace cadrelle::webclient
