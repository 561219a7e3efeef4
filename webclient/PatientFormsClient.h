#pragma once
// The web client's build of the patient forms. No window of the web client
// opens them (the appointment dialog's "Rechercher" is hidden, its patient
// file button never shown, and tool-bar button 12 refreshes instead), but
// the build carries them, working on the single Patients.mdb of the web
// client's folder (LinkedBasePath1):
//
// - Recherche_patient_AG: both searches read LinkedBasePath1 ("Rechercher
//   dans Mirabeth" through the linked-base query over that one file,
//   "Rechercher dans la base Agenda" directly); "Rechercher dans Mirabeth"
//   is 4245 twips wide, over the place of the other button; creating a
//   patient (the button or F11) says "Option non disponible dans un accès à
//   distance" and the dialog stays open, PatientChoice unchanged.
// - frmSignaletiques2_AG: always on LinkedBasePath1, whatever the current
//   patient's base; the save writes the row shown only (no agenda row, no
//   Notes row, no back-link).
// The agenda base's identity form (frmSignaletiques_AG) is the agenda
// program's own.

#include "patients/Recherche_patient.h"
#include "patients/frmSignaletiques2_AG.h"

namespace cadrelle::webclient {

class PatientSearchClient : public patients::PatientSearchDialog {
    Q_OBJECT
  public:
    PatientSearchClient();
    void Btn_Creer_Patient_Click() override;

  protected:
    void design(forms::FormWindow& window) override;
    QString searchDatabase(int index) const override;
};

class LinkedIdentityClient : public patients::LinkedIdentityForm {
    Q_OBJECT
  protected:
    QString chooseBase() const override;
    bool writesBack() const override { return false; }
};

// The web client's instances (one each for the whole run).
PatientSearchClient& Recherche_patient_AG();
LinkedIdentityClient& frmSignaletiques2_AG();

} // namespace cadrelle::webclient
