// Week numbers, week parity and the text of the rule query (the lookup
// itself runs on a real Config.mdb in GetSlotRule_tests).
#include "foundation/SlotRules.h"
#include "foundation/modCadrelle.h"

#include <gtest/gtest.h>

using namespace cadrelle::foundation;

TEST(IsoWeekNumber, TableOfDates) {
    const struct {
        int y, m, d;
        int week, parity;
    } cases[] = {
        {2021, 1, 1, 53, 1},   // a Friday, last week of 2020
        {2021, 1, 4, 1, 1},    // Monday of week 1
        {2021, 1, 11, 2, 2},   //
        {2024, 12, 31, 1, 1},  // a Tuesday, week 1 of 2025
        {2025, 12, 28, 52, 2}, // a Sunday
        {2025, 12, 29, 1, 1},  // a Monday, week 1 of 2026
        {2026, 12, 21, 52, 2}, //
        {2026, 12, 28, 53, 1}, // 2026 has 53 weeks
        {2027, 1, 3, 53, 1},   // Sunday ending week 53
        {2027, 1, 4, 1, 1},    // two odd weeks in a row
        {2027, 1, 11, 2, 2},   //
        {2020, 12, 31, 53, 1}, //
        {2008, 12, 29, 1, 1},  //
        {2010, 1, 3, 53, 1},   //
        {2000, 2, 29, 9, 1},   // leap day
    };
    for (const auto& c : cases) {
        const QDate d(c.y, c.m, c.d);
        EXPECT_EQ(IsoWeekNumber(d), c.week) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(WeekParity(d), c.parity) << d.toString(Qt::ISODate).toStdString();
    }
}

TEST(IsoWeekNumber, AgreesWithTheCalendarOverManyYears) {
    for (QDate d(1995, 1, 1); d.year() < 2045; d = d.addDays(1))
        ASSERT_EQ(IsoWeekNumber(d), d.weekNumber()) << d.toString(Qt::ISODate).toStdString();
}

TEST(SlotRuleQuery, TextAsTheLookupRunsIt) {
    // Friday 15 March 2024 (week 11, odd), 08:30:00; milliseconds dropped.
    const QDateTime t(QDate(2024, 3, 15), QTime(8, 30, 0, 750));
    EXPECT_EQ(slotRuleQuery(t),
              "SELECT * FROM Regles WHERE DateDebut <= #2024/03/15# AND DateFin >= #2024/03/15# "
              "AND HeureDebut <= #08:30:00# AND HeureFin >= #08:30:00# AND (Semaine = 1 OR "
              "Semaine = 3) AND JourNumero = 6 ORDER BY Compteur DESC ;");
    // Sunday 28 December 2025, week 52: parity 2, day 1; afternoon on 24 hours.
    EXPECT_EQ(slotRuleQuery(QDateTime(QDate(2025, 12, 28), QTime(17, 5, 9))),
              "SELECT * FROM Regles WHERE DateDebut <= #2025/12/28# AND DateFin >= #2025/12/28# "
              "AND HeureDebut <= #17:05:09# AND HeureFin >= #17:05:09# AND (Semaine = 2 OR "
              "Semaine = 3) AND JourNumero = 1 ORDER BY Compteur DESC ;");
}

TEST(EmptySlotRule, DayAndWeekFilledWithoutRule) {
    InitDefaults();
    const SlotRule r = emptySlotRule(QDateTime(QDate(2021, 1, 4), QTime(9, 15, 42, 300)));
    EXPECT_EQ(r.SlotDate, QDate(2021, 1, 4));
    EXPECT_EQ(r.SlotTime, QTime(9, 15, 42));
    EXPECT_EQ(r.DayNumber, 2);
    EXPECT_EQ(r.DayName, "Lundi");
    EXPECT_EQ(r.WeekNumber, 1);
    EXPECT_EQ(r.WeekParity, 1);
    EXPECT_EQ(r.PraticienNumero, 0);
    EXPECT_TRUE(r.Praticien.isEmpty());
    EXPECT_EQ(r.TypeRV, 0);
    EXPECT_TRUE(r.TypeText.isEmpty());
    EXPECT_EQ(r.TypeColor, 0);
}
