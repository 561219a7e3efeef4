// The appointment dialog on a real practice: a new appointment takes the
// slot's rule or asks for the practitioner, holds the slot while open and
// releases it on closing; confirmation checks; key filters; contact checks;
// a store that refuses; reading an existing appointment back; custom
// properties; the counter back to 0 after every way of closing.
#include "ModalScript.h"
#include "Practice.h"

#include "appointments/ChosenPractitioner.h"
#include "appointments/SlotReservation.h"
#include "foundation/ConfigStore.h"
#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "patients/GestionType.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

// A fixed day keeps the expected dates literal. Rules added with day number 3 apply to it, and the
// dialog's date list is expected to run seven days either side, from 10/03/2026 to 24/03/2026.
const QDate kTuesday(2026, 3, 17);

QDateTime at(int hour, int minute = 0, const QDate& day = kTuesday) {
    return QDateTime(day, QTime(hour, minute));
}

// Controls are found by their indexed form names, such as "cmdOk(1)", so a renamed control breaks
// these lookups at run time and not at compile time.
QWidget* ctl(QWidget* d, const char* name) {
    return ct::findChildNamed(d, QString::fromLatin1(name));
}
// The name must be that of a combo box: the cast gives null for another class, and callers use the
// result unchecked.
QComboBox* combo(QWidget* d, const char* name) {
    return qobject_cast<QComboBox*>(ctl(d, name));
}
// Builds the indexed name, so 3 becomes "txtBody(3)". The index is also the field's position in
// the stored body: 0 last name, 1 first name, 2 birth date, 3 phone, 4 mobile, 13 mail address.
// The tests read 9 and 10 through textOf instead of this cast.
QLineEdit* box(QWidget* d, int index) {
    return qobject_cast<QLineEdit*>(ctl(d, ("txtBody(" + std::to_string(index) + ")").c_str()));
}
QString textOf(QWidget* d, const char* name) {
    return forms::textOf(ctl(d, name));
}
void click(QWidget* d, const char* name) {
    forms::click(ctl(d, name));
}
// An editable combo box can hand the focus to the line edit inside it, so a focused descendant
// counts as well. No focus anywhere gives false.
bool hasFocus(QWidget* target) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == target || target->isAncestorOf(f));
}
int counter() {
    return forms::ModalFormsRunningCounter();
}

// Reads the held slots straight from the configuration file, past the program's own reading code.
// A row comes back as start and holder, for example "17/03/2026 09:00:00|POSTE-A - secretaire",
// and the result is empty when nothing is held. COLLATE BINARY makes the comparison and the order
// byte-exact whatever collation the columns declare.
QString reservations(Practice& p) {
    return Practice::sqlite(p.configPath(),
                            "SELECT Section || '|' || Valeur FROM Ini WHERE Item = "
                            "'Réservation' COLLATE BINARY ORDER BY Section COLLATE BINARY");
}

// Gives the three fields that confirmation insists on for an appointment with a patient. Tests
// that need a refusal start from this and spoil one field.
void fillPatient(QWidget* d) {
    box(d, 0)->setText("DUPONT");
    box(d, 1)->setText("Marie");
    box(d, 2)->setText("12/03/1985");
}

} // namespace

// The callback runs while the modal dialog is open, so the defaults are checked inside it. What
// must differ before and after closing, the counter and the reservation, is sampled inside and
// compared once newAppointment has returned.
TEST(AppointmentDialog, NewOnARuleSlotTakesTheRuleAndHoldsTheSlotWhileOpen) {
    ui::RecordingUi ui;
    Practice p;
    // The rule covers the 09:00 slot and gives practitioner 1 and label 2, so no question is asked
    // and both show up in the dialog.
    p.addRule(3, QTime(9, 0), QTime(12, 0), 1, "Dr Martin", 2, 0x80FF80);
    p.showDay(kTuesday);
    // Starts at a value the counter is not expected to take, so a callback that never ran cannot
    // pass for a right count.
    int counterInside = -1;
    QString heldInside;
    p.newAppointment(at(9), at(9, 15), [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Nouveau Rendez-vous...");
        EXPECT_EQ(textOf(d, "lblPraticien"), "Dr Martin");
        EXPECT_EQ(combo(d, "cmbLabel")->currentIndex(), 2);
        EXPECT_EQ(combo(d, "cmbLabel")->currentText(), QString::fromUtf8("Praticien 1:Pédiatrie"));
        EXPECT_EQ(combo(d, "cmbShowTimeAs")->currentText(), QString::fromUtf8("Non Arrivé"));
        QComboBox* times = combo(d, "cmbStartTime");
        // Steps of five minutes from 00:05 to 23:00: 23 hours are 1380 minutes, and 1380 / 5 = 276
        // entries. Midnight itself is not in the list.
        EXPECT_EQ(times->count(), 276);
        EXPECT_EQ(times->itemText(0), "00:05:00");
        EXPECT_EQ(times->itemText(275), "23:00:00");
        QComboBox* dates = combo(d, "cmbStartDate");
        EXPECT_EQ(dates->count(), 15);
        EXPECT_EQ(dates->itemText(0), "10/03/2026");
        EXPECT_EQ(dates->itemText(14), "24/03/2026");
        EXPECT_EQ(textOf(d, "cmbStartDate"), "17/03/2026");
        EXPECT_EQ(textOf(d, "cmbStartTime"), "09:00:00");
        EXPECT_EQ(textOf(d, "cmbEndDate"), "17/03/2026");
        EXPECT_EQ(textOf(d, "cmbEndTime"), "09:15:00");
        // The end list is relative to the start: 24 steps of five minutes, so a 09:00 start offers
        // 09:05 up to 11:00, with the duration written after the time.
        EXPECT_EQ(combo(d, "cmbEndTime")->count(), 24);
        EXPECT_EQ(combo(d, "cmbEndTime")->itemText(0), "09:05:00 (Rdv de 5 Minutes)");
        EXPECT_EQ(combo(d, "cmbEndTime")->itemText(23), "11:00:00 (Rdv de 120 Minutes)");
        EXPECT_EQ(textOf(d, "cmbReminder"), "15 minutes");
        EXPECT_FALSE(ctl(d, "cmbReminder")->isEnabled());
        EXPECT_EQ(forms::backColor(ctl(d, "cmbReminder")), text::vbRgb(210, 210, 210));
        // Just the date is compared, since the time of day that follows it depends on when the
        // test runs.
        EXPECT_TRUE(textOf(d, "txtBody(10)").startsWith(text::formatDate(QDate::currentDate())));
        EXPECT_EQ(textOf(d, "lblModif"), "");
        EXPECT_EQ(textOf(d, "Label1(3)"), "Nom :");
        EXPECT_EQ(textOf(d, "Label1(13)"), QString::fromUtf8("Adréssé par :"));
        EXPECT_EQ(textOf(d, "Label1(2)"), "avant le  début du rendez vous");
        EXPECT_EQ(forms::caption(ctl(d, "cmdOk(1)")), "Valider et &Imprimer");
        counterInside = counter();
        // Read while the dialog is open, because the row is gone once it closes.
        heldInside = reservations(p);
    });
    EXPECT_EQ(counterInside, 1);
    EXPECT_EQ(heldInside, "17/03/2026 09:00:00|POSTE-A - secretaire");
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(reservations(p), "") << "released when the dialog closes";
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "0")
        << "Retour on a new appointment stores nothing";
    EXPECT_TRUE(ui.messages().empty());
}

