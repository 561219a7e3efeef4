// A workstation killed with an appointment dialog open leaves its
// reservations behind. Another workstation is refused them as long as
// their holder may be alive; they are free once the killed workstation has
// started again, or once they are older than the limit. A live holder's
// slot stays refused with the usual warning.
#include "ModalScript.h"
#include "Practice.h"
#include "QtPrinters.h"

#include "appointments/SlotReservation.h"
#include "foundation/ConfigStore.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/ui/RecordingUi.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

const QString kOther = QStringLiteral("POSTE-B - bruno");

QString nextLine(QProcess& peer) {
    while (!peer.canReadLine())
        if (!peer.waitForReadyRead(60000))
            return {};
    QString line = QString::fromUtf8(peer.readLine());
    line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
    return line;
}

// The other workstation, started on the practice with its dialog open.
void startOther(QProcess& peer, Practice& p) {
    peer.start(ct::binFolder() + "/appointments_peer",
               {"reserve", p.folder().programFolder(), kOther});
    ASSERT_EQ(nextLine(peer), "ready") << peer.readAllStandardError().constData();
}

// The other workstation's dialog takes the starts.
void reserveThere(QProcess& peer, const QList<QDateTime>& starts) {
    for (int i = 0; i < starts.size(); ++i) {
        peer.write(QByteArray::number(i) + ' ' + starts[i].toString(Qt::ISODate).toUtf8() + '\n');
        ASSERT_EQ(nextLine(peer), QString::number(i) + " ok");
    }
}

int reservationRows(Practice& p) {
    return Practice::sqlite(p.configPath(), "SELECT count(*) FROM Ini WHERE Item LIKE "
                                            "'Réservation%' COLLATE BINARY")
        .toInt();
}

} // namespace

TEST(LeftReservations, FreeAfterTheKilledWorkstationsRestartOrPastTheLimitNeverFromALiveOne) {
    ui::RecordingUi ui;
    Practice p; // this workstation: POSTE-A
    const QDate day(2026, 4, 7);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QList<QDateTime> starts{QDateTime(day, QTime(9 + round, 0)),
                                      QDateTime(day, QTime(9 + round, 30))};
        QProcess other;
        startOther(other, p);
        reserveThere(other, starts);
        other.kill(); // with its dialog open
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_EQ(other.exitStatus(), QProcess::CrashExit);

        // Its holder may be alive for all this workstation knows.
        for (const QDateTime& slot : starts) {
            const appointments::SlotResult r = appointments::reserveSlot(slot);
            EXPECT_FALSE(r.reserved);
            EXPECT_EQ(r.heldBy, kOther);
        }
        QProcess again;
        if (round % 2 == 0) {
            // The killed workstation starts again (a dialog open, none of
            // its closings yet).
            startOther(again, p);
        } else {
            // Or this workstation's clock passes the limit.
            foundation::SetReservationClock(
                [] { return QDateTime::currentDateTimeUtc().addSecs(12 * 3600 + 60); });
        }
        for (const QDateTime& slot : starts)
            EXPECT_TRUE(appointments::reserveSlot(slot).reserved);
        foundation::SetReservationClock({});
        if (again.state() != QProcess::NotRunning) {
            again.write("close\n");
            EXPECT_EQ(nextLine(again), "closed");
            EXPECT_TRUE(again.waitForFinished(30000));
        }
        appointments::releaseSlots();
        EXPECT_EQ(reservationRows(p), 0) << "no row left, no time either";
    }

    // A live holder: refused with the warning that names it, also 11 hours
    // on; free once its dialog has closed.
    const QDateTime slot(day, QTime(17, 0));
    QProcess live;
    startOther(live, p);
    reserveThere(live, {slot});
    foundation::SetReservationClock(
        [] { return QDateTime::currentDateTimeUtc().addSecs(11 * 3600); });
    p.addRule(3, QTime(8, 0), QTime(19, 0), 1, "Dr Martin", 0, 0x80FF80); // a Tuesday
    p.showDay(day);
    {
        ct::ModalScript noneExpected(5000); // fails the test should the dialog stay open
        calendar::Selection s;
        s.begin = slot;
        s.end = slot.addSecs(1800);
        p.window().CalendarControl->activeView()->setSelection(s);
        p.dialog().NewEvent();
        p.dialog().showModal(&p.window());
    }
    foundation::SetReservationClock({});
    EXPECT_FALSE(p.dialog().isLoaded());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              QString::fromUtf8("Cette plage horaire est déjà réservée par : ") + kOther + "  ");
    live.write("close\n");
    EXPECT_EQ(nextLine(live), "closed");
    EXPECT_TRUE(live.waitForFinished(30000));
    EXPECT_TRUE(appointments::reserveSlot(slot).reserved);
    appointments::releaseSlots();
}

// The same user starts the agenda a second time on the same computer (one
// holder text for both) while the first still has its dialog open, and a
// third run of that user was killed with its own dialog open. The second
// start frees the killed run's reservation only: the first one's slot stays
// refused to another workstation, and to the second run too, until the
// first one's dialog closes; the second run's closing leaves it alone.
TEST(LeftReservations, ASecondStartOfTheSameUserKeepsTheFirstOnesLiveReservation) {
    ui::RecordingUi ui;
    Practice p; // another workstation: POSTE-A
    const QDate day(2026, 4, 8);
    const QDateTime held(day, QTime(10, 0)), left(day, QTime(11, 0));
    QProcess first, killed, second;
    startOther(first, p);
    reserveThere(first, {held});
    startOther(killed, p);
    reserveThere(killed, {left});
    killed.kill(); // SIGKILL, with its dialog open
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);

    startOther(second, p);
    appointments::SlotResult r = appointments::reserveSlot(held);
    EXPECT_FALSE(r.reserved);
    EXPECT_EQ(r.heldBy, kOther);
    EXPECT_TRUE(appointments::reserveSlot(left).reserved) << "its holder is gone";
    appointments::releaseSlots();

    second.write("0 " + held.toString(Qt::ISODate).toUtf8() + '\n');
    EXPECT_EQ(nextLine(second), QString::fromUtf8("0 refused Cette plage horaire est déjà "
                                                  "réservée par : ") +
                                    kOther + "  ");
    second.write("close\n");
    EXPECT_EQ(nextLine(second), "closed");
    EXPECT_TRUE(second.waitForFinished(30000));
    r = appointments::reserveSlot(held);
    EXPECT_FALSE(r.reserved);
    EXPECT_EQ(r.heldBy, kOther);

    first.write("close\n");
    EXPECT_EQ(nextLine(first), "closed");
    EXPECT_TRUE(first.waitForFinished(30000));
    EXPECT_TRUE(appointments::reserveSlot(held).reserved);
    appointments::releaseSlots();
    EXPECT_EQ(reservationRows(p), 0);
}
