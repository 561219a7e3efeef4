/*
 * Checks the conversions between durations and text, the check-box values and the helpers that
 * size and report on lists. Durations have two pairs of functions: one knows a fixed set of
 * sixteen texts, which also fill the combo boxes, while ParseDuration and FormatDuration take free
 * text and any number of minutes. The pairs can differ for the same value: 720 minutes is "0.5
 * jour" in the fixed set but "12 heures" from FormatDuration when approximating. List failures are
 * shown as messages and not thrown, so those tests read them from a RecordingUi.
 */
#include "foundation/Utils.h"

#include "platform/ui/RecordingUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace cadrelle::foundation;

TEST(Durations, TextsAndMinutesBothWays) {
    const struct {
        const char* text;
        std::int32_t minutes;
    } rows[] = {{"1 minute", 1},    {"5 minutes", 5},  {"10 minutes", 10},   {"15 minutes", 15},
                {"30 minutes", 30}, {"1 heure", 60},   {"2 heures", 120},    {"4 heures", 240},
                {"8 heures", 480},  {"0.5 jour", 720}, {"1 jour", 1440},     {"2 jours", 2880},
                {"3 jours", 4320},  {"4 jours", 5760}, {"1 semaine", 10080}, {"2 semaines", 20160}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(DurationTextToMinutes(r.text), r.minutes);
        EXPECT_EQ(MinutesToDurationText(r.minutes), r.text);
    }
    // Zero is also the answer for an unknown text, so callers cannot tell the two apart. The match
    // is exact: a capital letter or a trailing blank is enough to miss.
    EXPECT_EQ(DurationTextToMinutes("0 minutes"), 0);
    EXPECT_EQ(DurationTextToMinutes("0 minute"), 0);
    EXPECT_EQ(DurationTextToMinutes("1 Heure"), 0);
    EXPECT_EQ(DurationTextToMinutes("1 heure "), 0);
    EXPECT_EQ(DurationTextToMinutes(""), 0);
    EXPECT_EQ(MinutesToDurationText(0), "0 minute");
    // Minutes outside the fixed set give an empty text, not the nearest entry.
    EXPECT_EQ(MinutesToDurationText(90), "");
    EXPECT_EQ(MinutesToDurationText(-5), "");
}

TEST(Durations, FillDurationComboAppendsTheOfferedRows) {
    // The first flag drops "1 minute" and the second drops the eleven rows from "5 minutes" to "2
    // jours". So 16 rows become 15 with the first, 5 with the second and 4 with both.
    const struct {
        bool first, second;
        int rows;
        const char* firstRow;
    } cases[] = {{false, false, 16, "1 minute"},
                 {true, true, 4, "3 jours"},
                 {true, false, 15, "5 minutes"},
                 {false, true, 5, "1 minute"}};
    for (const auto& c : cases) {
        QComboBox combo;
        // Filling must append and not clear: this entry keeps index 0, and each expected count is
        // one higher.
        combo.addItem("existing");
        FillDurationCombo(&combo, c.first, c.second);
        ASSERT_EQ(combo.count(), c.rows + 1);
        EXPECT_EQ(combo.itemText(0), "existing");
        EXPECT_EQ(combo.itemText(1), c.firstRow);
        EXPECT_EQ(combo.itemText(combo.count() - 1), "2 semaines");
    }
    QComboBox all;
    FillDurationCombo(&all, false, false);
    QStringList texts;
    for (int i = 0; i < all.count(); ++i)
        texts << all.itemText(i);
    EXPECT_EQ(texts,
              (QStringList{"1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes",
                           "1 heure", "2 heures", "4 heures", "8 heures", "0.5 jour", "1 jour",
                           "2 jours", "3 jours", "4 jours", "1 semaine", "2 semaines"}));
    // A null combo must be accepted without a crash.
    FillDurationCombo(nullptr, false, false);
}