// Measures the laid-out dialog instead of comparing pictures: a caption fits when the width its
// size hint asks for is no more than the width it was given, and two controls overlap when their
// rectangles intersect.
TEST(AppointmentDialog, EveryCaptionShowsWholeAndNoControlCoversAnother) {
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(9, 0), QTime(12, 0), 1, "Dr Martin", 2, 0x80FF80);
    p.showDay(kTuesday);
    p.newAppointment(at(9), at(9, 15), [&](QWidget* d) {
        QList<QWidget*> shown;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                                 qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            // Keeping direct children of the dialog puts the geometries in one coordinate system.
            // It also leaves out the line edit inside a combo box, which would otherwise be a
            // second control lying on top of its own list.
            if (control && w->isVisible() && w->parentWidget() == d)
                shown << w;
        }
        // Guards against an empty pass: with few or no controls collected, the loops below would
        // find nothing wrong.
        ASSERT_GT(shown.size(), 30);
        auto nameOf = [](QWidget* w) {
            // A control without an object name is reported by its text, so a failure can still be
            // traced to it.
            return (w->objectName().isEmpty() ? forms::textOf(w) : w->objectName()).toStdString();
        };
        for (QWidget* w : shown) {
            const std::string name = nameOf(w);
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                EXPECT_LE(label->sizeHint().width(), label->width()) << name;
            }
            if (auto* check = qobject_cast<QCheckBox*>(w)) {
                EXPECT_LE(check->sizeHint().width(), check->width()) << name;
            }
        }
        // Labels may lie under others (the colour swatch under the label
        // list); the boxes, lists and check boxes never.
        for (QWidget* a : shown)
            for (QWidget* b : shown) {
                // Comparing the pointers takes a pair once and skips a control against itself,
                // which would always intersect.
                if (a < b && !qobject_cast<QLabel*>(a) && !qobject_cast<QLabel*>(b)) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << nameOf(a) << " / " << nameOf(b);
                }
            }
    });
}

// With no rule on the slot, two modal windows come one after the other: the chooser, then the
// appointment dialog. The script holds one step for each, in that order, and the second step
// closes the dialog.
TEST(AppointmentDialog, NoRuleAsksThePractitionerAndTakesTypeZeroOfTheChosenOne) {
    ui::RecordingUi ui;
    Practice p;
    foundation::WriteConfigValue("Praticien2", "Nom", "Dr Roux");
    // This colour comes back as that of type 0 of practitioner 2, so both numbers in the key count
    // from 1, while btn_Prat(1) and the label index count from 0.
    foundation::WriteConfigValue("RDVType1", "Couleur2", "&HFF8000");
    p.showDay(kTuesday);
    QStringList captions;
    int counterWhileChoosing = -1;
    QString practitioner;
    int label = -1;
    {
        // The script must exist before showModal, which does not return until the dialog has
        // closed. The enclosing braces end its life right after.
        ct::ModalScript script;
        script
            .then([&](QWidget* chooser) {
                EXPECT_EQ(chooser->windowTitle(), "Choisir un Praticien");
                // Practitioner 1 has no configured name here and falls back to "Praticien 1",
                // while the second button shows the configured name.
                captions << forms::caption(ctl(chooser, "btn_Prat(0)"))
                         << forms::caption(ctl(chooser, "btn_Prat(1)"));
                counterWhileChoosing = counter();
                QTest::mouseClick(ctl(chooser, "btn_Prat(1)"), Qt::LeftButton);
            })
            .then([&](QWidget* d) {
                practitioner = textOf(d, "lblPraticien");
                label = combo(d, "cmbLabel")->currentIndex();
                click(d, "cmdCancel");
            });
        // Done by hand, since the first window to appear is the chooser and not the dialog. The
        // selection comes before NewEvent, which takes no argument and has to find its times
        // there.
        calendar::Selection s;
        s.begin = at(18);
        s.end = at(18, 30);
        p.window().CalendarControl->activeView()->setSelection(s);
        p.dialog().NewEvent();
        p.dialog().showModal(&p.window());
    }
    EXPECT_EQ(captions, (QStringList{"Praticien 1", "Dr Roux"}));
    EXPECT_EQ(counterWhileChoosing, 1) << "the dialog has loaded; the chooser adds nothing";
    EXPECT_EQ(practitioner, "Dr Roux");
    // Practitioner 1 has the labels before this one, so index 8 is the first label, type 0, of
    // practitioner 2.
    EXPECT_EQ(label, 8);
    EXPECT_EQ(appointments::ChosenPractitioner().number, 2);
    // The chosen colour is held as decimal text: &HFF8000 in the configuration becomes "16744448"
    // here, and the same value as a number in the slot rule below.
    EXPECT_EQ(appointments::ChosenPractitioner().color, QString::number(0xFF8000));
    EXPECT_EQ(foundation::program().CurrentSlotRule.TypeColor, 0xFF8000);
}

