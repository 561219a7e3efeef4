#pragma once
// frmSignaletiques2_AG: a patient of a linked patient base (or, when the
// current patient's base is none of the linked ones, of the agenda base),
// edited and written back into the agenda base.
//
// Opening: the base whose identity equals CurrentPatient().Base (exact
// case), its row of CurrentPatient().Numero; CurrentPatient() is loaded
// from it. A base that cannot be read or a number it does not hold is
// said in a message; the window then shows no patient and saves nothing.
//
// Saving, on a database of this program, is one transaction over both
// files (the agenda base attached to the linked base's connection), in
// three stages: the linked row (the changed boxes, the attending doctor,
// the contract flag, the complementary-insurance block), the agenda row
// matched by equal last name, first name (Jet comparison: case ignored,
// accents kept) and birth date, values bound, updated with the non-empty
// members or added under a new agenda number with an empty Notes row, and
// the back-link (the agenda number into the linked row's Agenda). Either
// everything is written or nothing: one message "Une erreur est survenue à
// la sauvegarde du signalétique." / "Vérifiez votre saisie (notamment la
// validité des dates).", and the window stays open with what was typed.
// After the commit CurrentPatient() describes the saved patient with the
// agenda number, and the window closes.
//
// A genuine Access base is read only: "&Enregistrer" says "La base " +
// path + " est un fichier Access en lecture seule : rien n'a été
// enregistré." and writes nothing.
//
// The linked row may be saved meanwhile on another workstation: the save
// writes only the columns that differ from what the window read (the
// doctor, the contract flag and the insurance block included) into the
// row as now stored, so what the other workstation saved elsewhere in the
// row stays, and the agenda base gets the row as saved. When the user
// changed a column (or the insurance block) that was also changed there,
// nothing is written in either base: a message says so and offers to
// reload the file (what she typed shown again where it does not collide,
// insurance box by box) or to give up (as abandon).
//
// The complementary-insurance block (19 boxes on the tab strip
// SSIndexTab1) is kept in column Photo (IdentityRules.h); "|" and "§"
// cannot be typed in its boxes. A Photo that holds no block is rewritten
// only when one of the boxes was changed.
//
// The web client's build replaces the base chosen and the stages of the
// save (virtual members).

#include "patients/IdentityForm.h"

#include <QPointer>

namespace cadrelle::patients {

class LinkedIdentityForm : public IdentityForm {
    Q_OBJECT
  public:
    LinkedIdentityForm();
    ~LinkedIdentityForm() override;

    // The folder of the base shown ("Patients.mdb" taken out of its path).
    QString BasePatient;
    bool NouvelleFiche = false;

    void btn_enregistrer_Click();
    void Btn_abandon_Click();
    void StockerAMC();
    void GetAMC();
    void SSIndexTab1_DblClick();
    void Onglets_Click(int previousTab);
    void txtFields_LostFocus(int index) override;
    void txtFields_Change(int index) override;

    // The path of the base the window opened.
    QString basePath() const { return basePath_; }

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onActivate() override;
    QString doctorDatabase() const override { return basePath_; }
    QString freeFieldsDatabase() const override {
        return BasePatient + QStringLiteral("Patients.mdb");
    }

    // The base of the current patient (see the header comment).
    virtual QString chooseBase() const;
    // Whether the save goes on into the agenda base (stages 2 and 3).
    virtual bool writesBack() const { return true; }

  private:
    void buildInsuranceStrip(QWidget* page, const forms::TwipsRect& at);
    QStringList amcItems() const;
    void EffacerAMC();
    void EffacerMutuelle();
    // Stage 2: the agenda row in schema (attached name or "main"); the
    // agenda number.
    std::int32_t saveAgendaRow(jet::Database& db, const QString& schema);
    // Shows the row data_Sign has read (numero: the folder number shown);
    // reloading: read again after another workstation's change, the
    // window left as it is.
    void showRow(std::int32_t numero, bool reloading);
    void reloadStored();

    QString basePath_;
    bool loaded_ = false; // a row is shown
    bool photoHeldBlock_ = false;
    bool amcChanged_ = false; // an insurance box was changed by the user
    QStringList amcAtLoad_;   // the insurance items once loaded
    QPointer<forms::TabStrip> SSIndexTab1;
    QList<QPointer<QWidget>> amcControls_; // items 0 to 18
};

LinkedIdentityForm& frmSignaletiques2_AG();

} // namespace cadrelle::patients
