// Zone records from the system database, their rules, equality, the sorted
// list and offsets between zones across daylight-saving changes.
#include "platform/calendar/timezones/SecondTimeZone.h"
#include "platform/calendar/timezones/TimeZoneList.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {

// Builds a record from the system database with the rules of 2026. An unknown id is reported as a
// failure, but the test carries on with what it got.
TimeZoneInfo zone(const char* id) {
    const QTimeZone tz{QByteArray(id)};
    EXPECT_TRUE(tz.isValid()) << id;
    return TimeZoneInfo::fromTimeZone(tz, 2026);
}

QDateTime utc(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Builds a yearly rule: day 0 is Sunday, and ordinal 5 means the last such day of the month, even
// when there are four. rule(3, 0, 5, 2) is the last Sunday of March at 02:00.
SystemTime rule(int month, int dayOfWeek, int ordinal, int hour) {
    SystemTime t;
    t.Month = month;
    t.DayOfWeek = dayOfWeek;
    t.Day = ordinal;
    t.Hour = hour;
    return t;
}

} // namespace

TEST(TimeZoneInfo, ParisHasDaylightTimeFromTheLastSundayOfMarchToTheLastOfOctober) {
    const TimeZoneInfo paris = zone("Europe/Paris");
    // A bias is the minutes added to local time to reach UTC, so zones east of Greenwich are
    // negative. Daylight time adds its own bias: -60 and -60 make -120, or UTC+2, in summer.
    EXPECT_EQ(paris.Bias, -60);
    EXPECT_EQ(paris.StandardBias, 0);
    EXPECT_EQ(paris.DaylightBias, -60);
    // Each hour is the wall clock just before the change: 02:00 in standard time and 03:00 in
    // daylight time, both 01:00 UTC.
    EXPECT_EQ(paris.DaylightDate, rule(3, 0, 5, 2));
    EXPECT_EQ(paris.StandardDate, rule(10, 0, 5, 3));
    EXPECT_EQ(paris.StandardName, "CET");
    EXPECT_EQ(paris.DaylightName, "CEST");
    EXPECT_TRUE(paris.hasDaylightDates());
    EXPECT_EQ(paris.displayText(), "(UTC+01:00) Europe/Paris");
}

TEST(TimeZoneInfo, ZonesWithoutDaylightTimeHaveNoTransitionMonths) {
    for (const char* id : {"Asia/Tokyo", "UTC", "America/Argentina/Buenos_Aires"}) {
        const TimeZoneInfo z = zone(id);
        // Month 0 marks a rule that does not exist. The biases and names must agree with it, so no
        // caller can take such a zone for one with a summer time.
        EXPECT_EQ(z.StandardDate.Month, 0) << id;
        EXPECT_EQ(z.DaylightDate.Month, 0) << id;
        EXPECT_EQ(z.StandardBias, 0) << id;
        EXPECT_EQ(z.DaylightBias, 0) << id;
        EXPECT_EQ(z.DaylightName, z.StandardName) << id;
        EXPECT_FALSE(z.hasDaylightDates()) << id;
        EXPECT_FALSE(z.isDaylightAt(utc(2026, 7, 1, 12))) << id;
    }
    EXPECT_EQ(zone("Asia/Tokyo").Bias, -540);
    // The text has the opposite sign to the bias: -540 minutes reads as +09:00.
    EXPECT_EQ(zone("Asia/Tokyo").displayText(), "(UTC+09:00) Asia/Tokyo");
    EXPECT_EQ(zone("UTC").displayText(), "(UTC+00:00) UTC");
    EXPECT_EQ(zone("America/Argentina/Buenos_Aires").displayText(),
              "(UTC-03:00) America/Argentina/Buenos_Aires");
}

TEST(TimeZoneInfo, OtherRulesAndHalfHourOffsets) {
    const TimeZoneInfo newYork = zone("America/New_York");
    EXPECT_EQ(newYork.Bias, 300);
    EXPECT_EQ(newYork.DaylightDate, rule(3, 0, 2, 2));  // second Sunday of March
    EXPECT_EQ(newYork.StandardDate, rule(11, 0, 1, 2)); // first Sunday of November
    const TimeZoneInfo sydney = zone("Australia/Sydney");
    EXPECT_EQ(sydney.Bias, -600);
    // South of the equator daylight time starts in October and ends in April, so the start comes
    // later in the calendar year than the end.
    EXPECT_EQ(sydney.DaylightDate, rule(10, 0, 1, 2));
    EXPECT_EQ(sydney.StandardDate, rule(4, 0, 1, 3));
    // The minutes need their own place after the hours, and a negative offset keeps a single sign
    // in front: -210 minutes reads as -03:30.
    EXPECT_EQ(zone("Asia/Kolkata").displayText(), "(UTC+05:30) Asia/Kolkata");
    EXPECT_EQ(zone("America/St_Johns").displayText(), "(UTC-03:30) America/St_Johns");
}