// A leading number is read up to the first character that cannot continue it, so "1,5 h" is 1 hour
// and "1.2.3 h" is 1.2 hours, or 72 minutes. An unknown unit counts as minutes. Halves round to
// the even number: 0.375 h is 22.5 and gives 22, 0.625 h is 37.5 and gives 38. Text without a
// number at the start fails, but a lone sign or point passes as 0.
TEST(Durations, ParseDuration) {
    // Results outside the 32-bit range stop at its ends instead of wrapping: 500000 weeks would be
    // 5,040,000,000 minutes and gives max.
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    const struct {
        const char* text;
        bool ok;
        std::int32_t minutes;
    } cases[] = {
        {"", false, 0},
        {"   ", false, 0},
        {"5 minutes", true, 5},
        {"1 heure", true, 60},
        {"0.5 jour", true, 720},
        {"1 jour", true, 1440},
        {"2 semaines", true, 20160},
        {"  45  ", true, 45},
        {"3 weeks", true, 30240},
        {"2 days", true, 2880},
        {"7 xyz", true, 7},
        {"1.5 m", true, 2},
        {"2.5 m", true, 2},
        // Exact halves read as the decimals they are written as.
        {"0.375 h", true, 22},
        {"0.175 h", true, 10},
        {"0.625 h", true, 38},
        {"0.003125 j", true, 4},
        {"2.50000000000000000000001 m", true, 3},
        {"2.49999999999999999999999 m", true, 2},
        {"3.5", true, 4},
        {"1,5 h", true, 60},
        {"-10 minutes", true, -10},
        {"+2h", true, 120},
        {"1.2.3 h", true, 72},
        {"1-2", true, 1},
        {"-", true, 0},
        {".", true, 0},
        {"heure", false, 0},
        {"a5", false, 0},
        {"99999999999 minutes", true, max},
        {"500000 semaines", true, max},
        {"-500000 semaines", true, min},
        {"2147483647", true, max},
        {"-2147483648", true, min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a value that no case expects, which shows that a failed parse also sets the
        // result to 0.
        std::int32_t minutes = 12345;
        EXPECT_EQ(ParseDuration(c.text, minutes), c.ok);
        EXPECT_EQ(minutes, c.minutes);
    }
}

TEST(Durations, FormatDuration) {
    const struct {
        std::int32_t minutes;
        bool approximate;
        const char* text;
    } cases[] = {
        {0, false, "0 minute"},
        {1, false, "1 minute"},
        {2, false, "2 minutes"},
        {90, false, "90 minutes"},
        {120, false, "2 heures"},
        {1440, false, "1 jour"},
        {4320, false, "3 jours"},
        {10080, false, "1 semaine"},
        {20160, false, "2 semaines"},
        {60, false, "1 heure"},
        {-60, false, "-60 minute"},
        {30, true, "30 minutes"},
        {31, true, "1 heure"},
        {90, true, "2 heures"},
        {150, true, "2 heures"},
        {720, true, "12 heures"},
        {721, true, "1 jour"},
        {5040, true, "4 jours"},
        {5041, true, "1 semaine"},
        {0, true, "0 minute"},
        {-30, true, "-30 minute"},
        {std::numeric_limits<std::int32_t>::max(), true, "213044 semaines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(FormatDuration(c.minutes, c.approximate), c.text);
    }
}

TEST(CheckValues, BothWays) {
    EXPECT_EQ(BoolToCheckValue(true), 1);
    EXPECT_EQ(BoolToCheckValue(false), 0);
    EXPECT_TRUE(CheckValueToBool(1));
    // Any of these non-zero values counts as checked, but true converts back to 1 only, so 2 and
    // -1 do not survive a round trip.
    EXPECT_TRUE(CheckValueToBool(2));
    EXPECT_TRUE(CheckValueToBool(-1));
    EXPECT_FALSE(CheckValueToBool(0));
}

// --- list procedures of the resources manager ----------------------------------

TEST(ListProcedures, ExtentOfTheLongestLinePlusFour) {
    cadrelle::ui::RecordingUi ui;
    QListWidget list;
    // Three characters each: the first of the longest lines is measured.
    for (const QString& text : {QStringLiteral("ab"), QStringLiteral("WWW"), QStringLiteral("iii")})
        list.addItem(text);
    const int wide = cadrelle::foundation::mlStringLenInControl(&list, QStringLiteral("WWW"));
    // Makes sure that the font draws the two texts with different widths; otherwise the checks
    // below could not tell which one was measured.
    ASSERT_GT(wide, cadrelle::foundation::mlStringLenInControl(&list, QStringLiteral("iii")));
    cadrelle::foundation::mListBoxAdjustHScroll(&list);
    EXPECT_EQ(cadrelle::foundation::horizontalExtent(&list), wide + 4);
    // The extent is also set as the width of the item's size hint, so it must reach the items and
    // not just be stored.
    EXPECT_EQ(list.item(0)->sizeHint().width(), wide + 4);

    QComboBox combo;
    // The order is reversed here: "iii" comes first among equal lengths and decides the extent,
    // although "WWW" is drawn wider. Length is compared in characters, not in pixels.
    combo.addItems({QStringLiteral("iii"), QStringLiteral("WWW")});
    cadrelle::foundation::mListBoxAdjustHScroll(&combo);
    EXPECT_EQ(cadrelle::foundation::horizontalExtent(&combo),
              cadrelle::foundation::mlStringLenInControl(&combo, QStringLiteral("iii")) + 4);
    // An empty list gets no extent.
    QListWidget empty;
    cadrelle::foundation::mListBoxAdjustHScroll(&empty);
    // The margin of 4 is not applied on its own when there is no line to measure.
    EXPECT_EQ(cadrelle::foundation::horizontalExtent(&empty), 0);
    EXPECT_TRUE(ui.messages().empty());
    // A character without a Windows-1252 byte is measured as "?".
    EXPECT_EQ(cadrelle::foundation::mlStringLenInControl(&list, QStringLiteral("a\u0101")),
              cadrelle::foundation::mlStringLenInControl(&list, QStringLiteral("a?")));
}

TEST(ListProcedures, FailuresAreShown) {
    cadrelle::ui::RecordingUi ui;
    // A line edit is a valid widget but not a list, so the call must end in a message and not in a
    // crash.
    QLineEdit notAList;
    cadrelle::foundation::mListBoxAdjustHScroll(&notAList);
    // A failed measurement returns 0 as well as showing a message, so the result alone does not
    // reveal the failure.
    EXPECT_EQ(cadrelle::foundation::mlStringLenInControl(nullptr, QStringLiteral("x")), 0);
    cadrelle::foundation::mShowWinApiError(QStringLiteral("Essai"), 2);
    cadrelle::foundation::mShowWinApiError(QStringLiteral("Essai"), 99999);
    // One message for each of the four calls, in call order; the indexes below depend on it.
    ASSERT_EQ(ui.messages().size(), 4u);
    EXPECT_EQ(ui.messages()[0].text,
              "mListBoxAdjustHScroll: Invalid argument value for ctlControl.");
    EXPECT_EQ(ui.messages()[0].style, cadrelle::ui::vbOKOnly);
    // Only the start is compared, which leaves the system's description of the error open.
    EXPECT_TRUE(ui.messages()[1].text.startsWith("WinAPI (mlStringLenInControl): "));
    // Number 2 gets the system's own text, while 99999 has none and falls back to a fixed sentence
    // that repeats the number.
    EXPECT_EQ(ui.messages()[2].text, "WinAPI (Essai): No such file or directory");
    EXPECT_EQ(ui.messages()[3].text,
              "WinAPI (Essai): 99999 - No description exists for this error number.");
}
