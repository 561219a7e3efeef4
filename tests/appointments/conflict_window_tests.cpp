// Two workstations, two processes on one practice. An appointment dialog
// never saves over what the other workstation stored after the dialog read
// the appointment (a move, a deletion, an occurrence of a series moved):
// nothing is written, the dialog says so and offers the stored version or
// to give up, and the typing stays until the user chose. While a dialog is
// open on one workstation, a drag, a resize or an in-place rename of its
// appointment on the other is refused with the slot's warning naming the
// holder. A drag, a resize, a rename in place or a waiting-room command
// from a calendar that has not yet re-read the other's change stores
// nothing either: the calendar re-reads the store and says so. Each action
// keeps the version shown when it began across a re-read made before it
// ends, and a cut or a deletion deletes only what was shown.
#include "CalendarPoints.h"
#include "ModalScript.h"
#include "Practice.h"
#include "QtPrinters.h"

#include "appointments/SlotReservation.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

const QDate kTuesday(2026, 3, 17);

QDateTime at(int hour, int minute = 0, const QDate& day = kTuesday) {
    return QDateTime(day, QTime(hour, minute));
}

QWidget* ctl(QWidget* d, const char* name) {
    return ct::findChildNamed(d, QString::fromLatin1(name));
}
QString textOf(QWidget* d, const char* name) {
    return forms::textOf(ctl(d, name));
}

const QString kChanged =
    QString::fromUtf8("Ce rendez-vous a été modifié sur un autre poste depuis son ouverture");
const QString kDeleted =
    QString::fromUtf8("Ce rendez-vous a été supprimé sur un autre poste depuis son ouverture");

// The other workstation does one thing to the calendar store.
void other(Practice& p, const QStringList& arguments) {
    QProcess peer;
    peer.start(
        ct::binFolder() + "/calendar_peer",
        QStringList{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + p.eventsPath() + "';"} +
            arguments);
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}

// The stored appointments (those `where` keeps when given): "dd hh:mm
// state comment" in start order (the comment is body field 9).
QString stored(Practice& p, const QString& where = {}) {
    return Practice::sqlite(
        p.eventsPath(),
        "SELECT strftime('%d %H:%M', (StartDateTime - 25569) * 86400, 'unixepoch') || ' ' || "
        "RecurrenceState || ' ' || CASE WHEN instr(Body, 'Rappeler') > 0 THEN 'Rappeler' ELSE "
        "'-' END FROM Event " +
            where + " ORDER BY StartDateTime");
}

// KINE at 9:00 for half an hour on Tuesdays from 17 March, `times` times
// (with no end when 0), with that body; not stored yet.
calendar::CalendarEventPtr kineOnTuesdays(calendar::CalendarDataProvider& provider, int times,
                                          const QString& body = {}) {
    auto series = provider.createEvent();
    series->Subject = "KINE";
    if (!body.isEmpty())
        series->Body = body;
    series->StartDateTime = at(9);
    series->EndDateTime = at(9, 30);
    auto pattern = series->createRecurrence();
    if (times > 0) {
        pattern->PatternEndMethod = calendar::PatternEndAfterCount;
        pattern->PatternEndAfterOccurrences = times;
    }
    return series;
}

// Answers the conflict questions from a list, in order, and records them;
// every other box gets its default answer.
struct Answers {
    explicit Answers(ui::RecordingUi& ui, std::initializer_list<int> answers) : left(answers) {
        ui.onMessage([this](const ui::RecordingUi::Call& call) -> int {
            if (!call.text.startsWith(kChanged) && !call.text.startsWith(kDeleted))
                return 0;
            asked << call;
            if (left.empty())
                return ui::vbCancel;
            const int answer = left.front();
            left.erase(left.begin());
            return answer;
        });
    }
    std::vector<int> left;
    QList<ui::RecordingUi::Call> asked;
};

// The calendar reads the rest of the month a moment after the shown day:
// waits until that read is over (an appointment of the next week is held),
// so that nothing but the test's own calls re-reads the store.
void waitForTheMonthRead(Practice& p) {
    p.addEvent(at(9, 0, kTuesday.addDays(7)), 30, QString::fromUtf8("REPERE§§§"));
    const calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& held : provider.events())
            if (held->Subject == "REPERE")
                return true;
        return false;
    }));
}

// A drag from one point to another; `meanwhile`, when given, happens once
// the drag has begun.
void drag(calendar::CalendarView& view, const QPoint& from, const QPoint& to,
          const std::function<void()>& meanwhile = {}) {
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, from + QPoint(0, 10));
    if (meanwhile)
        meanwhile();
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

