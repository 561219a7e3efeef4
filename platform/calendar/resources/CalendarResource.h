#pragma once
// A resource: a named view onto one data provider, limited to a set of its
// schedules. An empty schedule set means every schedule (allSchedules()).
//
// The data provider is either opened by the resource itself from a
// connection string (the resource then owns it), or an existing one given
// to it, owned or not. An owned provider is closed and deleted when
// replaced or when the resource goes.

#include <QList>
#include <QString>

#include <memory>

namespace cadrelle::calendar {

class CalendarDataProvider;

class CalendarResource {
  public:
    CalendarResource() = default;
    ~CalendarResource();
    CalendarResource(const CalendarResource&) = delete;
    CalendarResource& operator=(const CalendarResource&) = delete;

    QString name;

    CalendarDataProvider* dataProvider() const { return provider_; }
    // Opens (or, when missing, creates) a store of its own; false with
    // *error when neither works (the resource then has no provider).
    bool setDataProvider(const QString& connection, QString* error = nullptr);
    void setDataProvider(CalendarDataProvider* provider, bool owned);

    const QList<int>& scheduleIds() const { return scheduleIds_; }
    void addScheduleId(int id);
    void clearScheduleIds() { scheduleIds_.clear(); }
    bool containsScheduleId(int id) const { return scheduleIds_.contains(id); }
    bool allSchedules() const { return scheduleIds_.isEmpty(); }
    // Whether an event of this schedule belongs to the resource.
    bool shows(int scheduleId) const { return allSchedules() || scheduleIds_.contains(scheduleId); }

  private:
    void release();
    CalendarDataProvider* provider_ = nullptr;
    bool owned_ = false;
    QList<int> scheduleIds_;
};

using CalendarResourcePtr = std::shared_ptr<CalendarResource>;

} // namespace cadrelle::calendar
