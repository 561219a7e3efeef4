// The calendar control knows an appointment by its id and occurrence: the
// selection, an in-place edit and the hit test stay on their appointment
// whatever a re-read does to the list (another workstation moves, deletes or
// renames appointments, a drag turns an occurrence into an exception), and
// name nothing once it is gone.
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"

#include "TestSupport.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {

// A control shown on a new database in a temporary folder, with helpers to find appointments by
// subject. Tests act through mouse and keys, and a second process changes the same file behind the
// control's back.
struct Agenda {
    // Declared before the control and so destroyed after it: the folder outlives the control that
    // works on the file inside.
    cadrelle::testing::TempFolder tmp;
    CalendarControl control;
    // Borrowed from the control, never deleted here.
    CalendarDataProvider* provider = nullptr;
    QString connection;
    Agenda() {
        control.resize(760, 560);
        control.show();
        // Lets the pending show and resize events run before the tests read positions from the
        // view.
        QCoreApplication::processEvents();
        provider = control.dataProvider();
        connection =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + tmp.file("Events.mdb") + "';";
        // The connection string comes first, since create() makes the database it names.
        EXPECT_TRUE(control.setDataProvider(connection));
        EXPECT_TRUE(provider->create()) << provider->lastError().toStdString();
        view()->setAnchorDate(QDate(2026, 12, 17));
        // The tests place appointments from 9:00 on, and pointOf finds only what is drawn.
        view()->scrollToTime(QTime(8, 0));
    }
    CalendarView* view() const { return control.activeView(); }
    CalendarEventPtr add(const QString& subject, int day, int hour) {
        CalendarEventPtr e = provider->createEvent();
        e->Subject = subject;
        e->StartDateTime = QDateTime(QDate(2026, 12, day), QTime(hour, 0));
        e->EndDateTime = e->StartDateTime.addSecs(3600);
        EXPECT_TRUE(provider->addEvent(e));
        return e;
    }
    // Centre of the drawn appointment with this subject (and start day).
    QPoint pointOf(const QString& subject, int day = 0) const {
        // itemIndex refers to laidOutItems(), so both lists must be read from the same layout. The
        // point is stale after a populate() or a move; ask again. Day 0 accepts any day and
        // returns the first match.
        const auto& laid = view()->laidOutItems();
        for (const ItemRect& r : view()->geometry().items) {
            const DisplayItem& it = laid[r.itemIndex];
            if (it.subject == subject && (day == 0 || it.start.date().day() == day))
                return r.rect.center();
        }
        // Records the failure without stopping the test, which goes on with the point (0, 0).
        ADD_FAILURE() << "not drawn: " << subject.toStdString();
        return {};
    }
    QString subjectAt(const QPoint& p) const {
        const auto hit = control.hitTest(p);
        return hit.event ? hit.event->Subject : QString();
    }
    QLineEdit* editor() const {
        auto* e = view()->findChild<QLineEdit*>("calendarSubjectEditor");
        // A hidden editor counts as closed, so a null result means that no edit is in progress.
        return e && e->isVisible() ? e : nullptr;
    }
    // The other workstation, a process of its own on the same file.
    void peer(const QStringList& arguments) const {
        QProcess process;
        process.start(cadrelle::testing::binFolder() + "/calendar_peer",
                      QStringList{connection} + arguments);
        // A failed ASSERT leaves only this helper, and it needs a function that returns void.
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QStringList storedSubjects() const {
        // A second provider reads the file anew, so the result is what was saved and not what the
        // control holds in memory.
        CalendarDataProvider reader;
        reader.setConnectionString(connection);
        EXPECT_TRUE(reader.open());
        EXPECT_TRUE(reader.populate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                    QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
        QStringList subjects;
        for (const auto& e : reader.events())
            subjects << e->Subject;
        // Sorted, so that tests can compare without regard to the order of reading.
        subjects.sort();
        return subjects;
    }
};

} // namespace

TEST(CalendarSelection, SelectionEditAndHitTestStayOnTheirAppointmentAcrossReReads) {
    Agenda a;
    a.add("LEROY", 16, 9);
    const CalendarEventPtr moreau = a.add("MOREAU", 16, 11);
    a.add("PETIT", 17, 10);
    QTest::mouseClick(a.view(), Qt::LeftButton, {}, a.pointOf("MOREAU"));
    ASSERT_TRUE(a.control.selectedEvent());
    ASSERT_EQ(a.control.selectedEvent()->Subject, "MOREAU");
    EXPECT_EQ(a.control.selectedKey().eventId, moreau->EventID);

    // Another workstation moves PETIT ahead of everybody, then deletes
    // LEROY; the refresh re-reads a list in another order each time.
    a.peer({"move", "PETIT", "2026-12-14T08:00"});
    // In order of start MOREAU goes from second to third when PETIT moves ahead, and back to
    // second when LEROY is deleted. A selection kept as a position in the list would name another
    // appointment after the first refresh.
    ASSERT_TRUE(a.control.populate());
    a.peer({"delete", "LEROY"});
    ASSERT_TRUE(a.control.populate());
    ASSERT_TRUE(a.control.selectedEvent());
    EXPECT_EQ(a.control.selectedEvent()->Subject, "MOREAU");
    EXPECT_EQ(a.subjectAt(a.pointOf("MOREAU")), "MOREAU");
    EXPECT_EQ(a.subjectAt(a.pointOf("PETIT")), "PETIT");
    const auto hit = a.control.hitTest(a.pointOf("MOREAU"));
    EXPECT_EQ(hit.key, a.control.selectedKey());
    // The pointer dates from before the re-reads, and the key must still lead to it.
    EXPECT_EQ(a.control.eventOfKey(hit.key), moreau);

    // F2 edits MOREAU, also when a refresh comes while the editor is open.
    QTest::keyClick(a.view(), Qt::Key_F2);
    ASSERT_TRUE(a.editor());
    EXPECT_EQ(a.editor()->text(), "MOREAU");
    a.peer({"rename", "PETIT", "PETITJEAN"});
    ASSERT_TRUE(a.control.populate());
    ASSERT_TRUE(a.editor());
    // The editor is looked up again after the refresh rather than kept in a variable from before
    // it.
    a.editor()->setText("MOREAU Jean");
    QTest::keyClick(a.editor(), Qt::Key_Return);
    // Both changes must be in the file: saving the edit may not undo the other workstation's
    // rename.
    EXPECT_EQ(a.storedSubjects(), (QStringList{"MOREAU Jean", "PETITJEAN"}));
    ASSERT_TRUE(a.control.selectedEvent());
    EXPECT_EQ(a.control.selectedEvent()->Subject, "MOREAU Jean");
}

TEST(CalendarSelection, AnAppointmentDeletedElsewhereLeavesNothingSelected) {
    Agenda a;
    a.add("LEROY", 16, 9);
    a.add("MOREAU", 16, 11);
    QTest::mouseClick(a.view(), Qt::LeftButton, {}, a.pointOf("MOREAU"));
    // The editor is opened before the deletion, so the refresh has to clear an edit as well as a
    // selection.
    QTest::keyClick(a.view(), Qt::Key_F2);
    ASSERT_TRUE(a.editor());
    a.peer({"delete", "MOREAU"});
    ASSERT_TRUE(a.control.populate());
    EXPECT_FALSE(a.control.selectedEvent());
    EXPECT_TRUE(a.control.selectedKey().isNull());
    EXPECT_FALSE(a.editor()); // the edit in progress is dropped, not moved
    EXPECT_FALSE(a.control.canCut());
    QTest::keyClick(a.view(), Qt::Key_F2);
    EXPECT_FALSE(a.editor());
    // The dropped edit must not write MOREAU back to the file.
    EXPECT_EQ(a.storedSubjects(), QStringList{"LEROY"});
}

TEST(CalendarSelection, AnOccurrenceMovedByADragStaysSelected) {
    Agenda a;
    CalendarEventPtr series = a.provider->createEvent();
    series->Subject = "Kiné";
    series->StartDateTime = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    series->EndDateTime = series->StartDateTime.addSecs(3600);
    series->createRecurrence()->Options.type = RecurrenceDaily;
    ASSERT_TRUE(a.provider->addEvent(series));
    // The series starts on the 14th and repeats daily, so several days show the same subject. The
    // day picks the third occurrence.
    const QPoint from = a.pointOf("Kiné", 16);
    QTest::mousePress(a.view(), Qt::LeftButton, {}, from);
    // The press alone already selects, so the key is taken before the drag changes anything.
    const ItemKey key = a.control.selectedKey();
    EXPECT_EQ(key.eventId, series->EventID);
    EXPECT_EQ(key.occurrence, QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    const int rowHeight = a.view()->geometry().options.rowHeight;
    // Eight rows of 30 minutes bring 9:00 to 13:00.
    const QPoint to = from + QPoint(0, 8 * rowHeight); // four hours later
    QTest::mouseMove(a.view(), from + QPoint(0, 10));
    QTest::mouseMove(a.view(), to);
    QTest::mouseRelease(a.view(), Qt::LeftButton, {}, to);
    const CalendarEventPtr moved = a.control.selectedEvent();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->RecurrenceState, RecurrenceException);
    EXPECT_EQ(moved->StartDateTime, QDateTime(QDate(2026, 12, 16), QTime(13, 0)));
    // The key keeps the occurrence's original start, 9:00 on the 16th, although the exception now
    // starts at 13:00. That is why the selection survives the move.
    EXPECT_EQ(a.control.selectedKey(), key);
    EXPECT_EQ(a.subjectAt(a.pointOf("Kiné", 16)), "Kiné");
    EXPECT_EQ(a.control.hitTest(a.pointOf("Kiné", 16)).key, key);
}
