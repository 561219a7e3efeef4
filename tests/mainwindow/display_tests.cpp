// The main window's display answers as plain functions: cell colours, item
// texts, icons, week label, layout, agenda number and labels.
#include "mainwindow/DisplayAnswers.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/StartupValues.h"

#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/EventLabels.h"
#include "platform/text/VbColor.h"

#include <gtest/gtest.h>

using namespace cadrelle;
using namespace cadrelle::mainwindow;

namespace {

// 19 December 2026 is a Saturday, the 20th a Sunday, the 21st a Monday.
QDateTime at(int day, int h, int m) {
    return QDateTime(QDate(2026, 12, day), QTime(h, m));
}

} // namespace

TEST(CellColour, FollowsSelectionPauseAndRule) {
    // The break includes its start and excludes its end: 12:00 is grey, 14:00 is not.
    const LunchBreak pause = LunchBreak::fromTexts("12:00:00", "14:00:00");
    const std::uint32_t blue = text::vbRgb(190, 225, 255);
    struct Case {
        const char* what;
        QDateTime start;
        bool selected;
        // Zero means that no rule gives a colour. The break is then considered.
        std::int32_t rule;
        // An empty value means that the cell is given no colour of its own by this function.
        std::optional<std::uint32_t> expected;
    };
    // The cases fix the order of precedence. Selection wins over everything and a rule colour wins
    // over the break. The break applies last, on Saturdays as on weekdays but not on Sundays.
    const Case cases[] = {
        {"Saturday 12:30 in the break", at(19, 12, 30), false, 0, kPauseGrey},
        {"Sunday 12:30 keeps its colour", at(20, 12, 30), false, 0, std::nullopt},
        {"Monday at the break's start", at(21, 12, 0), false, 0, kPauseGrey},
        {"Monday at the break's end", at(21, 14, 0), false, 0, std::nullopt},
        {"Monday morning without rule", at(21, 9, 0), false, 0, std::nullopt},
        {"rule colour over the break", at(21, 12, 30), false, std::int32_t(blue), blue},
        {"rule colour on Sunday", at(20, 10, 0), false, std::int32_t(blue), blue},
        {"selected inside the break", at(21, 12, 30), true, 0, std::nullopt},
        {"selected inside a rule", at(21, 9, 0), true, std::int32_t(blue), std::nullopt},
    };
    for (const Case& c : cases) {
        int lookups = 0;
        const auto colour = cellColour(c.start, c.selected, pause, [&](const QDateTime& when) {
            ++lookups;
            EXPECT_EQ(when, c.start);
            return c.rule;
        });
        EXPECT_EQ(colour, c.expected) << c.what;
        // A selected cell must be answered without consulting the rule at all. Any other cell
        // consults it exactly once, even when the break decides the colour.
        EXPECT_EQ(lookups, c.selected ? 0 : 1) << c.what;
    }
}

TEST(CellColour, UnreadablePauseTextsGreyNothing) {
    // One unreadable bound is enough to cancel the whole break, although the other can be read.
    // With "12:00:00" as its start, Monday 12:30 would be grey.
    const LunchBreak pause = LunchBreak::fromTexts("midi", "14:00:00");
    EXPECT_EQ(cellColour(at(21, 12, 30), false, pause, [](const QDateTime&) { return 0; }),
              std::nullopt);
}

TEST(ItemText, TooltipHasFourLinesWithTheRawBody) {
    auto e = calendar::CalendarEvent::create(17);
    e->Subject = "DUPONT Jeanne";
    e->Location = "Renouvellement";
    e->Body = QString::fromUtf8("DUPONT§Jeanne§12/03/1971§");
    calendar::ItemTextRequest r;
    r.code = calendar::ItemTextTooltip;
    // The proposed text must not appear in the result: the tooltip is built from the event's own
    // fields alone.
    r.text = "proposed";
    // The body keeps its separators as stored. The lines are joined with a carriage return and a
    // line feed, and two spaces follow the number.
    EXPECT_EQ(itemText(r, e.get()),
              QString::fromUtf8(
                  "ID = [17]  \r\nDUPONT Jeanne\r\nRenouvellement\r\nDUPONT§Jeanne§12/03/1971§"));
}

