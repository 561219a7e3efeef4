// Recurrence round trips through the editor: set, OK, confirm the
// appointment; a second process reads Events.mdb and finds the expected
// occurrence dates; reopening the series shows the same controls, and OK
// without a change gives the same dates. "Annuler" leaves a plain
// appointment plain; the exceptions question's Cancel and OK.
#include "ModalScript.h"
#include "Practice.h"
#include "QtPrinters.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

// A Tuesday, the start of the series in these tests. The expected dates are worked out from it and
// the day number 3 in addRule matches it, so they have to change together.
const QDate kTuesday(2026, 3, 17);

QWidget* ctl(QWidget* w, const char* name) {
    return ct::findChildNamed(w, QString::fromLatin1(name));
}
// Sets a radio button or check box by name; a control that is not a button is left as it was, and
// the mistake then shows up in the later expectations.
void check(QWidget* w, const char* name) {
    if (auto* b = qobject_cast<QAbstractButton*>(ctl(w, name)))
        b->setChecked(true);
}
// Goes through the forms layer, so the same call serves plain text boxes, the editable time and
// duration lists and the date boxes.
void setText(QWidget* w, const char* name, const QString& text) {
    forms::setTextOf(ctl(w, name), text);
}
// The index counts from 0, so day 31 is index 30 and March is index 2. The name must be that of a
// combo box, since the cast is used without a check.
void pick(QWidget* w, const char* name, int index) { // -1: no choice
    qobject_cast<QComboBox*>(ctl(w, name))->setCurrentIndex(index);
}
// Also false when the control is not a button.
bool isChecked(QWidget* w, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(ctl(w, name));
    return b && b->isChecked();
}
int picked(QWidget* w, const char* name) {
    return qobject_cast<QComboBox*>(ctl(w, name))->currentIndex();
}