// Where the view draws the appointment of that id; a null rectangle when it
// does not.
QRect rectOf(calendar::CalendarControl& cal, calendar::CalendarView& view, int id) {
    for (const calendar::ItemRect& item : view.geometry().items) {
        const auto hit = cal.hitTest(item.rect.center());
        if (hit.event && hit.event->EventID == id)
            return item.rect;
    }
    return QRect();
}

// Selects the appointment of that id and presses F2: the editor of its
// subject in place.
QLineEdit* renameInPlace(calendar::CalendarControl& cal, calendar::CalendarView& view, int id) {
    ct::clickAt(cal, rectOf(cal, view, id).center());
    QTest::keyClick(&view, Qt::Key_F2);
    return view.findChild<QLineEdit*>("calendarSubjectEditor");
}

// Right-clicks a point of the calendar and triggers that item of the pop-up
// menu.
void chooseFromPopUpMenu(Practice& p, const QPoint& point, const QString& item) {
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        if (QAction* a = p.window().menuItem(item))
            a->trigger();
        menu->close();
    });
    poll.start();
    ct::rightClickAt(*p.window().CalendarControl, point);
}

// "hh:mm-hh:mm SUBJECT" of an appointment as the calendar shows it.
QString shownAs(const calendar::DisplayItem& item) {
    return item.start.toString("hh:mm") + "-" + item.end.toString("hh:mm") + " " + item.subject;
}

// The stored appointments but the marker of the month read: "hh:mm-hh:mm
// SUBJECT BusyStatus" in start order.
std::string storedRows(Practice& p) {
    return Practice::sqlite(p.eventsPath(),
                            "SELECT strftime('%H:%M', (StartDateTime - 25569) * 86400, "
                            "'unixepoch') || '-' || strftime('%H:%M', (EndDateTime - 25569) * "
                            "86400, 'unixepoch') || ' ' || Subject || ' ' || BusyStatus FROM "
                            "Event WHERE Subject COLLATE BINARY <> 'REPERE' ORDER BY StartDateTime")
        .toStdString();
}

// Puts DUPONT alone at 10:00 that Tuesday, shown "occupé" (2); `id` is his.
void dupontAloneAtTen(Practice& p, int& id) {
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    calendar::CalendarDataProvider& provider = *cal.dataProvider();
    cal.populate();
    const QList<calendar::CalendarEventPtr> held = provider.events();
    for (const auto& old : held) {
        if (old->StartDateTime.date() == kTuesday) {
            ASSERT_TRUE(provider.deleteEvent(old));
        }
    }
    auto e = p.addEvent(at(10), 30, QString::fromUtf8("DUPONT§Jean§01/02/1970§"));
    e->BusyStatus = 2;
    ASSERT_TRUE(provider.changeEvent(e));
    cal.populate();
    id = e->EventID;
}

// The questions asked before a deletion.
bool isQuestion(const QString& text) {
    return text.startsWith(QString::fromUtf8("Êtes"));
}

} // namespace

TEST(EditConflict, ASaveAfterAnotherWorkstationsMoveWritesNothingAndOffersTheStoredVersion) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop(); // only the dialog's own reads
    auto e = p.addEvent(at(10), 30, QString::fromUtf8("DUPONT§Jean§01/02/1970§"));
    ASSERT_EQ(stored(p), "17 10:00 0 -");

    // Give up: the dialog closes, the other's move stands.
    {
        Answers answers(ui, {ui::vbNo});
        p.openAppointment(e, [&](QWidget* d) {
            forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler la veille");
            other(p, {"move", "DUPONT", "2026-03-17T14:00"});
            forms::click(ctl(d, "cmdOk(0)"));
            EXPECT_FALSE(p.dialog().isLoaded());
        });
        ASSERT_EQ(answers.asked.size(), 1);
        EXPECT_EQ(answers.asked[0].style,
                  ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton3);
        EXPECT_EQ(stored(p), "17 14:00 0 -");
    }

    // Cancel keeps the typing without saving; the stored version then
    // replaces it, and saving that stores the typing made on it.
    p.window().CalendarControl->populate();
    {
        Answers answers(ui, {ui::vbCancel, ui::vbYes});
        p.openAppointment(e, [&](QWidget* d) {
            EXPECT_EQ(textOf(d, "cmbStartTime"), "14:00:00");
            forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler la veille");
            other(p, {"move", "DUPONT", "2026-03-17T16:30"});
            forms::click(ctl(d, "cmdOk(0)"));
            ASSERT_TRUE(p.dialog().isLoaded());
            EXPECT_EQ(textOf(d, "txtBody(9)"), "Rappeler la veille");
            EXPECT_EQ(stored(p), "17 16:30 0 -");
            forms::click(ctl(d, "cmdOk(0)")); // reload
            ASSERT_TRUE(p.dialog().isLoaded());
            EXPECT_EQ(textOf(d, "cmbStartTime"), "16:30:00");
            EXPECT_EQ(textOf(d, "cmbEndTime"), "17:00:00");
            EXPECT_EQ(textOf(d, "txtBody(0)"), "DUPONT");
            EXPECT_EQ(textOf(d, "txtBody(9)"), "");
            EXPECT_EQ(stored(p), "17 16:30 0 -");
            forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler le matin");
            forms::click(ctl(d, "cmdOk(0)"));
            EXPECT_FALSE(p.dialog().isLoaded());
        });
        EXPECT_EQ(answers.asked.size(), 2);
        EXPECT_TRUE(answers.left.empty());
    }
    EXPECT_EQ(stored(p), "17 16:30 0 Rappeler");
    EXPECT_EQ(Practice::sqlite(p.configPath(), "SELECT count(*) FROM Ini WHERE Item = "
                                               "'Réservation' COLLATE BINARY"),
              "0")
        << "every slot the dialog reserved is released";
}

