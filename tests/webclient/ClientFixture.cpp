#include "ClientFixture.h"

#include "platform/jet/Database.h"
#include "platform/settings/ProfileStrings.h"
#include "platform/text/Files.h"
#include "tools/make-demo/DemoPractice.h"
#include "webclient/ClientFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace cadrelle::testing {

ClientWorld::ClientWorld() {
    QDir().mkpath(clientFolder());
    QDir().mkpath(previousRules());
    EXPECT_EQ(demo::makeDemoPractice(tmp_.path() + QStringLiteral("/server")), QString());
    // The previous rules: a copy of the settings with one rule less.
    QFile::copy(serverData() + QStringLiteral("Config.mdb"),
                previousRules() + QStringLiteral("Config.mdb"));
    // The rule is deleted from the copy, so the server's own Config.mdb keeps it and the two
    // folders differ by that row.
    jet::Database::open(previousRules() + QStringLiteral("Config.mdb"))
        .execute(QStringLiteral("DELETE FROM Regles WHERE Compteur = 1"));
    QFile::rename(tmp_.path() + QStringLiteral("/server/Patients/patients.mdb"),
                  serverData() + QStringLiteral("Patients.mdb"));
    settings::writeProfileString(QStringLiteral("Cadrelle"), QStringLiteral("SharedCipherKey"),
                                 kClientKey, configIni());
    // The variable belongs to the process, not the object: two worlds alive together would share
    // the folder set last.
    qputenv("CADRELLE_HOME", clientFolder().toUtf8());
    EXPECT_TRUE(webclient::setUpClientFolder());
    server.setAccount(kClientUser, kClientPassword, kClientKey);
    server.setDataFolder(serverData());
    server.setPreviousRulesFolder(previousRules());
}

ClientWorld::~ClientWorld() {
    qunsetenv("CADRELLE_HOME");
}

void ClientWorld::copyServerDataToClient() const {
    for (const char* name : {"Config.mdb", "Events.mdb", "Patients.mdb"}) {
        // QFile::copy refuses to overwrite, so an existing database has to go first.
        QFile::remove(clientFolder() + QLatin1String(name));
        EXPECT_TRUE(
            QFile::copy(serverData() + QLatin1String(name), clientFolder() + QLatin1String(name)));
    }
}

QStringList ClientWorld::clientFiles() const {
    QStringList files = QDir(clientFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return files;
}

QStringList ClientWorld::subjectsOf(const QString& eventsPath) {
    QStringList out;
    jet::Database db = jet::Database::open(eventsPath, jet::OpenMode::ReadOnly);
    jet::Recordset rs =
        db.openRecordset(QStringLiteral("SELECT Subject FROM Event"), jet::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.append(rs.value(0).toString());
    // The query gives no order; sorting lets two lists be compared directly.
    out.sort();
    return out;
}

QStringList ClientWorld::clientSubjects() const {
    return subjectsOf(clientFolder() + QStringLiteral("Events.mdb"));
}

} // namespace cadrelle::testing
