#pragma once
// The settings of the "Générale" tab of the settings dialog: opening hours
// and lunch break, the two practitioners, the seven appointment types and
// their colours per practitioner, and the default appointment duration
// (which the "Calendrier" tab shows). They live in table Ini of Config.mdb,
// shared by every workstation of the practice.
//
// loadGeneralSettings() reads them as the dialog shows them;
// SaveSettings() is the dialog's save: it writes them, sets
// DefaultDuration and the day view's opening and closing times, and
// rebuilds the calendar's 18 event labels. The web client runs the same
// save on its own calendar.

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace cadrelle::calendar {
class CalendarControl;
class EventLabels;
} // namespace cadrelle::calendar

namespace cadrelle::settings {

struct GeneralSettings {
    QString opening;    // [Ouverture] Debut, default "08:00:00"
    QString closing;    // [Ouverture] Fin, default "20:00:00"
    QString pauseStart; // [Ouverture] PauseDebut, default "12:00:00"
    QString pauseEnd;   // [Ouverture] PauseFin, default "14:00:00"
    // [RDV] Duree: the duration list's text (minutes), "" for no choice.
    QString duration;
    std::array<QString, 2> names;            // [Praticien1..2] Nom, default ""
    std::array<QString, 2> initials;         // [Praticien1..2] Initiales, default ""
    std::array<QString, 7> types;            // [RDVType1..7] Type, default the program's type names
    std::array<std::uint32_t, 7> colours1{}; // [RDVTypen] Couleur1, default white
    std::array<std::uint32_t, 7> colours2{}; // [RDVTypen] Couleur2, default white
};

// The Ini texts of the tab's keys as stored (nullopt: missing or empty), in
// the order writeGeneralSettings() writes them: Ouverture Debut, Fin,
// PauseDebut, PauseFin, RDV Duree, Praticien1 Nom, Initiales, Praticien2
// Nom, Initiales, RDVType1 Type, Couleur1, Couleur2, ... RDVType7.
using StoredGeneralTexts = QList<std::optional<QString>>;

// What a dialog shows of the tab: the boxes as it filled them (or last
// saved them) and the Ini texts they came from. A save writes the values
// changed in the dialog since, and keeps what another workstation stored
// in the others.
struct ShownGeneralSettings {
    GeneralSettings boxes;
    StoredGeneralTexts stored;
};

// Reads the tab's settings from Ini with their defaults (duration is left
// empty: the dialog selects it from DefaultDuration), in one read of the
// file. Colour texts read by their leading number ("&HFFFFFF" is white, no
// number is black). With stored, also gives the texts as they are stored.
GeneralSettings loadGeneralSettings(StoredGeneralTexts* stored = nullptr);

// The texts written for empty boxes: "Praticien 1", "P1", "RDV Type 3".
// A text counts as empty only when it has no character (a blank is kept).
QString storedName(const QString& box, int practitioner);
QString storedInitials(const QString& box, int practitioner);
QString storedType(const QString& box, int type);

// Writes the settings to Ini in one transaction (in the order Ouverture,
// RDV Duree, Praticien1, Praticien2, RDVType1..7), the empty boxes replaced
// as above. Without shown, every key. With shown (what the dialog showed),
// a key whose text differs from the shown one is written; a key the dialog
// did not change is written only when its text differs from the stored one
// it came from (a missing key, an unknown value shown as another) and the
// store still holds that text, so what another workstation stored since
// stays. shown then becomes what was saved. On failure nothing is written,
// shown is unchanged and the jet::JetError goes to the caller.
void writeGeneralSettings(const GeneralSettings& s, ShownGeneralSettings* shown = nullptr);

// The dialog's save: writeGeneralSettings(), then DefaultDuration := the
// leading number of the duration (0 when empty), the calendar's day view
// takes the opening and closing times (a text that is not a time keeps the
// view's value), and the label list is rebuilt from Ini with the names
// "Praticien 1 : " + type. The calendar is not re-read. Throws like
// writeGeneralSettings(), before anything else has changed.
void SaveSettings(const GeneralSettings& s, calendar::CalendarControl& calendar,
                  ShownGeneralSettings* shown = nullptr);

} // namespace cadrelle::settings
