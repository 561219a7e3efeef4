// A second "workstation" for the tests of the storage layer: a separate
// process that works on the same files as the test.
//
//   jet_worker create PATH DELAY_MS     create Config-like database atomically; the
//                                       build says "building" and waits DELAY_MS
//                                       inside a write transaction
//   jet_worker write PATH COUNT TAG     COUNT inserts, one transaction each
//   jet_worker hang PATH                write inside an open transaction, then wait
//   jet_worker lock PATH                hold the file locked (exclusive), then wait
//   jet_worker open-as-nobody PATH      open the file as an unprivileged user
//   jet_worker open PATH                open the file for writing, read it, close it
//   jet_worker linked-saves PATH OTHER  saves over both files without end, as the
//                                       linked identity form saves: OTHER attached,
//                                       the counter of table Ini raised in both in
//                                       one transaction; says "saving" first
//
// Prints one result line; exit code 0 on success, 1 after a JetError.

#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <unistd.h>

using namespace cadrelle::jet;

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

TableDef settingsTable() {
    TableDef t;
    t.name = "Ini";
    t.fields = {FieldDef::text("Section", 255), FieldDef::text("Item", 255),
                FieldDef::text("Valeur", 255)};
    t.indexes = {IndexDef{"idxPrimary", {{"Section"}, {"Item"}}, true, true, true, false, false}};
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    const QString path = args[2];
    try {
        if (mode == "create") {
            const int delay = args.value(3).toInt();
            const bool created = createDatabaseAtomically(path, {}, [&](Database& db) {
                db.createTable(settingsTable());
                db.beginTrans();
                db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES "
                                          "('Origine', 'pid', '%1')")
                               .arg(QCoreApplication::applicationPid()));
                say("building");
                QThread::msleep(delay);
                db.commitTrans();
            });
            say(created ? "created" : "exists");
        } else if (mode == "write") {
            const int count = args.value(3).toInt();
            const QString tag = args.value(4);
            Database db = Database::open(path);
            for (int i = 0; i < count; ++i) {
                if (i % 2 == 0) {
                    db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES "
                                              "('%1', '%2', 'x')")
                                   .arg(tag)
                                   .arg(i));
                } else {
                    Recordset rs = db.openRecordset("Ini", RecordsetType::Table);
                    rs.addNew();
                    rs.setValue("Section", tag);
                    rs.setValue("Item", QString::number(i));
                    rs.setValue("Valeur", "y");
                    rs.update();
                }
            }
            say("done");
        } else if (mode == "hang") {
            Database db = Database::open(path);
            db.beginTrans();
            for (int i = 0; i < 2000; ++i)
                db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES "
                                          "('hang', '%1', '%2')")
                               .arg(i)
                               .arg(QString(200, 'z')));
            db.execute("DELETE FROM Ini WHERE Section <> 'hang'");
            say("ready");
            for (;;)
                QThread::sleep(1);
        } else if (mode == "lock") {
            Database db = Database::open(path);
            sqlite3_exec(db.connection()->handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            say("ready");
            for (;;)
                QThread::sleep(1);
        } else if (mode == "open") {
            Database db = Database::open(path);
            db.openRecordset("SELECT count(*) FROM Ini").value(0);
            say("opened");
        } else if (mode == "linked-saves") {
            Database db = Database::open(path);
            db.attach("agenda", args.value(3));
            say("saving");
            for (;;) {
                db.beginTrans();
                db.execute("UPDATE Ini SET Valeur = Valeur + 1 WHERE Section = 'Compteur'");
                db.execute("UPDATE [agenda].Ini SET Valeur = Valeur + 1 WHERE Section = "
                           "'Compteur'");
                db.commitTrans();
            }
        } else if (mode == "open-as-nobody") {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                say("cannot drop privileges");
                return 2;
            }
            Database db = Database::open(path);
            say("opened");
        } else {
            return 2;
        }
    } catch (const JetError& e) {
        say(QStringLiteral("error %1 %2").arg(int(e.kind())).arg(e.message()));
        return 1;
    }
    return 0;
}
