// The identity form of a linked base: the write-back into the agenda base
// (one transaction over both files, or nothing), the agenda row matched by
// equal names, the complementary-insurance block, and a genuine Access base
// that is never written.

#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/frmSignaletiques2_AG.h"
#include "platform/forms/DataGrid.h"
#include "platform/jet/Database.h"

#include <QProcess>
#include <QTabWidget>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::patients;
using foundation::CurrentPatient;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

namespace {

// Drives the identity form of a linked patient against database files in a temporary folder. A
// test inserts rows, sets the global current patient, loads the form through open(), edits boxes
// by index and calls the save handler, then queries both bases to see what was stored. isLoaded()
// is the verdict of a save: a successful one unloads the form, a refused one leaves it open with a
// message. This constant is the insurance block as saved with its boxes empty: nineteen bars,
// blank date masks at positions 9, 10, 15 and 16 counted from 0, and a closing "§".
const QString kEmptyBlock =
    QStringLiteral("|||||||||__/__/____|__/__/____|||||__/__/____|__/__/____|||§");

// The inherited fixture supplies the paths agenda and linked, the folder tmp, the recorded
// messages in ui and the main window's label. The form and the current patient are shared objects
// reached through functions, so what one test leaves in them would be seen by the next.
class LinkedFormTest : public ct::PatientFolders {
  protected:
    void SetUp() override {
        PatientFolders::SetUp();
        // A fixed "today" keeps whatever the forms derive from the date the same on each run.
        setFormsClock([] { return QDate(2024, 6, 1); });
    }
    void TearDown() override {
        // The form goes first, while the clock and the folders it was loaded with still exist. A
        // test that stopped on a failed ASSERT may have left it open.
        form().unload(forms::UnloadMode::FromCode, true);
        setFormsClock({});
        PatientFolders::TearDown();
    }
    LinkedIdentityForm& form() { return frmSignaletiques2_AG(); }
    QLineEdit* box(int i) {
        return form().control<QLineEdit>(QStringLiteral("txtFields(%1)").arg(i));
    }

    // Opens the linked patient of that number (as the linked search leaves it).
    void open(int numero, const QString& base = QStringLiteral("Cabinet")) {
        // The globals must be filled before load(), which takes no arguments and finds the patient
        // and its base through them. A successful save replaces Numero with the agenda's number,
        // so reopening the linked patient means setting it again.
        CurrentPatient().Numero = numero;
        CurrentPatient().Base = base;
        PatientChoice() = foundation::PatientChoiceLinkedBase;
        form().load();
    }
    // Every column of the row of that number, as SQLite holds it.
    static QMap<QString, QString> rawRow(const QString& path, int numero) {
        // Runs one query per declared column and prefixes the value with SQLite's storage class.
        // That keeps a Null apart from an empty text, which would both print as an empty string,
        // and shows a yes/no column as "integer:true". The table must exist, since its definition
        // is dereferenced unchecked.
        jet::Database db = jet::Database::open(path);
        QMap<QString, QString> out;
        const jet::TableDef table = *db.tableDef("Signaletiques");
        for (const jet::FieldDef& f : table.fields) {
            jet::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT typeof([%1]), [%1] FROM Signaletiques WHERE Numero = %2")
                    .arg(f.name)
                    .arg(numero),
                jet::RecordsetType::Snapshot);
            out.insert(f.name, rs.eof() ? QStringLiteral("<no row>")
                                        : rs.value(0).toString() + ":" + rs.value(1).toString());
        }
        return out;
    }
    // A linked row with a mix of filled, false and Null columns, so that a save which rewrote
    // untouched columns would show up in rawRow. Sesam_Divers holds the doctor as name@first name.
    QVariantMap dupont(int numero) {
        QVariantMap row = ct::patientRow("DUPONT", "Marie", QDate(1985, 3, 12), numero, "Cabinet");
        row.insert("Telephone1", "01 02 03 04 05");
        row.insert("Ville", "Lyon");
        row.insert("Sexe", false);
        row.insert("Profession", QVariant()); // Null stays Null
        row.insert("Pro_CP", "69003");
        row.insert("Sesam_Mutdebut", "2021");
        row.insert("Sesam_Divers", "MARTIN@Paul");
        row.insert("Nom_Sesam", "DUPONT");
        row.insert("Prenom_Sesam", "MARIE");
        return row;
    }
};

} // namespace

