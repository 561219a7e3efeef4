// The booking-rule lookup on a real Config.mdb: both ends of a rule, week
// parity across ISO week 53, the most recent rule winning, empty columns.
#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"
#include "foundation/modCadrelle.h"

#include "StorageFixture.h"
#include "TestSupport.h"
#include "databases/modCreerBaseConfig.h"

#include <QElapsedTimer>

#include <functional>

#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using namespace cadrelle::foundation;
using cadrelle::testing::TempFolder;

namespace {

class SlotRuleLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        InitDefaults();
        ASSERT_TRUE(databases::CreateConfigDatabase(dir.path() + "/").createdNow());
        ASSERT_TRUE(OpenConfigDatabase(dir.file("Config.mdb")));
    }
    void TearDown() override { CloseConfigDatabase(); }

    // A rule as the rule editor writes it: Jet literals for dates and times.
    void addRule(const QString& from, const QString& to, const QString& start, const QString& end,
                 int day, int week, const QString& practitioner, int color) {
        ConfigDatabase().execute(
            QStringLiteral("INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, "
                           "JourNumero, Jour, Semaine, PraticienNumero, Praticien, TypeRV, "
                           "TypeText, TypeColor) VALUES (#%1#, #%2#, #%3#, #%4#, %5, 'Jour', %6, "
                           "2, '%7', 3, 'HAD', %8)")
                .arg(from, to, start, end)
                .arg(day)
                .arg(week)
                .arg(EscapeSqlQuotes(practitioner))
                .arg(color));
    }

    static QString practitionerAt(const QDate& d, const QTime& t) {
        return GetSlotRule(QDateTime(d, t)).Praticien;
    }

    TempFolder dir;
};

} // namespace

