#pragma once
// The custom store: every read and write becomes a request to a
// CustomStoreHandler.
//
// A re-read asks for the events of each day of the range (at most 366
// days; a longer range is an error rather than thousands of requests) and
// the pattern of each master it finds. Because a day request returns a
// master only on the days of its own first occurrence, the store keeps the
// masters it has read or written during this session and shows their
// series on later days too. The store cannot tell whether another process
// changed it, so every re-read asks again. Schedules and reminder state
// have no request: they live in memory for the session.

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
    bool readReminderStates(QHash<ReminderKey, ReminderState>& out, QString* error) override;
    bool writeReminderState(const ReminderKey& key, const ReminderState& state,
                            QString* error) override;

  private:
    bool ready(QString* error) const;
    bool complete(const CalendarEventPtr& event, QString* error);
    template <class F> bool request(const char* what, QString* error, F&& call);

    CustomStoreHandler* handler_;
    bool open_ = false;
    QMap<int, int> knownMasters_; // master id -> pattern id
    Schedules schedules_;
    QHash<ReminderKey, ReminderState> reminders_;
};

} // namespace cadrelle::calendar