TEST(EditConflict, ASaveAfterAnotherWorkstationsDeletionBringsNothingBack) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop();
    auto e = p.addEvent(at(11), 30, QString::fromUtf8("MARTIN§Paul§03/04/1961§"));
    Answers answers(ui, {ui::vbCancel, ui::vbOK});
    p.openAppointment(e, [&](QWidget* d) {
        forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler la veille");
        other(p, {"delete", "MARTIN"});
        forms::click(ctl(d, "cmdOk(1)")); // "Valider et Imprimer"
        ASSERT_TRUE(p.dialog().isLoaded());
        EXPECT_EQ(textOf(d, "txtBody(9)"), "Rappeler la veille");
        forms::click(ctl(d, "cmdOk(0)"));
        EXPECT_FALSE(p.dialog().isLoaded());
    });
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_TRUE(answers.asked[1].text.startsWith(kDeleted));
    EXPECT_EQ(answers.asked[1].style, ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2);
    EXPECT_EQ(stored(p), "");
    EXPECT_TRUE(p.printers().files().isEmpty()) << "no ticket for what was not saved";
}

// The other workstation moves the whole series of the occurrence open in
// the dialog (its time, or its weekday): the occurrence was changed, not
// deleted; the stored version offered is that occurrence as the series now
// places it (the same day), else the series itself, and the save from it
// keeps the other workstation's move.
TEST(EditConflict, AnOccurrenceWhoseSeriesMovedElsewhereIsSaidChangedNotDeleted) {
    const struct {
        const char* newStart;
        const char* date;
        const char* time;
        const char* stored;
    } cases[] = {
        {"2026-03-17T14:00", "17/03/2026", "14:00:00", "17 14:00 3 Rappeler"},
        {"2026-03-18T09:00", "18/03/2026", "09:00:00", "18 09:00 1 Rappeler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newStart);
        ui::RecordingUi ui;
        Practice p;
        p.showDay(kTuesday);
        p.window().Timer1->stop();
        calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
        auto series = kineOnTuesdays(provider, 0, QString::fromUtf8("KINE§Rééducation§£§"));
        ASSERT_TRUE(provider.addEvent(series));
        p.window().CalendarControl->populate();
        calendar::CalendarEventPtr occurrence;
        for (const auto& e : provider.events())
            if (e->Subject == "KINE" && e->StartDateTime == at(9))
                occurrence = e;
        ASSERT_TRUE(occurrence);

        Answers answers(ui, {ui::vbYes});
        p.openAppointment(occurrence, [&](QWidget* d) {
            forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler la veille");
            other(p, {"moveseries", "KINE", "2026-03-17T09:00", c.newStart});
            forms::click(ctl(d, "cmdOk(0)"));
            ASSERT_TRUE(p.dialog().isLoaded());
            EXPECT_EQ(textOf(d, "cmbStartDate"), c.date);
            EXPECT_EQ(textOf(d, "cmbStartTime"), c.time);
            EXPECT_EQ(textOf(d, "txtBody(9)"), "");
            forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler le matin");
            forms::click(ctl(d, "cmdOk(0)"));
            EXPECT_FALSE(p.dialog().isLoaded());
        });
        ASSERT_EQ(answers.asked.size(), 1);
        EXPECT_TRUE(answers.asked[0].text.startsWith(kChanged))
            << answers.asked[0].text.toStdString();
        EXPECT_EQ(stored(p, "WHERE instr(Body, 'Rappeler') > 0"), c.stored);
    }
}

TEST(EditConflict, ASeriesSavedFromTheRecurrenceEditorKeepsTheOccurrenceMovedElsewhere) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop();
    calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
    // Its occurrences: 17, 24 and 31 March.
    auto series = kineOnTuesdays(provider, 3, QString::fromUtf8("KINE§Rééducation§£§"));
    ASSERT_TRUE(provider.addEvent(series));
    p.window().CalendarControl->populate();
    const auto master = series->recurrencePattern()->masterEvent();
    ASSERT_TRUE(master);

    for (const int answer : {ui::vbNo, ui::vbYes}) {
        Answers answers(ui, {answer});
        p.openAppointment(master, [&](QWidget* d) {
            forms::setTextOf(ctl(d, "txtBody(9)"), "Rappeler la veille");
            if (answer == ui::vbNo)
                other(p, {"moveat", "KINE", "2026-03-24T09:00", "2026-03-25T15:00"});
            else
                other(p, {"deleteat", "KINE", "2026-03-31T09:00"});
            ct::ModalScript editor;
            editor.then([&](QWidget* r) { forms::click(ctl(r, "btnOK")); });
            forms::click(ctl(d, "btnRecurrence"));
            forms::click(ctl(d, "cmdOk(0)"));
            if (answer == ui::vbYes) {
                // The series as stored now, saved as it is: the moved and
                // the deleted occurrences stay so.
                ASSERT_TRUE(p.dialog().isLoaded());
                EXPECT_EQ(textOf(d, "txtBody(9)"), "");
                forms::click(ctl(d, "cmdOk(0)"));
            }
            EXPECT_FALSE(p.dialog().isLoaded());
        });
        EXPECT_EQ(answers.asked.size(), 1);
        EXPECT_TRUE(answers.asked.value(0).text.startsWith(kChanged));
        EXPECT_EQ(stored(p), answer == ui::vbNo ? "17 09:00 1 -\n25 15:00 3 -"
                                                : "17 09:00 1 -\n25 15:00 3 -\n31 09:00 3 -");
        EXPECT_EQ(Practice::sqlite(p.eventsPath(),
                                   "SELECT ISRecurrenceExceptionDeleted FROM Event WHERE "
                                   "RecurrenceState = 3 ORDER BY StartDateTime"),
                  answer == ui::vbNo ? "0" : "0\n-1"); // Yes is -1
        p.window().CalendarControl->populate();
    }
}

