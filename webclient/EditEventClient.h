#pragma once
// The web client's build of the appointment dialog (appointments/
// frmEditEvent.h): an appointment shown, never saved.
//
// - Design: the form keeps its design height, 8055 twips; the markup frame
//   lies far below it (top 81900); the reminder choice (chkReminder,
//   cmbReminder, Label1(2)), the patient search Command1 and "&Valider"
//   (moved to left 9135) are hidden; "&Récurrence", "Valider et &Imprimer"
//   and the SMS and mail buttons are absent (hidden and disabled, so no
//   key reaches them either). "Retour" alone closes it, releasing its slot
//   reservation as in the agenda program.
// - Load: as in the agenda program, then every box and list is locked and
//   looks it: text and masked boxes read-only on the window's colour (not
//   an editable-looking white), lists disabled (labels and buttons keep
//   working). The check boxes ("Rendez-vous Privé", "Patient déjà vu en
//   consultation", "Jour entier réservé", "Le rendez vous ne concerne pas
//   un patient") show the stored values and take no change either: a
//   click, the space bar or their access key changes nothing (so "Jour
//   entier réservé" never hides the time boxes).
// - Opening an appointment leaves the current patient (and the patient
//   name of the calendar window) as it was; of the contact checks only the
//   telephone's remains (1 to 9 digits red, more the window text's
//   colour, empty unchanged); the mobile and e-mail are not checked, no
//   SMS or mail button shows and the reminder box keeps its state.
// - Without effect: the Change and LostFocus of the body boxes (so the
//   patient-file button never shows), the reminder check box, the custom
//   properties and the patient-file button.
// - The hidden search's copy of a patient colours the mobile as the
//   telephone and a non-empty e-mail without "@" or "." in red, and shows
//   no button.

#include "appointments/frmEditEvent.h"

namespace cadrelle::webclient {

class frmEditEventClient : public appointments::frmEditEvent {
    Q_OBJECT
  public:
    using frmEditEvent::frmEditEvent;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void txtBody_Change(int index) override;
    void txtBody_LostFocus(int index) override;
    void loadPatientOfBody(int Numero) override;
    void contactChecksOnLoad() override;
    void contactChecksOnCopy() override;
    void chkReminder_Click() override;
    void btnCustomProperties_Click() override;
    void btnView_Click() override;
};

// Makes it the appointment dialog of the calendar window (the window
// registry's factory).
void registerWebAppointmentDialog();

} // namespace cadrelle::webclient
