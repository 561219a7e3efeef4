#pragma once
// The values start-up derives from the command line and the settings: the
// agenda number of the launcher's plain text, and the 18 appointment labels
// built from the appointment types and their colours.

#include <QString>

#include <functional>

namespace cadrelle::calendar {
class EventLabels;
}

namespace cadrelle::mainwindow {

// The agenda number at the head of the deciphered command line: its leading
// decimal digits (blanks among them skipped, as the program has always read
// numbers), written without leading zeros. "007" gives "7", "12 rest" "12";
// no leading digit (an empty text, a sign, a letter) gives "0".
QString agendaNumberFromPlainText(const QString& plainText);

// Reads a settings value: (section, item, default) -> value.
using ConfigReader = std::function<QString(const QString&, const QString&, const QString&)>;

// How the labels are named: at start-up "Praticien 1:" + type name and
// "Praticien 1: Absent"; after the settings dialog saved, "Praticien 1 : "
// + type name and "Praticien 1 : Absent". Both contain "Praticien 1", by
// which every reader finds the practitioner of a label.
enum class LabelNames { AtStartUp, AfterSave };

// Empties the label list and adds the 18 labels in id order 0..17:
// practitioner 1 + type name (ids 0-6, colour of [RDVTypen] Couleur1),
// practitioner 1 absent (7), practitioner 2 + type name (8-14, Couleur2),
// practitioner 2 absent (15), "Praticien 1: VU" (16), "Praticien 2: VU"
// (17); the last four white. Type names come from [RDVTypen] "Type" with
// the program's default names; colour texts default to "&HFFFFFF" and are
// read by their leading number ("&H" hexadecimal included).
void buildEventLabels(calendar::EventLabels& labels, const ConfigReader& read,
                      LabelNames names = LabelNames::AtStartUp);

} // namespace cadrelle::mainwindow
