// The road of one appointment through the real main window, driven with
// input events as a user would: a double click on a rule-coloured slot
// opens the dialog preset from the rule; the patient comes from the search;
// saving writes one Event row with the body, subject and location and one
// mirror row in Patients.mdb (read back with the sqlite3 shell); reopening
// shows the same fields; deleting asks, and Yes removes both rows. A slot
// without rule asks for the practitioner; an occurrence opened becomes an
// exception.
#include "CalendarPoints.h"
#include "ModalScript.h"
#include "Practice.h"
#include "QtPrinters.h"

#include "foundation/CurrentPatient.h"
#include "mainwindow/Windows.h"
#include "patients/GestionType.h"
#include "patients/modMirabeth.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Designer.h"
#include "platform/text/VbValues.h"
#include "platform/ui/RecordingUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

// A fixed date keeps the slots, titles and stored values independent of the day the tests run. 17
// March 2026 really is a Tuesday, and the second test also uses the day after it.
const QDate kTuesday(2026, 3, 17);

// Looks a control up by its form name, including indexed names such as "txtBody(0)". The helpers
// below use the result without a null check, so a wrong name crashes the test instead of failing
// an expectation.
QWidget* ctl(QWidget* w, const char* name) {
    return ct::findChildNamed(w, QString::fromLatin1(name));
}
// Sends a real click to the middle of the control, in the control's own coordinates. When the
// button opens a modal window, the call returns only after that window has closed, so later steps
// see its result.
void press(QWidget* w, const char* name) {
    QWidget* b = ctl(w, name);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}
// The keys go in at the cursor and nothing is cleared first, so this suits boxes that are still
// empty.
void type(QWidget* w, const char* name, const QString& text) {
    QWidget* box = ctl(w, name);
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Right-clicks at a point and chooses the item of the pop-up menu.
void chooseFromMenu(Practice& p, const QPoint& at, const char* item) {
    // The polling starts before the right click, so the item can be chosen even while the click is
    // held up by the open menu. The timer is local, so its callback cannot outlive the references
    // it captures.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped before the trigger: the action may ask a question in a nested event loop,
            // and a further tick there would find the pop-up still open and trigger the item
            // again.
            poll.stop();
            p.window().menuItem(QString::fromLatin1(item))->trigger();
            menu->close();
        }
    });
    poll.start();
    ct::rightClickAt(*p.window().CalendarControl, at);
}

} // namespace