// A table of ways to fill the dialog, each confirmed with the first button. A refused case must
// leave the dialog loaded, put the focus on the faulty control and beep once. The last case is the
// counterpart that gets stored.
TEST(AppointmentDialog, ConfirmationChecksPutTheFocusAndBeep) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    struct Case {
        const char* name;
        std::function<void(QWidget*)> fill;
        const char* focus; // null: stored and closed
    };
    const Case cases[] = {
        {"no last name", [](QWidget* d) { box(d, 1)->setText("Marie"); }, "txtBody(0)"},
        {"no last name without patient",
         [](QWidget* d) { qobject_cast<QCheckBox*>(ctl(d, "SSCheck1"))->setChecked(true); },
         "txtBody(0)"},
        {"no first name",
         [](QWidget* d) {
             fillPatient(d);
             box(d, 1)->clear();
         },
         "txtBody(1)"},
        {"birth date that does not exist",
         [](QWidget* d) {
             fillPatient(d);
             // Well formed but not a real day, so a check of the pattern alone would let it
             // through.
             box(d, 2)->setText("31/02/1990");
         },
         "txtBody(2)"},
        {"no birth date",
         [](QWidget* d) {
             fillPatient(d);
             box(d, 2)->clear();
         },
         "txtBody(2)"},
        {"start time not a time",
         [](QWidget* d) {
             fillPatient(d);
             // Set without moving the focus, so it is the confirmation that has to catch the text
             // and not the leaving of the box.
             combo(d, "cmbStartTime")->setEditText("25h");
         },
         "cmbStartTime"},
        {"end date not a date",
         [](QWidget* d) {
             fillPatient(d);
             combo(d, "cmbEndDate")->setEditText("demain");
         },
         "cmbEndDate"},
        {"no patient needs neither first name nor birth date",
         [](QWidget* d) {
             qobject_cast<QCheckBox*>(ctl(d, "SSCheck1"))->setChecked(true);
             box(d, 0)->setText(QString::fromUtf8("Réunion"));
         },
         nullptr},
    };
    int hour = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate hour for each case, 09:00 to 16:00 for the eight of them, keeps them on
        // different slots.
        ++hour;
        const int beepsBefore = ui.count(ui::RecordingUi::Kind::Beep);
        bool stayed = false;
        bool focused = false;
        p.newAppointment(at(hour), at(hour, 30), [&](QWidget* d) {
            c.fill(d);
            click(d, "cmdOk(0)");
            // Asked at once after the click: a refused confirmation leaves the dialog loaded,
            // while a stored one has already unloaded it.
            stayed = p.dialog().isLoaded();
            // The controls are looked up just for refused cases, since a stored one has closed the
            // dialog by now.
            if (c.focus)
                focused = hasFocus(ctl(d, c.focus));
        });
        if (c.focus) {
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            EXPECT_EQ(ui.count(ui::RecordingUi::Kind::Beep), beepsBefore + 1);
        } else {
            EXPECT_FALSE(stayed);
        }
    }
    EXPECT_TRUE(ui.messages().empty()) << "no check shows a box";
    // Seven refusals and one success leave one row, which also shows that no refused case was
    // written on its way out.
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    EXPECT_EQ(counter(), 0);
}

