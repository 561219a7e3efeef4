// The appointment's texts (body, subject, location), the ticket's lengths
// and words, and the recurrence editor's lists, as plain functions.
#include "appointments/AppointmentTexts.h"
#include "appointments/AppointmentTicket.h"
#include "appointments/RecurrenceLists.h"
#include "appointments/SlotReservation.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace cadrelle::appointments;

namespace {
// Missing trailing values become null strings, so a test may list only the leading fields and the
// result still has kBodyFields entries. A longer list is not shortened.
QStringList fields(std::initializer_list<const char*> values) {
    QStringList out;
    for (const char* v : values)
        out << QString::fromUtf8(v);
    // Qt compares a null QString equal to an empty one, so this padding matches the empty fields
    // that readBody returns.
    while (out.size() < kBodyFields)
        out << QString();
    return out;
}
// A fixed day keeps the expected ages stable. A birth date of 12/03/1985 gives 41 years, the
// birthday being five days past, and 18/03/2025 gives 364 days, exactly 52 weeks.
const QDate kToday(2026, 3, 17);
} // namespace

TEST(AppointmentBody, FourteenFieldsEachFollowedBySeparator) {
    const QStringList f =
        fields({"DUPONT", "Marie", "12/03/1985", "01 23 45 67 89", "06 12 34 56 78", "1 rue Haute",
                "", "75001", "Paris", "", "10/03/2026 08:15:00", "42", "Agenda00000042", ""});
    // Each field is followed by "§", empty ones included, so the last empty field shows as "§§" at
    // the end and 14 fields give 14 separators.
    const QString body = buildBody(f);
    EXPECT_EQ(body, QString::fromUtf8("DUPONT§Marie§12/03/1985§01 23 45 67 89§06 12 34 56 78§1 "
                                      "rue Haute§§75001§Paris§§10/03/2026 08:15:00§42§"
                                      "Agenda00000042§§"));
    // Reading back must return the same list, empty fields in the middle and at the end included.
    // Otherwise later fields would shift to a wrong position.
    const BodyReading r = readBody(body);
    EXPECT_TRUE(r.hasSeparator);
    EXPECT_EQ(r.fields, f);
    EXPECT_EQ(r.extraFields, 0);
    // A "§" pasted into a field never adds one.
    const QString pasted = buildBody(fields({"DU§PONT", "Ma§rie"}));
    // The pasted "§" comes back as "_", so a text holding one does not survive the round trip
    // unchanged, but the field count does.
    EXPECT_EQ(readBody(pasted).fields.value(0), "DU_PONT");
    EXPECT_EQ(readBody(pasted).fields.size(), kBodyFields);
    EXPECT_EQ(pasted.count(QString::fromUtf8("§")), kBodyFields);
}

TEST(AppointmentBody, ReadingEdges) {
    struct Case {
        const char* body;
        bool separator;
        int count;
        const char* first;
        int extra;
    };
    // The last row holds 16 closed fields: the first 14 are kept and the other 2 are only counted
    // in extraFields. Fewer than 14 are returned as they are, without padding.
    const Case cases[] = {
        {"Réunion d'équipe", false, 0, "", 0},        // never written by the dialog
        {"§DUPONT§Marie§", true, 2, "DUPONT", 0},     // a first "§" is dropped
        {"DUPONT§Marie§reste", true, 2, "DUPONT", 0}, // text after the last "§" ignored
        {"a§b§c§d§e§f§g§h§i§j§k§l§m§n§o§p§", true, 14, "a", 2},
    };
    for (const Case& c : cases) {
        const BodyReading r = readBody(QString::fromUtf8(c.body));
        EXPECT_EQ(r.hasSeparator, c.separator) << c.body;
        EXPECT_EQ(r.fields.size(), c.count) << c.body;
        // value(0) gives an empty string on an empty list, which lets the row without a separator
        // share this check.
        EXPECT_EQ(r.fields.value(0), QString::fromUtf8(c.first)) << c.body;
        EXPECT_EQ(r.extraFields, c.extra) << c.body;
    }
    EXPECT_TRUE(concernsNoPatient(QString::fromUtf8("£")));
    // The mark counts after a date as well as alone, so a birth date field can keep its date and
    // still say that no patient is concerned.
    EXPECT_TRUE(concernsNoPatient(QString::fromUtf8("12/03/1985£")));
    EXPECT_FALSE(concernsNoPatient("12/03/1985"));
    // Zero stands for "no number" and is returned for an empty field as well as for one that is
    // not numeric.
    EXPECT_EQ(patientNumberOfField("42"), 42);
    EXPECT_EQ(patientNumberOfField(""), 0);
    EXPECT_EQ(patientNumberOfField("abc"), 0);
}

