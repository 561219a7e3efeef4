// Bound controls on a data control, on a real database file: what they show,
// and that a row written back changes only the columns whose control was
// changed (hidden, doubly and crosswise bound columns stay as they were).

#include "TestSupport.h"
#include "platform/forms/DataBindings.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/jet/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace cadrelle;
using forms::DataBindings;
using forms::DataControl;
using forms::MaskedEdit;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

jet::TableDef patientsTable() {
    jet::TableDef t;
    t.name = QStringLiteral("Signaletiques");
    t.fields = {jet::FieldDef::text("Nom", 64),
                jet::FieldDef::dateTime("Naissance"),
                jet::FieldDef::yesNo("Sexe"),
                jet::FieldDef::text("Situation", 16),
                jet::FieldDef::text("Debut ALD", 12),
                jet::FieldDef::text("Sesam_Mutdebut", 12),
                jet::FieldDef::text("Sesam_MutFin", 12),
                jet::FieldDef::memo("Sesam_Vitale"),
                jet::FieldDef::text("Ville", 64),
                jet::FieldDef::autoNumber("Compteur")};
    return t;
}

class BindingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file("Patients.mdb");
        jet::Database db = jet::Database::create(path);
        db.createTable(patientsTable());
        db.execute("INSERT INTO Signaletiques (Nom, Naissance, Sexe, Situation, [Debut ALD], "
                   "Sesam_Mutdebut, Sesam_MutFin, Sesam_Vitale, Ville) VALUES ('DUPONT', "
                   "#1985/03/12#, True, 'Marié(e)', '__/__/____', '01/01/2020', '2021', 'carte', "
                   "Null)");
        db.close();
        data.setDatabaseName(path);
        data.setRecordSource("SELECT * FROM Signaletiques");
        nom.setObjectName("nom");
        dn.setMask("##/##/####");
        ald.setMask("##/##/####");
        mutDebut.setMask("##/##/####");
        mutFin.setMask("##/##/####");
        combo = forms::newComboBox(nullptr, forms::ComboStyle::DropDownCombo);
        forms::addItem(combo, "Célibataire");
        forms::addItem(combo, "Marié(e)");
        bound.bind(&nom, "Nom");
        bound.bind(&dn, "Naissance");
        bound.bind(&hiddenDn, "Naissance"); // the same column twice
        bound.bind(&sexe, "Sexe");
        bound.bind(combo, "Situation");
        bound.bind(&ald, "Debut ALD");
        bound.bind(&aldHidden, "Debut ALD");
        // Crosswise, as the forms have them: each box shows the other's column.
        bound.bind(&mutDebut, "Sesam_MutFin");
        bound.bind(&mutFin, "Sesam_Mutdebut");
        bound.bind(&vitale, "Sesam_Vitale");
        bound.bind(&villeLabel, "Ville");
        bound.bind(&ville, "Ville");
        vitale.setReadOnly(true);
        data.refresh();
    }
    void TearDown() override { delete combo; }

    // Each column of the row as SQLite holds it (type and value).
    QStringList rawRow() {
        jet::Database db = jet::Database::open(path);
        QStringList out;
        for (const jet::FieldDef& f : patientsTable().fields) {
            jet::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT typeof([%1]) AS t, [%1] AS v FROM Signaletiques")
                    .arg(f.name));
            out << f.name + "=" + rs.value("t").toString() + ":" + rs.value("v").toString();
        }
        return out;
    }

    cadrelle::testing::TempFolder folder;
    QString path;
    DataControl data;
    DataBindings bound{&data};
    QLineEdit nom, hiddenDn, aldHidden, ville;
    MaskedEdit dn, ald, mutDebut, mutFin;
    QCheckBox sexe;
    QComboBox* combo = nullptr;
    QPlainTextEdit vitale;
    QLabel villeLabel;
};

} // namespace