// Changing the start moves the end with it, the duration kept; an end that
// is not after the start is refused with a message and the focus on the
// end, for both confirm buttons, and nothing is stored.
TEST(AppointmentDialog, TheEndFollowsTheStartAndAnEndNotAfterItIsRefused) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    // Typed into a box, then the focus goes elsewhere.
    auto leave = [](QWidget* d, QComboBox* typed, const QString& text) {
        // The box needs the focus first: setEditText moves none, and it is the change to another
        // box that makes the dialog treat the text as finished.
        typed->setFocus();
        typed->setEditText(text);
        box(d, 5)->setFocus();
    };
    // Picked from the box's list.
    auto pick = [](QWidget* d, const char* name, const QString& text) {
        QComboBox* list = combo(d, name);
        // findText gives -1 for a text not in the list, which would clear the choice. The picked
        // dates therefore stay within seven days of the slot, and 02/04/2026 is typed instead.
        list->setCurrentIndex(list->findText(text));
    };
    struct Move {
        const char* name;
        QDateTime begin, end;
        // For an all-day appointment the end passed in is exclusive, while the end box shows the
        // last day. From 17 March 00:00 to 19 March 00:00 the box reads 18/03/2026, so moving the
        // start by three days to 20/03/2026 must show 21/03/2026.
        bool allDay;
        std::function<void(QWidget*)> change;
        const char *endDate, *endTime;
    };
    // The move to the next day must keep the clock time, 10:00 to 10:30. In a zone that changes
    // that night, adding 24 elapsed hours to the end would show 11:30.
    const QDate saturday(2026, 3, 28); // the clocks go forward the next night
    const Move moves[] = {
        {"start time picked", at(10), at(10, 45), false,
         [&](QWidget* d) { pick(d, "cmbStartTime", "11:00:00"); }, "17/03/2026", "11:45:00"},
        {"start time typed, then left", at(10), at(10, 45), false,
         [&](QWidget* d) { leave(d, combo(d, "cmbStartTime"), "10:20"); }, "17/03/2026",
         "11:05:00"},
        {"start date picked", at(10), at(10, 45), false,
         [&](QWidget* d) { pick(d, "cmbStartDate", "19/03/2026"); }, "19/03/2026", "10:45:00"},
        {"start date typed, then left", at(10), at(10, 45), false,
         [&](QWidget* d) { leave(d, combo(d, "cmbStartDate"), "02/04/2026"); }, "02/04/2026",
         "10:45:00"},
        {"end changed first, then the start", at(10), at(10, 45), false,
         [&](QWidget* d) {
             // The new end makes the duration 90 minutes instead of 45, so the later start of
             // 10:30 must give 12:00. An end of 11:15 would mean the duration from opening was
             // used.
             leave(d, combo(d, "cmbEndTime"), "11:30:00");
             pick(d, "cmbStartTime", "10:30:00");
         },
         "17/03/2026", "12:00:00"},
        {"over the spring change", QDateTime(saturday, QTime(10, 0)),
         QDateTime(saturday, QTime(10, 30)), false,
         [&](QWidget* d) { pick(d, "cmbStartDate", "29/03/2026"); }, "29/03/2026", "10:30:00"},
        {"all-day over two days", QDateTime(kTuesday, QTime(0, 0)),
         QDateTime(kTuesday.addDays(2), QTime(0, 0)), true,
         [&](QWidget* d) { pick(d, "cmbStartDate", "20/03/2026"); }, "21/03/2026", "00:00:00"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        QString endDate, endTime;
        int ends = 0;
        p.newAppointment(
            m.begin, m.end,
            [&](QWidget* d) {
                m.change(d);
                // Copied out while the controls exist. The dialog is left unconfirmed, so the
                // moves can reuse the 10:00 slot and the table stays empty for the count further
                // down.
                endDate = textOf(d, "cmbEndDate");
                endTime = textOf(d, "cmbEndTime");
                ends = combo(d, "cmbEndTime")->count();
            },
            m.allDay);
        EXPECT_EQ(endDate, QString(m.endDate));
        EXPECT_EQ(endTime, QString(m.endTime));
        EXPECT_EQ(ends, 24) << "the end list follows the start";
    }

    struct Refusal {
        const char* name;
        bool allDay;
        const char *endDate, *endTime;
        // Timed appointments are sent back to the end time, even when the day is what is wrong.
        // For an all-day one the focus goes to the end date.
        const char* focus;
    };
    const Refusal refusals[] = {
        {"an end before the start", false, "17/03/2026", "08:50:00", "cmbEndTime"},
        {"an end at the start", false, "17/03/2026", "09:00:00", "cmbEndTime"},
        {"a later time on an earlier day", false, "16/03/2026", "11:00:00", "cmbEndTime"},
        {"an all-day appointment ending the day before", true, "16/03/2026", "00:00:00",
         "cmbEndDate"},
    };
    for (const Refusal& r : refusals)
        for (const char* button : {"cmdOk(0)", "cmdOk(1)"}) {
            SCOPED_TRACE(std::string(r.name) + " " + button);
            // Empties the recorded messages, so the exact count of one below belongs to this
            // combination of refusal and button.
            ui.clear();
            bool stayed = false, focused = false;
            QString kept;
            p.newAppointment(
                at(r.allDay ? 0 : 9), r.allDay ? at(0).addDays(1) : at(9, 30),
                [&](QWidget* d) {
                    fillPatient(d);
                    // Date and time are set without leaving a box, so an end that does not fit
                    // reaches the confirmation as it was typed.
                    combo(d, "cmbEndDate")->setEditText(r.endDate);
                    combo(d, "cmbEndTime")->setEditText(r.endTime);
                    click(d, button);
                    stayed = p.dialog().isLoaded();
                    focused = hasFocus(ctl(d, r.focus));
                    // Shows that a refusal changes nothing the user entered: the name and both end
                    // boxes must read as before the click.
                    kept = box(d, 0)->text() + " " + textOf(d, "cmbEndDate") + " " +
                           textOf(d, "cmbEndTime");
                },
                r.allDay);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            EXPECT_EQ(kept, QString("DUPONT ") + r.endDate + " " + r.endTime);
            // An assertion that stops the test, because the next lines index the first message.
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text,
                      QString::fromUtf8("La fin du rendez-vous doit venir après son début."));
            EXPECT_EQ(ui.messages()[0].style, ui::vbExclamation);
        }
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "0");
    EXPECT_TRUE(p.printers().files().isEmpty()) << "no ticket";

    // An all-day appointment of one day ends where it starts in the boxes.
    p.newAppointment(
        at(0), at(0).addDays(1),
        [&](QWidget* d) {
            // Start and end both read 17/03/2026 00:00:00 here, yet this must be accepted, while
            // the same equality at 09:00 was refused above for a timed appointment. The stored row
            // proves that the all-day rule compares days inclusively.
            fillPatient(d);
            click(d, "cmdOk(0)");
        },
        true);
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    EXPECT_EQ(counter(), 0);
}

