#pragma once
// The program-wide current patient and the code by which a patient search
// ended. They live here, below every window, because the main window, the
// appointment dialog and the patient forms all read and write them; the
// procedures that fill, clear and number patients are in patients/
// (GestionType.h).
//
// The main window shows the current patient's name ("Nom Prenom") in its
// label; it hands the display to setPatientNameDisplay() when it is made,
// and the patient procedures call showPatientName().

#include <QString>

#include <cstdint>
#include <functional>

namespace cadrelle::foundation {

// The record of the current patient, members in their historical order.
// Numero 0 means that there is no current patient.
struct PatientRecord {
    QString Nom;
    QString Prenom;
    QString NomJeuneFille;
    QString DateNaissance; // "dd/mm/yyyy"
    std::int32_t Numero = 0;
    bool Sexe = false; // true for a man
    QString NomAssure;
    QString NomSesam;
    QString PrenomSesam;
    QString Contrat; // "Vrai" or "Faux"
    QString Profession;
    QString Adresse1;
    QString Adresse2;
    QString CodePostal;
    QString Ville;
    QString Telephone1;
    QString Telephone2;
    QString Mel;
    QString NumeroSecu;
    QString INS_C;
    QString INS_A;
    QString Agenda; // the patient's key (PatientKey), or the number as text
    QString Base;   // "Agenda" or the linked base's identifier

    bool operator==(const PatientRecord&) const = default;
};

PatientRecord& CurrentPatient();

// How the last patient search ended.
enum PatientChoiceCode : std::int16_t {
    PatientChoiceAbandoned = 0, // abandoned or reset
    PatientChoiceLinkedBase = 1,
    PatientChoiceAgendaBase = 2,
    PatientChoiceNewPatient = 3,
    PatientChoiceKeepCurrent = 4,
};
std::int16_t& PatientChoice();

// Where the current patient's name is shown (the main window's label);
// null shows it nowhere.
void setPatientNameDisplay(std::function<void(const QString&)> display);
void showPatientName(const QString& name);

} // namespace cadrelle::foundation