TEST_F(LinkedFormTest, WriteBackRoundTripsAndASecondSaveAddsNothing) {
    ct::addPatientRow(agenda, ct::patientRow("Autre", "Patient", QDate(1950, 1, 1), 40));
    ct::addPatientRow(linked, dupont(1234));
    // Must be read before the save, as it is the reference for the columns that may not change.
    const QMap<QString, QString> before = rawRow(linked, 1234);
    open(1234);
    ASSERT_TRUE(form().isLoaded());
    EXPECT_EQ(form().control<QLabel>("lblLabels(26)")->text(), "No Dossier : 1234");
    EXPECT_EQ(form().control<QLabel>("lblLabels(32)")->text(), "DUPONT");
    EXPECT_EQ(label, "DUPONT Marie");
    EXPECT_TRUE(form().control<QRadioButton>("Option1")->isChecked());
    box(12)->setText("06 11 22 33 44"); // Telephone1, edited
    box(50)->setText("12345678");       // the insurance block
    form().btn_enregistrer_Click();
    // When the save is refused, the last recorded message becomes the failure text; the test for
    // an empty list comes first because back() needs at least one element.
    ASSERT_FALSE(form().isLoaded())
        << (ui.messages().empty() ? "" : ui.messages().back().text.toStdString());

    // The linked row: the edited columns, the doctor, the contract, the
    // block and the back-link; every other column byte for byte.
    QMap<QString, QString> after = rawRow(linked, 1234);
    // take() removes the column as it checks it, so what is left in after is exactly the set of
    // columns the save had no reason to touch.
    EXPECT_EQ(after.take("Telephone1"), "text:06 11 22 33 44");
    EXPECT_EQ(after.take("Sesam_Divers"), "text:MARTIN@Paul");
    EXPECT_EQ(after.take("Contrat"), "integer:true");
    // The insurer number typed in box 50 is field 0, so it stands before the first bar and the
    // rest equals the empty block.
    EXPECT_EQ(after.take("Photo"), "text:12345678" + kEmptyBlock);
    EXPECT_EQ(after.take("Agenda"), "integer:41");
    QMap<QString, QString> unchanged = before;
    for (const char* c : {"Telephone1", "Sesam_Divers", "Contrat", "Photo", "Agenda"})
        unchanged.remove(QString::fromUtf8(c));
    // Comparing whole maps also catches a column that appeared, vanished or changed its storage
    // class.
    EXPECT_EQ(after, unchanged);

    // The agenda row: a new number (41), the non-empty members, Base Agenda.
    EXPECT_EQ(CurrentPatient().Numero, 41);
    // The link back to the linked base is its name followed by the number padded to eight digits:
    // Cabinet and 1234 give Cabinet00001234.
    EXPECT_EQ(CurrentPatient().Agenda, "Cabinet00001234");
    EXPECT_EQ(ct::firstValue(agenda, "SELECT Nom FROM Signaletiques WHERE Numero = 41"),
              QVariant("DUPONT"));
    EXPECT_EQ(ct::firstValue(agenda, "SELECT Base FROM Signaletiques WHERE Numero = 41"),
              QVariant("Agenda"));
    EXPECT_EQ(ct::firstValue(agenda, "SELECT Telephone1 FROM Signaletiques WHERE Numero = 41"),
              QVariant("06 11 22 33 44"));
    EXPECT_FALSE(
        ct::firstValue(agenda, "SELECT Profession FROM Signaletiques WHERE Numero = 41").isValid());
    // The doctor stays in the linked base: the column is filled there, yet the new agenda row
    // leaves it Null.
    EXPECT_FALSE(ct::firstValue(agenda, "SELECT Sesam_Divers FROM Signaletiques WHERE Numero = 41")
                     .isValid());
    EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Notes WHERE Numero = 41"), QVariant(1));

    // The doctor lookup offers the names recorded in the linked base.
    QVariantMap other = ct::patientRow("AUTRE", "X", QDate(1950, 1, 1), 1235, "Cabinet");
    other.insert("Sesam_Divers", "MARCEL@Jean");
    ct::addPatientRow(linked, other);
    // MAROT also begins with MAR but sits in the agenda base, so a lookup reading the wrong base
    // would return it. This row also raises the agenda's patient count to three: 40, 41 and 99.
    ct::addPatientRow(agenda, {{"Nom", "Z"},
                               {"Prenom", "Z"},
                               {"Date de Naissance", QDate(1950, 1, 1)},
                               {"Numero", 99},
                               {"Sesam_Divers", "MAROT@Agenda"}});
    open(1234);
    form().control<QLineEdit>("txt_MTnom")->setText("MAR");
    form().DoctorLookup();
    auto* doctors = form().control<forms::DataGrid>("Table3");
    ASSERT_EQ(doctors->model()->rowCount(), 2);
    EXPECT_EQ(doctors->cellText(0, 0), "MARCEL@Jean");
    EXPECT_EQ(doctors->cellText(1, 0), "MARTIN@Paul");
    doctors->dataControl()->setCurrentRow(0);
    form().Table3_Pick();
    // Picking MARCEL@Jean splits the text at "@" and puts the second part in the first-name box.
    EXPECT_EQ(form().control<QLineEdit>("txt_MTprenom")->text(), "Jean");
    form().Btn_abandon_Click();

    // Reopened: the same; a second save changes no count.
    open(1234);
    EXPECT_EQ(box(12)->text(), "06 11 22 33 44");
    EXPECT_EQ(box(50)->text(), "12345678");
    EXPECT_EQ(form().control<QTabWidget>("SSIndexTab1")->currentIndex(), 0);
    form().btn_enregistrer_Click();
    EXPECT_FALSE(form().isLoaded());
    EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Signaletiques"),
              QVariant(3)); // with "Z"
    EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Notes"), QVariant(1));
    // open() had set Numero to 1234, so 41 here shows that the second save found the existing
    // agenda row instead of numbering a new one after 99.
    EXPECT_EQ(CurrentPatient().Numero, 41);
}