// The other workstation holds the appointment's dialog open: here, a drag,
// a resize and a rename in place are each refused with the slot's warning,
// and nothing is stored; once the dialog closed there, the drag goes
// through.
TEST(EditConflict, DragResizeAndRenameAreRefusedWhileTheDialogIsOpenElsewhere) {
    ui::RecordingUi ui;
    Practice p(QStringLiteral("POSTE-B - bruno"));
    p.showDay(kTuesday);
    p.window().Timer1->stop();
    auto e = p.addEvent(at(10), 30, QString::fromUtf8("DUPONT§Jean§01/02/1970§"));
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    calendar::CalendarView& view = *cal.activeView();
    const QString refusal = appointments::slotRefusedText("POSTE-A - anne");
    auto refusals = [&] {
        int n = 0;
        for (const auto& m : ui.messages())
            n += m.text == refusal && m.title == appointments::kSlotRefusedTitle &&
                 m.style == (ui::vbExclamation | ui::vbOKOnly);
        return n;
    };
    const QString what = "SELECT strftime('%H:%M', (StartDateTime - 25569) * 86400, 'unixepoch') "
                         "|| '-' || strftime('%H:%M', (EndDateTime - 25569) * 86400, "
                         "'unixepoch') || ' ' || Subject FROM Event";

    QProcess holder;
    holder.start(
        ct::binFolder() + "/appointments_peer",
        {"open", p.folder().programFolder(), "POSTE-A - anne", at(10).toString(Qt::ISODate)});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), "ready")
        << holder.readAllStandardError().toStdString();

    const QPoint target = ct::cellPoint(cal, at(14));
    QRect r = rectOf(cal, view, e->EventID);
    ASSERT_FALSE(r.isNull());
    drag(view, r.center(), target);
    EXPECT_EQ(refusals(), 1);
    r = rectOf(cal, view, e->EventID);
    drag(view, QPoint(r.center().x(), r.bottom() - 1), ct::cellPoint(cal, at(11)));
    EXPECT_EQ(refusals(), 2);
    auto* editor = renameInPlace(cal, view, e->EventID);
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setText("DURAND");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(refusals(), 3);
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), what), "10:00-10:30 DUPONT");

    holder.write("close\n");
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    cal.populate();
    drag(view, rectOf(cal, view, e->EventID).center(), target);
    EXPECT_EQ(refusals(), 3);
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), what), "14:00-14:30 DUPONT");
}

