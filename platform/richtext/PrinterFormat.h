#pragma once
// The page of the text control from the practice's printer format
// (Agenda.ini "PrinterFormat" of the current agenda, default "A4"). The main
// window reads the setting and calls InitHighEdit with its text when it
// loads and after the advanced options are saved.

#include <QString>

namespace cadrelle::richtext {

class HighEdit;

// For "A4": page 11907 x 16839.9 twips (210 x 297 mm), margins 340.2 (6 mm);
// "Rouleau 80 mm": 4536 x 5670 twips (80 x 100 mm), margins 56.7 (1 mm);
// "Rouleau 58 mm": 3288.6 x 5670 twips, margins 56.7; then the font
// "Arial". Any other text, even one that differs only in case or blanks,
// changes nothing and gives false.
bool InitHighEdit(const QString& printerFormat, HighEdit& edit);

} // namespace cadrelle::richtext