TEST_F(LinkedFormTest, TheAgendaRowIsMatchedByEqualNames) {
    struct Case {
        const char* agendaNom; // the agenda's row (number 7)
        const char* linkedNom; // the linked row saved
        bool sameRow;
    };
    // The pairs cover a difference of case, an apostrophe inside the name, a "*" that must not act
    // as a wildcard, and an accent that makes two names different. The first names differ only in
    // case throughout.
    const Case cases[] = {{"DUPONT", "dupont", true},
                          {"D'ARC", "D'ARC", true},
                          {"DUPONT", "DU*", false},
                          {"Dupont", "Düpont", false}};
    // One agenda row per case, each with its own birth date.
    for (int i = 0; i < 4; ++i)
        ct::addPatientRow(agenda, ct::patientRow(QString::fromUtf8(cases[i].agendaNom), "Marie",
                                                 QDate(1985, 3, 12 + i), 7 + i));
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        ct::addPatientRow(linked, ct::patientRow(QString::fromUtf8(c.linkedNom), "marie",
                                                 QDate(1985, 3, 12 + i), 100 + i, "Cabinet"));
        // Counted anew on each pass, because a case without a match adds a row that the following
        // ones must include.
        const int rows = ct::firstValue(agenda, "SELECT count(*) FROM Signaletiques").toInt();
        open(100 + i);
        form().btn_enregistrer_Click();
        ASSERT_FALSE(form().isLoaded()) << c.linkedNom;
        // Agenda row 7 + i is the candidate for linked row 100 + i. For "DU*" that is row 9, and
        // the save must end on another number with one more row in the table.
        EXPECT_EQ(CurrentPatient().Numero == 7 + i, c.sameRow) << c.linkedNom;
        EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Signaletiques").toInt(),
                  c.sameRow ? rows : rows + 1)
            << c.linkedNom;
    }
}

