/*
 * Finds which of several database files lacks the patient table, and words the message that names
 * it.
 */
#include "patients/LinkedBases.h"

#include "platform/jet/Database.h"
#include "platform/text/Files.h"

namespace cadrelle::patients {

QString noPatientTableText(const QString& path) {
    return QStringLiteral("La base %1 ne contient pas de table des patients (Signaletiques).")
        .arg(path);
}

QString baseWithoutPatients(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        try {
            // Only the opening uses the resolved path; the caller gets back the path as it was
            // given, ready for the message.
            const jet::Database db =
                jet::Database::open(text::resolvePath(path), jet::OpenMode::ReadOnly);
            if (!db.tableDef(QStringLiteral("Signaletiques")))
                return path;
        } catch (const jet::JetError&) {
            // A base that cannot be opened is not the one meant here.
        }
    }
    return QString();
}

} // namespace cadrelle::patients
