// Creation of Config.mdb and Patients.mdb on real files: the layouts read
// back through the catalogue, the constraints the layouts imply, files that
// exist already, folders that cannot take a file, and two processes creating
// the same file at once.
#include "databases/modCreerBaseConfig.h"
#include "databases/modCreerBasePatients.h"

#include "ExpectedSchemas.h"
#include "SchemaText.h"
#include "TestSupport.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using cadrelle::testing::TempFolder;
using databases::CreationResult;
using jet::ErrorKind;

namespace {

// The kind of JetError that f throws; Other when it throws none.
ErrorKind failureOf(const std::function<void()>& f) {
    // Only JetError is caught. An exception of another type passes through to gtest and fails the
    // test instead of being mistaken for an expected refusal.
    try {
        f();
    } catch (const jet::JetError& e) {
        return e.kind();
    }
    return ErrorKind::Other;
}

// Hidden files are listed too, so comparing the result with a single name also shows that no
// temporary file was left behind.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Checks that the catalogue holds exactly these tables in this order, then compares each one as
// text with its expected layout. It returns void because ASSERT_TRUE needs that; a failed
// assertion leaves only this helper, and the calling test goes on.
void expectTables(const jet::Database& db, const QStringList& names) {
    QStringList found;
    for (const jet::TableDef& t : db.tableDefs())
        found << t.name;
    EXPECT_EQ(found, names);
    const auto expected = expectedSchemas();
    for (const QString& name : names) {
        const auto def = db.tableDef(name);
        ASSERT_TRUE(def.has_value()) << name.toStdString();
        EXPECT_EQ(schemaText(*def).join('\n').toStdString(),
                  expected.value(name).join('\n').toStdString());
        // schemaText prints nothing about the table's own attributes, so they are checked
        // separately.
        EXPECT_EQ(def->attributes, 0);
    }
}

// Returns the Compteur values of Regles in ascending order, so a test can compare them with a
// fixed list.
QList<int> compteurs(jet::Database& db) {
    QList<int> values;
    jet::Recordset rs = db.openRecordset("SELECT Compteur FROM Regles ORDER BY Compteur",
                                         jet::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        values << rs.value(0).toInt();
    return values;
}

} // namespace

TEST(CreateConfigDatabase, LayoutReadBackFromTheCatalogue) {
    TempFolder dir;
    ui::RecordingUi ui;
    const CreationResult r = databases::CreateConfigDatabase(dir.path() + "/");
    ASSERT_EQ(r.outcome, CreationResult::Outcome::Created) << r.error.toStdString();
    EXPECT_TRUE(r.createdNow());
    EXPECT_EQ(r.path, dir.file("Config.mdb"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"Config.mdb"});
    EXPECT_TRUE(ui.messages().empty());

    // Reopened by path, so the checks below read what the creation left in the file.
    jet::Database db = jet::Database::open(dir.file("Config.mdb"));
    EXPECT_EQ(db.formatVersion(), 32);
    EXPECT_EQ(db.locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
    expectTables(db, {"Ini", "Regles"});
    EXPECT_EQ(db.openRecordset("Ini", jet::RecordsetType::Table).recordCount(), 0);
    EXPECT_EQ(db.openRecordset("Regles", jet::RecordsetType::Table).recordCount(), 0);
}

// Walks through the rules of Ini with rows that must be accepted and rows that must be refused,
// then counts the rows to show that the refused ones left nothing behind.
TEST(CreateConfigDatabase, IniConstraints) {
    TempFolder dir;
    ASSERT_TRUE(databases::CreateConfigDatabase(dir.path() + "/").createdNow());
    jet::Database db = jet::Database::open(dir.file("Config.mdb"));
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('RDV', 'Duree', '15')");
    // Section and Item together form the key and are compared without regard to case, so ('rdv',
    // 'DUREE') collides with ('RDV', 'Duree') although Valeur differs.
    EXPECT_EQ(failureOf([&] {
                  db.execute(
                      "INSERT INTO Ini (Section, Item, Valeur) VALUES ('rdv', 'DUREE', '5')");
              }),
              ErrorKind::DuplicateKey);
    // Accents count: another pair.
    db.execute(
        QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES ('Réservation', 'x', '1')"));
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('Reservation', 'x', '1')");
    // Section is left out and therefore Null, which is refused; the empty strings inserted further
    // down are values and are accepted.
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Ini (Item, Valeur) VALUES ('a', 'b')"); }),
              ErrorKind::Required);
    // Item is tried on both sides of its limit: 256 characters are refused here and 255 are
    // accepted next.
    EXPECT_EQ(failureOf([&] {
                  db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('S', '" +
                             QString(256, 'x') + "', 'v')");
              }),
              ErrorKind::TooLong);
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('S', '" + QString(255, 'x') +
               "', '')");
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('', '', '')");
    // Five inserts were accepted: RDV, the accented and the plain spelling, the 255-character item
    // and the row of empty strings. The three refused ones add nothing.
    EXPECT_EQ(db.openRecordset("Ini", jet::RecordsetType::Table).recordCount(), 5);
}

TEST(CreateConfigDatabase, ReglesTakesNullsAndCompteurRisesWithoutReuse) {
    TempFolder dir;
    ASSERT_TRUE(databases::CreateConfigDatabase(dir.path() + "/").createdNow());
    jet::Database db = jet::Database::open(dir.file("Config.mdb"));
    for (int i = 0; i < 3; ++i)
        db.execute("INSERT INTO Regles (Jour) VALUES (Null)");
    EXPECT_EQ(compteurs(db), (QList<int>{1, 2, 3}));
    // Removes the highest number. The next row must get 4, not 3 again, which gives 1, 2, 4.
    db.execute("DELETE * FROM Regles WHERE Compteur = 3");
    db.execute("INSERT INTO Regles (Semaine) VALUES (3)");
    EXPECT_EQ(compteurs(db), (QList<int>{1, 2, 4}));
    // The text has 13 characters, more than Jour takes.
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Regles (Jour) VALUES ('Mercredi et +')"); }),
              ErrorKind::TooLong);
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Regles (Semaine) VALUES (40000)"); }),
              ErrorKind::OutOfRange);
}