// Keys are sent through QTest so that the key filters run, while setText goes round them and
// stands for a paste. The separator therefore has to be dealt with twice: when typed, and again
// when the body is built.
TEST(AppointmentDialog, KeyFiltersAndAPastedSeparator) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    QString typedName, typedReason, typedPhone;
    std::uint32_t phoneColourBefore = 0, phoneColourAfter = 0;
    int beeps = 0;
    p.newAppointment(at(10), at(10, 20), [&](QWidget* d) {
        box(d, 0)->setFocus();
        // Each of the five special characters becomes an underscore instead of being dropped, so
        // the text keeps its length.
        QTest::keyClicks(box(d, 0), QString::fromUtf8("DU§P#O*N&T\"X"));
        typedName = box(d, 0)->text();
        QLineEdit* reason = qobject_cast<QLineEdit*>(ctl(d, "txtLocation(0)"));
        reason->setFocus();
        QTest::keyClicks(reason, QString::fromUtf8("a§b"));
        typedReason = reason->text();
        QLineEdit* phone = box(d, 3);
        phoneColourBefore = forms::foreColor(phone);
        phone->setFocus();
        const int before = ui.count(ui::RecordingUi::Kind::Beep);
        // The letter is dropped with a beep, while digits, space, dot and plus pass. Eight keys
        // thus leave seven characters and one beep.
        QTest::keyClicks(phone, "01a2 .+3");
        beeps = ui.count(ui::RecordingUi::Kind::Beep) - before;
        typedPhone = phone->text();
        phoneColourAfter = forms::foreColor(phone);
        // A "§" pasted (not typed) into a box stays there, but never in the body.
        box(d, 0)->setText(QString::fromUtf8("DU§PONT"));
        box(d, 1)->setText("Marie");
        box(d, 2)->setText("12/03/1985");
        // Replaces the partial number left by the typing with a complete one before confirming.
        box(d, 3)->setText("01 23 45 67 89");
        click(d, "cmdOk(0)");
    });
    EXPECT_EQ(typedName, "DU_P_O_N_T_X");
    EXPECT_EQ(typedReason, "a_b");
    EXPECT_EQ(typedPhone, "012 .+3");
    EXPECT_EQ(beeps, 1);
    // Colours follow the Visual Basic order with red in the lowest byte, so 0x0000FF is red and
    // not blue.
    EXPECT_EQ(phoneColourBefore, 0x0000FFu) << "red as designed";
    EXPECT_EQ(phoneColourAfter, 0u) << "a key turns it back to the window text";
    // The separator that stayed in the box must be an underscore in the body. Left as it was, it
    // would split the name in two and shift the fields after it by one.
    EXPECT_TRUE(Practice::sqlite(p.eventsPath(), "SELECT Body FROM Event")
                    .startsWith(QString::fromUtf8("DU_PONT§Marie§")));
}

// The same contact rules are checked in two situations: when an existing appointment is loaded,
// over a table of channels and contacts, and when the user leaves the mobile box of a new one.
TEST(AppointmentDialog, ContactChecksByFormAndChannels) {
    struct Channels {
        bool mails, sms;
    };
    struct Expect {
        bool smsButton, mailButton, reminderEnabled;
    };
    // Load form: a complete mobile and a valid address, then a short
    // mobile and an address without "@".
    struct Case {
        Channels on;
        const char* mobile;
        const char* mail;
        Expect load;
    };
    // A button needs its channel on and a contact of that kind that is valid. The reminder is
    // enabled when no channel is on at all, whatever the contacts, or when at least one channel
    // that is on has a valid contact. With SMS on and an empty mobile it is therefore disabled.
    const Case cases[] = {
        {{false, false}, "06 12 34 56 78", "m@x.fr", {false, false, true}},
        {{true, false}, "06 12 34 56 78", "m@x.fr", {false, true, true}},
        {{false, true}, "06 12 34 56 78", "m@x.fr", {true, false, true}},
        {{true, true}, "06 12 34 56 78", "m@x.fr", {true, true, true}},
        {{false, false}, "06 12", "mx.fr", {false, false, true}},
        {{true, false}, "06 12", "mx.fr", {false, false, false}},
        {{false, true}, "06 12", "mx.fr", {false, false, false}},
        {{true, true}, "06 12", "mx.fr", {false, false, false}},
        {{false, true}, "", "", {false, false, false}},
    };
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    int hour = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mobile) + " / " + c.mail + " mails " +
                     std::to_string(c.on.mails) + " sms " + std::to_string(c.on.sms));
        foundation::program().MailsEnabled = c.on.mails;
        foundation::program().SmsEnabled = c.on.sms;
        // The nine separators between the two placeholders put the mobile in field 4 and the
        // address in field 13. The phone, field 3, is short in each case.
        const QString body = QString::fromUtf8("DUPONT§Marie§12/03/1985§01 23§%1§§§§§§§§§%2§")
                                 .arg(QString::fromUtf8(c.mobile), QString::fromUtf8(c.mail));
        auto e = p.addEvent(at(++hour), 20, body);
        Expect seen{};
        std::uint32_t phone = 0, mobile = 0, mail = 0;
        p.openAppointment(e, [&](QWidget* d) {
            // isHidden tells whether the button itself was hidden, whereas isVisible would also
            // depend on its parents being shown.
            seen = {!ctl(d, "btnSMS")->isHidden(), !ctl(d, "btnMail")->isHidden(),
                    ctl(d, "chkReminder")->isEnabled()};
            phone = forms::foreColor(box(d, 3));
            mobile = forms::foreColor(box(d, 4));
            mail = forms::foreColor(box(d, 13));
        });
        EXPECT_EQ(seen.smsButton, c.load.smsButton);
        EXPECT_EQ(seen.mailButton, c.load.mailButton);
        EXPECT_EQ(seen.reminderEnabled, c.load.reminderEnabled);
        EXPECT_EQ(phone, 0x0000FFu) << "a short phone is red";
        // "06 12" has five characters, which singles out the short mobile. An empty one is not
        // marked: a missing contact disables the reminder without turning red.
        const bool shortMobile = QString::fromUtf8(c.mobile).size() == 5;
        EXPECT_EQ(mobile, shortMobile ? 0x0000FFu : 0u);
        EXPECT_EQ(mail, QString::fromUtf8(c.mail) == "mx.fr" ? 0x0000FFu : 0u);
    }

    // Field-exit form: leaving a short mobile turns it red, keeps the focus
    // and beeps; a complete one with SMS on shows the button and enables the
    // reminder.
    foundation::program().MailsEnabled = false;
    foundation::program().SmsEnabled = true;
    bool refocused = false, red = false, smsShown = false, reminder = false;
    int beeps = 0;
    p.newAppointment(at(20), at(20, 20), [&](QWidget* d) {
        QLineEdit* m = box(d, 4);
        m->setFocus();
        QTest::keyClicks(m, "0612");
        // Counted after the typing, so just the beep caused by leaving the box is measured.
        const int before = ui.count(ui::RecordingUi::Kind::Beep);
        box(d, 5)->setFocus();
        beeps = ui.count(ui::RecordingUi::Kind::Beep) - before;
        refocused = hasFocus(m);
        red = forms::foreColor(m) == 0x0000FF;
        // Typed without setting the focus again, since the refused exit is expected to have
        // brought it back. Added to "0612" it makes the ten digits of a complete mobile.
        QTest::keyClicks(m, "345678");
        box(d, 5)->setFocus();
        smsShown = !ctl(d, "btnSMS")->isHidden();
        reminder = ctl(d, "chkReminder")->isEnabled();
    });
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(refocused);
    EXPECT_TRUE(red);
    EXPECT_TRUE(smsShown);
    EXPECT_TRUE(reminder);
    // The program settings are shared by the tests in this process, so the channel is switched off
    // again for those that follow.
    foundation::program().SmsEnabled = false;
}

