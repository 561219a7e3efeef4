#pragma once
// What the practitioner chooser leaves for the appointment dialog: the
// chosen practitioner's name (the button's caption), number (1 or 2) and
// colour (as the text of a number). The values stay until the next choice.

#include <QString>

#include <cstdint>

namespace cadrelle::appointments {

struct ChosenPractitionerValues {
    QString name;
    std::int16_t number = 0;
    QString color;
};

ChosenPractitionerValues& ChosenPractitioner();

} // namespace cadrelle::appointments
