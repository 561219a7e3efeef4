// The kit's own appointment dialog over a real store: a new appointment on
// the selection is stored once on OK, an edit is stored through one change,
// Cancel stores nothing, a bad end is refused without losing the input, and
// an edit never writes over another workstation's change.
#include "DialogsFixture.h"
#include "ModalDriver.h"

#include "platform/calendar/views/dialogs/EventDialog.h"
#include "platform/ui/RecordingUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace cadrelle::calendar;
using cadrelle::testing::child;
using cadrelle::testing::DialogsFixture;
using cadrelle::testing::ModalDriver;

namespace {

// Times in December 2026, the month storedEvents() reads back.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// A missing button fails the test inside child(), and the click is then skipped instead of using a
// null pointer.
void click(QWidget* dialog, const char* button) {
    if (auto* b = child<QPushButton>(dialog, button))
        b->click();
}

} // namespace

TEST(KitEventDialog, ANewAppointmentOnTheSelectionIsStoredOnceWhenConfirmed) {
    DialogsFixture f;
    Selection s;
    s.begin = at(17, 10);
    s.end = at(17, 10, 30);
    f.control.activeView()->setSelection(s);
    QSignalSpy added(f.provider, &CalendarDataProvider::eventAdded);
    // The driver has to exist before the dialog is shown: showNewEventDialog() returns only when
    // the dialog closes, and this action runs while it waits.
    ModalDriver driver([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Nouveau rendez-vous");
        EXPECT_EQ(child<QDateTimeEdit>(d, "dtpStart")->dateTime(), at(17, 10));
        EXPECT_EQ(child<QDateTimeEdit>(d, "dtpEnd")->dateTime(), at(17, 10, 30));
        // The reminder list is enabled only once its box is ticked, so the box has to come before
        // the text.
        EXPECT_FALSE(child<QComboBox>(d, "cmbReminder")->isEnabled());
        child<QLineEdit>(d, "txtSubject")->setText("Dupont Marie");
        child<QLineEdit>(d, "txtLocation")->setText("Cabinet");
        child<QCheckBox>(d, "chkReminder")->setChecked(true);
        auto* reminder = child<QComboBox>(d, "cmbReminder");
        EXPECT_TRUE(reminder->isEnabled());
        reminder->setCurrentText("1 heure");
        click(d, "cmdOK");
    });
    f.dialogs.showNewEventDialog();
    EXPECT_TRUE(driver.acted());
    EXPECT_EQ(added.count(), 1);
    const auto stored = f.storedEvents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->Subject, "Dupont Marie");
    EXPECT_EQ(stored[0]->Location, "Cabinet");
    EXPECT_EQ(stored[0]->StartDateTime, at(17, 10));
    EXPECT_EQ(stored[0]->EndDateTime, at(17, 10, 30));
    EXPECT_FALSE(stored[0]->IsAllDayEvent);
    EXPECT_TRUE(stored[0]->IsReminder);
    // The text "1 heure" chosen in the list is stored as 60 minutes.
    EXPECT_EQ(stored[0]->ReminderMinutesBeforeStart, 60);
}

TEST(KitEventDialog, AnAllDaySelectionIsEditedAsWholeDays) {
    DialogsFixture f;
    Selection s;
    s.begin = at(17, 0);
    // An all-day selection ends at the midnight after its last day: one day, the 17th, runs to the
    // 18th at 00:00.
    s.end = at(18, 0);
    s.allDay = true;
    f.control.activeView()->setSelection(s);
    ModalDriver driver([](QWidget* d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chkAllDayEvent")->isChecked());
        auto* end = child<QDateTimeEdit>(d, "dtpEnd");
        EXPECT_EQ(end->date(), QDate(2026, 12, 17)); // the last day, not the next midnight
        EXPECT_EQ(end->displayFormat(), EventDialog::DayFormat);
        end->setDate(QDate(2026, 12, 19));
        child<QLineEdit>(d, "txtSubject")->setText("Congrès");
        click(d, "cmdOK");
    });
    f.dialogs.showNewEventDialog();
    const auto stored = f.storedEvents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0]->IsAllDayEvent);
    EXPECT_EQ(stored[0]->StartDateTime, at(17, 0));
    // The dialog shows the last day and the store keeps the midnight after it, so the 19th picked
    // above becomes the 20th at 00:00: three whole days, 17 to 19.
    EXPECT_EQ(stored[0]->EndDateTime, at(20, 0));
}

