// Two workstations take the same 1,000 slots in lock-step, each through the
// SetStartEnd of a real appointment dialog in its own process: every slot
// ends with exactly one holder, the other workstation got the warning that
// names it, and once both dialogs close no reservation row is left.
#include "Practice.h"
#include "QtPrinters.h"

#include "platform/ui/RecordingUi.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

// The next line the peer prints (empty after the deadline).
QString nextLine(QProcess& peer) {
    while (!peer.canReadLine())
        if (!peer.waitForReadyRead(60000))
            return {};
    QString line = QString::fromUtf8(peer.readLine());
    line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
    return line;
}

} // namespace

TEST(SlotRace, TwoWorkstationsOneHolderPerSlot) {
    ui::RecordingUi ui;
    Practice p;
    const QString program = p.folder().programFolder();
    const QStringList holders{"POSTE-A - anne", "POSTE-B - bruno"};
    QProcess peers[2];
    for (int i = 0; i < 2; ++i) {
        peers[i].start(ct::binFolder() + "/appointments_peer", {"reserve", program, holders[i]});
        ASSERT_EQ(nextLine(peers[i]), "ready") << peers[i].readAllStandardError().constData();
    }
    const int slotCount = 1000;
    int won[2] = {0, 0};
    const QDateTime first(QDate(2026, 4, 1), QTime(8, 0));
    for (int n = 0; n < slotCount; ++n) {
        const QByteArray ask = QByteArray::number(n) + ' ' +
                               first.addSecs(n * 300).toString(Qt::ISODate).toUtf8() + '\n';
        // Each asks first in turn.
        peers[n % 2].write(ask);
        peers[1 - n % 2].write(ask);
        const QString answers[2] = {nextLine(peers[0]), nextLine(peers[1])};
        const bool ok[2] = {answers[0] == QString::number(n) + " ok",
                            answers[1] == QString::number(n) + " ok"};
        ASSERT_NE(ok[0], ok[1]) << n << ": " << answers[0].toStdString() << " / "
                                << answers[1].toStdString();
        const int winner = ok[0] ? 0 : 1;
        ++won[winner];
        EXPECT_EQ(answers[1 - winner],
                  QString::number(n) + " refused " +
                      QString::fromUtf8("Cette plage horaire est déjà réservée par : ") +
                      holders[winner] + "  ")
            << n;
    }
    EXPECT_EQ(won[0] + won[1], slotCount);
    EXPECT_EQ(Practice::sqlite(p.configPath(), "SELECT count(*) FROM Ini WHERE Item = "
                                               "'Réservation' COLLATE BINARY"),
              QString::number(slotCount));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Practice::sqlite(p.configPath(), "SELECT count(*) FROM Ini WHERE Valeur = '" +
                                                       holders[i] + "' COLLATE BINARY"),
                  QString::number(won[i]))
            << "each row names the workstation that took it";
    for (QProcess& peer : peers) {
        peer.write("close\n");
        EXPECT_EQ(nextLine(peer), "closed");
        EXPECT_TRUE(peer.waitForFinished(30000));
        EXPECT_EQ(peer.exitCode(), 0);
    }
    EXPECT_EQ(Practice::sqlite(p.configPath(), "SELECT count(*) FROM Ini WHERE Item = "
                                               "'Réservation' COLLATE BINARY"),
              "0");
}