// The other workstation renames the appointment (or deletes it) while this
// one's calendar still shows its old copy (no refresh yet). A drag, a
// resize, a rename in place and the waiting-room commands of the pop-up
// menu then store nothing: the other's change stands, the calendar shows
// the store as it is now by the time a message says why nothing was done.
// With nothing changed elsewhere each is stored once, in silence.
TEST(EditConflict, ActionsOnAStaleCopyStoreNothingAndShowTheStoredAppointment) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop(); // the calendar is not refreshed on its own
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    calendar::CalendarView& view = *cal.activeView();
    calendar::CalendarDataProvider& provider = *cal.dataProvider();
    waitForTheMonthRead(p);
    int id = 0;
    // Right-clicks the appointment and triggers an item of its pop-up menu.
    auto menuItem = [&](const char* name) {
        chooseFromPopUpMenu(p, rectOf(cal, view, id).center(), QString::fromLatin1(name));
    };
    // The appointment as the calendar shows it.
    auto shown = [&] {
        for (const calendar::DisplayItem& item : view.laidOutItems())
            if (item.key.eventId == id)
                return shownAs(item).toStdString();
        return std::string();
    };

    struct Action {
        const char* name;
        std::function<void()> run;
        std::string stored;  // what it stores when nothing changed elsewhere
        std::string notDone; // the end of the message when something did
    };
    const QList<Action> actions{
        {"drag", [&] { drag(view, rectOf(cal, view, id).center(), ct::cellPoint(cal, at(14))); },
         "14:00-14:30 DUPONT 2", "il n'a pas été déplacé."},
        {"resize",
         [&] {
             const QRect r = rectOf(cal, view, id);
             drag(view, QPoint(r.center().x(), r.bottom() - 1), ct::cellPoint(cal, at(11)));
         },
         "10:00-11:30 DUPONT 2", "sa durée n'a pas été changée."},
        {"F2 rename",
         [&] {
             auto* editor = renameInPlace(cal, view, id);
             ASSERT_TRUE(editor && editor->isVisible());
             editor->setText("LEROY");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         "10:00-10:30 LEROY 2", "le changement n'a pas été enregistré."},
        {"waiting room", [&] { menuItem("mnuPutPatientInRoom"); }, "10:00-10:30 DUPONT 0",
         "le changement n'a pas été enregistré."},
        {"out of the waiting room", [&] { menuItem("mnuPullOutPatient"); }, "10:00-10:30 DUPONT 1",
         "le changement n'a pas été enregistré."},
    };
    enum class Elsewhere { Nothing, Renamed, Deleted };
    for (const Action& action : actions) {
        for (const Elsewhere elsewhere :
             {Elsewhere::Nothing, Elsewhere::Renamed, Elsewhere::Deleted}) {
            SCOPED_TRACE(std::string(action.name) + " after " +
                         (elsewhere == Elsewhere::Nothing   ? "nothing"
                          : elsewhere == Elsewhere::Renamed ? "a rename"
                                                            : "a deletion") +
                         " elsewhere");
            ASSERT_NO_FATAL_FAILURE(dupontAloneAtTen(p, id));
            ASSERT_EQ(shown(), "10:00-10:30 DUPONT");
            if (elsewhere == Elsewhere::Renamed)
                other(p, {"rename", "DUPONT", "DURAND"});
            else if (elsewhere == Elsewhere::Deleted)
                other(p, {"delete", "DUPONT"});
            ASSERT_EQ(shown(), "10:00-10:30 DUPONT") << "not refreshed yet";

            ui.clear();
            std::vector<std::string> shownAtMessage;
            ui.onMessage([&](const ui::RecordingUi::Call&) {
                shownAtMessage.push_back(shown());
                return 0;
            });
            QSignalSpy changes(&provider, &calendar::CalendarDataProvider::eventChanged);
            action.run();
            ui.onMessage(nullptr);

            if (elsewhere == Elsewhere::Nothing) {
                EXPECT_EQ(storedRows(p), action.stored);
                EXPECT_EQ(shown(), action.stored.substr(0, action.stored.rfind(' ')));
                EXPECT_EQ(changes.size(), 1) << "one write, one notice";
                EXPECT_TRUE(ui.messages().empty());
                continue;
            }
            const std::string now = elsewhere == Elsewhere::Renamed ? "10:00-10:30 DURAND" : "";
            EXPECT_EQ(storedRows(p), elsewhere == Elsewhere::Renamed ? now + " 2" : "")
                << "the other workstation's change stands";
            EXPECT_EQ(changes.size(), 0);
            if (ui.messages().size() != 1) {
                ADD_FAILURE() << ui.messages().size() << " messages";
                continue;
            }
            const auto message = ui.messages()[0];
            EXPECT_EQ(message.text.toStdString(),
                      (elsewhere == Elsewhere::Renamed
                           ? "Ce rendez-vous a été modifié sur un autre poste : "
                           : "Ce rendez-vous a été supprimé sur un autre poste : ") +
                          action.notDone);
            EXPECT_EQ(message.style, ui::vbExclamation);
            EXPECT_EQ(message.title, "Cadrelle");
            EXPECT_EQ(shownAtMessage, std::vector<std::string>{now})
                << "the store re-read before the message";
            EXPECT_EQ(shown(), now);
        }
    }
}