TEST(KitEventDialog, AnEditIsStoredThroughOneChange) {
    DialogsFixture f;
    CalendarEventPtr e = f.add("Martin", at(15, 9), 30);
    e->IsReminder = true;
    e->ReminderMinutesBeforeStart = 10;
    // The reminder is set after add(), so it needs a change of its own; the spies come later and
    // leave it out of the count.
    ASSERT_TRUE(f.provider->changeEvent(e));
    QSignalSpy changed(f.provider, &CalendarDataProvider::eventChanged);
    QSignalSpy added(f.provider, &CalendarDataProvider::eventAdded);
    ModalDriver driver([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Rendez-vous");
        EXPECT_EQ(child<QLineEdit>(d, "txtSubject")->text(), "Martin");
        EXPECT_EQ(child<QDateTimeEdit>(d, "dtpStart")->dateTime(), at(15, 9));
        EXPECT_TRUE(child<QCheckBox>(d, "chkReminder")->isChecked());
        EXPECT_EQ(child<QComboBox>(d, "cmbReminder")->currentText(), "10 minutes");
        child<QLineEdit>(d, "txtSubject")->setText("Martin Paul");
        // Subject and end both change, the end from 09:30 to 10:00, yet OK must send one
        // eventChanged for the two.
        child<QDateTimeEdit>(d, "dtpEnd")->setDateTime(at(15, 10));
        click(d, "cmdOK");
    });
    f.dialogs.showEditEventDialog(e);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(e->Subject, "Martin Paul"); // the live handle follows the store
    const auto stored = f.storedEvents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->Subject, "Martin Paul");
    EXPECT_EQ(stored[0]->EndDateTime, at(15, 10));
    // A field the user didn't touch keeps its value through the edit.
    EXPECT_EQ(stored[0]->ReminderMinutesBeforeStart, 10);
}

TEST(KitEventDialog, CancelStoresNothing) {
    DialogsFixture f;
    CalendarEventPtr e = f.add("Martin", at(15, 9), 30);
    QSignalSpy changed(f.provider, &CalendarDataProvider::eventChanged);
    QSignalSpy added(f.provider, &CalendarDataProvider::eventAdded);
    {
        // Each dialog gets its own driver in its own block: a driver acts on one modal widget
        // only, and it has to be gone before the next one starts polling.
        ModalDriver driver([](QWidget* d) {
            child<QLineEdit>(d, "txtSubject")->setText("Autre");
            click(d, "cmdCancel");
        });
        f.dialogs.showEditEventDialog(e);
    }
    {
        ModalDriver driver([](QWidget* d) {
            child<QLineEdit>(d, "txtSubject")->setText("Nouveau");
            click(d, "cmdCancel");
        });
        f.dialogs.showNewEventDialog();
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(added.count(), 0);
    // Typed text must not reach the live event before OK, so the handle still has the old subject
    // after Cancel.
    EXPECT_EQ(e->Subject, "Martin");
    const auto stored = f.storedEvents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->Subject, "Martin");
}

TEST(KitEventDialog, AnEndBeforeTheStartIsRefusedAndTheInputKept) {
    DialogsFixture f;
    // Collects the messages raised by the dialog, so the action can count them while the dialog is
    // open.
    cadrelle::ui::RecordingUi ui;
    CalendarEventPtr e = f.add("Martin", at(15, 9), 30);
    QSignalSpy changed(f.provider, &CalendarDataProvider::eventChanged);
    ModalDriver driver([&](QWidget* d) {
        child<QLineEdit>(d, "txtSubject")->setText("Martin Paul");
        // 08:00 lies before the 09:00 start, so OK is refused and the dialog stays; click()
        // returns once OK has been handled, which lets the next lines check the state at once.
        child<QDateTimeEdit>(d, "dtpEnd")->setDateTime(at(15, 8));
        click(d, "cmdOK");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(changed.count(), 0);
        // A failed ASSERT leaves only this action. The dialog then stays open, as the action isn't
        // run again, until the driver's deadline rejects it.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, "Erreur de saisie");
        EXPECT_EQ(child<QLineEdit>(d, "txtSubject")->text(), "Martin Paul");
        child<QDateTimeEdit>(d, "dtpEnd")->setDateTime(at(15, 11));
        click(d, "cmdOK");
    });
    f.dialogs.showEditEventDialog(e);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.storedEvents().value(0)->EndDateTime, at(15, 11));
}

TEST(KitEventDialog, AStoreThatRefusesTheChangeIsReportedAndTheDialogStaysOpen) {
    DialogsFixture f;
    cadrelle::ui::RecordingUi ui;
    CalendarEventPtr e = f.add("Martin", at(15, 9), 30);
    QSignalSpy changed(f.provider, &CalendarDataProvider::eventChanged);
    ModalDriver driver([&](QWidget* d) {
        child<QLineEdit>(d, "txtSubject")->setText("Martin Paul");
        f.provider->close(); // the store is gone while the dialog is open
        click(d, "cmdOK");
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, "Erreur");
        // With the store open again, the second OK stores the subject typed before the failure; it
        // isn't typed a second time, so the dialog must have kept it.
        EXPECT_TRUE(f.provider->open());
        click(d, "cmdOK");
    });
    f.dialogs.showEditEventDialog(e);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.storedEvents().value(0)->Subject, "Martin Paul");
}

