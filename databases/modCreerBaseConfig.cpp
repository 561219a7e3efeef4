#include "databases/modCreerBaseConfig.h"

#include "platform/jet/Database.h"
#include "platform/text/Files.h"

#include <QFileInfo>

namespace cadrelle::databases {

using jet::FieldDef;
using jet::IndexDef;
using jet::TableDef;

namespace {

// The primary index every table of this file has: "idxPrimary", primary,
// unique and required, ascending fields.
IndexDef primaryIndex(const QStringList& fields) {
    IndexDef index;
    index.name = QStringLiteral("idxPrimary");
    for (const QString& f : fields)
        index.fields.append({f, false});
    index.primary = true;
    index.unique = true;
    index.required = true;
    return index;
}

} // namespace

TableDef CreateIniTable() {
    TableDef t;
    t.name = QStringLiteral("Ini");
    t.fields = {FieldDef::text(QStringLiteral("Section"), 255),
                FieldDef::text(QStringLiteral("Item"), 255),
                FieldDef::text(QStringLiteral("Valeur"), 255)};
    t.indexes = {primaryIndex({QStringLiteral("Section"), QStringLiteral("Item")})};
    return t;
}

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

CreationResult CreateConfigDatabase(const QString& folder) {
    CreationResult result;
    result.path = folder + QStringLiteral("Config.mdb");
    jet::CreateOptions options;
    options.formatVersion = jet::FormatVersion::Version30;
    // File names are matched without regard to case: "config.mdb" is this file too.
    if (QFileInfo::exists(text::resolvePath(result.path))) {
        result.outcome = CreationResult::Outcome::AlreadyThere;
        return result;
    }
    try {
        const bool created =
            jet::createDatabaseAtomically(result.path, options, [](jet::Database& db) {
                db.createTable(CreateIniTable());
                db.createTable(CreateReglesTable());
            });
        result.outcome =
            created ? CreationResult::Outcome::Created : CreationResult::Outcome::AlreadyThere;
    } catch (const std::exception& e) {
        result.outcome = CreationResult::Outcome::Failed;
        result.error = reportCreationFailure(e);
    }
    return result;
}

} // namespace cadrelle::databases
