/*
 * Keeps a list of named schedules in the order they were added and hands out their ids from a
 * counter. Look-ups by id walk the list.
 */
#include "platform/calendar/model/Schedules.h"

#include <algorithm>

namespace cadrelle::calendar {

int Schedules::add(const QString& name) {
    const int id = nextId_++;
    items_.append({id, name});
    return id;
}

bool Schedules::remove(int id) {
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id) {
            items_.removeAt(i);
            return true;
        }
    }
    return false;
}

bool Schedules::rename(int id, const QString& name) {
    for (Schedule& schedule : items_) {
        if (schedule.id == id) {
            schedule.name = name;
            return true;
        }
    }
    return false;
}

QString Schedules::nameOf(int id) const {
    for (const Schedule& schedule : items_)
        if (schedule.id == id)
            return schedule.name;
    return {};
}

// The next id is raised above every id in the list, whatever the caller gives. With ids 2 and 7, a
// nextId of 5 becomes 8, while 12 stays 12, so that ids of removed schedules are not given again.
void Schedules::assign(const QList<Schedule>& items, int nextId) {
    items_ = items;
    int highest = 0;
    for (const Schedule& schedule : items_)
        highest = std::max(highest, schedule.id);
    nextId_ = std::max(nextId, highest + 1);
}

} // namespace cadrelle::calendar