// Another workstation (a second provider on the same store file) moves or
// deletes the appointment while the kit's dialog is open on it here, and
// this calendar re-reads the store meanwhile. OK then writes nothing over
// the other's change: a message says it was changed (or deleted) on
// another workstation, the dialog closes and the calendar shows the stored
// appointment. Nothing changed elsewhere, the same re-read lets OK store.
class KitEventDialogConflict : public testing::TestWithParam<const char*> {};

TEST_P(KitEventDialogConflict, AnEditNeverUndoesAnotherWorkstationsChange) {
    enum class Elsewhere { Nothing, Moved, Deleted };
    // Each case builds its own fixture, so no appointment or message carries over to the next;
    // with two kinds of store that makes six runs.
    for (const Elsewhere elsewhere : {Elsewhere::Nothing, Elsewhere::Moved, Elsewhere::Deleted}) {
        SCOPED_TRACE(elsewhere == Elsewhere::Nothing ? "nothing elsewhere"
                     : elsewhere == Elsewhere::Moved ? "moved elsewhere"
                                                     : "deleted elsewhere");
        DialogsFixture f(QString::fromLatin1(GetParam()));
        cadrelle::ui::RecordingUi ui;
        f.add("Martin", at(15, 9), 30);
        ASSERT_TRUE(f.control.populate());
        // Taken after populate(), so the dialog opens on the event as the provider now holds it
        // for the calendar, not on the handle add() returned.
        const CalendarEventPtr shown = f.provider->events().value(0);
        ASSERT_TRUE(shown);
        // A second provider on the same connection string stands for the other workstation; it has
        // its own events, and its changes don't reach the spy on f.provider.
        CalendarDataProvider other;
        ASSERT_TRUE(other.setConnectionString(f.connection()));
        ASSERT_TRUE(other.open()) << other.lastError().toStdString();
        QSignalSpy changed(f.provider, &CalendarDataProvider::eventChanged);
        ModalDriver driver([&](QWidget* d) {
            child<QLineEdit>(d, "txtSubject")->setText("Martin Paul");
            // Read only now, with the dialog already open, so the change below falls between
            // opening and OK. The event found here is this provider's own handle, apart from the
            // one being edited.
            ASSERT_TRUE(other.populate(at(1, 0), at(31, 0)));
            const CalendarEventPtr there = other.events().value(0);
            ASSERT_TRUE(there);
            if (elsewhere == Elsewhere::Moved) {
                // Still in the shown week, so the calendar can be checked for the appointment in
                // its new place.
                there->StartDateTime = at(16, 14);
                there->EndDateTime = at(16, 14, 30);
                ASSERT_TRUE(other.changeEvent(there));
            } else if (elsewhere == Elsewhere::Deleted) {
                ASSERT_TRUE(other.deleteEvent(there));
            }
            f.control.populate(); // the refresh, while the dialog is open
            click(d, "cmdOK");
        });
        f.dialogs.showEditEventDialog(shown);
        ASSERT_TRUE(driver.acted());
        const auto stored = f.storedEvents();
        if (elsewhere == Elsewhere::Nothing) {
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(changed.count(), 1);
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored[0]->Subject, "Martin Paul");
            EXPECT_EQ(stored[0]->StartDateTime, at(15, 9));
            continue;
        }
        // Both conflict cases give one message and no eventChanged; only the wording tells them
        // apart.
        EXPECT_EQ(changed.count(), 0);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text,
                  QString::fromUtf8(elsewhere == Elsewhere::Moved
                                        ? "Ce rendez-vous a été modifié sur un autre poste "
                                          "depuis son ouverture : vos modifications n'ont pas "
                                          "été enregistrées."
                                        : "Ce rendez-vous a été supprimé sur un autre poste "
                                          "depuis son ouverture : vos modifications n'ont pas "
                                          "été enregistrées."));
        // Read without a new populate(): the view must already match the store when the dialog
        // call returns.
        const auto items = f.control.activeView()->items();
        if (elsewhere == Elsewhere::Deleted) {
            EXPECT_TRUE(stored.isEmpty()) << "nothing brought back";
            EXPECT_TRUE(items.isEmpty());
            continue;
        }
        ASSERT_EQ(stored.size(), 1);
        // The other workstation changed only the times, so the subject typed here would show up if
        // that part of the edit had been stored.
        EXPECT_EQ(stored[0]->Subject, "Martin") << "the other's version stands";
        EXPECT_EQ(stored[0]->StartDateTime, at(16, 14));
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].start, at(16, 14));
    }
}

// The value goes to DialogsFixture as its store kind: mdb picks Events.mdb, while any other text
// picks the XML file.
INSTANTIATE_TEST_SUITE_P(Stores, KitEventDialogConflict, testing::Values("xml", "mdb"));
