#include "foundation/PatientSearch.h"

#include "foundation/modCadrelle.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QSet>

#include <QStringList>

#include <sys/stat.h>

namespace cadrelle::foundation {

namespace {

QString searchCopy(const QString& database, const QString& lastName, const QString& firstName) {
    return QStringLiteral("(SELECT Signaletiques.Base, Signaletiques.Nom, Signaletiques.Prenom, "
                          "Signaletiques.[Date de Naissance], Signaletiques.[Derniere Visite], "
                          "Signaletiques.Numero, Signaletiques.Agenda FROM [;Database=") +
           database + QStringLiteral("].Signaletiques WHERE Nom LIKE '") + lastName +
           QStringLiteral("*' AND Prenom LIKE '") + firstName +
           QStringLiteral("*' ORDER BY Nom, Prenom ) ");
}

} // namespace

void EnsurePatientSearchIndexes(const QString& path) {
    // The file as it is now (a file replaced by another, a restored copy or
    // a new download, is looked at again); its name as given first, as it
    // nearly always is on disk. The search dialogs call this when they open.
    QString file = path;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        file = text::resolvePath(path);
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return;
    }
    // The file's change time too: another workstation's write, or a new file
    // that happens to get a removed one's inode, is looked at again.
    const QString key = QStringLiteral("%1:%2:%3.%4")
                            .arg(st.st_dev)
                            .arg(st.st_ino)
                            .arg(st.st_ctim.tv_sec)
                            .arg(st.st_ctim.tv_nsec);
    static QSet<QString> done;
    // Files that could not take them: tried again a minute later.
    static QHash<QString, QDeadlineTimer> later;
    if (done.contains(key) || !later.value(key).hasExpired())
        return;
    try {
        jet::Database db = jet::Database::open(file);
        if (db.isAccessFile() ||
            (db.ensureSearchIndex(QStringLiteral("Signaletiques"), QStringLiteral("Nom")) &&
             db.ensureSearchIndex(QStringLiteral("Signaletiques"), QStringLiteral("Prenom")))) {
            done.insert(key);
            return;
        }
    } catch (const jet::JetError&) {
        // Searched as it is; the search says what is wrong with the file.
    }
    later.insert(key, QDeadlineTimer(60000));
}

std::int32_t PatientNumberFromBody(const QString& body) {
    const QStringList pieces = body.split(u'§');
    if (pieces.size() < 12)
        return 0;
    return text::valInt(pieces.at(11));
}

QString BuildPatientSearchSQL(const QString& path1, const QString& path2, const QString& path3,
                              const QString& path4, const QString& lastNamePrefix,
                              const QString& firstNamePrefix, bool includeAgendaBase) {
    if (path1.isEmpty())
        return QString();
    QStringList bases{path1};
    if (!path2.isEmpty()) {
        bases << path2;
        if (!path3.isEmpty()) {
            bases << path3;
            if (!path4.isEmpty())
                bases << path4;
        }
    }
    if (includeAgendaBase)
        bases << program().PatientFolder + QStringLiteral("Patients.mdb");
    QStringList copies;
    for (const QString& base : bases)
        copies << searchCopy(text::resolvePath(base), lastNamePrefix, firstNamePrefix);
    return copies.join(QStringLiteral("UNION ALL "));
}

} // namespace cadrelle::foundation