// The search window is replaced by a function that leaves its result where the real forms would:
// the current patient and the choice flag. The dialog then copies the patient into its boxes and
// redoes the contact checks, as if the data had been loaded.
TEST(AppointmentDialog, PatientCopiedFromTheSearchWithItsCopyChecks) {
    ui::RecordingUi ui;
    Practice p;
    p.addPatient(42, "MARTIN", "Paul", QDate(1970, 5, 4), "01 23 45 67 89", "06 11 22 33 44",
                 "paul@example.org");
    foundation::program().MailsEnabled = true;
    // The patient forms' stand-ins: the search keeps patient 42.
    int searches = 0;
    mainwindow::WindowRegistry::instance().registerModal(
        mainwindow::windowNames::RecherchePatientAG, [&](QWidget*) {
            ++searches;
            patients::LoadCurrentPatient(42);
            // As the agenda-base identity form leaves it after its save.
            foundation::CurrentPatient().Agenda = patients::PatientKey(42);
            // Tells the dialog that the search ended with a patient to take over. The dialog has
            // to set it back to 0, checked at the end, or the choice would still stand for the
            // next user of the flag.
            foundation::PatientChoice() = foundation::PatientChoiceKeepCurrent;
        });
    p.showDay(kTuesday);
    QStringList copied;
    bool meeting = true, mailShown = false, reminder = false, reasonFocused = false;
    p.newAppointment(at(11), at(11, 20), [&](QWidget* d) {
        EXPECT_TRUE(ctl(d, "Command1")->isEnabled());
        EXPECT_FALSE(ctl(d, "btnView")->isEnabled()) << "no patient form registered";
        forms::click(ctl(d, "Command1"));
        // Beyond the identity and contact boxes, 11 receives the patient number and 12 the agenda
        // key, which is the number padded to eight digits: 42 gives "Agenda00000042".
        for (int i : {0, 1, 2, 3, 4, 11, 12, 13})
            copied << forms::textOf(ctl(d, ("txtBody(" + std::to_string(i) + ")").c_str()));
        meeting = qobject_cast<QCheckBox*>(ctl(d, "chkMeeting"))->isChecked();
        mailShown = !ctl(d, "btnMail")->isHidden();
        reminder = ctl(d, "chkReminder")->isEnabled();
        reasonFocused = hasFocus(ctl(d, "txtLocation(0)"));
    });
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(copied, (QStringList{"MARTIN", "Paul", "04/05/1970", "01 23 45 67 89",
                                   "06 11 22 33 44", "42", "Agenda00000042", "paul@example.org"}));
    EXPECT_FALSE(meeting) << "a patient of the agenda's own base";
    EXPECT_TRUE(mailShown);
    EXPECT_TRUE(reminder);
    EXPECT_TRUE(reasonFocused);
    EXPECT_EQ(foundation::PatientChoice(), 0);
    foundation::program().MailsEnabled = false;
    // The current patient is shared state too, and would otherwise remain loaded for later tests.
    patients::ClearCurrentPatient();
}

// The store is closed after the dialog has opened, so loading succeeds and the failure comes at
// the moment of saving. The print button is used to show that a failed save also stops the ticket.
TEST(AppointmentDialog, AStoreThatRefusesKeepsTheDialogOpenWithEverythingTyped) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    bool stayed = false;
    QString kept;
    p.newAppointment(at(10), at(10, 20), [&](QWidget* d) {
        fillPatient(d);
        p.window().CalendarControl->dataProvider()->close(); // the share went away
        click(d, "cmdOk(1)");
        stayed = p.dialog().isLoaded();
        kept = box(d, 0)->text();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, "DUPONT");
    ASSERT_EQ(ui.messages().size(), 1u);
    // Just the fixed beginning is compared, because the rest is the reason given by the store.
    EXPECT_TRUE(ui.messages()[0].text.startsWith(
        QString::fromUtf8("Le rendez-vous n'a pas pu être enregistré : ")));
    EXPECT_TRUE(p.printers().files().isEmpty()) << "no ticket";
    EXPECT_EQ(counter(), 0);
    // Opening again restores the calendar's store, and the count after it shows that the refused
    // appointment was not written late.
    EXPECT_TRUE(p.window().CalendarControl->dataProvider()->open());
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "0");
}

