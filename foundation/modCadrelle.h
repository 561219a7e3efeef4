#pragma once
// The shared agenda module: the program-wide values that start-up sets and
// every subsystem reads, the start-up tables of colours and names, and the
// small text helpers that go with settings and Jet SQL texts.
//
// Folders follow the Linux convention: EnsureBackslash appends "/" (a "\"
// already at the end is accepted as well), so that every folder value of
// this module ends with a separator and a file name can simply be appended.

#include "foundation/SlotRules.h"

#include <QString>

#include <array>
#include <cstdint>

namespace cadrelle::foundation {

// Colours are VB-packed: red + 256 * green + 65536 * blue.
using ColorGrid = std::array<std::array<std::uint32_t, 7>, 6>; // [family][shade]

// Every value that the main window sets at start-up and the other subsystems
// read. One instance lives for the whole run (see program()).
struct ProgramValues {
    QString AgendaName;    // section of the per-agenda keys of Agenda.ini
    QString DataFolder;    // folder of Config.mdb and Events.mdb, ending with "/"
    QString PatientFolder; // folder of Patients.mdb, ending with "/"
    QString LogFolder;     // empty: no activity log
    bool MailsEnabled = false;
    bool SmsEnabled = false;
    std::int16_t DefaultDuration = 0; // minutes; 0 keeps the selected range
    QString PauseStart = QStringLiteral("12:00:00");
    QString PauseEnd = QStringLiteral("14:00:00");

    QString LinkedBasePath1, LinkedBasePath2, LinkedBasePath3, LinkedBasePath4;
    QString LinkedBaseIdentity1, LinkedBaseIdentity2, LinkedBaseIdentity3, LinkedBaseIdentity4;
    QString LinkedBaseUserFile1, LinkedBaseUserFile2, LinkedBaseUserFile3, LinkedBaseUserFile4;
    // The patient-records program's folder (its user files "*.mrb"), set by
    // the settings dialog; the user file last chosen in the link dialogs'
    // chooser, and whether the chooser ended with a choice.
    QString MirabethFolder;
    QString ChosenUserFile;
    bool UserFileChosen = false;

    ColorGrid ColorTable{};                        // filled by InitDefaults
    std::array<QString, 8> AppointmentTypeNames{}; // entries 0..6; entry 7 stays empty
    std::array<QString, 8> DayNames{};             // entries 1..7, 1 = Sunday; entry 0 empty

    SlotRule CurrentSlotRule; // empty record until a caller fills it
};

// The one program-wide instance.
ProgramValues& program();

// Fills ColorTable, AppointmentTypeNames and DayNames of program() with the
// start-up defaults. Family f, shade s (s < 6): the varying components take
// E0, C0, A0, 90, 70, 50 and the others FF; the varying components are red
// (family 0), red and green (1), green (2), red and blue (3), green and blue
// (4), blue (5). Shade 6 of every family is A0A0A0.
void InitDefaults();

// The default colour grid on its own (what InitDefaults stores).
ColorGrid defaultColorTable();

// The path trimmed of blanks, with "/" appended unless it already ends with
// "/" or "\"; an empty text gives "/".
QString AddTrailingBackslash(const QString& path);
// Second name of AddTrailingBackslash, used by most callers.
QString EnsureBackslash(const QString& path);

// The text with every apostrophe doubled, so that it can stand between
// apostrophes in a Jet SQL statement.
QString EscapeSqlQuotes(const QString& text);

} // namespace cadrelle::foundation
