/*
 * Checks the recordset's width against the table, then swaps the rows in one transaction, turning
 * a Jet error into the text returned.
 */
#include "AppointmentTable.h"

#include "RecordsetXml.h"

#include "platform/jet/Database.h"

namespace cadrelle::webclient {

QString ReplaceEventTable(const QString& eventsPath, const PersistedRecordset& recordset) {
    try {
        jet::Database db = jet::Database::open(eventsPath);
        jet::Recordset table = db.openRecordset(QStringLiteral("Event"), jet::RecordsetType::Table);
        const int fields = table.fieldCount();
        if (recordset.columns.size() > fields)
            return QStringLiteral("Le recordset reçu a %1 colonnes, la table Event de %2 n'en a "
                                  "que %3 : les rendez-vous n'ont pas été remplacés.")
                .arg(recordset.columns.size())
                .arg(db.fileName())
                .arg(fields);
        // Begun before the DELETE, so that a failure on a later row can still bring back the rows
        // already removed.
        db.beginTrans();
        try {
            db.execute(QStringLiteral("DELETE * FROM Event"));
            for (const QVariantList& row : recordset.rows) {
                table.addNew();
                for (int i = 0; i < row.size(); ++i)
                    table.setValue(table.fieldName(i), row[i]);
                table.update();
            }
            db.commitTrans();
        } catch (...) {
            // The rollback comes before the rethrow: a JetError then becomes the returned text
            // below, while an exception of another type leaves the function with the old rows
            // restored.
            db.rollback();
            throw;
        }
        return {};
    } catch (const jet::JetError& e) {
        return QStringLiteral("Les rendez-vous n'ont pas été remplacés : ") + e.userText();
    }
}

} // namespace cadrelle::webclient