TEST(TimeZoneInfo, TheCurrentZoneIsTheMachines) {
    // The test main runs every test in Paris time.
    const TimeZoneInfo current = TimeZoneInfo::current(2026);
    EXPECT_EQ(current.id(), "Europe/Paris");
    EXPECT_TRUE(current.isEqual(zone("Europe/Paris")));
}

TEST(SystemTime, RulesAreReadFromTransitionsAndFoundAgainInOtherYears) {
    // Last Sunday of March: the 29th in 2026, the 28th in 2027, the 31st in 2024.
    const SystemTime last = ruleOfTransition(utc(2026, 3, 29, 2));
    EXPECT_EQ(last, rule(3, 0, 5, 2));
    // In 2027 the last Sunday of March is the fourth, so ordinal 5 must fall back to it rather
    // than run into April.
    EXPECT_EQ(transitionInYear(last, 2027), utc(2027, 3, 28, 2));
    EXPECT_EQ(transitionInYear(last, 2024), utc(2024, 3, 31, 2));
    // 22 February 2026 is the fourth and last Sunday: a 28-day month says "last".
    EXPECT_EQ(ruleOfTransition(utc(2026, 2, 22, 0)).Day, 5);
    EXPECT_EQ(ruleOfTransition(utc(2026, 3, 8, 2)), rule(3, 0, 2, 2));
    EXPECT_EQ(transitionInYear(rule(3, 0, 2, 2), 2027), utc(2027, 3, 14, 2));
    EXPECT_EQ(transitionInYear(rule(11, 0, 1, 2), 2026), utc(2026, 11, 1, 2));
    EXPECT_EQ(transitionInYear(rule(2, 6, 5, 0), 2026), utc(2026, 2, 28, 0)); // last Saturday
    // Month 0, month 13 and weekday 7 lie outside a rule's range and give an invalid date instead
    // of some neighbouring day.
    EXPECT_FALSE(transitionInYear(rule(0, 0, 1, 2), 2026).isValid());
    EXPECT_FALSE(transitionInYear(rule(13, 0, 1, 2), 2026).isValid());
    EXPECT_FALSE(transitionInYear(rule(3, 7, 1, 2), 2026).isValid());
}

TEST(TimeZoneInfo, EqualityIsTheZoneAndItsRulesNotTheDaylightChoice) {
    const TimeZoneInfo paris = zone("Europe/Paris");
    TimeZoneInfo noDaylight = paris;
    // Both biases at zero stand for daylight adjustment switched off. The id and the transition
    // rules stay, so it is still the same zone.
    noDaylight.StandardBias = 0;
    noDaylight.DaylightBias = 0;
    EXPECT_TRUE(paris.isEqual(zone("Europe/Paris")));
    EXPECT_TRUE(paris.isEqual(noDaylight));
    EXPECT_FALSE(paris.isEqual(zone("Europe/Brussels"))); // same rules, another place
    EXPECT_FALSE(paris.isEqual(zone("Asia/Tokyo")));
    TimeZoneInfo otherRule = paris;
    // Fourth instead of last Sunday: the two coincide in some years, but the rules differ.
    otherRule.DaylightDate.Day = 4;
    EXPECT_FALSE(paris.isEqual(otherRule));
}

TEST(TimeZoneInfo, OffsetsBetweenZonesFollowEachZonesDaylightChanges) {
    const TimeZoneInfo paris = zone("Europe/Paris");
    const TimeZoneInfo tokyo = zone("Asia/Tokyo");
    const TimeZoneInfo newYork = zone("America/New_York");
    const TimeZoneInfo sydney = zone("Australia/Sydney");
    TimeZoneInfo parisNoDaylight = paris;
    parisNoDaylight.StandardBias = parisNoDaylight.DaylightBias = 0;
    // The instant is in UTC and the result is the target's offset less the source's. From Paris to
    // Tokyo that is 540 - 60 = 480 in winter and 540 - 120 = 420 in summer; swapping the zones
    // changes the sign.
    struct Case {
        const TimeZoneInfo* from;
        const TimeZoneInfo* to;
        QDateTime at;
        int minutes;
    } cases[] = {
        {&paris, &tokyo, utc(2026, 1, 15, 12), 480},
        {&paris, &tokyo, utc(2026, 7, 15, 12), 420},
        {&tokyo, &paris, utc(2026, 7, 15, 12), -420},
        // Paris changes at 01:00 UTC on 29 March and 25 October 2026.
        {&paris, &tokyo, utc(2026, 3, 29, 0, 59), 480},
        {&paris, &tokyo, utc(2026, 3, 29, 1, 0), 420},
        {&paris, &tokyo, utc(2026, 10, 25, 0, 59), 420},
        {&paris, &tokyo, utc(2026, 10, 25, 1, 0), 480},
        // New York is already on daylight time, Paris not yet.
        {&paris, &newYork, utc(2026, 3, 15, 12), -300},
        {&paris, &newYork, utc(2026, 4, 15, 12), -360},
        // Southern hemisphere: daylight time across the new year.
        {&paris, &sydney, utc(2026, 1, 15, 12), 600},
        {&paris, &sydney, utc(2026, 7, 15, 12), 480},
        // Daylight adjustment off: standard time all year.
        {&parisNoDaylight, &tokyo, utc(2026, 7, 15, 12), 480},
        {&tokyo, &parisNoDaylight, utc(2026, 7, 15, 12), -480},
        {&paris, &paris, utc(2026, 7, 15, 12), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offsetBetweenZones(*c.from, *c.to, c.at), c.minutes)
            << c.from->displayText().toStdString() << " -> " << c.to->displayText().toStdString()
            << " at " << c.at.toString(Qt::ISODate).toStdString();
    }
}