// The appointments of the store between two dates, read by another
// process: "yyyy-MM-dd HH:mm state" lines.
QStringList storedOccurrences(Practice& p, const QDate& from, const QDate& to) {
    // Another process sees what reached the file and nothing of what this process still holds in
    // memory, which is what makes this a check of the storage.
    QProcess peer;
    peer.start(ct::binFolder() + "/appointments_peer",
               {"occurrences",
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + p.eventsPath() + "';",
                from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    // The peer prints its whole list and ends by itself, so there is no "close" to send as with
    // its other modes.
    EXPECT_TRUE(peer.waitForFinished(30000));
    // The peer ends with 1 when the store cannot be opened or read. Checking the code tells a
    // failed read from a period that really has no appointment.
    EXPECT_EQ(peer.exitCode(), 0);
    // The output ends with a line break; skipping empty parts avoids a blank last entry that would
    // spoil the comparison.
    return QString::fromUtf8(peer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Builds lines in the form the peer prints: "2026-03-17" with the defaults becomes "2026-03-17
// 09:00 2". State 2 is that of an occurrence expanded from its series, as opposed to 3 for an
// exception and 0 for a plain appointment.
QStringList dates(std::initializer_list<const char*> days, const char* time = "09:00",
                  int state = 2) {
    QStringList out;
    for (const char* d : days)
        out << QStringLiteral("%1 %2 %3").arg(d, time).arg(state);
    return out;
}

// One pattern of the round trip. The functions set and check run in two separate openings of the
// editor with a save in between, so check sees what was rebuilt from the stored pattern and not
// what set left in the controls.
struct Case {
    const char* name;
    std::function<void(QWidget*)> set;   // the editor's controls
    std::function<void(QWidget*)> check; // the same controls read back
    QStringList expected;
    QDate readUntil = QDate(2029, 12, 31); // the second process reads up to this day
};

// Marie DUPONT on kTuesday from 09:00 to 09:30, repeated `count` times
// (RecurrenceDaily, RecurrenceWeekly...); not stored yet.
calendar::CalendarEventPtr tuesdaySeries(calendar::CalendarDataProvider& provider, int type,
                                         int count) {
    // The event comes from the provider that is to store it, but it is in the store only after the
    // caller's addEvent.
    auto master = provider.createEvent();
    master->Subject = "DUPONT";
    // The same "§" separated fields that the appointment dialog shows in its txtBody boxes: name,
    // first name and birth date come first, the others are empty.
    master->Body = QString::fromUtf8("DUPONT§Marie§12/03/1985§§§§§§§§§§§§");
    master->StartDateTime = QDateTime(kTuesday, QTime(9, 0));
    master->EndDateTime = QDateTime(kTuesday, QTime(9, 30));
    auto pattern = master->createRecurrence();
    pattern->Options.type = type;
    pattern->Options.interval = 1;
    pattern->PatternEndMethod = calendar::PatternEndAfterCount;
    pattern->PatternEndAfterOccurrences = count;
    // Hands the pattern back to the master once it is filled in, so type, interval and end must be
    // set before this call.
    master->updateRecurrence(pattern);
    return master;
}

// A daily series of 5 from kTuesday with one occurrence changed through the
// appointment dialog (an exception, with its row in the patient base's
// history). Returns its master; *exceptionId is the exception's id.
calendar::CalendarEventPtr seriesWithAnException(Practice& p, QString* exceptionId) {
    // The order matters: the rule and the day shown come first, then the series is stored, and the
    // view is read again so that its occurrences exist as events that can be edited.
    p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    p.showDay(kTuesday);
    calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
    auto master = tuesdaySeries(provider, calendar::RecurrenceDaily, 5);
    EXPECT_TRUE(provider.addEvent(master));
    // addEvent stores the master; the occurrences looked for below come from reading the shown
    // period again.
    p.window().CalendarControl->populate();
    calendar::CalendarEventPtr occurrence;
    // Picks by state, because the provider can also hold events that are not occurrences. If
    // several match, the last one is kept.
    for (const auto& e : provider.events())
        if (e->RecurrenceState == calendar::RecurrenceOccurrence)
            occurrence = e;
    // EXPECT with a return instead of ASSERT, which cannot be used in a function that returns a
    // value. *exceptionId then stays empty, and the callers stop on that.
    EXPECT_TRUE(occurrence);
    if (!occurrence)
        return master;
    {
        // Two dialogs follow one another: a chooser first, then the appointment dialog. OK on the
        // chooser as it opens leads to the single occurrence, as the row with state 3 read below
        // confirms. The script has to exist before EditAppointment, which does not return until
        // both are closed.
        ct::ModalScript script;
        script.then([](QWidget* chooser) { forms::click(ctl(chooser, "btnOK")); })
            .then([](QWidget* d) {
                // A changed text is what makes this occurrence differ from its series and get a
                // row of its own.
                forms::setTextOf(ctl(d, "txtBody(9)"), "Changé");
                forms::click(ctl(d, "cmdOk(0)"));
            });
        p.window().EditAppointment(occurrence);
    }
    *exceptionId =
        Practice::sqlite(p.eventsPath(), "SELECT EventID FROM Event WHERE RecurrenceState = 3");
    // The callers rely on this id: with an empty one their later checks on the exception would
    // prove nothing.
    EXPECT_FALSE(exceptionId->isEmpty());
    // The starting point for the tests that remove exceptions: the history really lists this one,
    // so its absence later means that it was taken out.
    EXPECT_EQ(Practice::sqlite(p.patientsPath(),
                               "SELECT count(*) FROM Events WHERE ID = " + *exceptionId),
              "1");
    return master;
}

// The ids of the rows of the patient base's history, one a line.
std::string historyRows(Practice& p) {
    // Ordered by id so that the result can be compared as text. With one row it is just the
    // number, which is what std::to_string gives for the master's id.
    return Practice::sqlite(p.patientsPath(), "SELECT ID FROM Events ORDER BY ID").toStdString();
}

} // namespace

// Each case gets a practice of its own, so a series left by one pattern cannot add dates to the
// next.
TEST(RecurrenceRoundTrip, EachTypeAndEndMethod) {
    const Case cases[] = {
        {"daily every 2 days, after 4",
         [](QWidget* e) {
             // Every 2 days from the 17th, four times: 17, 19, 21 and 23 March. The weekend of the
             // 21st counts like other days, unlike in the next case.
             check(e, "optRecDaily");
             check(e, "optDailyEveryNdays");
             setText(e, "txtDailyEveryNdays", "2");
             check(e, "optPatternEndAfter");
             setText(e, "txtPatternEndAfter", "4");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optRecDaily"));
             EXPECT_TRUE(isChecked(e, "optDailyEveryNdays"));
             EXPECT_EQ(forms::textOf(ctl(e, "txtDailyEveryNdays")), "2");
             EXPECT_TRUE(isChecked(e, "optPatternEndAfter"));
             EXPECT_EQ(forms::textOf(ctl(e, "txtPatternEndAfter")), "4");
         },
         dates({"2026-03-17", "2026-03-19", "2026-03-21", "2026-03-23"})},
        {"every work day, until a date",
         [](QWidget* e) {
             // From Tuesday 17 to Tuesday 24 March the work days are 17 to 20, then 23 and 24;
             // Saturday 21 and Sunday 22 are skipped. The end date itself is included.
             check(e, "optRecDaily");
             check(e, "optDailyEveryWorkDay");
             check(e, "optPatternEndByDate");
             setText(e, "ddPatternEndDate", "24/03/2026");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optDailyEveryWorkDay"));
             // The interval box reads 1 although this choice does not use it.
             EXPECT_EQ(forms::textOf(ctl(e, "txtDailyEveryNdays")), "1");
             EXPECT_TRUE(isChecked(e, "optPatternEndByDate"));
             EXPECT_EQ(forms::textOf(ctl(e, "ddPatternEndDate")), "24/03/2026");
         },
         dates(
             {"2026-03-17", "2026-03-18", "2026-03-19", "2026-03-20", "2026-03-23", "2026-03-24"})},
        {"weekly on Monday and Wednesday (mask 10), after 5",
         [](QWidget* e) {
             // Sunday is 1, Monday 2, Tuesday 4 and Wednesday 8, so Monday and Wednesday make 10.
             // The start, Tuesday the 17th, is not in the mask, so the first of the five
             // occurrences is Wednesday the 18th and the last is 1 April.
             check(e, "optRecWeekly");
             setText(e, "txtWeeklyNWeeks", "1");
             qobject_cast<QCheckBox*>(ctl(e, "chkWeeklyMonday"))->setChecked(true);
             // The start falls on a Tuesday. Were this box left ticked, the mask would be 14 and
             // the 17th would be the first occurrence. The control's name is really spelled this
             // way, so the lookup must be too.
             qobject_cast<QCheckBox*>(ctl(e, "chkWeeklyTusday"))->setChecked(false);
             qobject_cast<QCheckBox*>(ctl(e, "chkWeeklyWednesday"))->setChecked(true);
             check(e, "optPatternEndAfter");
             setText(e, "txtPatternEndAfter", "5");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optRecWeekly"));
             // The page that belongs to the type must come up with it; the boxes could hold the
             // right values on a hidden page.
             EXPECT_TRUE(ctl(e, "pageWeekly")->isVisible());
             EXPECT_TRUE(isChecked(e, "chkWeeklyMonday"));
             EXPECT_TRUE(isChecked(e, "chkWeeklyWednesday"));
             EXPECT_FALSE(isChecked(e, "chkWeeklyTusday"));
             EXPECT_FALSE(isChecked(e, "chkWeeklySunday"));
         },
         dates({"2026-03-18", "2026-03-23", "2026-03-25", "2026-03-30", "2026-04-01"})},
        {"monthly on the 31st, after 4",
         [](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyDay");
             // Index 30 is the 31st. April and June have no such day and give their last one, the
             // 30th; they are neither skipped nor moved into the next month.
             pick(e, "cmbMonthlyDayOfMonth", 30);
             setText(e, "txtMonthlyEveryMonth", "1");
             check(e, "optPatternEndAfter");
             setText(e, "txtPatternEndAfter", "4");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optMonthlyDay"));
             EXPECT_EQ(picked(e, "cmbMonthlyDayOfMonth"), 30);
         },
         dates({"2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30"})},
        {"the last Friday every 2 months, no end",
         [](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyThe");
             // Index 4 is the last one of the month, after the first to the fourth. Index 8 of the
             // list of day kinds is Friday.
             pick(e, "cmbMonthlyDay", 4);
             pick(e, "cmbMonthlyDayOfWeek", 8);
             setText(e, "txtMonthlyOfEveryTheMonths", "2");
             // A series without an end is cut by the reading period alone. Up to 31 December 2026
             // it gives five dates, and the next would fall in January 2027.
             check(e, "optPatternNoEnd");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optMonthlyThe"));
             EXPECT_EQ(picked(e, "cmbMonthlyDay"), 4);
             EXPECT_EQ(picked(e, "cmbMonthlyDayOfWeek"), 8);
             EXPECT_EQ(forms::textOf(ctl(e, "txtMonthlyOfEveryTheMonths")), "2");
             EXPECT_TRUE(isChecked(e, "optPatternNoEnd"));
         },
         dates({"2026-03-27", "2026-05-29", "2026-07-31", "2026-09-25", "2026-11-27"}),
         QDate(2026, 12, 31)},
        {"the first weekend day of each month (mask 65), after 3",
         [](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyThe");
             pick(e, "cmbMonthlyDay", 0);
             // Index 2 is the weekend day: Sunday 1 plus Saturday 64 make the mask 65. The first
             // one in March 2026 is Sunday the 1st, before the series starts, so counting begins
             // with Saturday 4 April.
             pick(e, "cmbMonthlyDayOfWeek", 2);
             setText(e, "txtMonthlyOfEveryTheMonths", "1");
             check(e, "optPatternEndAfter");
             setText(e, "txtPatternEndAfter", "3");
         },
         [](QWidget* e) {
             EXPECT_EQ(picked(e, "cmbMonthlyDayOfWeek"), 2);
             EXPECT_EQ(forms::textOf(ctl(e, "txtMonthlyOfEveryTheMonths")), "1");
         },
         dates({"2026-04-04", "2026-05-02", "2026-06-06"})},
        {"yearly on 17 March, until a date",
         [](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyDay");
             // Both lists count from 0: index 16 is the 17th and index 2 is March. With the end on
             // 31 December 2029 the years 2026 to 2029 give four occurrences.
             pick(e, "cmbYearlyDate", 16);
             pick(e, "cmbYearlyEveryDate", 2);
             check(e, "optPatternEndByDate");
             setText(e, "ddPatternEndDate", "31/12/2029");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optYearlyDay"));
             EXPECT_EQ(picked(e, "cmbYearlyDate"), 16);
             EXPECT_EQ(picked(e, "cmbYearlyEveryDate"), 2);
         },
         dates({"2026-03-17", "2027-03-17", "2028-03-17", "2029-03-17"})},
        {"the first Monday of June, after 2",
         [](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyThe");
             // First, Monday and June, as indexes 0, 4 and 5. 1 June 2026 is itself a Monday; in
             // 2027 June starts on a Tuesday, so its first Monday is the 7th.
             pick(e, "cmdYearlyThePartOfWeek", 0);
             pick(e, "cmbYearlyTheDay", 4);
             pick(e, "cmbYearlyTheMonth", 5);
             check(e, "optPatternEndAfter");
             setText(e, "txtPatternEndAfter", "2");
         },
         [](QWidget* e) {
             EXPECT_TRUE(isChecked(e, "optYearlyThe"));
             EXPECT_EQ(picked(e, "cmbYearlyTheDay"), 4);
             EXPECT_EQ(picked(e, "cmbYearlyTheMonth"), 5);
         },
         dates({"2026-06-01", "2027-06-07"})},
    };
    // Earlier than the start of the series, so an occurrence wrongly made before 17 March would be
    // read and fail the comparison.
    const QDate from(2026, 3, 1);
    for (const Case& c : cases) {
        const QDate to = c.readUntil;
        SCOPED_TRACE(c.name);
        // New for each case: the check for no message at the end of the loop then speaks of this
        // pattern alone.
        ui::RecordingUi ui;
        Practice p;
        p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
        p.showDay(kTuesday);
        // Set through the editor, OK, confirm the appointment.
        p.newAppointment(QDateTime(kTuesday, QTime(9, 0)), QDateTime(kTuesday, QTime(9, 30)),
                         [&](QWidget* d) {
                             // Name, first name and birth date, so that the appointment can be
                             // confirmed without a question or a warning, as the last check of the
                             // loop requires.
                             forms::setTextOf(ctl(d, "txtBody(0)"), "DUPONT");
                             forms::setTextOf(ctl(d, "txtBody(1)"), "Marie");
                             forms::setTextOf(ctl(d, "txtBody(2)"), "12/03/1985");
                             // Declared before the click that opens the editor: the click returns
                             // when the editor has closed, so the script must already be waiting.
                             ct::ModalScript editor;
                             editor.then([&](QWidget* e) {
                                 EXPECT_EQ(e->windowTitle(), "Configurer la Recurrence");
                                 // The editor takes its times from the appointment: 09:00 to 09:30
                                 // shows as a duration of 30 minutes.
                                 EXPECT_EQ(forms::textOf(ctl(e, "cmbEventStartTime")), "09:00");
                                 EXPECT_EQ(forms::textOf(ctl(e, "cmbEventDuration")), "30 minutes");
                                 EXPECT_EQ(forms::textOf(ctl(e, "txtEventEndTime")), "09:30");
                                 // There is no recurrence to remove yet. After the series has been
                                 // stored, the second opening expects the same button enabled.
                                 EXPECT_FALSE(ctl(e, "btnRemoveRecurrence")->isEnabled());
                                 c.set(e);
                                 forms::click(ctl(e, "btnOK"));
                             });
                             forms::click(ctl(d, "btnRecurrence"));
                             EXPECT_TRUE(ctl(d, "cmbStartDate")->isHidden())
                                 << "a series keeps its times in its pattern";
                             // OK in the editor sets the recurrence on the open appointment; it is
                             // this second OK that confirms the appointment with it.
                             forms::click(ctl(d, "cmdOk(0)"));
                         });
        EXPECT_EQ(storedOccurrences(p, from, to), c.expected);

        // Reopen the series: the same controls; OK unchanged, the same dates.
        calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
        // Loads the whole period, because the view shows the days around 17 March at most and a
        // series such as the one in June has no occurrence there.
        provider.populate(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
        calendar::CalendarEventPtr master;
        // The master is reached through the pattern of one of its occurrences. Which occurrence is
        // found does not matter, as the practice holds a single series.
        for (const auto& e : provider.events())
            if (e->recurrencePattern())
                master = e->recurrencePattern()->masterEvent();
        ASSERT_TRUE(master);
        p.openAppointment(master, [&](QWidget* d) {
            ct::ModalScript editor;
            editor.then([&](QWidget* e) {
                // Compared before OK is pressed, so these are the values the editor built from the
                // stored pattern.
                c.check(e);
                EXPECT_TRUE(ctl(e, "btnRemoveRecurrence")->isEnabled());
                forms::click(ctl(e, "btnOK"));
            });
            forms::click(ctl(d, "btnRecurrence"));
            forms::click(ctl(d, "cmdOk(0)"));
        });
        // The same list again: saving an untouched pattern must neither shift the dates nor add a
        // second series.
        EXPECT_EQ(storedOccurrences(p, from, to), c.expected);
        // Covers both passes. Pressing OK on a series without exceptions must not ask whether to
        // lose them.
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST(RecurrenceEditor, AnnulerLeavesAPlainAppointmentPlainAndItStillSaves) {
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    p.showDay(kTuesday);
    p.newAppointment(QDateTime(kTuesday, QTime(10, 0)), QDateTime(kTuesday, QTime(10, 45)),
                     [&](QWidget* d) {
                         forms::setTextOf(ctl(d, "txtBody(0)"), "DUPONT");
                         forms::setTextOf(ctl(d, "txtBody(1)"), "Marie");
                         forms::setTextOf(ctl(d, "txtBody(2)"), "12/03/1985");
                         ct::ModalScript editor;
                         editor.then([&](QWidget* e) {
                             // From 10:00 to 10:45, so the duration shown comes from the
                             // appointment and is not a fixed 30 minutes.
                             EXPECT_EQ(forms::textOf(ctl(e, "cmbEventDuration")), "45 minutes");
                             forms::click(ctl(e, "btnCancel"));
                         });
                         forms::click(ctl(d, "btnRecurrence"));
                         // The start controls are hidden for a series; seeing them here shows that
                         // cancelling has left none behind in the dialog.
                         EXPECT_FALSE(ctl(d, "cmbStartDate")->isHidden());
                         forms::click(ctl(d, "cmdOk(0)"));
                     });
    // State 0 and pattern 0 in the one row of the table: a plain appointment with no link to a
    // pattern. A second row would add a line to the result and fail too.
    EXPECT_EQ(Practice::sqlite(p.eventsPath(),
                               "SELECT RecurrenceState || ' ' || RecurrencePatternID FROM Event"),
              "0 0");
    // Opening the editor must not leave a pattern in the store that belongs to no appointment.
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM RecurrencePattern"), "0");
}

// OK refuses, with a message, the focus on the box at fault and a beep,
// texts that do not read and patterns that can make no occurrence; the
// editor stays open and the appointment stays as it was.
TEST(RecurrenceEditor, OkRefusesUnreadableTextsAndPatternsWithoutOccurrence) {
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    p.showDay(kTuesday);
    // One message for each box that can hold unreadable text, in the order of the first four
    // cases, which refer to them by index.
    const QString unreadable[] = {
        QString::fromUtf8("L'heure de début doit s'écrire hh:mm."),
        QString::fromUtf8("La durée doit commencer par un nombre de minutes."),
        QString::fromUtf8("La date de début n'est pas une date."),
        QString::fromUtf8("La date de fin n'est pas une date."),
    };
    const QString interval = QString::fromUtf8("L'intervalle doit être d'au moins 1.");
    const QString noChoice = QString::fromUtf8("Choisissez une valeur dans la liste.");
    // The cases that call this capture by reference, which is fine because it lives as long as the
    // list of cases.
    auto unpick = [](QWidget* e, const char* name) { pick(e, name, -1); };
    struct Case {
        const char* name;
        std::function<void(QWidget*)> set;
        const char* focus;
        QString message;
    };
    const Case cases[] = {
        {"start time not hh:mm", [](QWidget* e) { setText(e, "cmbEventStartTime", "9h30"); },
         "cmbEventStartTime", unreadable[0]},
        {"duration without a number",
         [](QWidget* e) { setText(e, "cmbEventDuration", "une heure"); }, "cmbEventDuration",
         unreadable[1]},
        {"start date not a date", [](QWidget* e) { setText(e, "ddPatternStartDate", "demain"); },
         "ddPatternStartDate", unreadable[2]},
        {"end date not a date",
         [](QWidget* e) {
             // The form is right but February has no 31st: the text must be a real date, not just
             // look like one.
             check(e, "optPatternEndByDate");
             setText(e, "ddPatternEndDate", "31/02/2026");
         },
         "ddPatternEndDate", unreadable[3]},
        {"weekly without a day",
         [](QWidget* e) {
             check(e, "optRecWeekly");
             // Clears all seven days whichever of them the editor ticked when it opened. The focus
             // is then expected on the first box, Monday, as no single box is at fault.
             for (const char* day :
                  {"chkWeeklyMonday", "chkWeeklyTusday", "chkWeeklyWednesday", "chkWeeklyThursday",
                   "chkWeeklyFriday", "chkWeeklySaturday", "chkWeeklySunday"})
                 qobject_cast<QCheckBox*>(ctl(e, day))->setChecked(false);
         },
         "chkWeeklyMonday", QString::fromUtf8("Cochez au moins un jour de la semaine.")},
        {"every 0 days",
         [](QWidget* e) {
             check(e, "optRecDaily");
             check(e, "optDailyEveryNdays");
             // Zero, a negative number and a word all get the same message, since none of them
             // reads as a number of at least 1. The cases that follow try this on the interval box
             // of the other types.
             setText(e, "txtDailyEveryNdays", "0");
         },
         "txtDailyEveryNdays", interval},
        {"every few days",
         [](QWidget* e) {
             check(e, "optRecDaily");
             check(e, "optDailyEveryNdays");
             setText(e, "txtDailyEveryNdays", "quelques");
         },
         "txtDailyEveryNdays", interval},
        {"every -1 weeks",
         [](QWidget* e) {
             // The weekly page keeps the days it opened with, so the interval is the one thing
             // wrong here.
             check(e, "optRecWeekly");
             setText(e, "txtWeeklyNWeeks", "-1");
         },
         "txtWeeklyNWeeks", interval},
        {"monthly on a day every 0 months",
         [](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyDay");
             setText(e, "txtMonthlyEveryMonth", "0");
         },
         "txtMonthlyEveryMonth", interval},
        {"monthly on the n-th every x months",
         [](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyThe");
             setText(e, "txtMonthlyOfEveryTheMonths", "x");
         },
         "txtMonthlyOfEveryTheMonths", interval},
        {"monthly without a day of the month",
         [&](QWidget* e) {
             // From here on, the lists are emptied one at a time while the rest of the page stays
             // valid. The focus then shows that the editor names the very list that lacks a
             // choice.
             check(e, "optRecMonthly");
             check(e, "optMonthlyDay");
             unpick(e, "cmbMonthlyDayOfMonth");
         },
         "cmbMonthlyDayOfMonth", noChoice},
        {"monthly on the n-th without an ordinal",
         [&](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyThe");
             unpick(e, "cmbMonthlyDay");
         },
         "cmbMonthlyDay", noChoice},
        {"monthly on the n-th without a day kind",
         [&](QWidget* e) {
             check(e, "optRecMonthly");
             check(e, "optMonthlyThe");
             unpick(e, "cmbMonthlyDayOfWeek");
         },
         "cmbMonthlyDayOfWeek", noChoice},
        {"yearly on a date without a day",
         [&](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyDay");
             unpick(e, "cmbYearlyDate");
         },
         "cmbYearlyDate", noChoice},
        {"yearly on a date without a month",
         [&](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyDay");
             unpick(e, "cmbYearlyEveryDate");
         },
         "cmbYearlyEveryDate", noChoice},
        {"yearly on the n-th without an ordinal",
         [&](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyThe");
             unpick(e, "cmdYearlyThePartOfWeek");
         },
         "cmdYearlyThePartOfWeek", noChoice},
        {"yearly on the n-th without a day kind",
         [&](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyThe");
             unpick(e, "cmbYearlyTheDay");
         },
         "cmbYearlyTheDay", noChoice},
        {"yearly on the n-th without a month",
         [&](QWidget* e) {
             check(e, "optRecYearly");
             check(e, "optYearlyThe");
             unpick(e, "cmbYearlyTheMonth");
         },
         "cmbYearlyTheMonth", noChoice},
        {"ending after 0 occurrences",
         [](QWidget* e) {
             check(e, "optPatternEndAfter");
             setText(e, "txtPatternEndAfter", "0");
         },
         "txtPatternEndAfter",
         QString::fromUtf8("Le nombre d'occurrences doit être d'au moins 1.")},
        {"ending before the start",
         [](QWidget* e) {
             check(e, "optPatternEndByDate");
             // The day before the start on 17 March, so the period itself is the wrong way round.
             setText(e, "ddPatternEndDate", "16/03/2026");
         },
         "ddPatternEndDate",
         QString::fromUtf8("La date de fin ne peut pas précéder la date de début.")},
        {"every Monday from a Tuesday to the Sunday after",
         [](QWidget* e) {
             // The period is valid, 17 to 22 March, but its first Monday would be the 23rd. The
             // editor has to work out that no occurrence fits, which gives a message different
             // from the one for an end before the start.
             check(e, "optRecWeekly");
             qobject_cast<QCheckBox*>(ctl(e, "chkWeeklyMonday"))->setChecked(true);
             // With Tuesday ticked, the 17th itself would be an occurrence and the pattern would
             // be accepted.
             qobject_cast<QCheckBox*>(ctl(e, "chkWeeklyTusday"))->setChecked(false);
             check(e, "optPatternEndByDate");
             setText(e, "ddPatternEndDate", "22/03/2026");
         },
         "ddPatternEndDate",
         QString::fromUtf8("Cette récurrence ne donne aucun rendez-vous avant sa date de fin.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder and the practice are shared by all the cases, so the messages and beeps of
        // the case before have to go first.
        ui.clear();
        // Both start as false, so an editor that did not open, or a script that did not run, fails
        // the case.
        bool stayed = false, focused = false;
        int beeps = 0;
        p.newAppointment(
            QDateTime(kTuesday, QTime(10, 0)), QDateTime(kTuesday, QTime(10, 30)), [&](QWidget* d) {
                ct::ModalScript editor;
                editor.then([&](QWidget* e) {
                    c.set(e);
                    forms::click(ctl(e, "btnOK"));
                    // Counted, like the visibility and the focus, between OK and "Annuler": once
                    // the editor is closed these can no longer be observed.
                    beeps = ui.count(ui::RecordingUi::Kind::Beep);
                    stayed = e->isVisible();
                    QWidget* f = QApplication::focusWidget();
                    QWidget* target = ctl(e, c.focus);
                    // The focus may sit on an inner widget of the control, such as the edit field
                    // of a combo box, so a descendant counts as well.
                    focused = f && (f == target || target->isAncestorOf(f));
                    // Closes the editor, which OK left open; without it the click on btnRecurrence
                    // would not return.
                    forms::click(ctl(e, "btnCancel"));
                });
                forms::click(ctl(d, "btnRecurrence"));
                EXPECT_FALSE(ctl(d, "cmbStartDate")->isHidden()) << "the appointment stays plain";
            });
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_EQ(beeps, 1);
        const auto messages = ui.messages();
        EXPECT_EQ(messages.size(), 1u) << (messages.empty() ? "" : qPrintable(messages[0].text));
        // What follows reads the first message. Going on to the next case still reports the
        // remaining patterns, where an ASSERT would end the test.
        if (messages.size() != 1)
            continue;
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].style, ui::vbExclamation);
    }
    // After all the refusals together, no pattern has been stored.
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM RecurrencePattern"), "0");
}

TEST(RecurrenceEditor, ExceptionsQuestionCancelKeepsTheEditorOkRemovesThem) {
    ui::RecordingUi ui;
    Practice p;
    QString exceptionId;
    // Checked by the next line: the helper cannot stop the test itself, so an empty id is the sign
    // that it failed.
    const calendar::CalendarEventPtr master = seriesWithAnException(p, &exceptionId);
    ASSERT_FALSE(exceptionId.isEmpty());

    QStringList questions;
    bool openAfterCancel = false;
    p.openAppointment(master, [&](QWidget* d) {
        ct::ModalScript editor;
        editor.then([&](QWidget* e) {
            // The answer has to be in place before the click, because the question is answered as
            // soon as it is asked.
            ui.answerMessages({ui::vbCancel});
            forms::click(ctl(e, "btnOK"));
            // Read before the second OK, which closes the editor.
            openAfterCancel = e->isVisible();
            ui.answerMessages({ui::vbOK});
            forms::click(ctl(e, "btnOK"));
        });
        forms::click(ctl(d, "btnRecurrence"));
        // Agreeing in the editor does not finish the change; the appointment is confirmed here,
        // and the store is looked at after that.
        forms::click(ctl(d, "cmdOk(0)"));
    });
    for (const auto& m : ui.messages())
        questions << m.text;
    // The same question twice, once for each OK: answering Cancel must not count as having been
    // asked.
    EXPECT_EQ(questions, QStringList(2, QString::fromUtf8("Toutes les exceptions associées à cette "
                                                          "récurrence seront perdues. Êtes vous "
                                                          "d'accord ? ")));
    EXPECT_EQ(ui.messages()[0].style, ui::vbOKCancel);
    EXPECT_EQ(ui.messages()[0].title, "Cadrelle");
    EXPECT_TRUE(openAfterCancel);
    // Before the dialog was opened there was one such row, the one seriesWithAnException made.
    EXPECT_EQ(
        Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event WHERE RecurrenceState = 3"),
        "0");
    // The history lists the series, not the exception that went.
    EXPECT_EQ(historyRows(p), std::to_string(master->EventID));
}

// "Annuler la récurrence" makes the series a plain appointment: its
// exception goes from the store and from the patient base's history.
TEST(RecurrenceEditor, RemovingTheRecurrenceTakesTheExceptionsHistoryRow) {
    ui::RecordingUi ui;
    Practice p;
    QString exceptionId;
    const calendar::CalendarEventPtr master = seriesWithAnException(p, &exceptionId);
    ASSERT_FALSE(exceptionId.isEmpty());
    p.openAppointment(master, [&](QWidget* d) {
        ct::ModalScript editor;
        // This one click ends the editor too, so the script needs no OK after it.
        editor.then([&](QWidget* e) { forms::click(ctl(e, "btnRemoveRecurrence")); });
        forms::click(ctl(d, "btnRecurrence"));
        forms::click(ctl(d, "cmdOk(0)"));
    });
    // Unlike OK in the editor with a new recurrence, removing it asks nothing about the
    // exceptions.
    EXPECT_TRUE(ui.messages().empty());
    // One row with the master's own id and state 0: the series row itself became plain. It was not
    // replaced by a new appointment, and the exception's row is gone.
    EXPECT_EQ(
        Practice::sqlite(p.eventsPath(), "SELECT EventID || ' ' || RecurrenceState FROM Event"),
        QString::number(master->EventID) + " 0");
    EXPECT_EQ(historyRows(p), std::to_string(master->EventID));
}

// The calendar reads a series with the exceptions of the days it shows: the
// editor's question still counts an exception weeks away, and a series
// saved without a new recurrence keeps it.
TEST(RecurrenceEditor, ExceptionsOutsideTheDaysShownAreAskedAboutAndKept) {
    // The same series is saved twice over in separate practices: first without opening the editor,
    // then with OK in the editor, which counts as a new recurrence.
    for (const bool newRecurrence : {false, true}) {
        ui::RecordingUi ui;
        Practice p;
        p.showDay(kTuesday);
        calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
        auto master = tuesdaySeries(provider, calendar::RecurrenceWeekly, 10);
        ASSERT_TRUE(provider.addEvent(master));
        // Six weeks later, one occurrence an hour later.
        const QDate later = kTuesday.addDays(42);
        // Occurrences are made for the period being read, so that single day is loaded to get hold
        // of the one to move.
        ASSERT_TRUE(provider.populate(QDateTime(later, QTime(0, 0)),
                                      QDateTime(later.addDays(1), QTime(0, 0))));
        calendar::CalendarEventPtr occurrence;
        for (const auto& e : provider.events())
            if (e->RecurrenceState == calendar::RecurrenceOccurrence)
                occurrence = e;
        ASSERT_TRUE(occurrence);
        occurrence->StartDateTime = QDateTime(later, QTime(10, 0));
        occurrence->EndDateTime = QDateTime(later, QTime(10, 30));
        ASSERT_TRUE(provider.changeEvent(occurrence)) << provider.lastError().toStdString();
        // Back to March: the exception in April now lies outside the days the provider has read.
        p.showDay(kTuesday);
        // The precondition of the test. If the pattern already held all its exceptions, the
        // question would prove nothing about those that are not loaded.
        ASSERT_FALSE(master->recurrencePattern()->holdsAllExceptions());

        // Given in both rounds, but the round without the editor must ask nothing and leaves it
        // unused. The recorder is new in each round, so it does not carry over.
        ui.answerMessages({ui::vbOK});
        p.openAppointment(master, [&](QWidget* d) {
            if (newRecurrence) {
                ct::ModalScript editor;
                editor.then([&](QWidget* e) { forms::click(ctl(e, "btnOK")); });
                forms::click(ctl(d, "btnRecurrence"));
            }
            // Changed in both rounds, so that the series is really written even when its
            // recurrence is untouched.
            forms::setTextOf(ctl(d, "txtBody(9)"), "Série changée");
            forms::click(ctl(d, "cmdOk(0)"));
        });
        QStringList messages;
        for (const auto& m : ui.messages())
            messages << m.text;
        EXPECT_EQ(messages, newRecurrence ? QStringList{QString::fromUtf8(
                                                "Toutes les exceptions associées à cette "
                                                "récurrence seront perdues. Êtes vous "
                                                "d'accord ? ")}
                                          : QStringList{});
        // Agreeing to a new recurrence removes the distant exception from the store; saving just
        // the changed text must leave its row there.
        EXPECT_EQ(Practice::sqlite(p.eventsPath(),
                                   "SELECT count(*) FROM Event WHERE RecurrenceState = 3"),
                  newRecurrence ? "0" : "1");
    }
}
