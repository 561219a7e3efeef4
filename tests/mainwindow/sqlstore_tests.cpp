// OpenProvider with the SQL stores: the calendar on a MySQL store of the
// private MariaDB server, a SQL Server store that cannot be opened, and the
// way back to Events.mdb.
#include "AgendaFixture.h"
#include "MariaDbTest.h"

#include "databases/sqlstore/SqlCalendarProvider.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/ui/RecordingUi.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::mainwindow::frmMain;

namespace {

class OpenSqlProvider : public cadrelle::testing::MariaDbTest {};

int rows(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")) && q.next()
               ? q.value(0).toInt()
               : -1;
}

} // namespace

TEST_F(OpenSqlProvider, TypesFourAndFiveAttachTheSqlStores) {
    cadrelle::testing::AgendaFolder folder;
    folder.useInThisProcess();
    ui::RecordingUi ui;
    frmMain w;
    ASSERT_TRUE(w.Initialize(cadrelle::testing::AgendaFolder::commandLine("1")) && w.Load());
    calendar::CalendarDataProvider& provider = *w.CalendarControl->dataProvider();

    ASSERT_TRUE(w.OpenProvider(frmMain::ProviderMySql, connectionString()));
    EXPECT_EQ(w.m_eActiveDataProvider, 5);
    ASSERT_TRUE(w.sqlStoreHandler());
    EXPECT_EQ(w.sqlStoreHandler()->storeKind(), 5);
    auto e = provider.createEvent();
    e->Subject = QStringLiteral("Sur MariaDB");
    e->StartDateTime = QDateTime::currentDateTime();
    e->EndDateTime = e->StartDateTime.addSecs(1800);
    ASSERT_TRUE(provider.addEvent(e)) << provider.lastError().toStdString();
    EXPECT_EQ(rows(sql()), 1);

    // A SQL Server store that does not open: its message, and the calendar
    // stays on the MySQL store.
    EXPECT_FALSE(w.OpenProvider(frmMain::ProviderSqlServer,
                                QStringLiteral("Provider=Custom;DSN=Calendar_SQLServer_Missing")));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("Cannot open SQL Server DB: ")));
    EXPECT_EQ(w.m_eActiveDataProvider, 5);
    EXPECT_EQ(provider.connectionString(), connectionString());
    EXPECT_EQ(w.sqlStoreHandler()->storeKind(), 5);
    auto f = provider.createEvent();
    f->StartDateTime = e->StartDateTime.addSecs(3600);
    f->EndDateTime = f->StartDateTime.addSecs(1800);
    ASSERT_TRUE(provider.addEvent(f)) << provider.lastError().toStdString();
    EXPECT_EQ(rows(sql()), 2);

    // Back to Events.mdb: the SQL store is released.
    ASSERT_TRUE(w.OpenProvider(frmMain::ProviderAccess,
                               QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") +
                                   foundation::program().DataFolder +
                                   QStringLiteral("Events.mdb';")));
    EXPECT_EQ(w.m_eActiveDataProvider, 2);
    EXPECT_FALSE(w.sqlStoreHandler());
    w.Unload();
}
