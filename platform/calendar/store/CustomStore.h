#pragma once
// The custom store: every read and write becomes a request to a
// CustomStoreHandler.
//
// A re-read asks for the events of each day of the range (at most 366
// days; a longer range is an error rather than thousands of requests) and
// keeps those that overlap the range (a day's answer may hold one ending
// when the day starts); and the pattern of each master it finds, for the
// range when the handler answers that request (then with the exceptions
// the range needs only), else whole. The SQL stores' day query selects a
// row when its start day is on or before the day and its end day on or
// after it; so that it finds a series on every day its occurrences can
// meet, whoever wrote it and whenever, a master's row is written with the
// span of its whole series: from its first occurrence (or an earlier
// exception) to the end of its last possible occurrence (or a later
// exception; 31 December 9999 for a series without end). Writing an
// exception outside that span widens the master's row; a master written
// from a pattern read for a range counts the stored exceptions it lacks.
// Reading a master gives it back its own times, those of its pattern's
// first day. The store cannot tell whether another process changed it, so
// every re-read asks again. Schedules and reminder state have no request:
// they live in memory for the session (reminder takings too: they hold this
// workstation's batches apart, not another workstation's, which keeps its
// own states).

#include "platform/calendar/store/StoreBackend.h"

#include <QMap>

namespace cadrelle::calendar {

class CustomStoreHandler;

class CustomStore : public StoreBackend {
  public:
    explicit CustomStore(CustomStoreHandler* handler);
    void setHandler(CustomStoreHandler* handler) { handler_ = handler; }

    bool open(QString* error) override;
    bool create(QString* error) override { return open(error); }
    bool save(QString* error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::optional<qint64> changeStamp() override { return std::nullopt; }

    bool readRange(const QDateTime& from, const QDateTime& to, QList<CalendarEventPtr>& out,
                   QString* error) override;
    bool readUpcoming(const QDateTime& from, int periodMinutes, QList<CalendarEventPtr>& out,
                      QString* error) override;
    bool readEvent(int id, CalendarEventPtr& out, QString* error) override;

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
    bool clearReminderState(const ReminderKey& key, bool allOccurrences, QString* error) override;
    bool readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                            QString* error) override;
    bool writeReminderTaking(const ReminderKey& key, const std::optional<ReminderTaking>& taking,
                             QString* error) override;

  private:
    bool ready(QString* error) const;
    bool complete(const CalendarEventPtr& event, QString* error, const QDateTime& from = {},
                  const QDateTime& to = {});
    bool writeEvent(const CalendarEvent& event, int* newId, QString* error);
    bool widenSeries(const CalendarEvent& exception, QString* error);
    template <class F> bool request(const char* what, QString* error, F&& call);

    CustomStoreHandler* handler_;
    bool open_ = false;
    QMap<int, int> knownMasters_; // master id -> pattern id, for rows without their state
    Schedules schedules_;
    QHash<ReminderKey, ReminderState> reminders_;
    QHash<ReminderKey, ReminderTaking> takings_;
};

} // namespace cadrelle::calendar