TEST(CreateConfigDatabase, ExistingFileIsNeverTouched) {
    // The second spelling shows that an existing file is recognised whatever the case of its name,
    // even where the file system tells the two apart.
    for (const char* name : {"Config.mdb", "config.MDB"}) {
        TempFolder sub;
        // The content is not a database, yet the outcome must be AlreadyThere: the presence of the
        // file decides, not whether it can be opened.
        cadrelle::testing::writeBytes(sub.file(name), "anything at all");
        ui::RecordingUi ui;
        const CreationResult r = databases::CreateConfigDatabase(sub.path() + "/");
        EXPECT_EQ(r.outcome, CreationResult::Outcome::AlreadyThere) << name;
        EXPECT_FALSE(r.createdNow());
        EXPECT_EQ(cadrelle::testing::readBytes(sub.file(name)), "anything at all");
        // One entry under its old spelling: nothing was renamed and no second file was created
        // beside it.
        EXPECT_EQ(filesIn(sub.path()), QStringList{name});
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST(CreateConfigDatabase, FolderThatCannotTakeTheFileGivesAClearError) {
    TempFolder dir;
    cadrelle::testing::writeBytes(dir.file("plain-file"), "x");
    // One folder does not exist and the other path names an ordinary file. Both must give the same
    // error number and the same kind of message.
    for (const QString& folder : {dir.file("missing/deeper/"), dir.file("plain-file/")}) {
        ui::RecordingUi ui;
        const CreationResult r = databases::CreateConfigDatabase(folder);
        EXPECT_EQ(r.outcome, CreationResult::Outcome::Failed);
        const auto boxes = ui.messages();
        // Must stop the test when it fails, because the next line reads the first element.
        ASSERT_EQ(boxes.size(), 1u);
        const auto& box = boxes[0];
        // The caller gets in r.error exactly the text that the user was shown.
        EXPECT_EQ(box.text, r.error);
        EXPECT_EQ(box.style, ui::vbOKOnly | ui::vbCritical);
        EXPECT_TRUE(box.title.isEmpty());
        // The number, what went wrong in French naming the file to be made,
        // then the technical detail; never the temporary file's name.
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(
            "3044\r\n\r\nLe dossier de Config.mdb n'existe pas : ") + folder.chopped(1)))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("\r\nConfig.mdb: the database cannot be created: "))
            << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(".tmp")) << box.text.toStdString();
    }
    // The creation must not make missing folders on its own.
    EXPECT_FALSE(QDir(dir.file("missing")).exists());
    EXPECT_EQ(filesIn(dir.path()), QStringList{"plain-file"});
}