TEST_F(SlotRuleLookup, BothEndsBelongToTheRule) {
    // Fridays (6) and Saturdays (7) of 1 to 15 March 2024, 08:00 to 12:00.
    // The all-day Friday rule is the oldest, so the narrower one wins inside its range.
    addRule("2024/03/01", "2024/03/15", "00:00:00", "23:59:59", 6, 3, "Dr Nuit", 255);
    addRule("2024/03/01", "2024/03/15", "00:00:00", "23:59:59", 7, 3, "Dr Samedi", 255);
    addRule("2024/03/01", "2024/03/15", "08:00:00", "12:00:00", 6, 3, "Dr Vendredi", 255);
    const struct {
        QDate d;
        QTime t;
        const char* expected;
    } cases[] = {
        {{2024, 3, 15}, {12, 0, 0}, "Dr Vendredi"}, // rule end time
        {{2024, 3, 15}, {12, 0, 1}, "Dr Nuit"},     // one second later: only the all-day rule
        {{2024, 3, 1}, {8, 0, 0}, "Dr Vendredi"},   // rule start date and time
        {{2024, 3, 1}, {7, 59, 59}, "Dr Nuit"},
        {{2024, 3, 15}, {23, 59, 59}, "Dr Nuit"}, // last second of the end date
        {{2024, 3, 16}, {0, 0, 0}, ""},           // one second later: period over
        {{2024, 3, 9}, {0, 0, 0}, "Dr Samedi"},
        {{2024, 2, 29}, {23, 59, 59}, ""}, // the day before the period
        {{2024, 3, 22}, {9, 0, 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(practitionerAt(c.d, c.t), QString::fromUtf8(c.expected))
            << c.d.toString(Qt::ISODate).toStdString() << " "
            << c.t.toString(Qt::ISODate).toStdString();
}

TEST_F(SlotRuleLookup, WeekParityAcrossWeek53) {
    // Mondays (2) of December 2026 and January 2027; one time range per code.
    addRule("2026/12/01", "2027/01/31", "08:00:00", "09:00:00", 2, 1, "Impaire", 1);
    addRule("2026/12/01", "2027/01/31", "09:00:01", "10:00:00", 2, 2, "Paire", 2);
    addRule("2026/12/01", "2027/01/31", "10:00:01", "11:00:00", 2, 3, "Toutes", 3);
    const struct {
        QDate monday;
        int week;
        const char *odd, *even, *every;
    } cases[] = {
        {{2026, 12, 21}, 52, "", "Paire", "Toutes"},
        {{2026, 12, 28}, 53, "Impaire", "", "Toutes"},
        {{2027, 1, 4}, 1, "Impaire", "", "Toutes"},
        {{2027, 1, 11}, 2, "", "Paire", "Toutes"},
    };
    for (const auto& c : cases) {
        const SlotRule r = GetSlotRule(QDateTime(c.monday, QTime(8, 30)));
        EXPECT_EQ(r.WeekNumber, c.week);
        EXPECT_EQ(r.WeekParity, c.week % 2 ? 1 : 2);
        EXPECT_EQ(r.Praticien, QString::fromUtf8(c.odd)) << c.week;
        EXPECT_EQ(practitionerAt(c.monday, QTime(9, 30)), QString::fromUtf8(c.even)) << c.week;
        EXPECT_EQ(practitionerAt(c.monday, QTime(10, 30)), QString::fromUtf8(c.every)) << c.week;
    }
}

TEST_F(SlotRuleLookup, HighestCompteurWinsWhateverThePeriods) {
    addRule("2024/01/01", "2024/12/31", "08:00:00", "18:00:00", 6, 3, "Ancienne", 100);
    addRule("2024/03/15", "2024/03/15", "08:30:00", "08:30:00", 6, 3, "D'Artagnan", 200);
    addRule("2023/01/01", "2030/12/31", "00:00:00", "23:59:59", 6, 3, "Large", 300);
    const QDateTime t(QDate(2024, 3, 15), QTime(8, 30));
    EXPECT_EQ(GetSlotRule(t).Praticien, "Large");
    ConfigDatabase().execute("DELETE * FROM Regles WHERE Compteur = 3");
    const SlotRule r = GetSlotRule(t);
    EXPECT_EQ(r.Praticien, "D'Artagnan");
    EXPECT_EQ(r.PraticienNumero, 2);
    EXPECT_EQ(r.TypeRV, 3);
    EXPECT_EQ(r.TypeText, "HAD");
    EXPECT_EQ(r.TypeColor, 200);
    EXPECT_EQ(r.DayNumber, 6);
    EXPECT_EQ(r.DayName, "Vendredi");
    EXPECT_EQ(r.SlotDate, QDate(2024, 3, 15));
    EXPECT_EQ(r.SlotTime, QTime(8, 30));
}

TEST_F(SlotRuleLookup, EmptyColumnsReadAsZeroAndEmptyText) {
    ConfigDatabase().execute("INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, "
                             "JourNumero, Semaine) VALUES (#2024/03/01#, #2024/03/31#, "
                             "#08:00:00#, #12:00:00#, 6, 3)");
    const SlotRule r = GetSlotRule(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    EXPECT_EQ(r, emptySlotRule(QDateTime(QDate(2024, 3, 15), QTime(9, 0))));
}

TEST_F(SlotRuleLookup, NoRuleKeepsDayAndWeek) {
    const SlotRule r = GetSlotRule(QDateTime(QDate(2025, 12, 28), QTime(17, 5, 9)));
    EXPECT_EQ(r.TypeColor, 0);
    EXPECT_EQ(r.PraticienNumero, 0);
    EXPECT_TRUE(r.Praticien.isEmpty());
    EXPECT_EQ(r.DayNumber, 1);
    EXPECT_EQ(r.DayName, "Dimanche");
    EXPECT_EQ(r.WeekNumber, 52);
    EXPECT_EQ(r.WeekParity, 2);
}

TEST_F(SlotRuleLookup, ClosedDatabaseIsAnErrorForTheCaller) {
    CloseConfigDatabase();
    EXPECT_THROW(GetSlotRule(QDateTime(QDate(2024, 3, 15), QTime(9, 0))), jet::JetError);
}

TEST_F(SlotRuleLookup, AnEmptyMomentGivesTheEmptyRecord) {
    addRule("1899/12/30", "2100/12/31", "00:00:00", "23:59:59", 1, 3, "Dr Toujours", 255);
    EXPECT_EQ(GetSlotRule(QDateTime()), SlotRule{});
}

// Painting never waits: while another workstation holds Config.mdb, the
// look-up without waiting answers at once, from the rules read before; when
// they must be read again (written through this connection meanwhile), it
// answers at once that it has nothing, and the rule comes back once the
// file is free.
TEST_F(SlotRuleLookup, PaintingLookUpNeverWaits) {
    addRule("2024/03/01", "2024/03/31", "08:00:00", "12:00:00", 6, 3, "Dr Matin", 255);
    const QDateTime friday(QDate(2024, 3, 15), QTime(9, 0));
    ASSERT_EQ(GetSlotRuleWithoutWaiting(friday)->Praticien, "Dr Matin");
    for (const bool writtenBefore : {false, true}) {
        if (writtenBefore)
            ConfigDatabase().execute("UPDATE Regles SET Praticien = 'Dr Midi'");
        cadrelle::testing::LockHolder holder(dir.file("Config.mdb"),
                                             cadrelle::testing::LockHolder::Mode::Exclusive, 120);
        ASSERT_TRUE(holder.holding());
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 50; ++i) {
            const auto rule = GetSlotRuleWithoutWaiting(friday.addSecs(60 * i));
            if (writtenBefore) {
                EXPECT_FALSE(rule);
            } else {
                ASSERT_TRUE(rule);
                EXPECT_EQ(rule->Praticien, "Dr Matin");
            }
        }
        EXPECT_FALSE(RefreshSlotRules()) << "a held file is looked at again later";
        EXPECT_LT(clock.elapsed(), 2000);
    }
    EXPECT_EQ(GetSlotRuleWithoutWaiting(friday)->Praticien, "Dr Midi");
}

// The rules are kept in memory: a change made by another workstation, or
// through another connection of this one (the settings window has its
// own), shows once the refresh has seen it; a refresh that finds nothing
// new says so.
TEST_F(SlotRuleLookup, AChangeFromElsewhereShowsAfterTheRefresh) {
    addRule("2024/03/01", "2024/03/31", "08:00:00", "12:00:00", 6, 3, "Dr Matin", 255);
    const QDateTime friday(QDate(2024, 3, 15), QTime(9, 0));
    const QString path = dir.file("Config.mdb");
    const struct {
        const char* writer;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"another process",
         [&](const QString& sql) { cadrelle::testing::writeFromAnotherProcess(path, sql); }},
        {"another connection", [&](const QString& sql) { jet::Database::open(path).execute(sql); }},
    };
    int colour = 1000;
    for (const auto& w : writers) {
        ASSERT_EQ(GetSlotRule(friday).Praticien, "Dr Matin");
        EXPECT_FALSE(RefreshSlotRules()) << w.writer;
        ++colour;
        w.write(QStringLiteral("UPDATE Regles SET TypeColor = %1").arg(colour));
        EXPECT_TRUE(RefreshSlotRules()) << w.writer;
        EXPECT_EQ(GetSlotRule(friday).TypeColor, colour) << w.writer;
        EXPECT_EQ(GetSlotRuleWithoutWaiting(friday)->TypeColor, colour) << w.writer;
        EXPECT_FALSE(RefreshSlotRules()) << w.writer;
    }
}

// The rules kept in memory answer as the lookup's statement does, on rules
// of every weekday, week code, period and time range, some with an empty
// column where the statement compares.
TEST_F(SlotRuleLookup, TheKeptRulesAnswerAsTheStatement) {
    const char* const columns[] = {"DateDebut", "DateFin", "HeureDebut",
                                   "HeureFin",  "Semaine", "JourNumero"};
    for (int i = 0; i < 90; ++i) {
        const QDate from = QDate(2024, 1, 1).addDays((i * 29) % 200);
        const QTime start(7 + i % 9, (i % 4) * 15);
        addRule(from.toString("yyyy/MM/dd"), from.addDays(20 + (i * 7) % 60).toString("yyyy/MM/dd"),
                start.toString("HH:mm:ss"),
                start.addSecs(3600 + (i % 5) * 1800).toString("HH:mm:ss"), 1 + i % 7, 1 + i % 3,
                QStringLiteral("R%1").arg(i), 100 + i);
        if (i % 8 == 5)
            ConfigDatabase().execute(QStringLiteral("UPDATE Regles SET %1 = Null WHERE "
                                                    "Praticien = 'R%2'")
                                         .arg(QLatin1String(columns[(i / 8) % 6]))
                                         .arg(i));
    }
    int found = 0;
    for (int m = 0; m < 400; ++m) {
        const QDateTime t(QDate(2024, 1, 1).addDays((m * 13) % 260),
                          QTime(7, 0).addSecs((m * 347) % 43200));
        jet::Recordset rs = ConfigDatabase().openRecordset(slotRuleQuery(t));
        const QString expected = rs.eof() ? QString() : rs.value("Praticien").toString();
        const SlotRule r = GetSlotRule(t);
        EXPECT_EQ(r.Praticien, expected) << t.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.TypeColor, expected.isEmpty() ? 0 : 100 + expected.mid(1).toInt());
        found += expected.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(found, 50);
}