TEST_F(LinkedFormTest, ALockedAgendaBaseWritesNothingInEitherBase) {
    ct::addPatientRow(linked, dupont(5));
    open(5);
    box(12)->setText("06 00 00 00 00");
    // Taken after the typing and just before the lock, so any difference later comes from the
    // attempted save.
    const QMap<QString, QByteArray> before = ct::folderBytes(tmp.path());
    // Another workstation holds the agenda base for writing.
    QProcess holder;
    // BEGIN IMMEDIATE takes SQLite's write lock without changing data, so others can still read
    // but not write. isolation_level=None stops the Python module from managing transactions
    // itself.
    holder.start("/usr/bin/python3",
                 {"-c",
                  "import sqlite3,sys,time\n"
                  "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                  "c.execute('BEGIN IMMEDIATE')\nprint('held',flush=True)\ntime.sleep(60)\n",
                  agenda});
    // Waits for "held" to be printed, which happens once the lock is taken; otherwise the save
    // could run first and succeed.
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    form().btn_enregistrer_Click();
    // Ending the process releases its lock, which the second save below depends on.
    holder.kill();
    holder.waitForFinished();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Une erreur est survenue à la sauvegarde du signalétique.\r\n"
                                     "Vérifiez votre saisie (notamment la validité des dates).");
    EXPECT_EQ(ui.messages()[0].title, "Cadrelle");
    EXPECT_TRUE(form().isLoaded());
    EXPECT_EQ(box(12)->text(), "06 00 00 00 00");
    // Covers the linked base too: it was not locked, so a save that wrote it before failing on the
    // agenda would leave it changed.
    EXPECT_EQ(ct::folderBytes(tmp.path()), before);
    // Free again, the same window saves.
    form().btn_enregistrer_Click();
    EXPECT_FALSE(form().isLoaded());
    EXPECT_EQ(ct::firstValue(linked, "SELECT Telephone1 FROM Signaletiques WHERE Numero = 5"),
              QVariant("06 00 00 00 00"));
}