// The same for an occurrence of a series: its exception moved or deleted on
// the other workstation since this calendar read it. Dragged while nothing
// changed elsewhere, it is stored as the exception the drag makes.
TEST(EditConflict, AnOccurrenceDraggedFromAStaleCopyKeepsTheOtherWorkstationsChange) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop();
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    calendar::CalendarView& view = *cal.activeView();
    calendar::CalendarDataProvider& provider = *cal.dataProvider();
    auto series = kineOnTuesdays(provider, 3);
    ASSERT_TRUE(provider.addEvent(series));
    waitForTheMonthRead(p);
    const int master = series->EventID;
    // The occurrence of that Tuesday, as shown: "hh:mm-hh:mm".
    auto shown = [&] {
        for (const calendar::DisplayItem& item : view.laidOutItems())
            if (item.key.eventId == master && item.key.occurrence.date() == kTuesday)
                return (item.start.toString("hh:mm") + "-" + item.end.toString("hh:mm"))
                    .toStdString();
        return std::string();
    };
    auto dragTo = [&](int hour) {
        QRect from;
        for (const calendar::ItemRect& item : view.geometry().items) {
            const calendar::ItemKey key = view.laidOutItems()[item.itemIndex].key;
            if (key.eventId == master && key.occurrence.date() == kTuesday)
                from = item.rect;
        }
        ASSERT_FALSE(from.isNull());
        drag(view, from.center(), ct::cellPoint(cal, at(hour)));
    };
    auto storedException = [&] {
        return Practice::sqlite(p.eventsPath(),
                                "SELECT strftime('%H:%M', (StartDateTime - 25569) * 86400, "
                                "'unixepoch') || ' ' || ISRecurrenceExceptionDeleted FROM Event "
                                "WHERE RecurrenceState = 3")
            .toStdString();
    };

    dragTo(14);
    EXPECT_EQ(storedException(), "14:00 0");
    EXPECT_EQ(shown(), "14:00-14:30");
    EXPECT_TRUE(ui.messages().empty());

    const struct {
        QStringList elsewhere;
        std::string stored;
        std::string shown;
        std::string message;
    } cases[] = {
        {{"moveat", "KINE", "2026-03-17T09:00", "2026-03-17T16:00"},
         "16:00 0",
         "16:00-16:30",
         "Ce rendez-vous a été modifié sur un autre poste : il n'a pas été déplacé."},
        {{"deleteat", "KINE", "2026-03-17T09:00"},
         "16:00 -1",
         "",
         "Ce rendez-vous a été supprimé sur un autre poste : il n'a pas été déplacé."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elsewhere.join(' ').toStdString());
        ui.clear();
        other(p, c.elsewhere);
        dragTo(11);
        EXPECT_EQ(storedException(), c.stored);
        EXPECT_EQ(shown(), c.shown);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text.toStdString(), c.message);
    }
}