TEST(ItemText, DemonstrationCodesAndOthers) {
    auto e = calendar::CalendarEvent::create(3);
    e->ScheduleID = 2;
    calendar::ItemTextRequest r;
    // This text comes back unchanged for a code that has no special answer, such as 0x80.
    r.text = "Texte";
    // A Thursday. This one date yields four of the answers below: the full date, the day number,
    // the day's name and the year.
    r.day = QDate(2026, 12, 17);
    r.value = 42;
    struct Case {
        int code;
        QString expected;
    };
    const Case cases[] = {
        {0x1, "*Custom subject* Texte"},
        {0x2, "ScheduleID = 2"},
        {0x10000, "custom BODY text."},
        {0x8, "Date:17/12/2026"},
        {0x100000, "17"},
        {0x40000, "jeudi"},
        {0x2000000, "2026"},
        {0x20, "Texte - 42"},
        {0x4000000, "Texte"}, // no markup template: unchanged
        {0x80, "Texte"},
    };
    for (const Case& c : cases) {
        r.code = c.code;
        EXPECT_EQ(itemText(r, e.get()), c.expected) << c.code;
    }
    // The value "x" shows that the property only switches the answer on: what comes back is the
    // built-in markup, not the property's content.
    e->customProperties.setValue("xtpMarkupTemplate", "x");
    r.code = 0x4000000;
    EXPECT_TRUE(itemText(r, e.get())
                    .startsWith("<StackPanel Margin='5, 5, 5, 5' "
                                "VerticalAlignment='Top'HorizontalAlignment"));
}

TEST(Icons, FlagsThenDemonstrationIds) {
    QList<calendar::CalendarEventPtr> two = {calendar::CalendarEvent::create(1),
                                             calendar::CalendarEvent::create(2)};
    two[0]->IsPrivate = true;
    two[0]->IsReminder = true;
    two[0]->customIcons.add(99); // removed first
    two[1]->RecurrenceState = 2;
    applyIcons(two);
    // The two flags give the negative numbers, and the demonstration numbers follow them. The icon
    // 99 added beforehand is gone, so applying twice does not pile icons up.
    EXPECT_EQ(two[0]->customIcons.ids(), (QList<int>{-5, -1, 2, 5}));
    EXPECT_EQ(two[1]->customIcons.ids(), (QList<int>{-2, 4, 6}));

    QList<calendar::CalendarEventPtr> one = {calendar::CalendarEvent::create(1)};
    one[0]->RecurrenceState = 3;
    applyIcons(one);
    EXPECT_EQ(one[0]->customIcons.ids(), (QList<int>{-3, 1, 4, 5}));

    QList<calendar::CalendarEventPtr> four;
    for (int i = 0; i < 4; ++i)
        four.append(calendar::CalendarEvent::create(i + 1));
    applyIcons(four);
    // The event with number 1 got 2 and 5 in a list of two but gets 3 in a list of four, so the
    // length of the list matters.
    EXPECT_EQ(four[0]->customIcons.ids(), (QList<int>{3}));
    EXPECT_EQ(four[1]->customIcons.ids(), (QList<int>{2, 6}));
    // The same number may occur twice: the icons form a list, not a set.
    EXPECT_EQ(four[2]->customIcons.ids(), (QList<int>{6, 6}));
    EXPECT_TRUE(four[3]->customIcons.ids().isEmpty());
}

TEST(WeekLabel, OneDaySeveralDaysNone) {
    EXPECT_EQ(weekLabel({QDate(2026, 12, 17)}),
              QString::fromUtf8("Semaine 51 : jeudi 17 décembre 2026"));
    // A month view starting in the last ISO week of 2026 (week 53).
    EXPECT_EQ(weekLabel({QDate(2026, 12, 28), QDate(2027, 1, 31)}),
              QString::fromUtf8("Semaine 53 : lundi 28 décembre 2026 - dimanche 31 janvier 2027"));
    // No day at all gives no label, which differs from an empty text.
    EXPECT_EQ(weekLabel({}), std::nullopt);
}

