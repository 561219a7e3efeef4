#pragma once
// The Access-provider store ("Provider=Microsoft.Jet.OLEDB.4.0;Data
// Source='...Events.mdb';"): an SQLite file through the storage layer, shared
// by the workstations.
//
// Tables (column orders in StoreColumns.h):
//   Event               the events: plain ones, masters and exceptions
//   RecurrencePattern   the patterns
//   Schedules           ScheduleID, Name
//   ReminderState       EventID, OccurrenceStart (OLE date, 0 for a single
//                       event), Dismissed, SnoozedUntil; one row per key
//   ReminderTaking      EventID, OccurrenceStart, Workstation, TakenUntil: a
//                       batch's hold on a reminder it is sending; made by
//                       the first taking (files of earlier builds have
//                       none, and those builds never look at it)
//   SchemaInfo          Name, Value: "Version" (1), "NextScheduleID",
//                       "NextEventID"
// Ids rise and are never reused: pattern ids are AutoNumbers taken from the
// insert itself; event ids come from NextEventID (see addEvent).
// The file is created only when missing, built aside and moved into place;
// a file that fails to open (not a database, not a calendar store, locked)
// is reported and left as it is. Every logical change is one write
// transaction; a re-read is one read transaction, skipped by the provider
// while PRAGMA data_version and its own write count stay the same.
//
// A range read touches only what can meet the range, whatever the size of
// the practice's history and however long one appointment is: plain
// appointments of at most a day by their start, from the range start less
// the longest of them up to the range end, and the longer ones by their end
// (a partial index holds those alone); series by their span (start day to
// the last day their end date or count lets them reach) or by a moved
// occurrence that meets the range, read the same way, each with only the
// exceptions the range needs (by their original start, or meeting the
// range), however many years of them the series has. Indexes that only the
// reads use serve these (readIndexNames); a file made without them (by an
// earlier build) gains them when it is opened, and the format stays as it
// was: no column is added, and any program that writes the tables keeps
// the indexes current.
// A check of the reminders reads the state of its candidates alone, each
// by the primary key of ReminderState (EventID, OccurrenceStart), which
// every file has had from the start.

#include "platform/calendar/store/StoreBackend.h"
#include "platform/calendar/store/StoreColumns.h"
#include "platform/jet/Database.h"

#include <QHash>

#include <memory>

namespace cadrelle::calendar {

class SqliteStore : public StoreBackend {
  public:
    explicit SqliteStore(const QString& path);
    ~SqliteStore() override;

    bool open(QString* error) override;
    bool create(QString* error) override;
    bool save(QString* error) override;
    void close() override;
    bool isOpen() const override { return db_.isOpen(); }
    std::optional<qint64> changeStamp() override;
    bool beginRead(QString* error) override;
    void endRead() override;

    bool readRange(const QDateTime& from, const QDateTime& to, QList<CalendarEventPtr>& out,
                   QString* error) override;
    bool readEvent(int id, CalendarEventPtr& out, QString* error) override;
    // One search of Event.ReadBySeries.
    bool readException(const RecurrencePattern& pattern, const QDateTime& originalStart,
                       CalendarEventPtr& out, QString* error) override;

    bool beginChange(QString* error) override;
    bool commitChange(QString* error) override;
    void rollbackChange() override;
    bool addEvent(CalendarEvent& event, QString* error) override;
    bool updateEvent(const CalendarEvent& event, QString* error) override;
    bool deleteEvent(const CalendarEvent& event, QString* error) override;
    bool addPattern(RecurrencePattern& pattern, QString* error) override;
    bool updatePattern(const RecurrencePattern& pattern, QString* error) override;
    bool deletePattern(const RecurrencePattern& pattern, QString* error) override;

    bool readSchedules(Schedules& out, QString* error) override;
    bool writeSchedules(const Schedules& schedules, QString* error) override;
    bool readReminderStates(const QList<ReminderKey>& keys, QHash<ReminderKey, ReminderState>& out,
                            QString* error) override;
    bool writeReminderState(const ReminderKey& key, const ReminderState& state,
                            QString* error) override;
    // One write transaction and one prepared statement for all the keys.
    bool writeReminderStates(const QList<std::pair<ReminderKey, ReminderState>>& states,
                             QString* error) override;
    bool clearReminderState(const ReminderKey& key, bool allOccurrences, QString* error) override;
    bool readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                            QString* error) override;
    bool writeReminderTaking(const ReminderKey& key, const std::optional<ReminderTaking>& taking,
                             QString* error) override;

    // Builds the tables into a new, empty database (used at creation).
    static void buildSchema(jet::Database& db);
    // The SQLite names of the indexes of the range reads.
    static QStringList readIndexNames();
    // The statements of a range read, with their "?" parameters (for their
    // query plans).
    static QStringList rangeReadSQL();
    // The statement reading the reminder state of one key (for its plan).
    static QString reminderStateReadSQL();

  private:
    template <class F> bool guarded(QString* error, F&& work);
    void attachSeries(QList<CalendarEventPtr>& masters, const QString& patternFilter,
                      const QVariantList& arguments, WallClockValues& times);
    void readSeries(QList<CalendarEventPtr>& masters, const QVariantList& filter,
                    const QDateTime& from, const QDateTime& to, WallClockValues& times);
    QHash<int, RecurrencePatternPtr> readPatterns(jet::Statement& patternRows,
                                                  const QVariantList& arguments,
                                                  WallClockValues& times);
    void linkSeriesEvents(QList<CalendarEventPtr>& masters,
                          const QHash<int, RecurrencePatternPtr>& patterns,
                          jet::Statement& eventRows, const QVariantList& arguments,
                          WallClockValues& times);
    qint64 insertedId(const QString& table, const QString& key);

    QString path_;
    jet::Database db_;
    bool reading_ = false;
    WallClockValues times_; // kept from read to read
    // The statements of a range read, prepared at the first one and kept
    // while the file is open: the view re-reads every ten seconds.
    struct RangeStatements;
    std::unique_ptr<RangeStatements> range_;
};

} // namespace cadrelle::calendar