// The other workstation moves the appointment (or deletes it) after this
// one began an action on it, and this calendar re-reads the store before
// the action ends (the refresh, or any re-read). A drag, a resize, a
// rename in place, a cut and the pop-up menu's deletion then still start
// from what was shown when the action began: nothing is written or deleted
// over the other's change, the calendar shows the store as it is, a
// message says why (also when the re-read took the appointment away from
// under the mouse or the editor), and a refused cut leaves nothing to paste. With
// nothing changed elsewhere, the same re-read changes nothing: each action
// is done, in silence.
TEST(EditConflict, AnActionKeepsTheVersionShownWhenItBeganAcrossAReRead) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop(); // re-read only where the test says
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    calendar::CalendarView& view = *cal.activeView();
    calendar::CalendarDataProvider& provider = *cal.dataProvider();
    waitForTheMonthRead(p);
    int id = 0;
    // The appointments of that Tuesday as shown.
    auto shown = [&] {
        QStringList out;
        for (const calendar::DisplayItem& item : view.laidOutItems())
            if (item.start.date() == kTuesday)
                out << shownAs(item);
        out.sort();
        return out.join(", ").toStdString();
    };
    // What happens while the action runs: set per case below.
    std::function<void()> meanwhile;
    // The questions before a deletion are answered Yes, the meanwhile
    // happening while they are asked.
    bool questionAsked = false;
    auto pasteAt15 = [&] {
        ct::clickAt(cal, ct::cellPoint(cal, at(15)));
        QCoreApplication::processEvents();
        p.window().menuClick(QStringLiteral("mnuPaste"));
    };

    struct Action {
        const char* name;
        std::function<void()> run;
        std::string stored;         // the store after it when nothing changed elsewhere
        std::string notDone;        // the end of the message when something did
        std::string notDoneDeleted; // the same when it was deleted
    };
    const QList<Action> actions{
        {"drag",
         [&] { drag(view, rectOf(cal, view, id).center(), ct::cellPoint(cal, at(14)), meanwhile); },
         "14:00-14:30 DUPONT 2", "il n'a pas été déplacé.", "il n'a pas été déplacé."},
        {"resize",
         [&] {
             const QRect r = rectOf(cal, view, id);
             drag(view, QPoint(r.center().x(), r.bottom() - 1), ct::cellPoint(cal, at(11)),
                  meanwhile);
         },
         "10:00-11:30 DUPONT 2", "sa durée n'a pas été changée.", "sa durée n'a pas été changée."},
        {"F2 rename",
         [&] {
             auto* editor = renameInPlace(cal, view, id);
             ASSERT_TRUE(editor && editor->isVisible());
             meanwhile();
             QCoreApplication::processEvents();
             if (!editor->isVisible())
                 return; // gone with its appointment
             editor->setText("LEROY");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         "10:00-10:30 LEROY 2", "le changement n'a pas été enregistré.",
         "le changement n'a pas été enregistré."},
        {"cut and paste",
         [&] {
             ct::clickAt(cal, rectOf(cal, view, id).center());
             QCoreApplication::processEvents();
             p.window().menuClick(QStringLiteral("mnuCut"));
             ASSERT_TRUE(questionAsked);
             pasteAt15();
         },
         "15:00-15:30 DUPONT 2", "il n'a pas été coupé.", "il n'y a plus rien à couper."},
        {"pop-up delete",
         [&] {
             chooseFromPopUpMenu(p, rectOf(cal, view, id).center(),
                                 QStringLiteral("mnuDeleteEvent"));
             ASSERT_TRUE(questionAsked);
         },
         "", "il n'a pas été supprimé.", "il n'y a plus rien à supprimer."},
    };
    enum class Elsewhere { Nothing, Moved, Deleted };
    for (const Action& action : actions) {
        // Nothing elsewhere last: its cut fills the clipboard, which the
        // refused cuts must leave empty.
        for (const Elsewhere elsewhere :
             {Elsewhere::Moved, Elsewhere::Deleted, Elsewhere::Nothing}) {
            SCOPED_TRACE(std::string(action.name) + " across " +
                         (elsewhere == Elsewhere::Nothing ? "a re-read"
                          : elsewhere == Elsewhere::Moved ? "a move elsewhere and a re-read"
                                                          : "a deletion elsewhere and a re-read"));
            ASSERT_NO_FATAL_FAILURE(dupontAloneAtTen(p, id));
            ASSERT_EQ(shown(), "10:00-10:30 DUPONT");

            meanwhile = [&] {
                if (elsewhere == Elsewhere::Moved)
                    other(p, {"move", "DUPONT", "2026-03-17T16:00"});
                else if (elsewhere == Elsewhere::Deleted)
                    other(p, {"delete", "DUPONT"});
                cal.populate();
            };
            ui.clear();
            questionAsked = false;
            std::vector<std::string> shownAtMessage;
            ui.onMessage([&](const ui::RecordingUi::Call& call) {
                if (isQuestion(call.text)) {
                    questionAsked = true;
                    meanwhile();
                    return int(ui::vbYes);
                }
                shownAtMessage.push_back(shown());
                return 0;
            });
            QSignalSpy changes(&provider, &calendar::CalendarDataProvider::eventChanged);
            QSignalSpy deletions(&provider, &calendar::CalendarDataProvider::eventDeleted);
            action.run();
            ui.onMessage(nullptr);
            QStringList said;
            for (const auto& m : ui.messages())
                if (!isQuestion(m.text))
                    said << m.text;

            if (elsewhere == Elsewhere::Nothing) {
                EXPECT_EQ(storedRows(p), action.stored);
                EXPECT_EQ(shown(), action.stored.substr(0, action.stored.rfind(' ')));
                EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
                continue;
            }
            const std::string now = elsewhere == Elsewhere::Moved ? "16:00-16:30 DUPONT" : "";
            EXPECT_EQ(storedRows(p), elsewhere == Elsewhere::Moved ? now + " 2" : "")
                << "the other workstation's change stands, nothing is brought back";
            EXPECT_EQ(changes.size(), 0);
            EXPECT_EQ(deletions.size(), 0);
            EXPECT_EQ(shown(), now);
            const std::string notDone =
                elsewhere == Elsewhere::Moved ? action.notDone : action.notDoneDeleted;
            if (said.size() != 1) {
                ADD_FAILURE() << said.size() << " messages: " << said.join('\n').toStdString();
                continue;
            }
            EXPECT_EQ(said[0].toStdString(),
                      (elsewhere == Elsewhere::Moved
                           ? "Ce rendez-vous a été modifié sur un autre poste : "
                           : "Ce rendez-vous a été supprimé sur un autre poste : ") +
                          notDone);
            EXPECT_EQ(shownAtMessage, std::vector<std::string>{now})
                << "the store re-read before the message";
        }
    }
}

