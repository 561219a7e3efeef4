/*
 * Stores labels in a list searched by id from the front; add keeps ids unique.
 */
#include "platform/calendar/model/EventLabels.h"

namespace cadrelle::calendar {

void EventLabels::add(int id, const QString& name, std::uint32_t color) {
    for (EventLabel& label : labels_) {
        if (label.id == id) {
            label.name = name;
            label.color = color;
            return;
        }
    }
    labels_.append({id, name, color});
}

// The pointer refers into the list, so use it before the next add or clear.
const EventLabel* EventLabels::find(int id) const {
    for (const EventLabel& label : labels_)
        if (label.id == id)
            return &label;
    return nullptr;
}

} // namespace cadrelle::calendar
