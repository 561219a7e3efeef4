/*
 * Gives the window registry an opener for each patient window, keyed by the window's name. The
 * lambdas capture nothing and ask for their window only when they run, so registering does not
 * itself show or fetch one.
 */
#include "patients/PatientWindowsRegistration.h"

#include "mainwindow/Windows.h"
#include "patients/Recherche_patient.h"
#include "patients/frmMB_AG2.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"

namespace cadrelle::patients {

void registerPatientWindows() {
    using namespace mainwindow;
    WindowRegistry& w = WindowRegistry::instance();
    // Recherche_patient_Agenda() returns the same static dialog at each call, so opening it again
    // reuses that object.
    w.registerModal(windowNames::RecherchePatientAgenda,
                    [](QWidget* owner) { Recherche_patient_Agenda().showModal(owner); });
    w.registerModal(windowNames::RecherchePatientAG,
                    [](QWidget* owner) { Recherche_patient_AG().showModal(owner); });
    w.registerModal(windowNames::frmSignaletiquesAG,
                    [](QWidget* owner) { frmSignaletiques_AG().showModal(owner); });
    w.registerModal(windowNames::frmSignaletiques2AG,
                    [](QWidget* owner) { frmSignaletiques2_AG().showModal(owner); });
    w.registerModal(windowNames::frmMBAG2, [](QWidget* owner) { frmMB_AG2().showModal(owner); });
}

} // namespace cadrelle::patients
