#pragma once
// Plugs the patient windows into the main window's window registry
// (mainwindow/Windows.h): the two search dialogs, the two identity forms
// and the patient-base link dialog, each under its form's name, shown
// modally with the owner the opener gives.

namespace cadrelle::patients {

// Once per run, before the main window is created.
void registerPatientWindows();

} // namespace cadrelle::patients
