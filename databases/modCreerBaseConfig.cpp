/*
 * Defines two tables and creates the database file that holds them. The table functions only
 * return definitions; nothing is written until CreateConfigDatabase passes its callback to
 * createDatabaseFile, which doesn't run it when the file is already there. A changed definition
 * therefore affects new files only.
 */
#include "databases/modCreerBaseConfig.h"

#include "platform/jet/Database.h"

namespace cadrelle::databases {

using jet::FieldDef;
using jet::IndexDef;
using jet::TableDef;

namespace {

// The primary index every table of this file has: "idxPrimary", primary,
// unique and required, ascending fields.
IndexDef primaryIndex(const QStringList& fields) {
    return makeIndex(QStringLiteral("idxPrimary"), fields, true, true, true);
}

} // namespace

// The key is the pair, so an Item may recur under another Section, but each pair has a single
// Valeur.
TableDef CreateIniTable() {
    TableDef t;
    t.name = QStringLiteral("Ini");
    t.fields = {FieldDef::text(QStringLiteral("Section"), 255),
                FieldDef::text(QStringLiteral("Item"), 255),
                FieldDef::text(QStringLiteral("Valeur"), 255)};
    t.indexes = {primaryIndex({QStringLiteral("Section"), QStringLiteral("Item")})};
    return t;
}

// The key is the automatic Compteur alone, so two rules with the same dates, times and
// practitioner can both be stored.
TableDef CreateReglesTable() {
    TableDef t;
    t.name = QStringLiteral("Regles");
    t.fields = {FieldDef::autoNumber(QStringLiteral("Compteur")),
                FieldDef::dateTime(QStringLiteral("DateDebut")),
                FieldDef::dateTime(QStringLiteral("DateFin")),
                FieldDef::dateTime(QStringLiteral("HeureDebut")),
                FieldDef::dateTime(QStringLiteral("HeureFin")),
                FieldDef::integer(QStringLiteral("JourNumero")),
                FieldDef::text(QStringLiteral("Jour"), 10),
                FieldDef::integer(QStringLiteral("Semaine")),
                FieldDef::integer(QStringLiteral("PraticienNumero")),
                FieldDef::text(QStringLiteral("Praticien"), 50),
                FieldDef::integer(QStringLiteral("TypeRV")),
                FieldDef::text(QStringLiteral("TypeText"), 50),
                FieldDef::longInteger(QStringLiteral("TypeColor"))};
    t.indexes = {primaryIndex({QStringLiteral("Compteur")})};
    return t;
}

// The name is appended directly: "C:/Data/" gives "C:/Data/Config.mdb", while "C:/Data" would give
// "C:/DataConfig.mdb".
CreationResult CreateConfigDatabase(const QString& folder) {
    jet::CreateOptions options;
    options.formatVersion = jet::FormatVersion::Version30;
    // File names are matched without regard to case: "config.mdb" is this file too.
    return createDatabaseFile(folder + QStringLiteral("Config.mdb"), options,
                              [](jet::Database& db) {
                                  // An exception from either call ends the build, so a file with
                                  // just one of the tables is not put in place.
                                  db.createTable(CreateIniTable());
                                  db.createTable(CreateReglesTable());
                              });
}

} // namespace cadrelle::databases
