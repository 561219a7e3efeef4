/*
 * Fills the shared window registry with openers for the web client's dialogs: each entry pairs a
 * window name with a lambda that shows the form modally over the owner it receives.
 */
#include "WebWindowsRegistration.h"

#include "EditEventClient.h"
#include "PatientFormsClient.h"
#include "frmIntroClient.h"

#include "mainwindow/Windows.h"
#include "patients/frmSignaletiques_AG.h"

namespace cadrelle::webclient {

void registerWebClientWindows() {
    registerWebAppointmentDialog();
    mainwindow::WindowRegistry& registry = mainwindow::WindowRegistry::instance();
    registry.registerModal(mainwindow::windowNames::frmIntro, [](QWidget* owner) {
        // Built at the first request and kept for later ones, whereas the patient forms below are
        // built anew for each opening.
        static frmIntro about;
        about.showModal(owner);
    });
    // The patient forms, for the hidden search of the appointment dialog.
    using mainwindow::windowNames::RecherchePatientAG;
    registry.registerModal(RecherchePatientAG,
                           [](QWidget* owner) { Recherche_patient_AG().showModal(owner); });
    registry.registerModal(mainwindow::windowNames::frmSignaletiquesAG, [](QWidget* owner) {
        patients::frmSignaletiques_AG().showModal(owner);
    });
    registry.registerModal(mainwindow::windowNames::frmSignaletiques2AG,
                           [](QWidget* owner) { frmSignaletiques2_AG().showModal(owner); });
}

} // namespace cadrelle::webclient
