// The appointment mirror on real files: rows of table Events of
// Patients.mdb and lines of the activity log for the calendar's added,
// changed and deleted notices, the confirmation of the kit's own deletions,
// and a Patients.mdb locked by another process.
#include "AgendaFixture.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/AppointmentMirror.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/text/Cp1252.h"
#include "platform/text/OleDate.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <unistd.h>

using namespace cadrelle;
using cadrelle::mainwindow::frmMain;
using cadrelle::testing::AgendaFolder;

namespace {

struct Row {
    int id = 0, numero = 0;
    QVariant dateRv, heureRv, dateModif, datePrise;
    QString praticien, motif;
};

class Mirror : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.useInThisProcess();
        ASSERT_TRUE(w.Initialize(AgendaFolder::commandLine("1")));
        ASSERT_TRUE(w.Load());
        // Mondays 08:00 to 12:00: Dr Martin.
        foundation::ConfigDatabase().execute(
            "INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, JourNumero, Jour, "
            "Semaine, PraticienNumero, Praticien, TypeRV, TypeText, TypeColor) VALUES "
            "(#2000/01/01#, #2099/12/31#, #08:00:00#, #12:00:00#, 2, 'Lundi', 3, 1, "
            "'Dr Martin', 0, 'Consultation', 255)");
    }
    void TearDown() override { w.Unload(); }

    calendar::CalendarDataProvider& provider() { return *w.CalendarControl->dataProvider(); }
    QString patients() const { return mainwindow::patientsDatabasePath(folder.patientFolder()); }

    // Jeanne DUPONT's appointment (patient 42) of 20 minutes, not stored yet.
    calendar::CalendarEventPtr appointment(const QDateTime& start, const QString& location) {
        auto e = provider().createEvent();
        e->Subject = "DUPONT Jeanne";
        e->Location = location;
        e->Body =
            QString::fromUtf8("DUPONT§Jeanne§§§§§§§§§17/12/2026 09:00:00§42§Agenda00000042§§");
        e->StartDateTime = start;
        e->EndDateTime = start.addSecs(1200);
        return e;
    }

    calendar::CalendarEventPtr add(const QDateTime& start, const QString& location = "Vaccin") {
        auto e = appointment(start, location);
        EXPECT_TRUE(provider().addEvent(e));
        return e;
    }

    // Her series of Mondays 7, 14 and 21 December at 09:00, stored; the 14th
    // then moved to Tuesday 15th at 10:00 and the 21st deleted. `shown` is
    // the read that did it: the first Monday, the moved one, the deleted one.
    void addMondaysOneMovedOneDeleted(QList<calendar::CalendarEventPtr>& shown) {
        auto series = appointment(QDateTime(QDate(2026, 12, 7), QTime(9, 0)), "Kiné");
        const auto pattern = series->createRecurrence();
        pattern->PatternEndMethod = calendar::PatternEndByDate;
        pattern->PatternEndDate = QDate(2026, 12, 21);
        ASSERT_TRUE(provider().addEvent(series)) << provider().lastError().toStdString();
        ASSERT_TRUE(provider().populate(QDateTime(QDate(2026, 12, 7), QTime(0, 0)),
                                        QDateTime(QDate(2026, 12, 22), QTime(0, 0))));
        shown = provider().events();
        ASSERT_EQ(shown.size(), 3);
        shown[1]->StartDateTime = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
        shown[1]->EndDateTime = shown[1]->StartDateTime.addSecs(1200);
        ASSERT_TRUE(provider().changeEvent(shown[1])) << provider().lastError().toStdString();
        ASSERT_TRUE(provider().deleteEvent(shown[2])) << provider().lastError().toStdString();
    }

    // Reads Monday 14 December from the calendar store as another
    // workstation does.
    void readMonday14Elsewhere(calendar::CalendarDataProvider& other) {
        other.setConnectionString(provider().connectionString());
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(other.populate(QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                   QDateTime(QDate(2026, 12, 15), QTime(0, 0))));
    }

    QList<Row> rows() const {
        QList<Row> out;
        jet::Database db = jet::Database::open(patients(), jet::OpenMode::ReadOnly);
        jet::Recordset rs = db.openRecordset("SELECT * FROM Events ORDER BY ID");
        for (; !rs.eof(); rs.moveNext())
            out.append({rs.value("ID").toInt(), rs.value("Numero").toInt(), rs.value("DateRv"),
                        rs.value("HeureRV"), rs.value("DateModif"), rs.value("DatePrise"),
                        rs.value("Praticien").toString(), rs.value("Motif").toString()});
        return out;
    }

    // Every line written to today's log files.
    QByteArray log() const {
        QByteArray all;
        const QDate today = QDate::currentDate();
        QDir year(folder.logFolder() + today.toString("yyyy"));
        for (const QString& f :
             year.entryList({today.toString("yyyyMMdd") + "_*.txt"}, QDir::Files, QDir::Name))
            all += cadrelle::testing::readBytes(year.filePath(f));
        return all;
    }

    AgendaFolder folder;
    ui::RecordingUi ui;
    frmMain w;
};

