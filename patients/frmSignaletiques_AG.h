#pragma once
// frmSignaletiques_AG: a patient of the agenda's own base (PatientFolder +
// "Patients.mdb"), created or edited.
//
// Opening: a new file when PatientChoice() is 3 (or when no patient is
// current), else the row of CurrentPatient().Numero, with its notes
// document, its appointment history and the card panel over the top-left
// corner. A current patient chosen in a linked base (Base neither "Agenda"
// nor empty, as after F1 in the agenda's search) is never taken for the
// agenda row that merely carries the same number: the agenda row of the
// same names and birth date is opened when there is one (also when its
// number is that one), else a new file with the patient's names and birth
// date typed in, ready to be saved into the agenda base.
//
// Saving is one write transaction on the agenda base: a new patient's
// number (NextPatientNumber of the row's AutoNumber, taken then), the row
// with the controls that changed and the sex shown (Sexe true for "M",
// false for "F", also when the box was left as it opened), and its Notes
// row (the document as RTF and its plain text, " " when empty). After the
// commit CurrentPatient() is loaded from the saved row and the window
// closes. When any step fails nothing is written: "Cette fiche ne peut
// être crée : vérifiez votre saisie" and the reason, and the window stays
// open with what was typed; CurrentPatient() and PatientChoice() stay as
// they were.
//
// An existing patient's file may be saved meanwhile on another
// workstation: the save writes only the columns and the notes document
// that differ from what the window read, into the row as now stored, so
// what the other workstation saved elsewhere in the file stays
// (StoredRow.h). When the user changed a column (or the document) that
// was also changed there, nothing is written: a message says so and
// offers to reload the file (what she typed shown again where it does not
// collide) or to give up (as abandon).
//
// Abandon writes nothing, sets PatientChoice() to 0 and closes.

#include "patients/IdentityForm.h"
#include "platform/richtext/FormatBar.h"
#include "platform/richtext/NotesEditor.h"

#include <cstdint>

namespace cadrelle::patients {

class AgendaIdentityForm : public IdentityForm {
    Q_OBJECT
  public:
    AgendaIdentityForm();
    ~AgendaIdentityForm() override;

    // Whether the window opened a new file.
    bool isNewRecord() const { return newRecord_; }

    void btn_enregistrer_Click();
    void Btn_abandon_Click();
    void ChoixCouleur_Click(int index);
    void FamilyLookup();
    void Table4_Pick();
    void Onglets_Click(int previousTab);
    void txtFields_LostFocus(int index) override;
    // The notes document of the patient into the text control, and back.
    void chargetexte(const QString& texte);
    QString noteText() const;

    richtext::NotesEditor* highEdit() const { return HighEdit; }

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onUnload() override;
    QString doctorDatabase() const override;
    std::int32_t correspondentPatient() const override { return newNumber_; }
    void cardDismissed() override;

  private:
    QString agendaBase() const;
    // The agenda row to open for the current patient, -1 for a new file.
    std::int32_t rowToOpen();
    void loadNew(bool withCurrentNames);
    // reloading: the file read again after another workstation's change,
    // the window left as it is.
    void loadExisting(std::int32_t numero, bool reloading = false);
    void reloadStored();
    // The notes document into the Notes row of numero, within the save's
    // transaction; false (nothing written) when the user changed it and so
    // did another workstation. A new patient, or a patient without a row,
    // gets one.
    bool writeNotes(jet::Database& db, std::int32_t numero, bool adding);
    // Puts the data control back as it was before a save that failed.
    void restoreAfterFailure(bool adding);

    QPointer<richtext::NotesEditor> HighEdit;
    QPointer<richtext::FormatBar> TXButtonBar1;
    QPointer<forms::DataControl> DataRDV, Data3;
    QPointer<forms::DataGrid> Table4, TDBGrid1;
    QPointer<QWidget> body_;
    bool newRecord_ = false;       // kept between loads, cleared by abandon and unload
    std::int32_t newNumber_ = 0;   // the last new file's number
    std::uint32_t lastColour_ = 0; // the colour last chosen in the dialog
    QString loadedNotes_;          // the document as it was read
    QByteArray shownRtf_;          // the document as the loading showed it
};

AgendaIdentityForm& frmSignaletiques_AG();

} // namespace cadrelle::patients
