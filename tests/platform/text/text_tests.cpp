/*
 * Pins down text, number, date, colour and path conversions by exact expected values, mainly at
 * the edges where a plain cast or a library default would give another result. The tests of pure
 * conversions need no set-up, while the one that resolves names builds a small folder tree. The
 * two program folder tests change process-wide state, the CADRELLE_HOME variable and the default
 * folder, and clear it before they end.
 */
#include "platform/text/Cp1252.h"
#include "platform/text/Files.h"
#include "platform/text/OleDate.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"

#include "TestSupport.h"

#include <QDir>

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

using namespace cadrelle::text;

TEST(Cp1252, RoundTripsEveryByteAndMapsTheSpecialRange) {
    QByteArray all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end. Bytes that Windows-1252 leaves unassigned, such as 0x81, must survive the round trip
    // too.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);

    EXPECT_EQ(toCp1252(QString::fromUtf8("€ é œ ™ ä")), QByteArray("\x80 \xE9 \x9C \x99 \xE4"));
    // The emoji is two UTF-16 units but gives one question mark, as the Cyrillic letter does.
    EXPECT_EQ(toCp1252(QString::fromUtf8("Ж😀x")), QByteArray("??x"));
}

TEST(Val, ReadsTheLeadingNumber) {
    struct Case { const char* text; double expected; };
    // Blanks between digits are skipped, so "  1 2 3" reads as 123, and an exponent without digits
    // is dropped, so "1e" reads as 1. Four hex digits are a signed 16-bit number: &HFFFF is -1,
    // while the longer &HFFFFFF is 16777215.
    const Case cases[] = {
        {"", 0}, {"abc", 0}, {"12abc", 12}, {"  1 2 3", 123}, {"-4.5", -4.5}, {"1.5E2x", 150},
        {"&HFFFFFF", 16777215}, {"&HFFFF", -1}, {"&H10", 16}, {"&O17", 15}, {"&HZZ", 0},
        {"3.", 3}, {".5", 0.5}, {"1e", 1}, {"+7", 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A tie goes to the even neighbour: 2.5 lies between 2 and 3 and gives 2, 3.5 gives 4. valInt
// rounds the same way, so 1234.5 becomes 1234.
TEST(RoundHalfEven, TiesGoToEven) {
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    EXPECT_EQ(valInt("1234.5"), 1234);
}

// Outside the 64-bit range a value goes to the nearest end, never through a
// conversion whose result is undefined; what is not a number gives 0.
TEST(RoundHalfEven, KeepsWithinSixtyFourBits) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double value;
        std::int64_t expected;
    };
    // Doubles just below 2^63 are 1024 apart, so the largest is 2^63 - 1024 and must come through
    // exactly; 2^63 itself is one more than the type holds. Infinity counts as not a number here
    // and gives 0, not an end of the range.
    const Case cases[] = {
        {1e28, top},
        {-1e28, bottom},
        {9223372036854775808.0, top}, // 2^63
        {-9223372036854775808.0, bottom},
        {9223372036854774784.0, 9223372036854774784}, // the largest double below 2^63
        {std::numeric_limits<double>::max(), top},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
    // valInt has a narrower range and stops at the 32-bit end.
    EXPECT_EQ(valInt("99999999999999999999999999"), std::numeric_limits<std::int32_t>::max());
}

TEST(Dates, WeekdayFormatsAndLiterals) {
    EXPECT_EQ(vbWeekday(QDate(2026, 12, 13)), 1); // Sunday
    EXPECT_EQ(vbWeekday(QDate(2026, 12, 19)), 7); // Saturday
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 3, 9))), "05/03/2024 08:03:09");
    EXPECT_EQ(jetDateLiteral(QDate(2024, 3, 15)), "#2024/03/15#");
    EXPECT_EQ(jetTimeLiteral(QTime(8, 30)), "#08:30:00#");
    EXPECT_EQ(parseDateTime("31/12/2026 23:59:59"), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    EXPECT_FALSE(parseDate("31/02/2026"));
    EXPECT_EQ(boolWord(true), "Vrai");
    EXPECT_EQ(padRight("abc", 5), "abc  ");
    EXPECT_EQ(padRight("abcdef", 3), "abc");
}

