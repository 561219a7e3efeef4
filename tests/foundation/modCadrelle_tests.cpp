// Start-up tables and the small text helpers of the shared module.
#include "foundation/modCadrelle.h"

#include <gtest/gtest.h>

using namespace cadrelle::foundation;

TEST(InitDefaults, ColourFamiliesAndShades) {
    InitDefaults();
    const ColorGrid& c = program().ColorTable;
    // Shown as blue, green, red bytes (the VB packing read as hexadecimal).
    const std::uint32_t family0[7] = {0xFFFFE0, 0xFFFFC0, 0xFFFFA0, 0xFFFF90,
                                      0xFFFF70, 0xFFFF50, 0xA0A0A0};
    const std::uint32_t family4[7] = {0xE0E0FF, 0xC0C0FF, 0xA0A0FF, 0x9090FF,
                                      0x7070FF, 0x5050FF, 0xA0A0A0};
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(c[0][s], family0[s]) << s;
        EXPECT_EQ(c[4][s], family4[s]) << s;
    }
    EXPECT_EQ(c[5][2], 0xA0FFFFu); // blue A0, green FF, red FF
    EXPECT_EQ(c[1][0], 0xFFE0E0u); // red and green vary
    EXPECT_EQ(c[2][5], 0xFF50FFu); // green varies
    EXPECT_EQ(c[3][3], 0x90FF90u); // red and blue vary
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(c[f][6], 0xA0A0A0u);
}

TEST(InitDefaults, TypeAndDayNames) {
    InitDefaults();
    const ProgramValues& p = program();
    EXPECT_EQ(p.AppointmentTypeNames[0], "Consultation");
    EXPECT_EQ(p.AppointmentTypeNames[2], QStringLiteral("Pédiatrie"));
    EXPECT_EQ(p.AppointmentTypeNames[4], QStringLiteral("Réservé"));
    EXPECT_EQ(p.AppointmentTypeNames[6], "Pause");
    EXPECT_TRUE(p.AppointmentTypeNames[7].isEmpty());
    EXPECT_TRUE(p.DayNames[0].isEmpty());
    EXPECT_EQ(p.DayNames[1], "Dimanche");
    EXPECT_EQ(p.DayNames[2], "Lundi");
    EXPECT_EQ(p.DayNames[7], "Samedi");
}

TEST(AddTrailingBackslash, Cases) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  /srv/Data  ", "/srv/Data/"},
        {"/srv/Data/", "/srv/Data/"},
        {"", "/"},
        {"C:\\Data\\", "C:\\Data\\"}, // a folder a setting wrote with "\" stays whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddTrailingBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(EnsureBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(EscapeSqlQuotes, Cases) {
    EXPECT_EQ(EscapeSqlQuotes("Dupont"), "Dupont");
    EXPECT_EQ(EscapeSqlQuotes("''"), "''''");
    EXPECT_EQ(EscapeSqlQuotes("PC1 - d'Artagnan"), "PC1 - d''Artagnan");
    EXPECT_EQ(EscapeSqlQuotes(""), "");
}
