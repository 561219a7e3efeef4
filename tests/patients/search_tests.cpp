// The patient search dialogs on real bases: the agenda base and a linked
// base of the same layout, searched with the Jet collation and LIKE; typed
// text and linked paths never change what the query does; the four ways of
// closing; the beginning of a name served by an index, also in a base an
// older build made.

#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "foundation/PatientSearch.h"
#include "patients/GestionType.h"
#include "patients/Recherche_patient.h"
#include "platform/forms/DataGrid.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetText.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::patients;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

namespace {

class SearchTest : public ct::PatientFolders {
  protected:
    void SetUp() override {
        PatientFolders::SetUp();
        int n = 1;
        for (const QString& base : {agenda, linked}) {
            const QString id = base == agenda ? "Agenda" : "Cabinet";
            for (const char* name : {"Élodie", "ÉLODIE", "Elodie", "Eric", "Éric", "Ezra", "D'ARC",
                                     "DUPONT", "DURAND", "D*C", "Dacier", "Bcde", "A1b"}) {
                ct::addPatientRow(base, ct::patientRow(QString::fromUtf8(name), "Jean",
                                                       QDate(1980, 1, n % 28 + 1), n, id));
                ++n;
            }
        }
    }
    void TearDown() override {
        dialog().unload(forms::UnloadMode::FromCode, true);
        PatientFolders::TearDown();
    }

    PatientSearchDialog& dialog() { return Recherche_patient_AG(); }

    // Runs a search in base `index` (1 linked, 2 agenda): the names found,
    // or the error message.
    QStringList search(int index, const QString& nom, const QString& prenom = {}) {
        PatientSearchDialog& d = dialog();
        d.load();
        d.control<QLineEdit>("Text1")->setText(nom);
        d.control<QLineEdit>("Text2")->setText(prenom);
        const size_t before = ui.messages().size();
        d.Btn_Rechercher_Click(index);
        if (ui.messages().size() > before)
            return {"message: " + ui.messages().back().text};
        QStringList out;
        if (!d.control("DBGrid1")->isVisible() && d.control("DBGrid1")->isHidden())
            return out;
        auto* grid = d.control<forms::DataGrid>("DBGrid1");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->cellText(r, 1);
        return out;
    }
};

} // namespace

TEST_F(SearchTest, NamesFollowTheJetCollationAndLikeInBothBases) {
    const QMap<QString, QByteArray> before = ct::folderBytes(tmp.path());
    struct Case {
        const char* typed;
        QStringList found;
    };
    const Case cases[] = {
        {"élo", {"Élodie", "ÉLODIE"}},
        {"E", {"Elodie", "Eric", "Ezra"}}, // É is not E
        {"d'arc", {"D'ARC"}},
        {"D*C", {"D'ARC", "D*C", "Dacier"}}, // "*" still any run of characters
        {"D?R", {"DURAND"}},
        {"A#", {"A1b"}},
        {"[a-c]", {"A1b", "Bcde"}},
        {"' OR '1'='1", {}},
        {"'; DROP TABLE Signaletiques; --", {}},
    };
    for (int index : {1, 2}) {
        for (const Case& c : cases) {
            QStringList found = search(index, QString::fromUtf8(c.typed));
            // Élodie and ÉLODIE compare equal: their order is the file's.
            if (found.size() == 2 && found.contains(QString::fromUtf8("Élodie")))
                found.sort();
            QStringList expected = c.found;
            if (expected.size() == 2 && expected.contains(QString::fromUtf8("Élodie")))
                expected.sort();
            EXPECT_EQ(found, expected) << index << " " << c.typed;
        }
        // Case ignored, accents not: Eric, Éric, Ezra in this order.
        const QStringList all = search(index, "");
        EXPECT_LT(all.indexOf("Eric"), all.indexOf(QString::fromUtf8("Éric")));
        EXPECT_LT(all.indexOf(QString::fromUtf8("Éric")), all.indexOf("Ezra"));
        EXPECT_EQ(all.size(), 13);
        // One patient: still " patients"; none: the message, Enter searches again.
        search(index, "DUPONT");
        EXPECT_EQ(dialog().control<QLabel>("lb")->text(), "1 patients");
        EXPECT_TRUE(search(index, "Zorro").isEmpty());
        EXPECT_EQ(dialog().control<QLabel>("LabelMessage")->text(),
                  "Aucun patient ne correspond à cette sélection");
        EXPECT_TRUE(dialog().control("Btn_Ouvrir_Fiche")->isHidden());
        EXPECT_EQ(PatientChoice(), index);
        // An unclosed "[" is refused by the database: the search message.
        const QStringList refused = search(index, "[ab");
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].startsWith("message: Erreur 3075 lors de la recherche d'une "
                                          "fiche\r\n"))
            << refused[0].toStdString();
    }
    EXPECT_EQ(ct::folderBytes(tmp.path()), before); // nothing written, no file made
}

