/*
 * Defines four tables and creates patients.mdb with them and one header row. The definition
 * functions have no side effects; CreatePatientsDatabase runs them inside the callback of
 * createDatabaseFile, which builds the whole file or leaves none. The tables Signaletiques, Events
 * and Notes each have a Numero column, and no relation between them is declared here.
 */
#include "databases/modCreerBasePatients.h"

#include "foundation/modCadrelle.h"
#include "platform/jet/Database.h"

namespace cadrelle::databases {

using jet::FieldDef;
using jet::IndexDef;
using jet::TableDef;

namespace {

// Works on its own copy of the field, so a definition can be built and numbered in one expression.
FieldDef withOrdinal(FieldDef field, int position) {
    field.ordinalPosition = position;
    return field;
}

// Needs the Mirabeth table to exist already. The names password and serial rely on field lookup
// ignoring letter case, since the columns are declared as Password and Serial.
void writeHeaderRow(jet::Database& db) {
    jet::Recordset rs = db.openRecordset(QStringLiteral("Mirabeth"), jet::RecordsetType::Table);
    rs.addNew();
    rs.setValue(QStringLiteral("Type"), QStringLiteral("Patients"));
    rs.setValue(QStringLiteral("Version"), QStringLiteral("Agenda"));
    // Sixteen spaces fill the column to its declared size of 16; the next line does the same for
    // serial.
    rs.setValue(QStringLiteral("password"), QString(16, u' '));
    rs.setValue(QStringLiteral("serial"), QString(16, u' '));
    // The new record is held in a buffer until update; closing without it would drop the row.
    rs.update();
    rs.close();
}

} // namespace

// Positions are set explicitly, 1 to 4. The table has no index, so nothing in its definition
// limits it to one row.
TableDef CreateHeaderTable() {
    TableDef t;
    t.name = QStringLiteral("Mirabeth");
    t.fields = {withOrdinal(FieldDef::text(QStringLiteral("Type"), 16), 1),
                withOrdinal(FieldDef::text(QStringLiteral("Version"), 16), 2),
                withOrdinal(FieldDef::text(QStringLiteral("Password"), 16), 3),
                withOrdinal(FieldDef::text(QStringLiteral("Serial"), 16), 4)};
    return t;
}

TableDef CreateSignaletiquesTable() {
    // The names go through fromUtf8 because some contain accents, such as "Nom de l'assuré" and
    // "mèl"; read as Latin-1 they would become different column names.
    auto text = [](const char* name, int size) {
        return FieldDef::text(QString::fromUtf8(name), size);
    };
    auto yesNo = [](const char* name) { return FieldDef::yesNo(QString::fromUtf8(name)); };
    auto date = [](const char* name) { return FieldDef::dateTime(QString::fromUtf8(name)); };
    auto memo = [](const char* name) { return FieldDef::memo(QString::fromUtf8(name)); };
    auto number = [](const char* name) { return FieldDef::longInteger(QString::fromUtf8(name)); };

    TableDef t;
    t.name = QStringLiteral("Signaletiques");
    t.fields = {
        text("Nom", 64),
        text("Prenom", 64),
        date("Date de Naissance"),
        text("Nom de jeune fille", 64),
        text("Nom de l'assuré", 64),
        yesNo("Sexe"),
        yesNo("Protection"),
        text("Profession", 64),
        text("Adresse1", 64),
        text("Adresse2", 64),
        text("Code Postal", 7),
        text("Ville", 64),
        text("Telephone1", 20),
        text("Telephone2", 20),
        text("Notes", 255),
        text("Consultant1", 30),
        text("Consultant2", 30),
        text("Prise en charge", 12),
        text("Numero de secu", 15),
        text("Code CPAM", 8),
        text("Code Centre", 8),
        text("Debut ALD", 12),
        text("Fin ALD", 12),
        text("Fin de droit", 12),
        date("Derniere Visite"),
        number("No Dossier Comptable"),
        number("Numero"),
        text("reseau", 255),
        yesNo("adpar1"),
        yesNo("adpar2"),
        yesNo("Decede"),
        memo("Sesam_Vitale"),
        text("Nom_Sesam", 64),
        text("Prenom_Sesam", 64),
        memo("Sesam_SFI"),
        text("Sesam_Mutuelle", 30),
        text("Sesam_MutContrat", 30),
        text("Sesam_MutAdherent", 30),
        text("Sesam_Divers", 255),
        yesNo("IS_Assure"),
        memo("Photo"),
        text("mèl", 64),
        text("Pro_adresse1", 64),
        text("Pro_adresse2", 64),
        text("Pro_CP", 7),
        text("Pro_Ville", 64),
        text("Pro_Téléphone", 50),
        text("Pro_Portable", 50),
        text("Pro_Mèl", 50),
        text("Ville_naissance", 64),
        text("Note2", 255),
        text("Note3", 255),
        yesNo("Contrat"),
        date("Date_Contrat"),
        text("CP_naissance", 7),
        text("Dentition", 255),
        text("Dentition2", 255),
        text("initial", 255),
        text("Sesam_Mutdebut", 12),
        text("Sesam_MutFin", 12),
        text("INS_A", 32),
        text("INS_C", 32),
        text("Situation", 16),
        text("Enfants", 2),
        text("Médecin traitant", 64),
        FieldDef::autoNumber(QStringLiteral("Compteur")),
        number("Agenda"),
        text("Base", 32),
    };
    // The primary key is Nom, Prenom and Date de Naissance, all three required: two patients may
    // share a name if their birth dates differ, but a patient without a birth date can't be
    // stored. Numero must also be filled and unique, though it is not the primary key. The Sesam
    // index accepts duplicates and empty fields. Compteur, the automatic number, has no index of
    // its own.
    t.indexes = {
        makeIndex(QStringLiteral("Index Numero"), {QStringLiteral("Numero")}, false, true, true),
        makeIndex(QStringLiteral("Index Sesam"),
                  {QStringLiteral("Nom_Sesam"), QStringLiteral("Prenom_Sesam"),
                   QStringLiteral("Date de Naissance")},
                  false, false, false),
        makeIndex(
            QStringLiteral("Index Signaletiques"),
            {QStringLiteral("Nom"), QStringLiteral("Prenom"), QStringLiteral("Date de Naissance")},
            true, true, true),
    };
    return t;
}

// ID is a plain long integer, not an automatic number, so whoever adds a row must supply an unused
// one. IdxPatient puts the rows of one Numero in order of date, then time, and allows duplicates,
// so two rows may share the same Numero, date and time.
TableDef CreateEventsTable() {
    TableDef t;
    t.name = QStringLiteral("Events");
    t.fields = {FieldDef::longInteger(QStringLiteral("Numero")),
                FieldDef::dateTime(QStringLiteral("DateRv")),
                FieldDef::dateTime(QStringLiteral("HeureRV")),
                FieldDef::text(QStringLiteral("Praticien"), 64),
                FieldDef::dateTime(QStringLiteral("DatePrise")),
                FieldDef::text(QStringLiteral("Motif"), 64),
                FieldDef::longInteger(QStringLiteral("ID")),
                FieldDef::dateTime(QStringLiteral("DateModif"))};
    t.indexes = {
        makeIndex(QStringLiteral("IdxID"), {QStringLiteral("ID")}, true, true, true),
        makeIndex(QStringLiteral("IdxPatient"),
                  {QStringLiteral("Numero"), QStringLiteral("DateRv"), QStringLiteral("HeureRV")},
                  false, false, false)};
    return t;
}

// Numero is the primary key, so there is at most one row per Numero, and both memo texts sit in
// that row.
TableDef CreateNotesTable() {
    TableDef t;
    t.name = QStringLiteral("Notes");
    t.fields = {FieldDef::longInteger(QStringLiteral("Numero")),
                FieldDef::memo(QStringLiteral("Texte")), FieldDef::memo(QStringLiteral("Txt"))};
    t.indexes = {makeIndex(QStringLiteral("Idx"), {QStringLiteral("Numero")}, true, true, true)};
    return t;
}

CreationResult CreatePatientsDatabase(QString& folder) {
    // The caller's own string is changed, and it stays changed when the file already exists or the
    // creation fails.
    folder = foundation::AddTrailingBackslash(folder);
    return createDatabaseFile(
        folder + QStringLiteral("patients.mdb"), jet::CreateOptions{}, [](jet::Database& db) {
            // Order matters: the search index needs Signaletiques to exist, and the header row
            // needs Mirabeth. An exception from any step abandons the whole file.
            db.createTable(CreateHeaderTable());
            db.createTable(CreateSignaletiquesTable());
            // The patient searches go by the beginning of Nom (its declared
            // index serves) and of Prenom: a storage index for the latter.
            db.ensureSearchIndex(QStringLiteral("Signaletiques"), QStringLiteral("Prenom"));
            db.createTable(CreateEventsTable());
            db.createTable(CreateNotesTable());
            // Written last, once every table is in place; it is the one row a new file starts
            // with.
            writeHeaderRow(db);
        });
}

} // namespace cadrelle::databases