// Run only as a child of the test below: creates Config.mdb in the folder
// named by CADRELLE_CREATE_FOLDER and prints the outcome.
TEST(CreationHelper, DISABLED_CreateConfig) {
    const QString folder = qEnvironmentVariable("CADRELLE_CREATE_FOLDER");
    // Stops a run started by hand without the variable before it creates anything.
    ASSERT_FALSE(folder.isEmpty());
    ui::RecordingUi ui;
    const CreationResult r = databases::CreateConfigDatabase(folder);
    // The parent test counts "outcome=0" and "outcome=1" in this output, so both the wording and
    // the numeric values of Created and AlreadyThere must stay in step with it.
    std::cout << "outcome=" << int(r.outcome) << std::endl;
}

// Starts this same test program four times as separate processes, each running only the helper
// above on one shared folder, and then adds up the outcomes they print.
TEST(CreateConfigDatabase, WorkstationsStartingTogetherEndWithOneGoodFile) {
    TempFolder dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CADRELLE_CREATE_FOLDER", dir.path() + "/");
    std::vector<std::unique_ptr<QProcess>> children;
    // All four are started before any is waited for, so that they can overlap; waiting inside this
    // loop would run them one after another.
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The filter selects only the helper, which keeps a child from running this test and
        // starting children of its own. The helper is disabled, so it also needs the first flag.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=CreationHelper.*"});
        children.push_back(std::move(p));
    }
    int created = 0, there = 0;
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
        const QByteArray out = p->readAllStandardOutput();
        // gtest prints its own lines to the same output, so the marker is counted instead of
        // comparing the whole text.
        created += out.count("outcome=0");
        there += out.count("outcome=1");
    }
    // One creator and three that found the file make four, so a child that reported a failure
    // would leave one of the totals short.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(there, 3);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"Config.mdb"});
    // The file that won must be complete as well, not merely present.
    expectTables(jet::Database::open(dir.file("Config.mdb")), {"Ini", "Regles"});
}

