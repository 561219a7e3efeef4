/*
 * Tests the given ProgIDs in order by asking the control registry for each factory, and words the
 * message for the first that has none.
 */
#include "ControlLibraries.h"

#include "platform/activex/ControlRegistry.h"

#include <QCoreApplication>

namespace cadrelle::forms {

QString missingControlLibrary(const QStringList& progIds) {
    activex::ControlRegistry& registry = activex::ControlRegistry::instance();
    for (const QString& progId : progIds) {
        // Later ProgIDs are not tried after a failure, so one message names one library.
        if (registry.factory(progId))
            continue;
        return QStringLiteral("La bibliothèque de contrôles ") + registry.libraryFileName(progId) +
               QStringLiteral(" (contrôle ") + progId +
               QStringLiteral(") manque dans le dossier du programme ou ne peut pas être "
                              "chargée : ") +
               QCoreApplication::applicationDirPath() +
               QStringLiteral("\r\nLe programme va s'arrêter.");
    }
    return {};
}

} // namespace cadrelle::forms
