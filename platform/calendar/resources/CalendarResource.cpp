/*
 * Holds the provider behind a resource: both setters drop the previous one through release(),
 * which closes and deletes it only when owned.
 */
#include "platform/calendar/resources/CalendarResource.h"

#include "platform/calendar/store/CalendarDataProvider.h"

namespace cadrelle::calendar {

CalendarResource::~CalendarResource() {
    release();
}

void CalendarResource::release() {
    if (owned_ && provider_) {
        provider_->close();
        delete provider_;
    }
    provider_ = nullptr;
    owned_ = false;
}

bool CalendarResource::setDataProvider(const QString& connection, QString* error) {
    // The old provider goes before the new store is tried, so a failed call leaves the resource
    // with none.
    release();
    auto* provider = new CalendarDataProvider;
    if (!provider->setConnectionString(connection) || !(provider->open() || provider->create())) {
        if (error)
            *error = provider->lastError();
        delete provider;
        return false;
    }
    provider_ = provider;
    owned_ = true;
    return true;
}

void CalendarResource::setDataProvider(CalendarDataProvider* provider, bool owned) {
    // Giving the same pointer again must not reach release(), which would delete an owned provider
    // and leave the resource with a dangling pointer.
    if (provider == provider_)
        return;
    release();
    provider_ = provider;
    owned_ = owned;
}

void CalendarResource::addScheduleId(int id) {
    if (!scheduleIds_.contains(id))
        scheduleIds_.append(id);
}

} // namespace cadrelle::calendar