TEST(AppointmentSubject, CutPaddedAndAged) {
    struct Case {
        QStringList f;
        const char* subject;
    };
    const QString taken = QStringLiteral("10/03/2026 08:15:00");
    // The list is taken by value, so the temporary from fields() can be changed and handed back.
    // The index is valid because fields() has padded the list.
    auto with = [&](QStringList f) {
        f[bodyField::PrisLe] = taken;
        return f;
    };
    // The second row traces the cuts: 26 characters of name, a blank, 14 of first name, a blank
    // and the 8 characters "(52 sema" make 50, so the age loses its end. Shorter heads are padded
    // to the same 50.
    const Case cases[] = {
        {with(fields({"DUPONT", "Marie", "12/03/1985", "01 23 45 67 89", "06 12 34 56 78"})),
         "DUPONT Marie (41 ans)                             01 23 45 67 89 06 12 34 56 78 "
         "(Pris le 10/03) "},
        // 30-character name cut to 26; head longer than 50 cut at 50.
        {with(
             fields({"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "Jean-Christophe-X", "18/03/2025", "", ""})),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ Jean-Christoph (52 sema (Pris le 10/03) "},
        // Empty phone: no blank before the mobile; both empty.
        {with(fields({"A", "B", "", "", "06 12 34 56 78"})),
         "A B                                               06 12 34 56 78 (Pris le 10/03) "},
        {with(fields({"A", "B", "", "", ""})),
         "A B                                                (Pris le 10/03) "},
        // No patient: no age.
        {with(fields({"Réunion", "", "£"})),
         "Réunion                                            (Pris le 10/03) "},
    };
    for (const Case& c : cases) {
        // The day is passed in, so the age does not depend on the clock of the machine that runs
        // the test.
        const QString s = buildSubject(c.f, kToday);
        EXPECT_EQ(s, QString::fromUtf8(c.subject));
        EXPECT_TRUE(s.endsWith(' '));
    }
    // The phone always starts at position 51.
    EXPECT_EQ(buildSubject(with(fields({"X", "Y", "", "01"})), kToday).mid(50, 2), "01");
}

TEST(AppointmentLocation, ReasonAndReferrerBothWays) {
    EXPECT_EQ(buildLocation("Vaccin", ""), "Vaccin");
    // The arrow is written only when there is a referrer, which is why a reason alone stays bare
    // above.
    EXPECT_EQ(buildLocation("Vaccin", "Dr Roux"), "Vaccin => Dr Roux");
    EXPECT_EQ(splitLocation("Vaccin => Dr Roux"), qMakePair(QString("Vaccin"), QString("Dr Roux")));
    EXPECT_EQ(splitLocation("Vaccin"), qMakePair(QString("Vaccin"), QString()));
    // Only the first two parts are kept, so text after a second arrow is lost when a location is
    // split.
    EXPECT_EQ(splitLocation("A => B => C"), qMakePair(QString("A"), QString("B")));
}

TEST(SlotSection, DateAndTimeOrDateAloneAtMidnight) {
    EXPECT_EQ(slotSection(QDateTime(QDate(2026, 3, 17), QTime(10, 30))), "17/03/2026 10:30:00");
    // Midnight is written without a time, so the section text is the same as that of the date
    // alone.
    EXPECT_EQ(slotSection(QDateTime(QDate(2026, 3, 17), QTime(0, 0))), "17/03/2026");
    // The two blanks at the end belong to the expected message.
    EXPECT_EQ(slotRefusedText("POSTE-B - marie"),
              QString::fromUtf8("Cette plage horaire est déjà réservée par : POSTE-B - marie  "));
}

TEST(TicketLengths, MarginsInTwips) {
    struct Case {
        const char* setting;
        std::optional<double> twips;
    };
    // One millimetre counts as 56.7 twips: 2.5 gives 141.75. A comma ends the number, so "2,5" is
    // read as 2 and gives 113.4. Text without a number gives 0, while a value above 327.67 gives
    // no margin at all.
    const Case cases[] = {
        {"2.5", 141.75},       {"2,5", 113.4}, {"abc", 0.0},          {"3", 170.1},
        {"7", 396.9},          {"", 0.0},      {"327.67", 18578.889}, {"327.68", std::nullopt},
        {"1000", std::nullopt}};
    for (const Case& c : cases) {
        const auto t = ticketMarginTwips(QString::fromUtf8(c.setting));
        // Stops the test before the dereference below: once both sides agree, a value in t means
        // that c.twips has one too.
        ASSERT_EQ(t.has_value(), c.twips.has_value()) << c.setting;
        if (t) {
            EXPECT_NEAR(*t, *c.twips, 1e-6) << c.setting;
        }
    }
    EXPECT_EQ(frenchLongDate(QDate(2026, 3, 17)), "mardi 17 mars 2026");
    // The day is written with two digits, as the hour is in ticketTime.
    EXPECT_EQ(frenchLongDate(QDate(2026, 8, 2)), QString::fromUtf8("dimanche 02 août 2026"));
    EXPECT_EQ(ticketTime(QTime(9, 5)), "09 H 05");
}

TEST(RecurrenceLists, DayKindsBothWaysAndTheListsTexts) {
    struct Case {
        int mask;
        int index;
    };
    // The masks add one bit per day: 62 is 2+4+8+16+32 and 65 is 64+1. A mix with no entry of its
    // own, such as 10 (2+8), falls back to index 0, and bits above the seven days are ignored, so
    // 128+62 reads as 62.
    const Case masks[] = {{127, 0}, {62, 1}, {65, 2}, {1, 3},  {2, 4}, {4, 5},       {8, 6},
                          {16, 7},  {32, 8}, {64, 9}, {10, 0}, {0, 0}, {128 + 62, 1}};
    for (const Case& c : masks)
        EXPECT_EQ(WhichDayMask2index(c.mask), c.index) << c.mask;
    // The round trip holds from index to mask and back. It cannot hold from each mask, since 127,
    // 10 and 0 share index 0.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(WhichDayMask2index(index2WhichDayMask(i)), i);
    EXPECT_EQ(index2WhichDayMask(-1), 0);
    EXPECT_EQ(index2WhichDayMask(10), 0);
    EXPECT_EQ(startTimeEntries().size(), 49);
    EXPECT_EQ(startTimeEntries().last(), "24:00");
    EXPECT_EQ(durationEntries().value(8), "1440 minutes (1 Jour)");
    // Only the leading number counts; the words in brackets are for the reader.
    EXPECT_EQ(readDuration("60 minutes (1 Heure)"), 60);
    EXPECT_EQ(readDuration("abc"), std::nullopt);
    // QTime cannot hold 24:00, so the list's last entry is read as 0:00. It is the one time
    // accepted at hour 24: "24:30" is refused below.
    EXPECT_EQ(readStartTime("24:00"), QTime(0, 0));
    EXPECT_EQ(readStartTime("9:30"), QTime(9, 30));
    EXPECT_EQ(readStartTime("0930"), std::nullopt);
    EXPECT_EQ(readStartTime("a:b"), std::nullopt);
    EXPECT_EQ(readStartTime("24:30"), std::nullopt);
}