TEST_F(LinkedFormTest, TheInsuranceBlock) {
    struct Case {
        const char* photo;
        const char* amc0;
        const char* mut13;
        int tab;
    };
    // Both sides of the block are filled here, field 0 and field 13. The form keeps only the
    // second: box 50 comes up empty, box 60 shows AB and tab 1 is in front.
    const QString both = "12345678|||||||||||||AB|||||||§";
    const Case cases[] = {{"", "", "", 0},
                          {"12345678||||||||||||||||||§", "12345678", "", 0},
                          {"|||||||||||||MU|||||||§", "", "MU", 1},
                          {"12345678|||||||||||||AB|||||||§", "", "AB", 1},
                          {"pas un bloc", "", "", 0}};
    // Serves as both patient number and first name, so the cases become patients 1 to 5. The steps
    // after the loop rely on it: 3 is the "MU" block and 5 the text that is no block.
    int n = 1;
    for (const Case& c : cases) {
        QVariantMap row = ct::patientRow("P", QString::number(n), QDate(1990, 1, 1), n, "Cabinet");
        // Without a text the column is left out of the insert, so Photo is Null and not an empty
        // string.
        if (*c.photo)
            row.insert("Photo", QString::fromUtf8(c.photo));
        ct::addPatientRow(linked, row);
        open(n);
        EXPECT_EQ(box(50)->text(), c.amc0) << c.photo;
        EXPECT_EQ(box(60)->text(), c.mut13) << c.photo;
        EXPECT_EQ(form().control<QTabWidget>("SSIndexTab1")->currentIndex(), c.tab) << c.photo;
        form().btn_enregistrer_Click();
        const QVariant stored =
            ct::firstValue(linked, QStringLiteral("SELECT Photo FROM Signaletiques WHERE "
                                                  "Numero = %1")
                                       .arg(n));
        // Saving without typing still rewrites this block: 12345678 is gone, AB stays at position
        // 13 and the empty dates become masks.
        if (QString::fromUtf8(c.photo) == both) {
            EXPECT_EQ(stored, QVariant(QString("|||||||||__/__/____|__/__/____|||AB||__/__/____|"
                                               "__/__/____|||§")));
        } else if (QString::fromUtf8(c.photo) == "pas un bloc" || !*c.photo) {
            // No block and nothing changed: Photo as it was.
            EXPECT_EQ(stored, *c.photo ? QVariant(QString::fromUtf8(c.photo)) : QVariant());
        }
        ++n;
    }
    // Typed: "|" and "§" are refused; the second character of an AMC number
    // empties a Mutuelle block; a double click on the strip empties both.
    open(3);
    // Sent as key presses because the refusal is about typed characters; the accepted ones around
    // them must still arrive in order.
    QTest::keyClicks(box(61), "a|b§c");
    EXPECT_EQ(box(61)->text(), "abc");
    // One character leaves the other side alone, and only the second one, making "12", clears it.
    QTest::keyClicks(box(50), "1");
    EXPECT_EQ(box(60)->text(), "MU");
    QTest::keyClicks(box(50), "2");
    EXPECT_EQ(box(60)->text(), "");
    form().SSIndexTab1_DblClick();
    EXPECT_EQ(box(50)->text(), "");
    form().btn_enregistrer_Click();
    EXPECT_EQ(ct::firstValue(linked, "SELECT Photo FROM Signaletiques WHERE Numero = 3"),
              QVariant(kEmptyBlock));
    // A Photo that holds no block is rewritten once a box changes.
    open(5);
    // Box 52 is field 2, hence two bars before the X in the stored text.
    box(52)->setText("X");
    form().btn_enregistrer_Click();
    EXPECT_TRUE(ct::firstValue(linked, "SELECT Photo FROM Signaletiques WHERE Numero = 5")
                    .toString()
                    .startsWith("||X|"));
}

TEST_F(LinkedFormTest, BaseChoiceCardAndAGenuineAccessBase) {
    // A base whose identity matches none of the links: the agenda base.
    ct::addPatientRow(agenda, ct::patientRow("AGENDA", "Seul", QDate(2000, 1, 1), 3));
    open(3, "Ailleurs");
    EXPECT_EQ(form().basePath(), agendaFolder + "Patients.mdb");
    EXPECT_EQ(form().control<QLabel>("lblLabels(32)")->text(), "Carte non lue");
    form().Btn_abandon_Click();
    EXPECT_EQ(PatientChoice(), 0);

    // A genuine Access file as the base: opened read-only, never written.
    const QString nwind = ct::copyAccessTestFile(tmp, "nwind.mdb");
    // The sample file is optional. Skipping ends the test here, after the agenda-base checks above
    // have already run.
    if (nwind.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    const QByteArray bytes = ct::readBytes(nwind);
    foundation::program().LinkedBasePath1 = nwind;
    // Drops earlier messages so that the count below concerns only the opening of the Access file.
    ui.clear();
    open(1);
    ASSERT_TRUE(form().isLoaded());
    ASSERT_EQ(ui.messages().size(), 1u); // it holds no patient table: said so
    form().btn_enregistrer_Click();
    EXPECT_EQ(ui.messages().back().text,
              "La base " + nwind +
                  " est un fichier Access en lecture seule : rien n'a été "
                  "enregistré.");
    EXPECT_TRUE(form().isLoaded());
    // The refusal must hold on disk as well: opening and attempting to save leave the file
    // identical byte for byte.
    EXPECT_EQ(ct::readBytes(nwind), bytes);
}