// Covers three kinds of stored appointment: one in the dialog's own format, one whose label and
// status lie outside the lists, and one whose body is free text.
TEST(AppointmentDialog, AnExistingAppointmentReadsBackIntoTheBoxes) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    auto e = p.addEvent(at(14), 45,
                        QString::fromUtf8("DUPONT§Marie§12/03/1985§01 23 45 67 89§06 12 34 56 78§"
                                          "§§§§Un commentaire§10/03/2026 08:15:00§§§m@x.fr§"
                                          "extra1§extra2§"),
                        9);
    // The arrow divides the location into two boxes, the reason before it and the name after it,
    // both without the surrounding spaces.
    e->Location = "Vaccin => Dr Roux";
    e->BusyStatus = 0;
    e->IsReminder = true;
    e->ReminderMinutesBeforeStart = 60;
    e->customProperties.setValue("xtpMarkupText", "<b>x</b>");
    // The fields above were changed on the object in memory, so they have to be written to the
    // store before the dialog opens on them.
    ASSERT_TRUE(p.window().CalendarControl->dataProvider()->changeEvent(e));
    p.openAppointment(e, [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Rendez-vous : " + e->Subject);
        EXPECT_EQ(textOf(d, "lblModif"),
                  "Rendez-vous pris le " + text::formatDateTime(e->CreationTime) + " modifié le " +
                      text::formatDateTime(e->LastModificationTime));
        EXPECT_EQ(box(d, 0)->text(), "DUPONT");
        EXPECT_EQ(textOf(d, "txtBody(9)"), "Un commentaire");
        // The body holds sixteen fields, from 0 to 15. The last two, "extra1" and "extra2", have
        // no box of their own and must not displace the address in field 13.
        EXPECT_EQ(box(d, 13)->text(), "m@x.fr") << "the first fourteen fields";
        EXPECT_EQ(textOf(d, "txtLocation(0)"), "Vaccin");
        EXPECT_EQ(textOf(d, "txtLocation(1)"), "Dr Roux");
        EXPECT_EQ(textOf(d, "cmbShowTimeAs"), "En salle d'attente");
        // Label 9 is the second type of practitioner 2, whose labels begin at 8, hence the name
        // expected in the next line.
        EXPECT_EQ(combo(d, "cmbLabel")->currentIndex(), 9);
        EXPECT_EQ(textOf(d, "lblPraticien"), "Praticien 2");
        EXPECT_TRUE(qobject_cast<QCheckBox*>(ctl(d, "chkReminder"))->isChecked());
        EXPECT_EQ(textOf(d, "cmbReminder"), "1 heure");
        EXPECT_EQ(textOf(d, "txtMarkupText"), "<b>x</b>");
        EXPECT_EQ(textOf(d, "cmbEndTime"), "14:45:00");
    });
    // Values outside their lists leave no choice, never a crash.
    e->LabelID = 40;
    e->BusyStatus = 3;
    ASSERT_TRUE(p.window().CalendarControl->dataProvider()->changeEvent(e));
    p.openAppointment(e, [&](QWidget* d) {
        EXPECT_EQ(combo(d, "cmbLabel")->currentIndex(), -1);
        EXPECT_EQ(combo(d, "cmbShowTimeAs")->currentIndex(), -1);
        // The practitioner's name still stands although the label is out of range, so it does not
        // depend on a choice being made in the label list.
        EXPECT_EQ(textOf(d, "lblPraticien"), "Praticien 2");
    });
    // A body the dialog never wrote goes whole into the comment.
    auto other = p.addEvent(at(16), 30, "Réunion d'équipe");
    p.openAppointment(other, [&](QWidget* d) {
        // Without a separator the text cannot be split into fields, so it is shown as a comment
        // and the name box stays empty. Nothing of a foreign body is lost or mistaken for a name.
        EXPECT_EQ(textOf(d, "txtBody(9)"), QString::fromUtf8("Réunion d'équipe"));
        EXPECT_EQ(textOf(d, "txtSubject"), QString::fromUtf8("Réunion d'équipe"));
        EXPECT_EQ(box(d, 0)->text(), "");
    });
    EXPECT_EQ(counter(), 0);
}

// The refusal comes while the dialog is loading, so no callback can run inside it. The test calls
// showModal itself and expects it to return without help.
TEST(AppointmentDialog, ASlotHeldElsewhereIsRefusedAndTheDialogClosesByItself) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    // The rule covers the slot, so the practitioner chooser does not appear and the reservation is
    // the sole obstacle.
    p.addRule(3, QTime(8, 0), QTime(19, 0), 1, "Dr Martin", 0, 0x80FF80);
    // Takes the slot in another workstation's name beforehand. The key is the start of the slot
    // alone, in the format the dialog uses for its own reservation.
    foundation::TryReserveSlot("17/03/2026 10:30:00", "POSTE-B - marie");
    {
        ct::ModalScript noneExpected(5000); // fails the test should the dialog stay open
        calendar::Selection s;
        s.begin = at(10, 30);
        s.end = at(10, 50);
        p.window().CalendarControl->activeView()->setSelection(s);
        p.dialog().NewEvent();
        p.dialog().showModal(&p.window());
    }
    EXPECT_FALSE(p.dialog().isLoaded());
    ASSERT_GE(ui.messages().size(), 1u);
    const auto box0 = ui.messages()[0];
    EXPECT_EQ(box0.text,
              QString::fromUtf8("Cette plage horaire est déjà réservée par : POSTE-B - marie  "));
    EXPECT_EQ(box0.title, QString::fromUtf8("Plage horaire réservée"));
    EXPECT_EQ(box0.style, ui::vbExclamation | ui::vbOKOnly);
    EXPECT_EQ(counter(), 0);
    // The closing dialog must release just what it obtained itself. Deleting by slot without
    // regard to the holder would free the other workstation's reservation.
    EXPECT_EQ(reservations(p), "17/03/2026 10:30:00|POSTE-B - marie") << "theirs stays";
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "0");
}