TEST(Layout, DesignedSizesAndTooSmallWindows) {
    LayoutInput in;
    in.outerHeight = 9000;
    in.innerWidth = 15000;
    in.statusBarHeight = 255;
    in.calendarTop = 810;
    in.captionWidth = 1620;
    in.datePickerWidth = 2415;
    LayoutResult r = computeLayout(in);
    // 9000 - 765 - 810 - 180 leaves 7245 for the height. The date picker then starts at 12582 and
    // the date label is 13280 wide.
    EXPECT_EQ(r.height, 9000 - 765 - 810 - 180);
    EXPECT_EQ(r.datePickerLeft, 15000 - 2415 - 3);
    EXPECT_EQ(r.calendarWidth, r.datePickerLeft);
    EXPECT_EQ(r.dateLabelLeft, 1620);
    EXPECT_EQ(r.dateLabelWidth, 15000 - 1620 - 100);

    in.outerHeight = 1500;
    in.innerWidth = 1200;
    r = computeLayout(in);
    // The same sums would give 1500 - 765 - 810 - 180 = -255 here, and -520 for the label's width.
    // Negative sizes are cut off at zero.
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(r.dateLabelWidth, 0);
    EXPECT_EQ(r.calendarWidth, 0);
}

TEST(AgendaNumber, LeadingDigitsWithoutZeros) {
    // Blanks are skipped, so " 1 2" reads as 12, and any other character that is not a digit ends
    // the number. Leading zeros are dropped, and "0" is the answer when nothing remains, as for
    // "-3".
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"}, {"012", "12"}, {"007", "7"}, {"12 abc", "12"}, {" 1 2", "12"},
        {"", "0"},    {"abc", "0"},  {"-3", "0"},  {"000", "0"},     {"5.5", "5"},
    };
    for (const auto& [plain, n] : cases)
        EXPECT_EQ(agendaNumberFromPlainText(plain), n) << plain;
}

TEST(Labels, EighteenInOrderWithNamesAndColours) {
    foundation::InitDefaults();
    calendar::EventLabels labels;
    // A label from before, whose number lies outside the new range. It must have disappeared when
    // the labels are counted.
    labels.add(40, "old", 1);
    // Stands in for the settings: a section, an entry and the default to use when the entry is
    // missing. Only three entries are answered here, so the other labels show the defaults.
    buildEventLabels(labels, [](const QString& section, const QString& item, const QString& def) {
        if (section == "RDVType2" && item == "Type")
            return QString("Visite à domicile");
        if (section == "RDVType1" && item == "Couleur1")
            return QString("&HC0FFFF");
        if (section == "RDVType1" && item == "Couleur2")
            return QString("255 rouge");
        return def;
    });
    // Eight labels for each of the two practitioners, 0 to 7 and 8 to 15, then one closing label
    // for each.
    ASSERT_EQ(labels.count(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(labels.at(i).id, i);
    EXPECT_EQ(labels.at(0).name, "Praticien 1:Consultation");
    EXPECT_EQ(labels.at(0).color, 0xC0FFFFu);
    // One type name serves both practitioners, at 1 and again at 9, while the colour has an entry
    // for each of them.
    EXPECT_EQ(labels.at(1).name, QString::fromUtf8("Praticien 1:Visite à domicile"));
    EXPECT_EQ(labels.at(1).color, 0xFFFFFFu);
    EXPECT_EQ(labels.at(7).name, "Praticien 1: Absent");
    EXPECT_EQ(labels.at(8).name, "Praticien 2:Consultation");
    // Read from "255 rouge": the leading digits count and the words after them are ignored. The &H
    // form above is read as hexadecimal.
    EXPECT_EQ(labels.at(8).color, 255u);
    EXPECT_EQ(labels.at(9).name, QString::fromUtf8("Praticien 2:Visite à domicile"));
    EXPECT_EQ(labels.at(15).name, "Praticien 2: Absent");
    EXPECT_EQ(labels.at(16).name, "Praticien 1: VU");
    EXPECT_EQ(labels.at(17).name, "Praticien 2: VU");
    EXPECT_EQ(labels.at(17).color, 0xFFFFFFu);
}
