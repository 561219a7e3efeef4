#pragma once
// The two patient search dialogs, one design:
// - Recherche_patient_Agenda "Base patients de l'AGENDA : gestion des
//   fiches", opened by the main window's patient browser; its own search is
//   the agenda base's (Btn_Rechercher(2), F2); the linked bases' search is
//   reached with F1 only;
// - Recherche_patient_AG "Recherche d'un patient", opened by the
//   appointment dialog; both search buttons shown, its own search is the
//   linked bases' (Btn_Rechercher(1), F1), refused when no base is linked.
//
// The user types the beginning of the last and first names and searches;
// the dialog then opens a patient found, creates a patient, keeps the
// current one or gives up, and says how through PatientChoice() and
// CurrentPatient() (GestionType.h): open 1 or 2 (the base searched last),
// with Nom, Prenom, DateNaissance, Numero and Base of the row; create 3;
// keep 4; abandon 0 with the record emptied. A failed open leaves the
// record empty, never half filled.
//
// The names typed are prefixes of the database's LIKE ("*", "?", "#" and
// "[a-c]" keep their meaning, apostrophes are doubled) and reach the query
// as bound values. The linked bases are attached by the storage layer from
// their paths (LinkedBasePath1 to 4), never read back from the query text:
// the query names them "linked-base-1" to "linked-base-4".
//
// Keys (the window sees them first): Down and Up move in the results
// (staying at the ends), F1 and F2 search, F11 creates.
//
// The web client's build replaces the create action and the base searched
// (virtual members).

#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"

#include <QPointer>

class QLabel;
class QLineEdit;

namespace cadrelle::patients {

class PatientSearchDialog : public forms::Form {
    Q_OBJECT
  public:
    enum class Variant { Agenda, AG };
    explicit PatientSearchDialog(Variant variant);
    ~PatientSearchDialog() override;

    Variant variant() const { return variant_; }

    // The handlers, public as the forms had them.
    void Btn_Rechercher_Click(int index); // search in the linked (1) or agenda (2) base
    void Btn_Ouvrir_Fiche_Click();
    virtual void Btn_Creer_Patient_Click();
    void Btn_Lire_carte_Click();
    void Btn_Abandon_Click();
    // A second agenda-base search that nothing calls.
    void Search();

    // The dialog's own search: 2 for Recherche_patient_Agenda, 1 for
    // Recherche_patient_AG.
    int ownSearch() const { return variant_ == Variant::Agenda ? 2 : 1; }
    // The data control of the last search (while loaded).
    forms::DataControl* data() const { return data_; }

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onUnload() override;
    // The database that a search with that index opens: the agenda base.
    virtual QString searchDatabase(int index) const;

  private:
    bool keyDown(int key);
    void showResults();
    void setDefaultToOpen(bool open);

    Variant variant_;
    QPointer<forms::DataControl> data_;
    QPointer<forms::DataGrid> grid_;
    QLineEdit* Text1_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    QLabel* lb_ = nullptr;
    QLabel* LabelMessage_ = nullptr;
    QWidget* open_ = nullptr;
    QWidget* search_[3] = {};
};

// The two dialogs of the program (one instance each for the whole run).
PatientSearchDialog& Recherche_patient_Agenda();
PatientSearchDialog& Recherche_patient_AG();

} // namespace cadrelle::patients