TEST(CreatePatientsDatabase, LayoutAndHeaderRow) {
    TempFolder dir;
    ui::RecordingUi ui;
    QString folder = "  " + dir.path() + "  "; // blanks and no final separator
    const CreationResult r = databases::CreatePatientsDatabase(folder);
    ASSERT_EQ(r.outcome, CreationResult::Outcome::Created) << r.error.toStdString();
    EXPECT_EQ(folder, dir.path() + "/"); // normalised in the caller's variable
    // The file is created in lower case, unlike Config.mdb, which is why the path is resolved
    // below before opening.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"patients.mdb"});
    EXPECT_TRUE(ui.messages().empty());

    // Found under the name every later open uses.
    const QString resolved = text::resolvePath(dir.file("Patients.mdb"));
    EXPECT_EQ(resolved, dir.file("patients.mdb"));
    jet::Database db = jet::Database::open(resolved);
    EXPECT_EQ(db.formatVersion(), 0);
    EXPECT_EQ(db.locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
    expectTables(db, {"Mirabeth", "Signaletiques", "Events", "Notes"});
    EXPECT_EQ(db.tableDef("Signaletiques")->fields.size(), 68);

    jet::Recordset header = db.openRecordset("Mirabeth", jet::RecordsetType::Table);
    // The values below are read from the current row, so the test stops here unless the header row
    // exists and is the only one.
    ASSERT_EQ(header.recordCount(), 1);
    EXPECT_EQ(header.value("Type").toString(), "Patients");
    EXPECT_EQ(header.value("Version").toString(), "Agenda");
    // Password and Serial are filled with sixteen blanks; they are neither empty nor Null.
    EXPECT_EQ(header.value("Password").toString(), QString(16, ' '));
    EXPECT_EQ(header.value("Serial").toString(), QString(16, ' '));
    for (const char* t : {"Signaletiques", "Events", "Notes"})
        EXPECT_EQ(db.openRecordset(t, jet::RecordsetType::Table).recordCount(), 0) << t;
}

TEST(CreatePatientsDatabase, SignaletiquesConstraints) {
    TempFolder dir;
    // The function takes the folder by reference and may rewrite it, so it needs a variable and
    // not a temporary.
    QString folder = dir.path();
    ASSERT_TRUE(databases::CreatePatientsDatabase(folder).createdNow());
    jet::Database db = jet::Database::open(dir.file("patients.mdb"));
    // Inserts one patient. The values must follow the column order given here: name, first name,
    // birth date, Numero, then the two Sesam names.
    auto add = [&](const QString& values) {
        db.execute("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero, "
                   "Nom_Sesam, Prenom_Sesam) VALUES (" +
                   values + ")");
    };
    add("'DUPONT', 'Jean', #1980/05/02#, 1, 'A', 'B'");
    add("'DUPONT', 'Jeanne', #1980/05/02#, 2, 'A', 'B'"); // Index Sesam takes duplicates
    // Same name and first name as the first row but another birth date, so the three-column key
    // still differs.
    add("'DUPONT', 'Jean', #1981/05/02#, 3, Null, Null");
    // Numero is new, so the refusal comes from the name, first name and date, which match the
    // first row when case is ignored.
    EXPECT_EQ(failureOf([&] { add("'dupont', 'JEAN', #1980/05/02#, 4, Null, Null"); }),
              ErrorKind::DuplicateKey);
    // The birth date is part of the key and may not be Null.
    EXPECT_EQ(failureOf([&] { add("'MARTIN', 'Paul', Null, 5, Null, Null"); }),
              ErrorKind::Required);
    // Here the person is new but Numero 1 is taken: Numero must be unique by itself.
    EXPECT_EQ(failureOf([&] { add("'MARTIN', 'Paul', #1970/01/01#, 1, Null, Null"); }),
              ErrorKind::DuplicateKey);
    EXPECT_EQ(failureOf([&] { add("'MARTIN', 'Paul', #1970/01/01#, Null, Null, Null"); }),
              ErrorKind::Required);
    EXPECT_EQ(
        failureOf([&] { add("'" + QString(65, 'x') + "', 'P', #1970/01/01#, 6, Null, Null"); }),
        ErrorKind::TooLong);
    // Sesam_Vitale refuses an empty string, whereas the update below sets [Médecin traitant] to
    // one and must succeed.
    EXPECT_EQ(failureOf([&] {
                  db.execute("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], "
                             "Numero, Sesam_Vitale) VALUES ('A', 'B', #1970/01/01#, 7, '')");
              }),
              ErrorKind::ZeroLength);
    // Accented and apostrophe names are plain columns.
    db.execute(QStringLiteral("UPDATE Signaletiques SET [Nom de l'assuré] = 'X', [mèl] = 'a@b', "
                              "[Médecin traitant] = '', Base = 'Agenda' WHERE Numero = 1"));
    // Reads the counters in the order in which the three accepted rows were inserted.
    jet::Recordset rs = db.openRecordset("SELECT Compteur FROM Signaletiques ORDER BY Numero",
                                         jet::RecordsetType::Snapshot);
    QList<int> counters;
    for (; !rs.eof(); rs.moveNext())
        counters << rs.value(0).toInt();
    ASSERT_EQ(counters.size(), 3);
    // Only a rising order is required, not fixed values, so numbers used up by the refused inserts
    // would not matter.
    EXPECT_LT(counters[0], counters[1]);
    EXPECT_LT(counters[1], counters[2]);
}

TEST(CreatePatientsDatabase, EventsAndNotesConstraints) {
    TempFolder dir;
    QString folder = dir.path();
    ASSERT_TRUE(databases::CreatePatientsDatabase(folder).createdNow());
    jet::Database db = jet::Database::open(dir.file("patients.mdb"));
    db.execute("INSERT INTO Events (Numero, DateRV, HeureRV, ID) VALUES (1, #2024/03/15#, "
               "#08:30:00#, 10)");
    // Same Numero, date and time as the row before; only ID differs, and that is enough.
    db.execute("INSERT INTO Events (Numero, DateRV, HeureRV, ID) VALUES (1, #2024/03/15#, "
               "#08:30:00#, 11)");
    // ID is unique across the whole table, so 10 is refused for another Numero too.
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Events (Numero, ID) VALUES (2, 10)"); }),
              ErrorKind::DuplicateKey);
    // No ID is given, and the column does not fill itself.
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Events (Numero) VALUES (2)"); }),
              ErrorKind::Required);

    db.execute("INSERT INTO Notes (Numero, Texte, Txt) VALUES (1, '{\\rtf1 x}', Null)");
    // There can be only one note for each Numero, and 1 is already used.
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Notes (Numero) VALUES (1)"); }),
              ErrorKind::DuplicateKey);
    // Txt and Texte both refuse an empty string but accept Null, as the last insert shows; a note
    // without text has to be written as Null.
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Notes (Numero, Txt) VALUES (2, '')"); }),
              ErrorKind::ZeroLength);
    EXPECT_EQ(failureOf([&] { db.execute("INSERT INTO Notes (Numero, Texte) VALUES (3, '')"); }),
              ErrorKind::ZeroLength);
    db.execute("INSERT INTO Notes (Numero, Texte, Txt) VALUES (4, Null, Null)");
}