// What the status bar says when an appointment was stored but its row of
// Patients.mdb could not be written; the reason follows.
const QString kNotInHistory =
    QString::fromUtf8("Le rendez-vous est enregistré dans le calendrier, mais pas encore dans "
                      "l'historique du patient (Patients.mdb) : ");

// Another process holding the write lock of a database until its standard
// input closes.
class WriteLockHolder {
  public:
    explicit WriteLockHolder(const QString& path) {
        process_.start("/usr/bin/python3", {"-c",
                                            "import sqlite3,sys\n"
                                            "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                            "c.execute('BEGIN IMMEDIATE')\n"
                                            "print('locked',flush=True)\n"
                                            "sys.stdin.read()\n",
                                            path});
        locked_ = process_.waitForReadyRead(10000) && process_.readAll().contains("locked");
    }
    ~WriteLockHolder() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }

  private:
    QProcess process_;
    bool locked_ = false;
};

QByteArray logLine(const QString& start, const char* action, const QString& location) {
    const QString sep = " | ";
    return text::toCp1252("Cabinet" + QString(23, ' ') + sep + start + sep + action + sep +
                          QString(9, ' ') + sep + QString(5, ' ') + sep + "DUPONT Jeanne" + sep +
                          location + sep + "\r\n");
}

} // namespace

TEST_F(Mirror, AddThenChangeKeepOneRow) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 40)));
    QList<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, e->EventID);
    EXPECT_EQ(r[0].numero, 42);
    EXPECT_EQ(r[0].dateRv.toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(r[0].heureRv.toDateTime().time(), QTime(9, 40));
    EXPECT_GE(r[0].dateModif.toDateTime(), before);
    EXPECT_EQ(r[0].datePrise.toDateTime(),
              e->CreationTime.addMSecs(-e->CreationTime.time().msec()));
    EXPECT_EQ(r[0].praticien, "Dr Martin");
    EXPECT_EQ(r[0].motif, "Vaccin");
    EXPECT_EQ(foundation::program().CurrentSlotRule.Praticien, "Dr Martin");

    // Moved to Tuesday afternoon, no rule there: empty practitioner.
    e->StartDateTime = QDateTime(QDate(2026, 12, 15), QTime(16, 20));
    e->EndDateTime = e->StartDateTime.addSecs(1200);
    e->Location = QString(80, QChar(u'é'));
    ASSERT_TRUE(provider().changeEvent(e));
    r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].dateRv.toDateTime().date(), QDate(2026, 12, 15));
    EXPECT_EQ(r[0].heureRv.toDateTime().time(), QTime(16, 20));
    EXPECT_EQ(r[0].praticien, "");
    EXPECT_EQ(r[0].motif, QString(64, QChar(u'é'))); // fitted to the column
    EXPECT_EQ(log(), logLine("14/12/2026 09:40:00", "Nouveau     ", "Vaccin") +
                         logLine("15/12/2026 16:20:00", "Modification", QString(80, QChar(u'é'))));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Mirror, ChangeWithoutRowCreatesItAndBodyWithoutNumberGivesZero) {
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    mainwindow::deleteMirrorRow(patients(), e->EventID);
    ASSERT_TRUE(rows().isEmpty());
    e->Body = "Réunion";
    ASSERT_TRUE(provider().changeEvent(e));
    const QList<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, e->EventID);
    EXPECT_EQ(r[0].numero, 0);
}

