/*
 * Takes, checks and releases the hold on an appointment's start slot through the settings store,
 * always under the current holder's name. reserveSlot and checkSlot build the same section text,
 * so both speak of the same row. Exceptions of the store stop here and become an error text, or
 * nothing at all on release.
 */
#include "SlotReservation.h"

#include "foundation/ConfigStore.h"
#include "platform/text/VbValues.h"

#include <exception>

namespace cadrelle::appointments {

QString reservationHolder() {
    return foundation::ReservationHolder();
}

void setReservationHolder(const QString& holder) {
    foundation::SetReservationHolder(holder);
}

QString slotSection(const QDateTime& start) {
    if (start.time() == QTime(0, 0))
        return text::formatDate(start.date());
    return text::formatDateTime(start);
}

QString slotRefusedText(const QString& holder) {
    return QStringLiteral("Cette plage horaire est déjà réservée par : ") + holder +
           QStringLiteral("  ");
}

SlotResult reserveSlot(const QDateTime& start) {
    SlotResult result;
    // A failure leaves reserved false and heldBy empty with error filled, which tells it apart
    // from a slot that someone else holds.
    try {
        const foundation::SlotReservation r =
            foundation::TryReserveSlot(slotSection(start), reservationHolder());
        result.reserved = r.reserved;
        result.heldBy = r.heldBy;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

SlotResult checkSlot(const QDateTime& start) {
    SlotResult result;
    try {
        result.heldBy = foundation::SlotHeldAgainst(slotSection(start), reservationHolder());
        // No holder against us means that the slot is free.
        result.reserved = result.heldBy.isEmpty();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

void releaseSlots() {
    try {
        foundation::ReleaseSlotReservations(reservationHolder());
    } catch (const std::exception&) {
        // The rows stay until this holder's next release.
    }
}

} // namespace cadrelle::appointments