TEST(OleDate, WallClockValuesAcrossDaylightSaving) {
    EXPECT_DOUBLE_EQ(toOleDate(QDate(1899, 12, 30)), 0);
    // The whole part counts days from 30 December 1899 and the fraction is a time of day without a
    // sign. So -1.25 is day -1 plus a quarter day, 29 December at 06:00; plain subtraction would
    // give 28 December at 18:00.
    EXPECT_DOUBLE_EQ(toOleDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    EXPECT_EQ(fromOleDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // 29 March 2026 has 23 hours in Paris: the value still counts whole days.
    const double before = toOleDateTime(QDate(2026, 3, 28), QTime(12, 0));
    const double after = toOleDateTime(QDate(2026, 3, 29), QTime(12, 0));
    EXPECT_DOUBLE_EQ(after - before, 1.0);
    // Where summer time ends that night, as in Paris, 02:30:15 happens twice; the round trip must
    // still give the same wall clock.
    const QDateTime t(QDate(2026, 10, 25), QTime(2, 30, 15));
    EXPECT_EQ(fromOleDate(toOleDateTime(t)), t);
    // 0.9999999 of a day is 86399.99 seconds, which rounds to a full 86400. The date has to move
    // on with the time, or the two halves would name a moment a day too early.
    EXPECT_EQ(oleTimePart(0.9999999), QTime(0, 0)); // rounds to the next midnight
    EXPECT_EQ(oleDatePart(0.9999999), QDate(1899, 12, 31));
}

// A date read from a file can hold any 8 bytes: a value no calendar holds is
// no date, never a conversion whose result is undefined.
TEST(OleDate, ValuesBeyondEveryCalendarAreNoDate) {
    // The last two lie only just outside the signed 64-bit range, which ends near 9.22e18 on both
    // sides.
    const double none[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e300,
                           -1e300,
                           1e19,
                           -9.3e18};
    for (double v : none) {
        EXPECT_FALSE(oleDatePart(v).isValid()) << v;
        EXPECT_FALSE(fromOleDate(v).isValid()) << v;
    }
    EXPECT_FALSE(oleTimePart(std::numeric_limits<double>::quiet_NaN()).isValid());
    // The ends of what Access writes still read.
    EXPECT_EQ(fromOleDate(2958465.99998843), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(oleDatePart(-657434), QDate(100, 1, 1));
}

TEST(VbColor, PackedRedGreenBlue) {
    // Red is the lowest byte: 0xFF + (0x80 << 8) + (0x01 << 16) is 0x0180FF, the reverse of the
    // usual RRGGBB order.
    EXPECT_EQ(vbRgb(0xFF, 0x80, 0x01), 0x0180FFu);
    EXPECT_EQ(toQColor(0x0180FF), QColor(0xFF, 0x80, 0x01));
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), vbRgb(1, 2, 3));
}

TEST(Files, ResolvesNamesWithoutRegardToCase) {
    cadrelle::testing::TempFolder tmp;
    QDir(tmp.path()).mkpath("Data/System");
    cadrelle::testing::writeBytes(tmp.file("Data/System/Patients.mdb"), "x");
    // A path that exists comes back in the spelling on disk. When the last part is not found, the
    // caller's spelling is kept for the folders as well, with backslashes turned into slashes.
    EXPECT_EQ(resolvePath(tmp.path() + "/data/SYSTEM/patients.MDB"),
              tmp.path() + "/Data/System/Patients.mdb");
    EXPECT_EQ(resolvePath(tmp.path() + "\\data\\system\\none.mdb"),
              tmp.path() + "/data/system/none.mdb");
    EXPECT_EQ(withTrailingSeparator("  /x/y  "), "/x/y/");
    EXPECT_EQ(withTrailingSeparator(""), "/");
    EXPECT_EQ(joinPath("/p/", "System\\Maps.htm"), "/p/System/Maps.htm");
}

TEST(Files, ProgramFolderFollowsTheEnvironment) {
    // The two answers below differ within one process, so the variable is looked up again on a
    // later call, not remembered from the first.
    qputenv("CADRELLE_HOME", "/tmp");
    EXPECT_EQ(programFolder(), "/tmp/");
    qunsetenv("CADRELLE_HOME");
    EXPECT_EQ(programFolder(), withTrailingSeparator(cadrelle::testing::binFolder()));
}

TEST(Files, ADefaultProgramFolderStandsInForTheExecutablesButNotForTheEnvironment) {
    setDefaultProgramFolder(QStringLiteral("/var/tmp"));
    qputenv("CADRELLE_HOME", "/tmp");
    EXPECT_EQ(programFolder(), "/tmp/");
    qunsetenv("CADRELLE_HOME");
    EXPECT_EQ(programFolder(), "/var/tmp/");
    // An empty folder removes the default, so the executable's folder answers again.
    setDefaultProgramFolder({});
    EXPECT_EQ(programFolder(), withTrailingSeparator(cadrelle::testing::binFolder()));
}