TEST_F(SearchTest, LinkedPathsAreAttachedNeverReadFromTheQuery) {
    auto& p = foundation::program();
    // Odd but genuine folder names work.
    const QString odd = tmp.path() + QString::fromUtf8("/Dr Léa d'Hôte/Patients.mdb");
    QDir().mkpath(tmp.path() + QString::fromUtf8("/Dr Léa d'Hôte"));
    QFile::copy(linked, odd);
    p.LinkedBasePath1 = odd;
    EXPECT_EQ(search(1, "dupont"), QStringList{"DUPONT"});
    // Two bases: both searched, each in its own order.
    p.LinkedBasePath2 = agenda;
    EXPECT_EQ(search(1, "dur"), (QStringList{"DURAND", "DURAND"}));
    p.LinkedBasePath2.clear();

    const QMap<QString, QByteArray> before = ct::folderBytes(tmp.path());
    for (const QString& path :
         {QStringLiteral("' OR '1'='1"), QStringLiteral("'; DROP TABLE Signaletiques; --"),
          tmp.path() + "/x].Signaletiques UNION ALL (SELECT * FROM [;Database=" + agenda +
              "].Signaletiques"}) {
        p.LinkedBasePath1 = path;
        const QStringList r = search(1, "");
        ASSERT_EQ(r.size(), 1) << path.toStdString();
        EXPECT_TRUE(r[0].startsWith("message: Erreur ")) << r[0].toStdString();
    }
    EXPECT_EQ(ct::folderBytes(tmp.path()), before);
    // A folder whose name holds "]" is one base like any other: no member
    // is added by its name.
    QDir().mkpath(tmp.path() + "/a]b");
    QFile::copy(linked, tmp.path() + "/a]b/Patients.mdb");
    p.LinkedBasePath1 = tmp.path() + "/a]b/Patients.mdb";
    EXPECT_EQ(search(1, "du"), (QStringList{"DUPONT", "DURAND"}));
    // No base linked: the appointment dialog's search refuses; the
    // browser's F1 search runs the empty query, which fails.
    p.LinkedBasePath1.clear();
    EXPECT_EQ(
        search(1, ""),
        QStringList{"message: La configuration de la liason avec Mirabeth n'est pas faite !"});
    EXPECT_EQ(ui.messages().back().title, "Erreur...");
    PatientSearchDialog& browser = Recherche_patient_Agenda();
    browser.load();
    EXPECT_TRUE(browser.control("Btn_Rechercher(1)")->isHidden());
    browser.Btn_Rechercher_Click(1);
    EXPECT_TRUE(ui.messages().back().text.startsWith("Erreur 3075 lors de la recherche"));
    browser.unload();
}

TEST_F(SearchTest, OpenCreateKeepAndAbandon) {
    const int counter = forms::ModalFormsRunningCounter();
    search(1, "dupont");
    EXPECT_EQ(forms::ModalFormsRunningCounter(), counter + 1);
    CurrentPatient().Telephone1 = "01 02 03 04 05"; // not given by the row: emptied
    dialog().Btn_Ouvrir_Fiche_Click();
    EXPECT_FALSE(dialog().isLoaded());
    EXPECT_EQ(forms::ModalFormsRunningCounter(), counter);
    EXPECT_EQ(PatientChoice(), 1);
    EXPECT_EQ(CurrentPatient().Nom, "DUPONT");
    EXPECT_EQ(CurrentPatient().Base, "Cabinet");
    EXPECT_EQ(CurrentPatient().DateNaissance, "22/01/1980");
    EXPECT_EQ(CurrentPatient().Numero, 21);
    EXPECT_EQ(CurrentPatient().Telephone1, "");

    // Keep the current patient: closes without touching it.
    dialog().load();
    dialog().Btn_Lire_carte_Click();
    EXPECT_EQ(PatientChoice(), 4);
    EXPECT_EQ(CurrentPatient().Numero, 21);
    // Abandon empties it and the main window's label.
    label = "x";
    dialog().load();
    dialog().Btn_Abandon_Click();
    EXPECT_EQ(PatientChoice(), 0);
    EXPECT_EQ(CurrentPatient().Numero, 0);
    EXPECT_EQ(label, "");
    // With no current patient, "keep" says so and stays.
    dialog().load();
    dialog().Btn_Lire_carte_Click();
    EXPECT_TRUE(dialog().isLoaded());
    EXPECT_EQ(ui.messages().back().text, "Il n'y a pas de patient sélectionné actuellement");
    EXPECT_EQ(ui.messages().back().style, ui::vbExclamation);
    // Create, with F11 too.
    QTest::keyClick(dialog().window(), Qt::Key_F11);
    EXPECT_FALSE(dialog().isLoaded());
    EXPECT_EQ(PatientChoice(), 3);

    // A row without a number: asked to choose; a row whose base is Null:
    // the open error, and nothing half filled.
    ct::addPatientRow(agenda, {{"Nom", "ZERO"},
                               {"Prenom", "Sans"},
                               {"Date de Naissance", QDate(1990, 1, 1)},
                               {"Numero", 0}});
    ct::addPatientRow(agenda, {{"Nom", "ZNULL"},
                               {"Prenom", "Sans"},
                               {"Date de Naissance", QDate(1990, 1, 1)},
                               {"Numero", 77}});
    search(2, "ZERO");
    dialog().Btn_Ouvrir_Fiche_Click();
    EXPECT_EQ(ui.messages().back().text, "Veuillez sélectionner un patient");
    EXPECT_TRUE(dialog().isLoaded());
    search(2, "ZNULL");
    dialog().Btn_Ouvrir_Fiche_Click();
    EXPECT_EQ(ui.messages().back().text, "Erreur 3314 lors de l'ouverture de la fiche");
    EXPECT_TRUE(dialog().isLoaded());
    EXPECT_EQ(CurrentPatient(), foundation::PatientRecord());
    // Down and Up move in the results and stop at the ends.
    search(2, "D");
    auto* grid = dialog().control<forms::DataGrid>("DBGrid1");
    EXPECT_EQ(grid->highlightedRow(), 0);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->highlightedRow(), 0);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->highlightedRow(), 4);
}

