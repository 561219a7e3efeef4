// Rules shared between workstations: two processes adding and editing 200
// rules each on one Config.mdb, and the running calendar taking rule
// colours at the dialog's OK, at the next 10-second refresh, and from
// another process at its next refresh.

#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/TabStrip.h"
#include "platform/jet/JetError.h"
#include "settings/RuleList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTimer>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

class WorkstationsTest : public SettingsTest {
  protected:
    QString config() const { return folder.dataFolder() + QStringLiteral("Config.mdb"); }

    // The colour the calendar last painted for the cell that starts at
    // `at` (0 before it painted it).
    struct PaintedCell {
        QDateTime at;
        std::uint32_t colour = 0;
        int paints = 0;
    };
    void watch(PaintedCell& cell) {
        // Connected after the main window's own answer: sees its result.
        QObject::connect(main->CalendarControl, &calendar::CalendarControl::beforeDrawDayViewCell,
                         main.get(), [&cell](calendar::CellDrawInfo& info) {
                             if (info.begin == cell.at) {
                                 cell.colour = info.backgroundColor;
                                 ++cell.paints;
                             }
                         });
    }
    void showDay(const QDate& day) {
        main->resize(1000, 700);
        main->show();
        main->CalendarControl->setViewType(calendar::ViewType::Day);
        main->CalendarControl->activeView()->setAnchorDate(day);
        main->CalendarControl->activeView()->scrollToTime(QTime(8, 0));
        // The month around the day is read a moment later: let it come.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 600)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Runs events until done() or the deadline.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

TEST_F(WorkstationsTest, TwoWorkstationsAddAndEdit200RulesEachAndEveryOneLands) {
    QProcess peer;
    peer.start(binFolder() + "/agenda_settings_peer", {config(), "poste2", "200"});
    ASSERT_TRUE(peer.waitForStarted(30000));

    // This workstation, interleaved with the other: the rules tab's data
    // control and write path, the list read again between the writes.
    forms::DataControl data;
    data.setDatabaseName(config());
    data.setKeyField("Compteur");
    data.setRecordSource(settings::ruleListQuery(4, false));
    int failures = 0;
    QString firstFailure;
    for (int i = 0; i < 200; ++i) {
        settings::RuleRecord r;
        r.Jour = "Mercredi";
        r.JourNumero = "4";
        r.Semaine = 3;
        r.DateDebut = settings::ruleDate(QDate(2025, 1, 1));
        r.DateFin = settings::ruleDate(QDate(2025, 12, 31));
        r.HeureDebut = settings::ruleTime(QTime(14, 0));
        r.HeureFin = settings::ruleTime(QTime(15, 0));
        r.Praticien = "Dr Martin";
        r.PraticienNumero = "1";
        r.TypeText = QStringLiteral("poste1-%1").arg(i);
        r.TypeColor = 0xC0FFC0;
        try {
            data.refresh();
            const int key = settings::addRule(data, r);
            data.refresh();
            ASSERT_TRUE(data.findKey(key));
            r.TypeText += "-edited";
            settings::updateRule(data, r);
        } catch (const jet::JetError& e) {
            if (failures++ == 0)
                firstFailure = e.message();
        }
        QCoreApplication::processEvents();
    }
    if (peer.state() != QProcess::NotRunning) { // it may have finished meanwhile
        ASSERT_TRUE(peer.waitForFinished(120000));
    }
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_EQ(failures, 0) << firstFailure.toStdString();

    const QList<Rule> all = rules();
    ASSERT_EQ(all.size(), 400);
    QSet<QString> texts;
    QSet<int> numbers;
    for (const Rule& r : all) {
        texts.insert(r.typeText);
        numbers.insert(r.compteur);
    }
    EXPECT_EQ(numbers.size(), 400);
    for (const char* tag : {"poste1", "poste2"})
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(texts.contains(QStringLiteral("%1-%2-edited").arg(tag).arg(i)))
                << tag << ' ' << i;
}

TEST_F(WorkstationsTest, ARuleAddedInTheDialogColoursTheCalendarAtOk) {
    const QDate thursday(2025, 6, 12);
    PaintedCell cell{QDateTime(thursday, QTime(9, 0))};
    watch(cell);
    showDay(thursday);
    ASSERT_GT(cell.paints, 0);
    const std::uint32_t before = cell.colour;
    foundation::WriteConfigValue("RDVType1", "Couleur1", "&H80FF80");
    showSettings({[&](QWidget* w) {
                      choose(w, "optDay(5)");
                      press(w, "btnAjouterRegle");
                      cell.paints = 0;
                      press(w, "cmdOk");
                  },
                  [&](QWidget* editor) {
                      type(editor, "MaskEdBox1", "01/01/2025");
                      type(editor, "MaskEdBox3", "31/12/2025");
                      type(editor, "MaskEdBox2", "08:00:00");
                      type(editor, "MaskEdBox4", "12:00:00");
                      press(editor, "cmdOk");
                  }},
                 2);
    EXPECT_TRUE(waitFor([&] { return cell.paints > 0; }));
    EXPECT_NE(cell.colour, before);
    EXPECT_EQ(cell.colour, 0x80FF80u);
}

TEST_F(WorkstationsTest, RulesFromAnotherProcessShowAtTheNextRefresh) {
    const QDate wednesday(2025, 6, 11);
    PaintedCell cell{QDateTime(wednesday, QTime(8, 0))};
    watch(cell);
    showDay(wednesday);
    const std::uint32_t empty = cell.colour;

    // Another workstation adds Wednesday rules 08:00-09:00 (0xC0C0FF).
    QProcess peer;
    peer.start(binFolder() + "/agenda_settings_peer", {config(), "ailleurs", "1"});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    settle();
    EXPECT_EQ(cell.colour, empty); // not before the refresh
    main->Timer1->setInterval(20); // the 10-second refresh, sooner
    EXPECT_TRUE(waitFor([&] { return cell.colour == 0xC0C0FFu; }));
}

} // namespace
