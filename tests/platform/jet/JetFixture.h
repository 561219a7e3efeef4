/*
 * Builds a new database for each test, so that no row or schema change carries over from one test
 * to the next. The table builders return plain definitions that the fixture passes to the database
 * it has just created, giving tests two empty tables whose keys are enforced by primary indexes.
 * The printers let failed comparisons show their Qt values as text.
 */
#pragma once
// A fresh folder with a database holding the two settings tables, as the
// program creates them, for the tests of the storage layer.

#include "TestSupport.h"
#include "platform/jet/Database.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must stand in the
// namespace of the Qt types, which these macros open when Qt is built inside one.
QT_BEGIN_NAMESPACE
// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// The type name comes first so that values with the same text can be told apart: a string 1 and an
// integer 1 print differently. An invalid variant prints as Null.
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isValid() ? v.typeName() : "Null") << ':' << v.toString().toStdString();
}
QT_END_NAMESPACE

namespace cadrelle::jet::testing {

inline TableDef iniTable() {
    TableDef t;
    t.name = QStringLiteral("Ini");
    t.fields = {FieldDef::text(QStringLiteral("Section"), 255),
                FieldDef::text(QStringLiteral("Item"), 255),
                FieldDef::text(QStringLiteral("Valeur"), 255)};
    IndexDef i;
    i.name = QStringLiteral("idxPrimary");
    // The key is the pair, so one Item may recur under different Sections.
    i.fields = {{QStringLiteral("Section")}, {QStringLiteral("Item")}};
    i.primary = i.unique = i.required = true;
    t.indexes = {i};
    return t;
}

inline TableDef reglesTable() {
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
    IndexDef i;
    i.name = QStringLiteral("idxPrimary");
    i.fields = {{QStringLiteral("Compteur")}};
    i.primary = i.unique = i.required = true;
    t.indexes = {i};
    return t;
}

class JetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file(QStringLiteral("Config.mdb"));
        db = Database::create(path);
        db.createTable(iniTable());
        db.createTable(reglesTable());
    }

    // Members are destroyed in reverse order: db goes before the folder that holds its file, so
    // keep folder declared first.
    cadrelle::testing::TempFolder folder;
    QString path;
    Database db;
};

} // namespace cadrelle::jet::testing
