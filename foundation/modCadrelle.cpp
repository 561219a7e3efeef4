/*
 * Holds the program-wide values and fills their start-up tables of colours, appointment types and
 * day names. InitDefaults writes the tables into the instance that program() returns, and must run
 * before code that looks names or colours up there. Calling it again resets those tables and
 * leaves the other values alone. The remaining functions prepare folder paths and SQL texts.
 */
#include "foundation/modCadrelle.h"

#include "platform/text/Files.h"
#include "platform/text/VbColor.h"

namespace cadrelle::foundation {

ProgramValues& program() {
    // Built at the first call, so it is ready even for code running during static initialisation;
    // access to its members takes no lock.
    static ProgramValues values;
    return values;
}

ColorGrid defaultColorTable() {
    static constexpr int kShadeValues[6] = {0xE0, 0xC0, 0xA0, 0x90, 0x70, 0x50};
    // Which components vary in each family: red, green, blue.
    static constexpr bool kVaries[6][3] = {
        {true, false, false}, {true, true, false}, {false, true, false},
        {true, false, true},  {false, true, true}, {false, false, true},
    };
    ColorGrid grid{};
    for (int family = 0; family < 6; ++family) {
        for (int shade = 0; shade < 6; ++shade) {
            const int v = kShadeValues[shade];
            const bool* varies = kVaries[family];
            // Family 1, shade 2 varies red and green: vbRgb(0xA0, 0xA0, 0xFF), a light blue packed
            // as 160 + 256 * 160 + 65536 * 255 = 16752800.
            grid[family][shade] =
                text::vbRgb(varies[0] ? v : 0xFF, varies[1] ? v : 0xFF, varies[2] ? v : 0xFF);
        }
        grid[family][6] = text::vbRgb(0xA0, 0xA0, 0xA0);
    }
    return grid;
}

void InitDefaults() {
    ProgramValues& p = program();
    p.ColorTable = defaultColorTable();
    p.AppointmentTypeNames = {QStringLiteral("Consultation"), QStringLiteral("Visite"),
                              QStringLiteral("Pédiatrie"),    QStringLiteral("HAD"),
                              QStringLiteral("Réservé"),      QStringLiteral("Urgence"),
                              QStringLiteral("Pause"),        QString()};
    // The empty entry 0 lets a weekday number from 1 to 7 index the array directly, as
    // emptySlotRule does.
    p.DayNames = {QString(),
                  QStringLiteral("Dimanche"),
                  QStringLiteral("Lundi"),
                  QStringLiteral("Mardi"),
                  QStringLiteral("Mercredi"),
                  QStringLiteral("Jeudi"),
                  QStringLiteral("Vendredi"),
                  QStringLiteral("Samedi")};
}

QString AddTrailingBackslash(const QString& path) {
    return text::withTrailingSeparator(path);
}

QString EnsureBackslash(const QString& path) {
    return AddTrailingBackslash(path);
}

// Apply it once per value: "l'été" becomes "l''été", and a second pass would double both
// apostrophes again.
QString EscapeSqlQuotes(const QString& text) {
    QString result = text;
    return result.replace(u'\'', QStringLiteral("''"));
}

} // namespace cadrelle::foundation
