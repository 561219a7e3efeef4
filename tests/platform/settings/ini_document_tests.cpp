/*
 * Pins down how INI text is looked up and how one key is changed without disturbing the rest of
 * the file. value() finds a key by section and name, setValue() rewrites or adds a line or
 * refuses, and toBytes() gives the whole file back. Most tests start from the same untidy sample
 * and compare complete byte strings, so an unwanted change anywhere shows. Where reading back
 * matters, a second document is built from the bytes written, since the one in memory could agree
 * with itself and still save something else.
 */
#include "platform/settings/IniDocument.h"

#include <gtest/gtest.h>

using cadrelle::settings::IniDocument;

namespace {

// A file as people leave them: comments, junk, blanks, odd spacing, quotes,
// a duplicate section and a last line without its line end.
const QByteArray kMessy = "; agenda settings\r\n"
                          "orphan=before any section\r\n"
                          "[Agenda1]\r\n"
                          "  PathDB1 =  /srv/agenda/  \r\n"
                          "this line is junk\r\n"
                          "; AgendaName1=commented out\r\n"
                          "AgendaName1=\"  Cabinet  \"\r\n"
                          "Empty=\r\n"
                          "Single='x'\r\n"
                          "Mixed=\"x'\r\n"
                          "\r\n"
                          "[ Base ]\r\n"
                          "BasePatientAG=C:\\Pat\xe9ients\\\r\n"
                          "[agenda1]\r\n"
                          "PathDB1=second section loses\r\n"
                          "[Last]\r\n"
                          "Key=no line end";

} // namespace