TEST(AppointmentRoad, FromADoubleClickToTheFilesAndBack) {
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(9, 0), QTime(12, 0), 1, "Dr Martin", 2, 0x80FF80);
    p.addPatient(42, "MARTIN", "Paul", QDate(1970, 5, 4), "01 23 45 67 89", "06 11 22 33 44",
                 "paul@example.org");
    // The patient search is the patient subsystem's: its stand-in keeps
    // patient 42 as the identity form leaves it.
    mainwindow::WindowRegistry::instance().registerModal(
        mainwindow::windowNames::RecherchePatientAG, [](QWidget*) {
            // These three settings are the whole outcome of the search. The dialog reads them once
            // Command1 returns, which is how "MARTIN" reaches txtBody(0).
            patients::LoadCurrentPatient(42);
            foundation::CurrentPatient().Agenda = patients::PatientKey(42);
            foundation::PatientChoice() = foundation::PatientChoiceKeepCurrent;
        });
    p.showDay(kTuesday);
    calendar::CalendarControl& cal = *p.window().CalendarControl;

    // 1. Double click on the rule's slot; search the patient; type; save.
    QString taken;
    {
        // The steps are queued before the double click because the dialog is modal and must be
        // driven while that click is still running. The block ends this script before the next one
        // is made.
        ct::ModalScript script;
        script.then([&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "Nouveau Rendez-vous...");
            EXPECT_EQ(forms::textOf(ctl(d, "lblPraticien")), "Dr Martin");
            EXPECT_EQ(qobject_cast<QComboBox*>(ctl(d, "cmbLabel"))->currentIndex(), 2);
            EXPECT_EQ(forms::textOf(ctl(d, "cmbShowTimeAs")), QString::fromUtf8("Non Arrivé"));
            EXPECT_EQ(forms::textOf(ctl(d, "cmbStartTime")), "09:00:00");
            press(d, "Command1");
            EXPECT_EQ(forms::textOf(ctl(d, "txtBody(0)")), "MARTIN");
            type(d, "txtLocation(0)", "Vaccin");
            type(d, "txtLocation(1)", "Dr Roux");
            type(d, "txtBody(9)", "Premier rendez-vous");
            // The booking time cannot be known beforehand, so it is read from the dialog before OK
            // closes it and reused in the expected body and subject.
            taken = forms::textOf(ctl(d, "txtBody(10)"));
            press(d, "cmdOk(0)");
        });
        ct::doubleClickAt(cal, ct::cellPoint(cal, QDateTime(kTuesday, QTime(9, 0))));
    }
    // Stays empty if the dialog step never ran; stopping here avoids a string of misleading
    // failures below.
    ASSERT_FALSE(taken.isEmpty());
    // Each § closes one field, in txtBody order: "MARTIN" is 0, the second phone number is 4,
    // fields 5 to 8 are empty, the note is 9, the booking time 10, the patient number 11, the key
    // 12 and the address 13.
    const QString body =
        QString::fromUtf8("MARTIN§Paul§04/05/1970§01 23 45 67 89§06 11 22 33 44§§§§§Premier "
                          "rendez-vous§") +
        taken + QString::fromUtf8("§42§Agenda00000042§paul@example.org§");
    // Name and age are padded to 50 characters, so the phone numbers start at the 51st. The age
    // comes from AgeText rather than a literal, and only the first five characters of the booking
    // time are used.
    const QString subject =
        text::padRight("MARTIN Paul (" + patients::AgeText("04/05/1970") + ")", 50) +
        "01 23 45 67 89 06 11 22 33 44 (Pris le " + taken.left(5) + ") ";
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT Body FROM Event"), body);
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT Subject FROM Event"), subject);
    // The two location boxes are stored as one text joined by " => ". Label 2 is the index preset
    // by the rule.
    EXPECT_EQ(Practice::sqlite(p.eventsPath(),
                               "SELECT Location || '|' || LabelID || '|' || BusyStatus FROM Event"),
              "Vaccin => Dr Roux|2|1");
    // The mirror row must carry this same ID, and the later clicks find the appointment by it.
    const QString id = Practice::sqlite(p.eventsPath(), "SELECT EventID FROM Event");
    EXPECT_EQ(Practice::sqlite(p.patientsPath(),
                               "SELECT ID || '|' || Numero || '|' || Praticien || '|' || Motif "
                               "FROM Events"),
              id + "|42|Dr Martin|Vaccin => Dr Roux");
    EXPECT_EQ(Practice::sqlite(p.configPath(), "SELECT count(*) FROM Ini WHERE Item = "
                                               "'Réservation' COLLATE BINARY"),
              "0");
    EXPECT_EQ(p.window().lblNom->text(), "MARTIN Paul");

    // 2. Reopen it: the same fields.
    {
        ct::ModalScript script;
        script.then([&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "Rendez-vous : " + subject);
            EXPECT_EQ(forms::textOf(ctl(d, "txtBody(0)")), "MARTIN");
            EXPECT_EQ(forms::textOf(ctl(d, "txtBody(9)")), "Premier rendez-vous");
            EXPECT_EQ(forms::textOf(ctl(d, "txtBody(13)")), "paul@example.org");
            EXPECT_EQ(forms::textOf(ctl(d, "txtLocation(0)")), "Vaccin");
            EXPECT_EQ(forms::textOf(ctl(d, "txtLocation(1)")), "Dr Roux");
            // A reopened appointment shows "Praticien 1" here, while the new dialog and the mirror
            // row have "Dr Martin".
            EXPECT_EQ(forms::textOf(ctl(d, "lblPraticien")), "Praticien 1");
            EXPECT_EQ(forms::textOf(ctl(d, "cmbEndTime")), "09:30:00");
            press(d, "cmdCancel");
        });
        ct::doubleClickAt(cal, ct::eventPoint(cal, id.toInt()));
    }

    // 3. Delete: No keeps it, Yes removes both rows.
    ui.answerMessages({ui::vbNo});
    chooseFromMenu(p, ct::eventPoint(cal, id.toInt()), "mnuDeleteEvent");
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    ui.answerMessages({ui::vbYes});
    chooseFromMenu(p, ct::eventPoint(cal, id.toInt()), "mnuDeleteEvent");
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "0");
    EXPECT_EQ(Practice::sqlite(p.patientsPath(), "SELECT count(*) FROM Events"), "0");
    // The count covers the whole test, so it also shows that saving and reopening raised no
    // message. It must hold before index 1 is read.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text,
              QString::fromUtf8("Êtes-vous sûr de vouloir supprimer ce Rendez-Vous ? "));
}

