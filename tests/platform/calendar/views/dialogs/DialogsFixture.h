/*
 * Sets up a shown calendar in the week of 17 December 2026 for the dialog tests and lets them
 * check the outcome from outside. Tests add appointments through the control's provider, let the
 * dialogs change them, then read the file back through a separate provider. The store kind decides
 * the connection string, which both sides share so that they meet on the same file.
 */
#pragma once
// A calendar control over a real store file in a temporary folder (XML, or
// Events.mdb for kind "mdb"), with the kit's dialogs object pointed at it.

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace cadrelle::testing {

struct DialogsFixture {
    TempFolder tmp;
    calendar::CalendarControl control;
    calendar::CalendarDataProvider* provider = nullptr;
    // Declared after the control it points at, so it is destroyed first.
    calendar::CalendarKitDialogs dialogs;

    QString kind;

    explicit DialogsFixture(const QString& storeKind = QStringLiteral("xml")) : kind(storeKind) {
        control.resize(700, 500);
        control.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(control.setDataProvider(connection()));
        provider = control.dataProvider();
        EXPECT_TRUE(provider->create());
        control.activeView()->setAnchorDate(QDate(2026, 12, 17));
        dialogs.setParentWindow(&control);
        dialogs.setCalendar(&control);
    }
    QString connection() const {
        if (kind == QLatin1String("mdb"))
            return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + tmp.file("Events.mdb") + "';";
        return "Provider=XML;Data Source='" + tmp.file("events.xml") + "';";
    }
    // What another reader of the store file finds in December 2026.
    QList<calendar::CalendarEventPtr> storedEvents() const {
        // A fresh provider on each call sees what reached the file, not the events the control
        // holds in memory.
        calendar::CalendarDataProvider reader;
        EXPECT_TRUE(reader.setConnectionString(connection()));
        EXPECT_TRUE(reader.open());
        EXPECT_TRUE(reader.populate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                    QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
        return reader.events();
    }
    calendar::CalendarEventPtr add(const QString& subject, const QDateTime& start, int minutes) {
        calendar::CalendarEventPtr e = provider->createEvent();
        e->Subject = subject;
        e->StartDateTime = start;
        // Widened before the multiplication, so the seconds are computed in 64 bits.
        e->EndDateTime = start.addSecs(qint64(minutes) * 60);
        EXPECT_TRUE(provider->addEvent(e));
        return e;
    }
};

} // namespace cadrelle::testing
