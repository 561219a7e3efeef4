/*
 * Stores the server's answers in the web client's folder. An archive answer is decoded, then,
 * under the folder's lock, any interrupted replacement is settled, the archive is written and its
 * databases are checked and unpacked. Startup tidying shares that recovery step but gives up at
 * once when the lock is taken. A recordset answer goes to the Event table without passing through
 * an archive. Most results are messages, where an empty text means success.
 */
#include "ModZip.h"

#include "AppointmentTable.h"
#include "ArchiveBody.h"
#include "ClientFolder.h"
#include "RecordsetXml.h"

#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/zip/FileSet.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>

namespace cadrelle::webclient {

namespace {

// A check that the unpacked file is a database of this program with its tables.
std::function<QString(const QString&)> databaseCheck(const QString& name,
                                                     const QStringList& tables) {
    // The name and tables are captured by value because the check runs later, from the unpacking
    // or recovery code, when the caller's temporaries are gone. Opening read-only keeps the check
    // from changing the file. The first table not found is the one named in the message.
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

const QString kConfig = QStringLiteral("Config.mdb");
const QString kEvents = QStringLiteral("Events.mdb");
const QString kPatients = QStringLiteral("Patients.mdb");

// The tables that make each file a database of the web client.
QStringList tablesOf(const QString& name) {
    if (name.compare(kConfig, Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Ini"), QStringLiteral("Regles")};
    if (name.compare(kEvents, Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Event")};
    // Whatever is neither of the two names above is treated as Patients.mdb, so a further database
    // would need its own branch here.
    return {QStringLiteral("Signaletiques")};
}

// Unpacks into the folder, whose lock the caller holds.
bool unzipLocked(const QString& archivePath, const QString& folder, const QString& required,
                 QString* error) {
    // All three databases are listed whichever one is required, so an archive may bring the others
    // too. With required "Events.mdb", Events.mdb must be present and the other two are optional;
    // an empty required makes all three optional.
    QList<zip::ExpectedFile> expected;
    for (const QString& name : {kConfig, kEvents, kPatients})
        expected.append(zip::ExpectedFile{name, name.compare(required, Qt::CaseInsensitive) == 0,
                                          databaseCheck(name, tablesOf(name))});
    const zip::ExtractResult r = zip::extractExpected(archivePath, folder, expected);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

// A replacement of the databases that a kill interrupted: finished or undone.
zip::Recovery recoverDatabases(const QString& folder) {
    return zip::recoverFileSet(folder, {kConfig, kEvents, kPatients},
                               [](const QString& target, const QString& path) {
                                   return databaseCheck(target, tablesOf(target))(path);
                               });
}

} // namespace

bool UnzipArchive(QString& ArchivePath, QString& Folder, const QString& required, QString* error) {
    // The folder is settled before the lock, which is taken on that folder. The lock waits its
    // turn and is held until the unpacking returns.
    if (Folder.isEmpty())
        Folder = clientFolder();
    zip::FolderLock lock(Folder, zip::FolderLock::Wait::Block);
    return unzipLocked(ArchivePath, Folder, required, error);
}

QString StoreArchiveAnswer(const QString& archiveName, const QByteArray& body,
                           const QString& database) {
    QString why;
    // Decoding comes before the lock and the disk, so an unreadable body leaves the folder
    // untouched.
    const auto archive = decodeArchiveBody(body, &why);
    if (!archive)
        return why;
    const QString folder = clientFolder();
    const QString path = text::joinPath(folder, archiveName);
    zip::FolderLock lock(folder, zip::FolderLock::Wait::Block);
    // An earlier replacement must be finished or undone before a new one starts in the same
    // folder. If that fails, the new archive is not written.
    const zip::Recovery recovered = recoverDatabases(folder);
    if (recovered.outcome == zip::Recovery::Outcome::Failed)
        return recovered.error;
    // The archive is kept as it came, replaced whole; it is not synced to
    // the disk: the databases unpacked from it are.
    QTemporaryFile file(
        text::joinPath(folder, QStringLiteral(".") + archiveName + QStringLiteral(".XXXXXX")));
    // The flush comes before the rename so that the final name does not receive a file with bytes
    // still in the buffer. The temporary file lies in the same folder, which keeps the rename
    // within one file system. On failure it is removed by its destructor.
    if (!file.open() || file.write(*archive) != archive->size() || !file.flush() ||
        std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("Erreur : l'archive %1 ne peut pas être écrite (%2).")
            .arg(path, file.errorString());
    // After the rename nothing is left under the temporary name for the destructor to remove.
    file.setAutoRemove(false);
    // When this fails, the new archive stays in the folder beside the old databases.
    if (!unzipLocked(path, folder, database, &why))
        return why;
    return {};
}

QString TidyClientFolder() {
    const QString folder = clientFolder();
    zip::FolderLock lock(folder, zip::FolderLock::Wait::DontBlock);
    if (!lock.held())
        return {}; // another web client is unpacking here: its files are live
    // Recovery goes before the clean-up, since it may need the unpacked files that the clean-up
    // removes.
    const zip::Recovery recovered = recoverDatabases(folder);
    zip::removeReplacementLitter(folder, {kConfig, kEvents, kPatients});
    // Archives being written: ".Config.zip.XXXXXX" (and "Config.zip.XXXXXX"
    // of older builds).
    static const QRegularExpression archives(
        QStringLiteral("^\\.?(?:config|events|patients)\\.zip\\.[A-Za-z0-9]{6}$"),
        QRegularExpression::CaseInsensitiveOption);
    QDir dir(folder);
    // Names that begin with a dot are hidden on Unix, so Hidden is needed to list them.
    // ".Config.zip.aB3x9Z" matches and is removed; "Config.zip" lacks the six-character ending and
    // stays.
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (archives.match(name).hasMatch())
            dir.remove(name);
    return recovered.outcome == zip::Recovery::Outcome::Failed ? recovered.error : QString();
}

QString ReplaceAppointmentsFromAnswer(const QByteArray& body) {
    QString why;
    const auto recordset = readPersistedRecordset(body, &why);
    if (!recordset)
        return why;
    // The body has been read whole by now, so a malformed one changes no row. The file name is
    // appended directly, so clientFolder() has to end with a separator.
    return ReplaceEventTable(text::resolvePath(clientFolder() + QStringLiteral("Events.mdb")),
                             *recordset);
}

} // namespace cadrelle::webclient
