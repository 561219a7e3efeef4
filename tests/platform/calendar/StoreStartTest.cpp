// How a workstation attaches to Events.mdb on its first start: the path of
// the data folder read back exactly from the connection string whatever the
// folder's name, and the creation race between two workstations.
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/ConnectionString.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

TEST(StoreStart, AQuotedPathReadsBackExactly) {
    for (const char* path : {"/srv/Cabinet d'Orthophonie/Events.mdb", "/srv/a;Data Source=b/Events.mdb",
                             "/srv/'x' = \"y\"/Events.mdb", "/srv/l'été''/Events.mdb"}) {
        const QString connection = accessConnectionString(QString::fromUtf8(path));
        const ConnectionInfo info = parseConnectionString(connection);
        EXPECT_EQ(info.kind, StoreKind::Access) << path;
        EXPECT_EQ(info.dataSource, QString::fromUtf8(path)) << connection.toStdString();
    }
    EXPECT_EQ(accessConnectionString("/a/d'O/Events.mdb"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='/a/d''O/Events.mdb';");
    // Double quotes quote as well.
    EXPECT_EQ(parseConnectionString("Provider=XML;Data Source=\"/a/\"\"b\"\".xml\";").dataSource,
              "/a/\"b\".xml");
}

// Two workstations start together on a new data folder: both find no store;
// the one that loses the creation race opens the store the other made.
TEST(StoreStart, TheLoserOfTheCreationRaceOpensTheStoreTheOtherMade) {
    TempFolder folder;
    const QString connection = accessConnectionString(folder.file("Events.mdb"));
    CalendarDataProvider first, second;
    first.setConnectionString(connection);
    second.setConnectionString(connection);
    ASSERT_FALSE(first.open());
    ASSERT_FALSE(second.open());
    ASSERT_TRUE(first.create()) << first.lastError().toStdString();
    EXPECT_TRUE(second.create()) << second.lastError().toStdString();
    EXPECT_TRUE(second.isOpen());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Events.mdb"});
}