// The plan of the dialog's linked-base query as the storage layer runs it.
static QString linkedPlan(const QString& base, const QString& nom, const QString& prenom) {
    jet::Database db = jet::Database::open(foundation::program().PatientFolder + "Patients.mdb");
    auto c = db.connection();
    const jet::Translation tr =
        c->translate(foundation::BuildPatientSearchSQL(base, {}, {}, {}, nom, prenom, false));
    for (int i = 0; i < tr.attachments.size(); ++i)
        c->attach(jet::attachmentAlias(i + 1), tr.attachments[i], tr.attachmentTables.value(i));
    QVariantList params = tr.parameters;
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + c->withLikeBounds(tr, &params)).toUtf8();
    sqlite3_stmt* s = nullptr;
    QStringList plan;
    if (sqlite3_prepare_v2(c->handle(), sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        for (int i = 0; i < params.size(); ++i)
            jet::detail::bindValue(s, i + 1, params[i]);
        while (sqlite3_step(s) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    }
    sqlite3_finalize(s);
    for (int i = 0; i < tr.attachments.size(); ++i)
        c->detach(jet::attachmentAlias(i + 1));
    return plan.join(" / ");
}

TEST_F(SearchTest, ABaseOfAnOlderBuildGetsItsIndexAndRowsWrittenWithoutItAreFound) {
    // The linked base as an older build left it: no index for the first
    // names, and a row written by a program that knows nothing of one.
    {
        jet::Database db = jet::Database::open(linked);
        db.prepare("DROP INDEX [__jet_search_Signaletiques_Prenom]").step();
    }
    auto olderBuildWrites = [&](const QString& nom, int numero) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(linked).constData(), &raw,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        jet::detail::registerTextFunctions(raw); // what every build registers
        const QByteArray sql = QStringLiteral("INSERT INTO Signaletiques (Nom, Prenom, \"Date de "
                                              "Naissance\", Numero, Base) VALUES ('%1', "
                                              "'Zoé', 30000, %2, 'Cabinet')")
                                   .arg(nom)
                                   .arg(numero)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    };
    olderBuildWrites("ANCIEN", 500);
    const QList<jet::TableDef> declared = jet::Database::open(linked).tableDefs();
    EXPECT_FALSE(linkedPlan(linked, "", "zo").contains("USING INDEX __jet_search"));

    // The search dialog opens: the base gets the index, its declared layout
    // stays; the beginning of a first name is served by it.
    EXPECT_EQ(search(1, "", "zo"), QStringList{"ANCIEN"});
    EXPECT_EQ(jet::Database::open(linked).tableDefs(), declared);
    EXPECT_TRUE(
        linkedPlan(linked, "", "zo").contains("USING INDEX __jet_search_Signaletiques_Prenom ("))
        << linkedPlan(linked, "", "zo").toStdString();
    EXPECT_TRUE(linkedPlan(linked, "dup", "")
                    .contains("USING INDEX Signaletiques.Index "
                              "Signaletiques ("));
    // A row written afterwards by an older build is in the index as well.
    olderBuildWrites("RECENT", 501);
    EXPECT_EQ(search(1, "", "zo"), (QStringList{"ANCIEN", "RECENT"}));
    EXPECT_EQ(search(1, "REC", ""), QStringList{"RECENT"});
}
