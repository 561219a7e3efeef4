/*
 * Holds the patient record, search outcome and name display in function-local statics, each built
 * on first use; the first two are changed through returned references.
 */
#include "CurrentPatient.h"

namespace cadrelle::foundation {

namespace {
std::function<void(const QString&)>& display() {
    static std::function<void(const QString&)> d;
    return d;
}
} // namespace

PatientRecord& CurrentPatient() {
    static PatientRecord record;
    return record;
}

std::int16_t& PatientChoice() {
    static std::int16_t choice = PatientChoiceAbandoned;
    return choice;
}

void setPatientNameDisplay(std::function<void(const QString&)> d) {
    display() = std::move(d);
}

void showPatientName(const QString& name) {
    // An empty std::function throws when called, so without a display the name is dropped.
    if (display())
        display()(name);
}

} // namespace cadrelle::foundation