TEST_F(Mirror, DeleteRemovesTheRowAndLogs) {
    auto keep = add(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    ASSERT_TRUE(provider().deleteEvent(e));
    const QList<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, keep->EventID);
    EXPECT_TRUE(log().endsWith(logLine("14/12/2026 11:00:00", "Effacement  ", "Vaccin")));
}

// A series leaves nothing behind: the rows of its moved occurrences go with
// it, whether the series is deleted through its master or one occurrence.
TEST_F(Mirror, DeletingASeriesRemovesItsMovedOccurrences) {
    for (const bool throughOccurrence : {false, true}) {
        QList<calendar::CalendarEventPtr> shown;
        ASSERT_NO_FATAL_FAILURE(addMondaysOneMovedOneDeleted(shown));
        QList<Row> r = rows();
        ASSERT_EQ(r.size(), 2) << throughOccurrence;
        EXPECT_EQ(r[1].id, shown[1]->EventID);
        EXPECT_EQ(r[1].numero, 42) << "the moved occurrence keeps its patient";
        EXPECT_EQ(r[1].dateRv.toDateTime().date(), QDate(2026, 12, 15));

        calendar::CalendarEventPtr master = shown[0]->recurrencePattern()->masterEvent();
        if (throughOccurrence) { // a handle read again, as the pop-up menu holds it
            ASSERT_TRUE(provider().populate(QDateTime(QDate(2026, 12, 7), QTime(0, 0)),
                                            QDateTime(QDate(2026, 12, 22), QTime(0, 0))));
            ASSERT_FALSE(provider().events().isEmpty());
            master = provider().events()[0]->recurrencePattern()->masterEvent();
        }
        ASSERT_TRUE(master);
        ASSERT_TRUE(provider().deleteEvent(master)) << provider().lastError().toStdString();
        EXPECT_TRUE(rows().isEmpty()) << "rows left: " << rows().size();
    }
}