TEST(AppointmentRoad, ASlotWithoutRuleAndAnOccurrenceOpenedAsAnException) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    // A slot without rule: the chooser, then type 0 of the practitioner;
    // made to recur daily three times.
    {
        ct::ModalScript script;
        script
            .then([&](QWidget* chooser) {
                EXPECT_EQ(chooser->windowTitle(), "Choisir un Praticien");
                press(chooser, "btn_Prat(0)");
            })
            .then([&](QWidget* d) {
                EXPECT_EQ(qobject_cast<QComboBox*>(ctl(d, "cmbLabel"))->currentIndex(), 0);
                type(d, "txtBody(0)", "DUPONT");
                type(d, "txtBody(1)", "Marie");
                type(d, "txtBody(2)", "12/03/1985");
                // This third step is queued from inside the second, before btnRecurrence is
                // pressed, because the recurrence editor opens within that press. The windows
                // therefore come in the order chooser, dialog, editor.
                script.then([&](QWidget* editor) {
                    qobject_cast<QAbstractButton*>(ctl(editor, "optRecDaily"))->click();
                    qobject_cast<QAbstractButton*>(ctl(editor, "optPatternEndAfter"))->click();
                    // setText replaces whatever the box holds, where typed keys would be added to
                    // it.
                    qobject_cast<QLineEdit*>(ctl(editor, "txtPatternEndAfter"))->setText("3");
                    press(editor, "btnOK");
                });
                press(d, "btnRecurrence");
                press(d, "cmdOk(0)");
            });
        ct::doubleClickAt(cal, ct::cellPoint(cal, QDateTime(kTuesday, QTime(15, 0))));
    }
    // The query has no filter, so this also proves that the series of three is stored as a single
    // row, not one per day.
    EXPECT_EQ(
        Practice::sqlite(p.eventsPath(), "SELECT RecurrenceState || '|' || LabelID FROM Event"),
        "1|0");
    // The occurrence of the next day, opened as an occurrence.
    p.showDay(kTuesday.addDays(1));
    // Read while the table still holds one row; once the exception is saved, the same query would
    // return more than one ID.
    const QString master = Practice::sqlite(p.eventsPath(), "SELECT EventID FROM Event");
    QStringList chooserTexts;
    {
        ct::ModalScript script;
        script
            .then([&](QWidget* chooser) {
                chooserTexts << chooser->windowTitle() << forms::textOf(ctl(chooser, "txtAction"))
                             << forms::textOf(ctl(chooser, "txtDescription"))
                             << forms::textOf(ctl(chooser, "optOccurrence"));
                // OK is pressed without touching the options, so the exception checked at the end
                // depends on the occurrence being the default choice.
                press(chooser, "btnOK");
            })
            .then([&](QWidget* d) {
                ctl(d, "txtBody(9)")->setFocus();
                QTest::keyClicks(ctl(d, "txtBody(9)"), "Seulement ce jour");
                press(d, "cmdOk(0)");
            });
        // The start time is needed besides the ID because the occurrences share the master's ID;
        // 18 March at 15:00 is the second of the three.
        ct::doubleClickAt(
            cal, ct::eventPoint(cal, master.toInt(), QDateTime(kTuesday.addDays(1), QTime(15, 0))));
    }
    // Proves that the chooser step ran before its texts are indexed.
    ASSERT_EQ(chooserTexts.size(), 4);
    EXPECT_EQ(chooserTexts[0], QString::fromUtf8("Evènement récurrent : "));
    EXPECT_EQ(chooserTexts[1], QString::fromUtf8("Voulerz vous ouvrir l'occurence ou la série ?"));
    EXPECT_TRUE(chooserTexts[2].endsWith(QString::fromUtf8("' est un évènement récurent.")));
    EXPECT_EQ(chooserTexts[3], "Ouvrir l'Occurrence");
    // The exception is a row of its own with state 3, while the master was saved with state 1. The
    // note is one field inside the body, hence the wildcards on both sides.
    EXPECT_EQ(Practice::sqlite(p.eventsPath(),
                               "SELECT count(*) FROM Event WHERE RecurrenceState = 3 AND Body "
                               "LIKE '%Seulement ce jour%' COLLATE BINARY"),
              "1");
}