TEST(IniDocument, ReadsWithTheProfileStringRules) {
    const IniDocument doc(kMessy);
    struct Case {
        const char* section;
        const char* key;
        // nullopt means that the key is not there; an empty string means that it is there with
        // nothing after the equals sign.
        std::optional<QString> expected;
    };
    // Names match without regard to case, and the first of two sections with the same name wins.
    // One matching pair of quotes is removed and the blanks inside it stay, while the unmatched
    // pair of Mixed is kept as text. A closing backslash is an ordinary character, and byte \xe9
    // reads as é.
    const Case cases[] = {
        {"Agenda1", "PathDB1", QStringLiteral("/srv/agenda/")},
        {"AGENDA1", "pathdb1", QStringLiteral("/srv/agenda/")},
        {"Agenda1", "AgendaName1", QStringLiteral("  Cabinet  ")},
        {"Agenda1", "Empty", QString()},
        {"Agenda1", "Single", QStringLiteral("x")},
        {"Agenda1", "Mixed", QStringLiteral("\"x'")},
        {"Agenda1", "this line is junk", std::nullopt},
        {"Agenda1", "; AgendaName1", std::nullopt},
        {"Agenda1", "orphan", std::nullopt},
        {"Base", "BasePatientAG", QStringLiteral("C:\\Patéients\\")},
        {"Last", "Key", QStringLiteral("no line end")},
        {"Missing", "Key", std::nullopt},
        {"Agenda1", "Missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(doc.value(c.section, c.key), c.expected);
    }
}

TEST(IniDocument, ChangingOneKeyKeepsEveryOtherByte) {
    IniDocument doc(kMessy);
    ASSERT_TRUE(doc.setValue("agenda1", "PATHDB1", "/data/"));
    QByteArray expected = kMessy;
    // The line keeps the spelling PathDB1 from the file, not the PATHDB1 that was asked for, and
    // loses the blanks around name and value. The later [agenda1] section is not touched.
    expected.replace("  PathDB1 =  /srv/agenda/  \r\n", "PathDB1=/data/\r\n");
    EXPECT_EQ(doc.toBytes(), expected);
    EXPECT_EQ(doc.value("Agenda1", "PathDB1"), QStringLiteral("/data/"));
}

TEST(IniDocument, NewKeysGoAfterTheSectionsLastLineAndNewSectionsAtTheEnd) {
    IniDocument doc(kMessy);
    ASSERT_TRUE(doc.setValue("Agenda1", "MAILS", "Oui"));
    ASSERT_TRUE(doc.setValue("Last", "Other", "été"));
    ASSERT_TRUE(doc.setValue("Nouvelle", "Clé", "1"));
    QByteArray expected = kMessy;
    // The new key goes after the last line with content, ahead of the blank line that sets the
    // section off from the next one.
    expected.replace("Mixed=\"x'\r\n", "Mixed=\"x'\r\nMAILS=Oui\r\n");
    // The file's last line has no line end, so one is added first; otherwise Other would run on as
    // part of the value of Key.
    expected += "\r\nOther=\xe9t\xe9\r\n[Nouvelle]\r\nCl\xe9=1\r\n";
    EXPECT_EQ(doc.toBytes(), expected);
}

TEST(IniDocument, FollowsTheFilesLineEnds) {
    IniDocument unix("[A]\nx=1\n");
    ASSERT_TRUE(unix.setValue("B", "y", "2"));
    EXPECT_EQ(unix.toBytes(), QByteArray("[A]\nx=1\n[B]\ny=2\n"));
    // With no line to copy the style from, \r\n is used.
    IniDocument empty;
    ASSERT_TRUE(empty.setValue("S", "k", ""));
    EXPECT_EQ(empty.toBytes(), QByteArray("[S]\r\nk=\r\n"));
    // A key written with an empty value is present and empty, not missing.
    EXPECT_EQ(empty.value("s", "K"), QString());
}

TEST(IniDocument, RefusesWhatCannotStandInTheFormatAndChangesNothing) {
    // Each row would be read back as something else: a line break in the value would start a
    // section and a key of its own, "]" would end the section name early, "=" would split the key,
    // and a key starting with "[" or ";" would pass for a section or a comment. Names that are
    // empty or blank are refused too.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Agenda1", "PathDB1", "/x/\r\n[Agenda2]\r\nPathDB2=/evil/"},
        {"Agenda1", "Path\nDB1", "v"},
        {"Agenda\r1", "k", "v"},
        {"", "k", "v"},
        {"  ", "k", "v"},
        {"S", "", "v"},
        {"Sec]tion", "k", "v"},
        {"S", "a=b", "v"},
        {"S", "[k", "v"},
        {"S", ";k", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh document for each row, so a change made by one refused call cannot hide behind
        // another.
        IniDocument doc(kMessy);
        EXPECT_FALSE(doc.setValue(c.section, c.key, c.value));
        EXPECT_EQ(doc.toBytes(), kMessy);
    }
}

// A key or section is trimmed the same way (blanks and tabs only) when it is
// written and when it is looked for, so a key written reads back.
TEST(IniDocument, NamesAreTrimmedAlikeWhenWrittenAndRead) {
    // QString::trimmed() would also strip the no-break space and the form feed used below. Here
    // they belong to the name, and dropping them on one side only would make the key impossible to
    // find.
    const QString nbsp = QString(QChar(0xA0));
    const struct {
        QString section, key;
    } cases[] = {
        {" Agenda1\t", "\tPathDB1 "},
        {"Agenda1", "Cl\u00e9" + nbsp},
        {"S" + nbsp, "k"},
        {"S", "k\f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        IniDocument doc;
        ASSERT_TRUE(doc.setValue(c.section, c.key, "v"));
        EXPECT_EQ(doc.value(c.section, c.key), QStringLiteral("v"));
        const IniDocument reread(doc.toBytes());
        EXPECT_EQ(reread.value(c.section, c.key), QStringLiteral("v"));
    }
    IniDocument doc;
    ASSERT_TRUE(doc.setValue(" Agenda1 ", " PathDB1\t", "/srv/"));
    EXPECT_EQ(doc.toBytes(), QByteArray("[Agenda1]\r\nPathDB1=/srv/\r\n"));
    EXPECT_EQ(doc.value("Agenda1", "PathDB1"), QStringLiteral("/srv/"));
}

// A last line that ends in a bare carriage return keeps it as its own text
// when a line end is put after it: a written value always reads back, from
// the text held and from the file written, and no other line changes.
TEST(IniDocument, AWrittenValueReadsBackAfterALastLineEndingInACarriageReturn) {
    // In the row with k=1\r, the value is "1\r". A lone \n put after it would join the carriage
    // return into a \r\n line end, and the file read again would give "1".
    const struct {
        const char* file;
        const char* section;
        const char* otherSection; // a key of the file that keeps its value
        const char* otherKey;
        const char* otherValue;
    } cases[] = {
        {"x=1\n[ el*\r", "el*", nullptr, nullptr, nullptr},
        {"[ el*\r", "el*", nullptr, nullptr, nullptr},
        {"[A]\nk=1\r", "A", "A", "k", "1\r"},
        {"[A]\r\nk=1\r", "B", "A", "k", "1\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        IniDocument doc(c.file);
        ASSERT_TRUE(doc.setValue(c.section, "written", "v"));
        EXPECT_EQ(doc.value(c.section, "written"), QStringLiteral("v"));
        // The joined line end would show only once the bytes are split into lines again, hence the
        // second document.
        const IniDocument reread(doc.toBytes());
        EXPECT_EQ(reread.value(c.section, "written"), QStringLiteral("v"));
        // The first two rows hold no other key whose value could be checked in the reread file.
        if (c.otherKey) {
            EXPECT_EQ(reread.value(c.otherSection, c.otherKey), QString::fromLatin1(c.otherValue));
        }
    }
}