// A series that loses its moved occurrences without being deleted (made a
// plain appointment again, or given another pattern that drops them, as the
// recurrence editor stores it on its copy or as a change of the live master)
// takes their rows along; a new pattern that keeps them keeps theirs. The
// master's row shows the appointment as changed.
TEST_F(Mirror, ASeriesThatDropsItsMovedOccurrencesDropsTheirRows) {
    struct Case {
        const char* name;
        std::function<void(calendar::CalendarEvent&)> edit; // the master, before it is stored
        bool movedKept;
        QDateTime masterStart;
    };
    const QDateTime monday7(QDate(2026, 12, 7), QTime(9, 0));
    const Case cases[] = {
        {"made plain", [](calendar::CalendarEvent& m) { m.removeRecurrence(); }, false, monday7},
        {"Tuesdays at 10:30, exceptions dropped",
         [](calendar::CalendarEvent& m) {
             const auto p = m.recurrencePattern();
             p->Options.dayMask = 1 << 2; // Tuesday
             p->PatternStartDate = QDate(2026, 12, 8);
             p->EventStartTime = QTime(10, 30);
             p->removeAllExceptions();
             m.updateRecurrence(p);
         },
         false, QDateTime(QDate(2026, 12, 8), QTime(10, 30))},
        {"one more week, exceptions kept",
         [](calendar::CalendarEvent& m) {
             const auto p = m.recurrencePattern();
             p->PatternEndDate = QDate(2026, 12, 28);
             m.updateRecurrence(p);
         },
         true, monday7},
    };
    const auto rowOf = [this](int id) -> std::optional<Row> {
        for (const Row& r : rows())
            if (r.id == id)
                return r;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        for (const bool editorCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (editorCopy ? ", editor's copy" : ", live master"));
            QList<calendar::CalendarEventPtr> shown;
            ASSERT_NO_FATAL_FAILURE(addMondaysOneMovedOneDeleted(shown));
            const int moved = shown[1]->EventID;
            ASSERT_TRUE(rowOf(moved));

            const calendar::CalendarEventPtr master = shown[0]->recurrencePattern()->masterEvent();
            ASSERT_TRUE(master);
            const int masterId = master->EventID;
            if (editorCopy) {
                const calendar::CalendarEventPtr read = master->clone();
                const calendar::CalendarEventPtr copy = master->clone();
                copy->Location = "Bilan";
                c.edit(*copy);
                ASSERT_TRUE(provider().changeEventIfUnchanged(copy, read))
                    << provider().lastError().toStdString();
            } else {
                master->Location = "Bilan";
                c.edit(*master);
                ASSERT_TRUE(provider().changeEvent(master)) << provider().lastError().toStdString();
            }

            const std::optional<Row> mirroredMaster = rowOf(masterId);
            ASSERT_TRUE(mirroredMaster);
            EXPECT_EQ(mirroredMaster->dateRv.toDateTime().date(), c.masterStart.date());
            EXPECT_EQ(mirroredMaster->heureRv.toDateTime().time(), c.masterStart.time());
            EXPECT_EQ(mirroredMaster->motif, "Bilan");
            const std::optional<Row> mirroredMoved = rowOf(moved);
            EXPECT_EQ(mirroredMoved.has_value(), c.movedKept);
            if (mirroredMoved) {
                EXPECT_EQ(mirroredMoved->dateRv.toDateTime().date(), QDate(2026, 12, 15));
            }
            // The store agrees: the moved occurrence is there exactly when its row is.
            ASSERT_TRUE(provider().populate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                            QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
            bool stored = false;
            for (const calendar::CalendarEventPtr& e : provider().events())
                stored = stored || e->EventID == moved;
            EXPECT_EQ(stored, c.movedKept);
            EXPECT_TRUE(w.StatusBar->currentMessage().isEmpty())
                << w.StatusBar->currentMessage().toStdString();

            // The next case starts from an empty store and history.
            ASSERT_FALSE(provider().events().isEmpty());
            const calendar::CalendarEventPtr first = provider().events()[0];
            const auto p = first->recurrencePattern();
            ASSERT_TRUE(provider().deleteEvent(p && p->masterEvent() ? p->masterEvent() : first));
            jet::Database::open(patients()).execute("DELETE * FROM Events");
        }
    }
}

TEST_F(Mirror, KitDeletionAsksFirst) {
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    const QByteArray logBefore = log();
    ui.answerMessages({ui::vbNo});
    EXPECT_FALSE(provider().deleteEventsByUser({e}, calendar::EditOperationDeleteEvent));
    ASSERT_EQ(ui.messages().size(), 1u);
    const auto box = ui.messages()[0];
    EXPECT_EQ(box.text, QString::fromUtf8("Êtes vous sûr de vouloir supprimer ce ou ces "
                                          "rendez-vous ? "));
    EXPECT_EQ(box.title, "Suppression...");
    EXPECT_EQ(box.style, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(log(), logBefore);

    ui.answerMessages({ui::vbYes});
    EXPECT_TRUE(provider().deleteEventsByUser({e}, calendar::EditOperationDeleteSelected));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(ui.messages().size(), 2u);
}

TEST_F(Mirror, LockedPatientsDatabaseIsReportedAndTheNextChangeMirrors) {
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    // Another process holds a write lock on Patients.mdb.
    QProcess locker;
    locker.start("/usr/bin/python3", {"-c",
                                      "import sqlite3,sys,time\n"
                                      "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                      "c.execute('BEGIN EXCLUSIVE')\n"
                                      "print('locked',flush=True)\n"
                                      "sys.stdin.read()\n",
                                      patients()});
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    e->Location = "Rappel";
    const QByteArray logBefore = log();
    ASSERT_TRUE(provider().changeEvent(e)); // the calendar change stands
    EXPECT_TRUE(w.StatusBar->currentMessage().startsWith(kNotInHistory))
        << w.StatusBar->currentMessage().toStdString();
    EXPECT_EQ(log(), logBefore);
    locker.closeWriteChannel();
    ASSERT_TRUE(locker.waitForFinished(10000));

    calendar::CalendarDataProvider other;
    ASSERT_NO_FATAL_FAILURE(readMonday14Elsewhere(other));
    ASSERT_EQ(other.events().size(), 1);
    EXPECT_EQ(other.events()[0]->Location, "Rappel");

    e->Location = "Rappel 2";
    ASSERT_TRUE(provider().changeEvent(e));
    const QList<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].motif, "Rappel 2");
}

