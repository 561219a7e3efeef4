/*
 * Saves and reads per-user settings found by program, section and key, using real files in a
 * temporary folder. The path given to setUserSettingsFile is shared by the whole process and
 * outlives a test, so tests that name their own file hand back an empty path at the end, which
 * returns to the default location. A test therefore sets the path before its first read or save.
 */
#include "platform/settings/UserSettings.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cadrelle::settings;
using cadrelle::testing::TempFolder;

TEST(UserSettings, ValuesRoundTripWithoutRegardToCase) {
    TempFolder tmp;
    setUserSettingsFile(tmp.file("user.ini"));
    // The file does not exist yet, and reading a setting from it gives the caller's default.
    EXPECT_EQ(getSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled", "def"), "def");
    ASSERT_TRUE(saveSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled", "Vrai"));
    EXPECT_EQ(getSetting("cadrelle", "ADVANCEDOPTIONS", "remindersenabled"), "Vrai");
    ASSERT_TRUE(saveSetting("CADRELLE", "advancedoptions", "REMINDERSENABLED", "Faux"));
    EXPECT_EQ(getSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled"), "Faux");
    ASSERT_TRUE(saveSetting("Cadrelle", "Provider", "Access", "C:\\Agenda\\Events.mdb; é"));
    EXPECT_EQ(getSetting("Cadrelle", "provider", "access"), "C:\\Agenda\\Events.mdb; é");
    EXPECT_EQ(getSetting("Cadrelle", "Provider", "MySQL", "DSN=Calendar_MySQL"),
              "DSN=Calendar_MySQL");
    // An empty section name is refused, and the result says so.
    EXPECT_FALSE(saveSetting("Cadrelle", "", "k", "v"));
    EXPECT_TRUE(QFile::exists(tmp.file("user.ini")));
    setUserSettingsFile({});
}

TEST(UserSettings, DefaultLocationFollowsXdgConfigHome) {
    TempFolder tmp;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tmp.path().toLocal8Bit());
    // An explicit path would hide the variable, so it is cleared before the default location is
    // asked for.
    setUserSettingsFile({});
    EXPECT_EQ(userSettingsFile(), tmp.path() + "/Cadrelle/UserSettings.ini");
    ASSERT_TRUE(saveSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled", "Vrai"));
    EXPECT_TRUE(QFile::exists(tmp.path() + "/Cadrelle/UserSettings.ini"));
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; only the first is unset again.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST(UserSettings, AFifoInPlaceOfTheFileReadsAsDefaultsAndIsNotWaitedFor) {
    TempFolder tmp;
    setUserSettingsFile(tmp.file("user.ini"));
    {
        cadrelle::testing::PlantedFifo fifo(tmp.file("user.ini"), 2000);
        EXPECT_EQ(getSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled", "def"), "def");
        EXPECT_FALSE(saveSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled", "Vrai"));
        EXPECT_FALSE(fifo.released()) << "the settings waited for the FIFO's other end";
        // Still not a regular file, so the refused save did not put one in the FIFO's place.
        EXPECT_FALSE(QFileInfo(tmp.file("user.ini")).isFile());
    }
    setUserSettingsFile({});
}
