#pragma once
// The demo practice: a program folder that opens on a working agenda at
// once. Two practitioners, booking rules with their colours, a lunch break,
// and a week of appointments around a given date; the same builder makes
// large agendas for the start-up benchmark.

#include <QDate>
#include <QString>

namespace cadrelle::demo {

// The shared cipher key the demo installation uses (a setting, never part
// of the program: it is written into Agenda.ini).
inline const QString kDemoCipherKey = QStringLiteral("%&RmzP@wHj362Q417");

struct DemoOptions {
    QDate around = QDate::currentDate(); // the week of appointments surrounds this day
    int extraAppointments = 0;           // further appointments spread over the years around
    int extraRules = 0;                  // further (colourless) booking rules
};

// Writes into programFolder (created when missing):
//   Agenda.ini  [Cadrelle] SharedCipherKey, [Agenda1] PathDB1 = <folder>/Donnees/,
//               AgendaName1 = "Cabinet Demo", [Base] BasePatientAG = <folder>/Patients/,
//               [Sauvegarge] CheminLog = <folder>/Journal/, [Cabinet Demo] options
//   Donnees/Config.mdb  settings (types, colours, hours, lunch break, the
//               practitioners' names "Dr Martin" and "Dr Lefèvre") and rules
//   Donnees/Events.mdb  the appointments, written through the calendar provider
//   Patients/patients.mdb  the 12 patients the appointments name (numbers 1
//               to 12, so the next new patient is number 13) and the
//               appointment mirror rows
// Returns "" on success, else why it failed. Existing databases are refused
// (the demo is made in a fresh folder).
QString makeDemoPractice(const QString& programFolder, const DemoOptions& options = {});

// The launcher's command line for agenda n: the number enciphered with the
// demo key, in hexadecimal.
QString demoCommandLine(int agendaNumber = 1);

} // namespace cadrelle::demo