TEST(TimeZoneList, IsSortedByOffsetThenNameAndEnumeratesInOrder) {
    const TimeZoneList list = TimeZoneList::fromDatabase(2026);
    ASSERT_GT(list.count(), 100);
    int k = 0;
    // Empty for the first zone, which has nothing before it to be compared with.
    std::optional<TimeZoneInfo> previous;
    for (const TimeZoneInfo& z : list) {
        ASSERT_EQ(list.item(k)->displayText(), z.displayText());
        if (previous) {
            // A falling bias runs from west to east: New York (300) comes before Paris (-60) and
            // Tokyo (-540). With equal biases the text must rise strictly, so the same text twice
            // in a row fails too.
            ASSERT_TRUE(previous->Bias > z.Bias ||
                        (previous->Bias == z.Bias && previous->displayText() < z.displayText()))
                << previous->displayText().toStdString() << " before "
                << z.displayText().toStdString();
        }
        previous = z;
        ++k;
    }
    EXPECT_EQ(k, list.count());
    // The positions just before the first and just after the last zone give an empty result, so
    // callers can probe without checking the count.
    EXPECT_FALSE(list.item(-1).has_value());
    EXPECT_FALSE(list.item(list.count()).has_value());
    EXPECT_TRUE(list.findById("Europe/Paris").has_value());
    EXPECT_TRUE(list.findById("UTC").has_value());
    // Alternative names such as US/Eastern, which is America/New_York, and fixed Etc offsets are
    // left out, while UTC stays.
    EXPECT_FALSE(list.findById("US/Eastern").has_value());
    EXPECT_FALSE(list.findById("Etc/GMT+3").has_value());
}

TEST(TimeZoneList, FindsAZoneStoredWithoutDaylightAndHandsOutCopies) {
    const TimeZoneList list = TimeZoneList::fromDatabase(2026);
    TimeZoneInfo paris = zone("Europe/Paris");
    const int at = list.indexOf(paris);
    ASSERT_GE(at, 0);
    paris.StandardBias = paris.DaylightBias = 0;
    // The search ignores the daylight choice, so a zone saved with adjustment off still finds its
    // place in the list.
    EXPECT_EQ(list.indexOf(paris), at);
    TimeZoneInfo copy = *list.item(at);
    // Changing the copy must leave the list as it was, since others read the same entries.
    copy.DaylightBias = 0;
    EXPECT_EQ(list.item(at)->DaylightBias, -60);
    EXPECT_EQ(list.indexOf(TimeZoneInfo()), -1);
}

TEST(SecondTimeZone, IsKeptWithItsCalendarUntilCleared) {
    // A plain QObject is enough to carry the zone; no real calendar is needed.
    QObject calendar;
    EXPECT_FALSE(secondTimeZone(&calendar).has_value());
    TimeZoneInfo tokyo = zone("Asia/Tokyo");
    tokyo.DaylightBias = 0;
    setSecondTimeZone(&calendar, tokyo);
    ASSERT_TRUE(secondTimeZone(&calendar).has_value());
    EXPECT_EQ(secondTimeZone(&calendar)->id(), "Asia/Tokyo");
    EXPECT_EQ(secondTimeZone(&calendar)->Bias, -540);
    // Setting an empty value is how the zone is removed.
    setSecondTimeZone(&calendar, std::nullopt);
    EXPECT_FALSE(secondTimeZone(&calendar).has_value());
    // A null calendar is answered like one without a second zone.
    EXPECT_FALSE(secondTimeZone(nullptr).has_value());
}
