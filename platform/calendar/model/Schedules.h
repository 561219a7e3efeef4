#pragma once
// The schedules of a data provider (people or rooms whose appointments one
// store holds; an event names its schedule by ScheduleID). Ids are given
// here, rising from 1 and never reused in one list. The owning data provider
// persists the list when it is saved.

#include <QList>
#include <QString>

namespace cadrelle::calendar {

struct Schedule {
    int id = 0;
    QString name;
    bool operator==(const Schedule&) const = default;
};

class Schedules {
  public:
    int count() const { return static_cast<int>(items_.size()); }
    // Position 0 first; out-of-range positions are a programming error.
    const Schedule& at(int index) const { return items_.at(index); }
    // Adds a schedule and returns its new id.
    int add(const QString& name);
    // Removes / renames the schedule with this id; false when there is none.
    bool remove(int id);
    bool rename(int id, const QString& name);
    // The name of the schedule with this id ("" when none).
    QString nameOf(int id) const;
    // Replaces the whole list, as read from a store, with the next id to give.
    void assign(const QList<Schedule>& items, int nextId);
    int nextId() const { return nextId_; }
    const QList<Schedule>& all() const { return items_; }

  private:
    QList<Schedule> items_;
    int nextId_ = 1;
};

} // namespace cadrelle::calendar