// The properties dialog has five rows for seven properties. Its changes are merged into the
// existing set, so p6 and p7, which it cannot show, must survive the save.
TEST(AppointmentDialog, CustomPropertiesRewriteOnlyTheRowsShown) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    auto e = p.addEvent(at(15), 30, QString::fromUtf8("DUPONT§Marie§12/03/1985§§§§§§§§§§§§"));
    for (int i = 1; i <= 7; ++i)
        e->customProperties.setValue(QStringLiteral("p%1").arg(i), QStringLiteral("v%1").arg(i));
    ASSERT_TRUE(p.window().CalendarControl->dataProvider()->changeEvent(e));
    QStringList shown;
    int counterInProperties = -1;
    p.openAppointment(e, [&](QWidget* d) {
        // A second script is needed because the properties window opens on top of the appointment
        // dialog, inside the callback that is already serving the first one.
        ct::ModalScript script;
        script.then([&](QWidget* props) {
            EXPECT_EQ(props->windowTitle(), "Custom Event Properties");
            counterInProperties = counter();
            for (int i = 0; i < 5; ++i)
                shown << forms::textOf(
                    ctl(props, ("editPropName(" + std::to_string(i) + ")").c_str()));
            // The three edits test different rules: an emptied name removes p1, a changed value
            // keeps its leading spaces, and a changed name is trimmed, so "  p3b " is stored as
            // "p3b".
            qobject_cast<QLineEdit*>(ctl(props, "editPropName(0)"))->clear();
            qobject_cast<QLineEdit*>(ctl(props, "editPropValue(1)"))->setText("  changé");
            qobject_cast<QLineEdit*>(ctl(props, "editPropName(2)"))->setText("  p3b ");
            click(props, "cmdOk");
        });
        // The button lies below the visible part: reached with the keyboard.
        forms::click(ctl(d, "btnCustomProperties"));
        // Accepting the properties does not finish the job by itself: the appointment is confirmed
        // as well before the store is read.
        click(d, "cmdOk(0)");
    });
    EXPECT_EQ(shown, (QStringList{"p1", "p2", "p3", "p4", "p5"}));
    // Both modal windows count while they are nested, the appointment dialog as 1 and the
    // properties as 2.
    EXPECT_EQ(counterInProperties, 2);
    EXPECT_EQ(counter(), 0);
    const QString stored =
        Practice::sqlite(p.eventsPath(), "SELECT CustomPropertiesXMLData FROM Event");
    // The quotes are part of the search text, so a longer name that begins with p1 would not
    // match.
    EXPECT_FALSE(stored.contains("\"p1\""));
    EXPECT_TRUE(stored.contains(QString::fromUtf8(">  changé<")));
    EXPECT_TRUE(stored.contains("\"p3b\""));
    EXPECT_TRUE(stored.contains("\"p6\"") && stored.contains("\"p7\"")) << "beyond the fifth stay";
}

// The calendar reads the store again while the dialog is open (the
// 10-second refresh after another workstation's write, or the rest of a
// new month): the properties given in their dialog are still the ones
// saved, and a cancelled dialog keeps the stored ones.
TEST(AppointmentDialog, CustomPropertiesOutliveARefreshWhileTheDialogIsOpen) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    auto e = p.addEvent(at(15), 30, QString::fromUtf8("DUPONT§Marie§12/03/1985§§§§§§§§§§§§"));
    e->customProperties.setValue("p1", "v1");
    ASSERT_TRUE(p.window().CalendarControl->dataProvider()->changeEvent(e));
    int version = 0;
    // Writes through a separate connection, so SQLite sees a change made by someone else, then
    // makes the calendar read again. The lambda returns nothing, which ASSERT_EQ requires of the
    // function it stands in.
    auto anotherWorkstationWritesAndTheCalendarRefreshes = [&] {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(p.eventsPath()).constData(), &other), SQLITE_OK);
        // Setting user_version changes the database file without touching a table. The number goes
        // up at each call, so the second write is a real change too.
        const QByteArray write =
            QByteArray("PRAGMA user_version = ") + QByteArray::number(++version);
        EXPECT_EQ(sqlite3_exec(other, write.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The other connection is closed before the calendar reads, so it holds no lock on the
        // file.
        sqlite3_close(other);
        p.window().CalendarControl->populate();
    };
    p.openAppointment(e, [&](QWidget* d) {
        ct::ModalScript script;
        script.then([&](QWidget* props) {
            qobject_cast<QLineEdit*>(ctl(props, "editPropValue(0)"))->setText("v2");
            click(props, "cmdOk");
        });
        forms::click(ctl(d, "btnCustomProperties"));
        // The order is the point of the test: the properties are already accepted but the
        // appointment is not yet saved, so "v2" exists just in the open dialog when the calendar
        // reads the old "v1" again.
        anotherWorkstationWritesAndTheCalendarRefreshes();
        click(d, "cmdOk(0)");
    });
    EXPECT_TRUE(Practice::sqlite(p.eventsPath(), "SELECT CustomPropertiesXMLData FROM Event")
                    .contains(">v2<"));

    // Cancelled properties, then saved: the stored ones stay.
    p.openAppointment(e, [&](QWidget* d) {
        ct::ModalScript script;
        script.then([&](QWidget* props) {
            // Typed and then abandoned. The appointment itself is still saved afterwards, so that
            // save has to write "v2" back and neither take "v3" nor drop the property.
            qobject_cast<QLineEdit*>(ctl(props, "editPropValue(0)"))->setText("v3");
            click(props, "cmdCancel");
        });
        forms::click(ctl(d, "btnCustomProperties"));
        anotherWorkstationWritesAndTheCalendarRefreshes();
        click(d, "cmdOk(0)");
    });
    const QString stored =
        Practice::sqlite(p.eventsPath(), "SELECT CustomPropertiesXMLData FROM Event");
    EXPECT_TRUE(stored.contains(">v2<")) << qPrintable(stored);
    EXPECT_FALSE(stored.contains(">v3<"));
}