TEST_F(Mirror, ALinkOrAFifoPlantedInTheLogFolderNeitherTakesTheLineNorStopsTheBooking) {
    const QDate today = QDate::currentDate();
    const QString year = folder.logFolder() + today.toString("yyyy") + "/";
    const QString day = year + today.toString("yyyyMMdd");
    ASSERT_TRUE(QDir().mkpath(year));
    cadrelle::testing::TempFolder elsewhere;
    const QString victim = elsewhere.file(".bashrc");
    cadrelle::testing::writeBytes(victim, "export PATH\n");
    cadrelle::testing::PlantedFifo fifo(day + "_0.txt");
    ASSERT_TRUE(QFile::link(victim, day + "_1.txt"));
    // A hard link to a file of the share that the planter may write.
    const QString shared = elsewhere.file("Patients.mdb");
    cadrelle::testing::writeBytes(shared, "SQLite format 3");
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(),
                     QFile::encodeName(day + "_2.txt").constData()),
              0);

    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 40)));
    EXPECT_FALSE(fifo.released()) << "the booking waited for a reader of the FIFO";
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].id, e->EventID);
    calendar::CalendarDataProvider other;
    ASSERT_NO_FATAL_FAILURE(readMonday14Elsewhere(other));
    EXPECT_EQ(other.events().size(), 1);
    EXPECT_EQ(cadrelle::testing::readBytes(victim), "export PATH\n");
    EXPECT_EQ(cadrelle::testing::readBytes(shared), "SQLite format 3");
    EXPECT_EQ(cadrelle::testing::readBytes(day + "_3.txt"),
              logLine("14/12/2026 09:40:00", "Nouveau     ", "Vaccin"));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Mirror, AFifoInPlaceOfPatientsMdbIsSaidAtOnceAndTheBookingStands) {
    const QString path = patients();
    ASSERT_TRUE(QFile::remove(path));
    cadrelle::testing::PlantedFifo fifo(path, 2000);
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 40)));
    EXPECT_FALSE(fifo.released()) << "the booking waited for the FIFO's other end";
    EXPECT_TRUE(w.StatusBar->currentMessage().startsWith(
        kNotInHistory + QFileInfo(path).fileName() +
        QString::fromUtf8(" ne peut pas être ouvert : ") + path))
        << w.StatusBar->currentMessage().toStdString();
    calendar::CalendarDataProvider other;
    ASSERT_NO_FATAL_FAILURE(readMonday14Elsewhere(other));
    ASSERT_EQ(other.events().size(), 1);
    EXPECT_EQ(other.events()[0]->EventID, e->EventID);
}

