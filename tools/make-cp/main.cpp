// make-cp CODES_POSTAUX.json CP.MDB
//
// Builds the postal-code base that the identity forms read (System/cp.mdb
// in the program folder): table CP with the text columns CP (postal code)
// and Localité (town as the post writes it, "PARIS"), one row per distinct
// pair, from the data file of the codes-postaux package (a JSON array of
// objects with "codePostal" and "libelleAcheminement"; a copy of version
// 4.1.2, MIT licence, lies in codes-postaux/ beside this program).
//
// The base is a database of the storage layer (SQLite), built in a
// temporary file and put in place whole; an older CP.MDB is replaced.
//
// Exit status: 0 done; 1 failed (the reason on stderr); 2 wrong usage.

#include "platform/jet/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>

using namespace cadrelle::jet;

namespace {

struct Row {
    QString code, town;
};

QString readRows(const QString& path, QList<Row>* rows) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (!doc.isArray())
        return QStringLiteral("%1 is not a JSON array: %2").arg(path, error.errorString());
    QSet<QString> seen;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString code = o.value(QStringLiteral("codePostal")).toString().trimmed();
        const QString town = o.value(QStringLiteral("libelleAcheminement")).toString().trimmed();
        if (code.isEmpty() || code.size() > 8 || town.isEmpty() || town.size() > 64)
            return QStringLiteral("%1: an entry without a usable postal code and town: %2")
                .arg(path, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        if (!seen.contains(code + QLatin1Char('\n') + town)) {
            seen.insert(code + QLatin1Char('\n') + town);
            rows->append({code, town});
        }
    }
    if (rows->isEmpty())
        return QStringLiteral("%1 holds no postal code").arg(path);
    return {};
}

TableDef cpTable() {
    TableDef t;
    t.name = QStringLiteral("CP");
    t.fields = {FieldDef::text(QStringLiteral("CP"), 8),
                FieldDef::text(QStringLiteral("Localité"), 64)};
    IndexDef i;
    i.name = QStringLiteral("idxCP");
    i.fields = {{QStringLiteral("CP")}};
    t.indexes = {i};
    return t;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: make-cp CODES_POSTAUX.json CP.MDB\n", stderr);
        return 2;
    }
    QList<Row> rows;
    QString error = readRows(args[1], &rows);
    if (error.isEmpty()) {
        try {
            QFile::remove(args[2]);
            createDatabaseAtomically(args[2], {}, [&](Database& db) {
                db.createTable(cpTable());
                db.beginTrans();
                Recordset rs = db.openRecordset(QStringLiteral("CP"), RecordsetType::Table);
                for (const Row& r : rows) {
                    rs.addNew();
                    rs.setValue(QStringLiteral("CP"), r.code);
                    rs.setValue(QStringLiteral("Localité"), r.town);
                    rs.update();
                }
                db.commitTrans();
            });
        } catch (const JetError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "make-cp: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
