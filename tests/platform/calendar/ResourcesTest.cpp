/*
 * Checks how calendar resources and their manager share store providers, and what a saved
 * configuration brings back. A provider is opened from a connection string; a resource then
 * reaches it either by opening that string itself or by taking a provider pointer that is already
 * open. Schedules are added to the provider first, because resources refer to them by id. Saving
 * the provider and saving the manager's configuration are separate steps, and the reload checks
 * depend on files written earlier in the same temporary folder.
 */
#include "platform/calendar/resources/ResourcesManager.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

TEST(Resources, AResourceOpensItsOwnStoreAndSharesItsProvider) {
    TempFolder folder;
    const QString connection = "Provider=XML;Data Source=" + folder.file("Sample.xtp_cal");
    CalendarResource john;
    ASSERT_TRUE(john.setDataProvider(connection));
    CalendarDataProvider* provider = john.dataProvider();
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->schedules().count(), 0);
    provider->schedules().add("John");
    provider->schedules().add("Jane");
    ASSERT_TRUE(provider->save());
    john.name = provider->schedules().at(0).name;
    john.addScheduleId(provider->schedules().at(0).id);
    CalendarResource jane;
    // Jane uses the provider John opened. She is declared after him, so she is destroyed before
    // him at the end of the test.
    jane.setDataProvider(provider, false);
    jane.addScheduleId(provider->schedules().at(1).id);
    // Ids follow the order of adding from 1: John got 1 and Jane 2.
    EXPECT_TRUE(jane.shows(2));
    EXPECT_FALSE(jane.shows(1));

    CalendarResource again; // a second run finds the schedules
    ASSERT_TRUE(again.setDataProvider(connection));
    EXPECT_EQ(again.dataProvider()->schedules().count(), 2);
}

TEST(Resources, TheManagerRefusesADuplicateProviderAndKeepsItsConfiguration) {
    TempFolder folder;
    const QString connection = "Provider=XML;Data Source=" + folder.file("Ext.xtp_cal");
    ResourcesManager manager;
    ASSERT_TRUE(manager.addDataProvider(connection, 49)) << manager.lastError().toStdString();
    // Neither the repeated string nor the MAPI one may leave an entry behind, so the count stays
    // 1.
    EXPECT_FALSE(manager.addDataProvider(connection, 49));
    EXPECT_FALSE(manager.addDataProvider("Provider=MAPI;", 49));
    EXPECT_EQ(manager.dataProviderCount(), 1);
    CalendarDataProvider* provider = manager.dataProvider(0);
    for (const char* name : {"John", "Peter", "Room N1", "Room N2"})
        provider->schedules().add(name);
    ASSERT_TRUE(provider->save());
    for (const char* name : {"John", "Peter", "Rooms"})
        manager.addResource(name, true);
    auto* rooms = manager.resourceDescription(2);
    rooms->resource->setDataProvider(provider, false);
    // Four names were added, so Room N1 and Room N2 hold ids 3 and 4.
    rooms->resource->addScheduleId(3);
    rooms->resource->addScheduleId(4);
    manager.resourceDescription(1)->shown = false;
    ASSERT_TRUE(manager.saveConfiguration(folder.file("Config.xml")));

    ResourcesManager loaded;
    ASSERT_TRUE(loaded.loadConfiguration(folder.file("Config.xml")));
    ASSERT_EQ(loaded.resourceCount(), 3);
    EXPECT_EQ(loaded.dataProviderFlags(0), 49);
    // Peter is hidden, so Rooms moves from index 2 in the manager to index 1 here.
    const auto shown = loaded.shownResources();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1]->name, "Rooms");
    EXPECT_EQ(shown[1]->scheduleIds(), (QList<int>{3, 4}));
    // Comparing pointers shows that the reloaded resource is tied to the manager's own provider,
    // not to a second one on the same file.
    EXPECT_EQ(shown[1]->dataProvider(), loaded.dataProvider(0));
    // John was given no schedule id, which counts as showing the whole provider.
    EXPECT_TRUE(shown[0]->allSchedules());

    loaded.removeDataProvider(0);
    // Removing a provider also clears it from the resources that used it, so none keeps a dangling
    // pointer.
    EXPECT_EQ(loaded.resourceDescription(2)->resource->dataProvider(), nullptr);
    EXPECT_FALSE(loaded.loadConfiguration(folder.file("missing.xml")));
    EXPECT_EQ(loaded.resourceCount(), 3);
}

// A data provider's password serves the opening only: the saved
// configuration holds the connection string without it, and reading that
// configuration back finds the same provider.
TEST(Resources, TheSavedConfigurationHoldsNoPassword) {
    TempFolder folder;
    const QString plain = "Provider=XML;Data Source='" + folder.file("Ext.xtp_cal") + "';";
    ResourcesManager manager;
    ASSERT_TRUE(manager.addDataProvider(plain + "UID=agenda;PWD==s3cret;Passwd={x;y}", 49))
        << manager.lastError().toStdString();
    EXPECT_EQ(manager.dataProviderIndex(plain + "UID=agenda"), 0)
        << "a provider is known by its connection string without its password";
    EXPECT_FALSE(manager.addDataProvider(plain + "UID=agenda;PWD=other", 49));
    manager.addResource("Rooms", true).resource->setDataProvider(manager.dataProvider(0), false);
    const QString saved = folder.file("CalMulSchSampleVB.xml");
    ASSERT_TRUE(manager.saveConfiguration(saved));
    const QByteArray bytes = cadrelle::testing::readBytes(saved);
    EXPECT_FALSE(bytes.contains("s3cret")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("x;y")) << bytes.toStdString();
    EXPECT_FALSE(bytes.toLower().contains("pwd")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("UID=agenda")) << bytes.toStdString();

    // Loading into a manager that already has this provider must match it without the password, or
    // the count would become 2.
    ASSERT_TRUE(manager.loadConfiguration(saved));
    EXPECT_EQ(manager.dataProviderCount(), 1) << "the saved provider is the one already there";
    ASSERT_EQ(manager.resourceCount(), 1);
    EXPECT_EQ(manager.resourceDescription(0)->resource->dataProvider(), manager.dataProvider(0));
}
