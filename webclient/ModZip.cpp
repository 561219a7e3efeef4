#include "ModZip.h"

#include "AppointmentTable.h"
#include "ArchiveBody.h"
#include "ClientFolder.h"
#include "RecordsetXml.h"

#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace cadrelle::webclient {

namespace {

// A check that the unpacked file is a database of this program with its tables.
std::function<QString(const QString&)> databaseCheck(const QString& name,
                                                     const QStringList& tables) {
    return [name, tables](const QString& path) -> QString {
        try {
            jet::Database db = jet::Database::open(path, jet::OpenMode::ReadOnly);
            for (const QString& table : tables)
                if (!db.tableDef(table))
                    return QStringLiteral("Le fichier %1 reçu n'a pas de table %2.")
                        .arg(name, table);
            if (db.isAccessFile())
                return QStringLiteral("Le fichier %1 reçu est une base Access, que le client ne "
                                      "peut pas modifier.")
                    .arg(name);
            return {};
        } catch (const jet::JetError& e) {
            return QStringLiteral("Le fichier %1 reçu n'est pas une base de données lisible : ")
                       .arg(name) +
                   e.french();
        }
    };
}

} // namespace

bool UnzipArchive(QString& ArchivePath, QString& Folder, const QString& required, QString* error) {
    if (Folder.isEmpty())
        Folder = clientFolder();
    const QString config = QStringLiteral("Config.mdb");
    const QString events = QStringLiteral("Events.mdb");
    const QString patients = QStringLiteral("Patients.mdb");
    auto expected = [&](const QString& name, const QStringList& tables) {
        return zip::ExpectedFile{name, name.compare(required, Qt::CaseInsensitive) == 0,
                                 databaseCheck(name, tables)};
    };
    const zip::ExtractResult r =
        zip::extractExpected(ArchivePath, Folder,
                             {expected(config, {QStringLiteral("Ini"), QStringLiteral("Regles")}),
                              expected(events, {QStringLiteral("Event")}),
                              expected(patients, {QStringLiteral("Signaletiques")})});
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

QString StoreArchiveAnswer(const QString& archiveName, const QByteArray& body,
                           const QString& database) {
    QString why;
    const auto archive = decodeArchiveBody(body, &why);
    if (!archive)
        return why;
    QString folder = clientFolder();
    QString path = text::joinPath(folder, archiveName);
    // The archive is kept as it came, replaced whole; it is not synced to
    // the disk: the databases unpacked from it are.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(*archive) != archive->size() || !file.flush() ||
        std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("Erreur : l'archive %1 ne peut pas être écrite (%2).")
            .arg(path, file.errorString());
    file.setAutoRemove(false);
    if (!UnzipArchive(path, folder, database, &why))
        return why;
    return {};
}

QString ReplaceAppointmentsFromAnswer(const QByteArray& body) {
    QString why;
    const auto recordset = readPersistedRecordset(body, &why);
    if (!recordset)
        return why;
    return ReplaceEventTable(text::resolvePath(clientFolder() + QStringLiteral("Events.mdb")),
                             *recordset);
}

} // namespace cadrelle::webclient