TEST(CreatePatientsDatabase, ExistingFileUnderAnyCaseIsNeverTouched) {
    // The middle spelling is the one the creation itself uses; the other two must block it just
    // the same.
    for (const char* name : {"Patients.mdb", "patients.mdb", "PATIENTS.MDB"}) {
        TempFolder dir;
        cadrelle::testing::writeBytes(dir.file(name), "kept");
        ui::RecordingUi ui;
        QString folder = dir.path();
        EXPECT_EQ(databases::CreatePatientsDatabase(folder).outcome,
                  CreationResult::Outcome::AlreadyThere)
            << name;
        EXPECT_EQ(filesIn(dir.path()), QStringList{name});
        EXPECT_EQ(cadrelle::testing::readBytes(dir.file(name)), "kept");
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST(CreatePatientsDatabase, MissingFolderGivesAClearError) {
    TempFolder dir;
    ui::RecordingUi ui;
    // No final separator this time: the folder must be reported as missing, not created.
    QString folder = dir.file("nowhere");
    const CreationResult r = databases::CreatePatientsDatabase(folder);
    EXPECT_EQ(r.outcome, CreationResult::Outcome::Failed);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].style, ui::vbOKOnly | ui::vbCritical);
    // Compared without regard to case, so either spelling of the file name in the message will do.
    EXPECT_TRUE(r.error.contains("patients.mdb", Qt::CaseInsensitive)) << r.error.toStdString();
    EXPECT_FALSE(QDir(dir.file("nowhere")).exists());
}