// The history row of a change that the base, busy past its wait, refused:
// the status bar says, in French alone, that the calendar holds the change
// and the history not yet; the next refresh writes the row once the base is
// free, and the message goes.
TEST_F(Mirror, AHistoryRowRefusedByABusyBaseIsSaidAndWrittenAtTheNextRefresh) {
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    WriteLockHolder holder(patients());
    ASSERT_TRUE(holder.locked());
    e->Location = "Rappel";
    e->StartDateTime = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    e->EndDateTime = e->StartDateTime.addSecs(1200);
    ASSERT_TRUE(provider().changeEvent(e));
    const QString said = w.StatusBar->currentMessage();
    EXPECT_EQ(said, kNotInHistory +
                        QString::fromUtf8("la base est occupée par un autre poste. L'historique "
                                          "sera mis à jour au prochain rafraîchissement."));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].motif, "Vaccin");
    holder.release();

    w.Timer1->setInterval(1); // the refresh's own tick, sooner
    w.Timer1->start();
    QElapsedTimer clock;
    clock.start();
    while (rows()[0].motif != "Rappel" && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QList<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, e->EventID);
    EXPECT_EQ(r[0].motif, "Rappel");
    EXPECT_EQ(r[0].heureRv.toDateTime().time(), QTime(10, 0));
    EXPECT_EQ(r[0].praticien, "Dr Martin");
    EXPECT_TRUE(w.StatusBar->currentMessage().isEmpty())
        << w.StatusBar->currentMessage().toStdString();
}

// The agenda closed while the base was still busy: the rows it could not
// bring up to date are by the next start, from what the calendar then
// holds (here a deleted appointment, whose row goes).
TEST_F(Mirror, HistoryRowsLeftBehindByAClosedAgendaAreWrittenAtTheNextStart) {
    auto kept = add(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    auto gone = add(QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    ASSERT_EQ(rows().size(), 2);
    {
        WriteLockHolder holder(patients());
        ASSERT_TRUE(holder.locked());
        ASSERT_TRUE(provider().deleteEvent(gone));
        EXPECT_EQ(w.StatusBar->currentMessage(),
                  QString::fromUtf8("La suppression du rendez-vous est enregistrée dans le "
                                    "calendrier, mais pas encore dans l'historique du patient "
                                    "(Patients.mdb) : la base est occupée par un autre poste. "
                                    "L'historique sera mis à jour au prochain rafraîchissement."));
        w.Unload();
    }
    ASSERT_EQ(rows().size(), 2);

    frmMain again;
    ASSERT_TRUE(again.Initialize(AgendaFolder::commandLine("1")));
    ASSERT_TRUE(again.Load());
    const QList<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, kept->EventID);
    again.Unload();
}

// The next start finds the base still busy: the status bar says the
// history is not yet up to date, and the first refresh that writes the
// rows takes that away.
TEST_F(Mirror, AStartThatCannotCatchUpSaysSoUntilARefreshDoes) {
    add(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    auto gone = add(QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    WriteLockHolder holder(patients());
    ASSERT_TRUE(holder.locked());
    ASSERT_TRUE(provider().deleteEvent(gone));
    w.Unload();

    frmMain again;
    ASSERT_TRUE(again.Initialize(AgendaFolder::commandLine("1")));
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.StatusBar->currentMessage().startsWith(
        QString::fromUtf8("L'historique des patients (Patients.mdb) n'est pas encore à jour : ")))
        << again.StatusBar->currentMessage().toStdString();
    holder.release();
    again.Timer1->setInterval(1);
    again.Timer1->start();
    QElapsedTimer clock;
    clock.start();
    while (rows().size() != 1 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(again.StatusBar->currentMessage().isEmpty())
        << again.StatusBar->currentMessage().toStdString();
    again.Unload();
}

// The activity log's year folder made a link by another account: the line
// goes nowhere through it, and the status bar says that it was not written.
TEST_F(Mirror, ALogLineThatCannotBeWrittenIsSaid) {
    const QString year = folder.logFolder() + QString::number(QDate::currentDate().year());
    cadrelle::testing::TempFolder elsewhere;
    ASSERT_TRUE(QDir().mkpath(folder.logFolder()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), year));
    auto e = add(QDateTime(QDate(2026, 12, 14), QTime(9, 40)));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(w.StatusBar->currentMessage(),
              QString::fromUtf8("Le rendez-vous est enregistré. La ligne du journal d'activité "
                                "n'est pas écrite : le dossier ") +
                  year + QString::fromUtf8(" ne peut pas être ouvert."));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}
