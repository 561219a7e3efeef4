// Two workstations, two processes on one practice. An appointment dialog
// never saves over what the other workstation stored after the dialog read
// the appointment (a move, a deletion, an occurrence of a series moved):
// nothing is written, the dialog says so and offers the stored version or
// to give up, and the typing stays until the user chose. While a dialog is
// open on one workstation, a drag, a resize or an in-place rename of its
// appointment on the other is refused with the slot's warning naming the
// holder.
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

#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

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

// The stored appointments: "dd hh:mm state comment" in start order (the
// comment is body field 9).
QString stored(Practice& p) {
    return Practice::sqlite(
        p.eventsPath(),
        "SELECT strftime('%d %H:%M', (StartDateTime - 25569) * 86400, 'unixepoch') || ' ' || "
        "RecurrenceState || ' ' || CASE WHEN instr(Body, 'Rappeler') > 0 THEN 'Rappeler' ELSE "
        "'-' END FROM Event ORDER BY StartDateTime");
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

TEST(EditConflict, ASeriesSavedFromTheRecurrenceEditorKeepsTheOccurrenceMovedElsewhere) {
    ui::RecordingUi ui;
    Practice p;
    p.showDay(kTuesday);
    p.window().Timer1->stop();
    calendar::CalendarDataProvider& provider = *p.window().CalendarControl->dataProvider();
    auto series = provider.createEvent();
    series->Subject = "KINE";
    series->Body = QString::fromUtf8("KINE§Rééducation§£§");
    series->StartDateTime = at(9);
    series->EndDateTime = at(9, 30);
    series->createRecurrence()->PatternEndMethod = calendar::PatternEndAfterCount;
    series->recurrencePattern()->PatternEndAfterOccurrences = 3; // 17, 24 and 31 March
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
    auto rectOf = [&] {
        for (const calendar::ItemRect& item : view.geometry().items) {
            const auto hit = cal.hitTest(item.rect.center());
            if (hit.event && hit.event->EventID == e->EventID)
                return item.rect;
        }
        return QRect();
    };
    auto drag = [&](const QPoint& from, const QPoint& to) {
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, from + QPoint(0, 10));
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    };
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
    QRect r = rectOf();
    ASSERT_FALSE(r.isNull());
    drag(r.center(), target);
    EXPECT_EQ(refusals(), 1);
    r = rectOf();
    drag(QPoint(r.center().x(), r.bottom() - 1), ct::cellPoint(cal, at(11)));
    EXPECT_EQ(refusals(), 2);
    ct::clickAt(cal, rectOf().center());
    QTest::keyClick(&view, Qt::Key_F2);
    auto* editor = view.findChild<QLineEdit*>("calendarSubjectEditor");
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setText("DURAND");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(refusals(), 3);
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), what), "10:00-10:30 DUPONT");

    holder.write("close\n");
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    cal.populate();
    drag(rectOf().center(), target);
    EXPECT_EQ(refusals(), 3);
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), what), "14:00-14:30 DUPONT");
}
