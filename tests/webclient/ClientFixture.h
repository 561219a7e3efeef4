#pragma once
// The web client's world in a temporary folder: the client's own folder
// (CADRELLE_HOME, Config.ini with the shared key), an agenda server's data
// (the demo practice: Config.mdb with rules, Events.mdb with a week of
// appointments, Patients.mdb) and the stand-in server that serves it to
// the account "dupont" / "secret".

#include "AgendaServerStandIn.h"
#include "TestSupport.h"

#include <QString>

namespace cadrelle::testing {

inline const QString kClientKey = QStringLiteral("%&RmzP@wHj362Q417");
inline const QString kClientUser = QStringLiteral("dupont");
inline const QString kClientPassword = QStringLiteral("secret");

class ClientWorld {
  public:
    ClientWorld();
    ~ClientWorld();

    QString clientFolder() const { return tmp_.path() + QStringLiteral("/client/"); }
    QString serverData() const { return tmp_.path() + QStringLiteral("/server/Donnees/"); }
    QString previousRules() const { return tmp_.path() + QStringLiteral("/previous/"); }
    QString configIni() const { return clientFolder() + QStringLiteral("Config.ini"); }
    QString tempPath(const QString& name) const { return tmp_.file(name); }

    // Copies the server's databases into the client's folder (a client that
    // has logged in before).
    void copyServerDataToClient() const;
    // The names of every file of the client's folder, sorted.
    QStringList clientFiles() const;
    // The appointments' subjects in the client's Events.mdb, sorted.
    QStringList clientSubjects() const;
    static QStringList subjectsOf(const QString& eventsPath);

    AgendaServerStandIn server;

  private:
    TempFolder tmp_;
};

} // namespace cadrelle::testing