TEST_F(BindingsTest, ControlsShowTheCurrentRow) {
    EXPECT_EQ(nom.text(), "DUPONT");
    EXPECT_EQ(dn.maskedText(), "12/03/1985");
    EXPECT_EQ(hiddenDn.text(), "12/03/1985");
    EXPECT_TRUE(sexe.isChecked());
    EXPECT_EQ(forms::comboText(combo), "Marié(e)");
    EXPECT_EQ(ald.maskedText(), "__/__/____");
    EXPECT_EQ(mutDebut.maskedText(), "20/21/____"); // "2021" laid into the mask
    EXPECT_EQ(mutFin.maskedText(), "01/01/2020");
    EXPECT_EQ(vitale.toPlainText(), "carte");
    EXPECT_EQ(ville.text(), "");
    EXPECT_EQ(villeLabel.text(), "");
    EXPECT_FALSE(bound.isChanged(&dn));
    EXPECT_EQ(bound.fieldOf(&mutDebut), "Sesam_MutFin");
}

TEST_F(BindingsTest, AnEditWritesOnlyTheChangedControls) {
    const QStringList before = rawRow();
    nom.setText("DURAND");
    vitale.setPlainText("changed but locked");
    data.edit();
    EXPECT_EQ(nom.text(), "DURAND"); // starting the edit keeps what was typed
    data.update();
    QStringList after = rawRow();
    EXPECT_EQ(after[0], "Nom=text:DURAND");
    after[0] = before[0];
    EXPECT_EQ(after, before); // Null stays Null, "2021" stays, the memo stays
    // Typed text in a masked box bound to a text column is kept with its mask.
    ald.setMaskedText("010203");
    ville.setText("Lyon");
    sexe.setChecked(false);
    data.edit();
    data.update();
    after = rawRow();
    EXPECT_EQ(after[4], "Debut ALD=text:01/02/03__");
    EXPECT_EQ(after[8], "Ville=text:Lyon");
    EXPECT_EQ(after[2], "Sexe=integer:false");
    EXPECT_EQ(villeLabel.text(), "Lyon");
    // An emptied box writes Null, not "".
    ville.clear();
    data.edit();
    data.update();
    EXPECT_EQ(rawRow()[8], "Ville=null:");
}

TEST_F(BindingsTest, AnUnfinishedDateIsRefusedAndTheBufferKept) {
    dn.setMaskedText("010203");
    EXPECT_EQ(dn.maskedText(), "01/02/03__");
    data.edit();
    EXPECT_THROW(data.update(), jet::JetError);
    EXPECT_EQ(data.editMode(), jet::EditMode::Edit);
    dn.setMaskedText("01022003");
    data.update();
    EXPECT_EQ(rawRow()[1].section(':', 0, 0), "Naissance=real");
    EXPECT_EQ(hiddenDn.text(), "01/02/2003");
    // Nothing typed in a date box: Null.
    dn.setMaskedText(QString());
    data.edit();
    data.update();
    EXPECT_EQ(rawRow()[1], "Naissance=null:");
}

TEST_F(BindingsTest, AdditionsAndCancels) {
    nom.setText("typed");
    data.cancelUpdate(); // nothing in progress: nothing happens
    data.edit();
    data.cancelUpdate();
    EXPECT_EQ(nom.text(), "DUPONT"); // a cancel shows the row again

    data.setOptions(DataControl::AppendOnly);
    data.setRecordSource("Signaletiques");
    data.refresh();
    EXPECT_EQ(data.recordCount(), 0);
    EXPECT_EQ(nom.text(), "");
    data.addNew();
    EXPECT_EQ(data.value("Compteur"), QVariant(2)); // known before the update
    EXPECT_EQ(dn.maskedText(), "__/__/____");
    nom.setText("MARTIN");
    dn.setMaskedText("24122001");
    data.update();
    jet::Database db = jet::Database::open(path);
    jet::Recordset rs = db.openRecordset("SELECT * FROM Signaletiques WHERE Compteur = 2");
    EXPECT_EQ(rs.value("Nom"), QVariant(QString("MARTIN")));
    EXPECT_EQ(rs.value("Naissance").toDateTime().date(), QDate(2001, 12, 24));
    EXPECT_FALSE(rs.value("Situation").isValid());
    EXPECT_FALSE(rs.value("Debut ALD").isValid()); // its empty mask was never typed
}