// "Supprimer" on an occurrence of a series, the other workstation moving
// another occurrence of it while the question is asked, and this calendar
// re-reading meanwhile: the whole series, chosen as it was shown, is not
// deleted (the moved occurrence would go with it unseen); the occurrence
// alone is, as nothing changed of it or of its series' pattern.
TEST(EditConflict, ASeriesDeletedFromThePopUpMenuKeepsAnOccurrenceMovedMeanwhile) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop();
    calendar::CalendarControl& cal = *p.window().CalendarControl;
    calendar::CalendarDataProvider& provider = *cal.dataProvider();
    waitForTheMonthRead(p);
    auto series = kineOnTuesdays(provider, 3); // 17, 24 and 31 March
    ASSERT_TRUE(provider.addEvent(series));
    cal.populate();
    const int master = series->EventID;

    for (const bool wholeSeries : {true, false}) {
        SCOPED_TRACE(wholeSeries ? "the series" : "the occurrence");
        ui.clear();
        ui.onMessage([&](const ui::RecordingUi::Call& call) {
            if (!isQuestion(call.text))
                return 0;
            other(p, {"moveat", "KINE", wholeSeries ? "2026-03-24T09:00" : "2026-03-31T09:00",
                      wholeSeries ? "2026-03-25T15:00" : "2026-03-31T16:00"});
            cal.populate();
            return int(ui::vbYes);
        });
        ct::ModalScript chooser;
        chooser.then([&](QWidget* w) {
            qobject_cast<QRadioButton*>(ctl(w, wholeSeries ? "optSeries" : "optOccurrence"))
                ->setChecked(true);
            forms::click(ctl(w, "btnOK"));
        });
        chooseFromPopUpMenu(p, ct::eventPoint(cal, master, at(9)),
                            QStringLiteral("mnuDeleteEvent"));
        ui.onMessage(nullptr);

        QStringList said;
        for (const auto& m : ui.messages())
            if (!isQuestion(m.text))
                said << m.text;
        // "dd hh:mm state deleted" of the series' rows.
        const QString rows = Practice::sqlite(
            p.eventsPath(),
            "SELECT strftime('%d %H:%M', (StartDateTime - 25569) * 86400, 'unixepoch') || ' ' "
            "|| RecurrenceState || ' ' || ISRecurrenceExceptionDeleted FROM Event WHERE Subject "
            "COLLATE BINARY = 'KINE' ORDER BY StartDateTime, RecurrenceState");
        if (wholeSeries) {
            EXPECT_EQ(said, QStringList{QString::fromUtf8(
                                "Ce rendez-vous a été modifié sur un autre poste : il n'a pas "
                                "été supprimé.")});
            EXPECT_EQ(rows, "17 09:00 1 0\n25 15:00 3 0");
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
            EXPECT_EQ(rows, "17 09:00 1 0\n17 09:00 3 -1\n25 15:00 3 0\n31 16:00 3 0");
        }
    }
}
