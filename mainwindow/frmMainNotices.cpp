// The main window's answers to the calendar's notices: display (cell
// colours, item texts, icons, week label) and the appointment mirror.
#include "frmMain.h"

#include "AppointmentMirror.h"
#include "DisplayAnswers.h"
#include "MirrorCatchUp.h"
#include "RuleColours.h"

#include "foundation/ActivityLog.h"
#include "foundation/SlotRules.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/StoreBackend.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/ui/Ui.h"

#include <QLabel>
#include <QStatusBar>

#include <exception>

namespace cadrelle::mainwindow {

using calendar::CalendarEventPtr;
using foundation::program;

// Wires the calendar control and its data provider to this window. Added and changed events share
// mirrorAddedOrChanged and differ in the action they log. The beforeEditOperation answer goes back
// through the cancel reference, so that slot has to finish before the provider goes on.
void frmMain::connectNotices() {
    calendar::CalendarControl* cal = CalendarControl;
    connect(cal, &calendar::CalendarControl::beforeDrawDayViewCell, this,
            &frmMain::onBeforeDrawCell);
    connect(cal, &calendar::CalendarControl::getItemText, this, &frmMain::onItemText);
    connect(cal, &calendar::CalendarControl::prePopulate, this,
            [](int, QList<CalendarEventPtr>& events) { applyIcons(events); });
    connect(cal, &calendar::CalendarControl::viewChanged, this, &frmMain::onShownDaysChanged);

    calendar::CalendarDataProvider* provider = cal->dataProvider();
    connect(provider, &calendar::CalendarDataProvider::eventAdded, this,
            [this](const CalendarEventPtr& e) { mirrorAddedOrChanged(e, foundation::ActionNew); });
    connect(
        provider, &calendar::CalendarDataProvider::eventChanged, this,
        [this](const CalendarEventPtr& e) { mirrorAddedOrChanged(e, foundation::ActionChanged); });
    connect(provider, &calendar::CalendarDataProvider::eventDeleted, this, &frmMain::mirrorDeleted);
    connect(provider, &calendar::CalendarDataProvider::beforeEditOperation, this,
            [this](int operation, const QList<CalendarEventPtr>&, bool& cancel) {
                confirmKitDeletion(operation, cancel);
            });
}

void frmMain::onBeforeDrawCell(calendar::CellDrawInfo& cell) {
    // cellColour may give no colour; the cell then keeps the background it came with.
    const auto colour = cellColour(cell.begin, cell.selected, *pause_, [this](const QDateTime& at) {
        return ruleColours_->colourAt(at); // never waits, never throws
    });
    if (colour)
        cell.backgroundColor = *colour;
}

void frmMain::onItemText(calendar::ItemTextRequest& request, const CalendarEventPtr& event) {
    request.text = itemText(request, event.get());
}

void frmMain::onShownDaysChanged() {
    // When weekLabel has no text for the shown days, both the label and the header row stay as
    // they were.
    if (const auto label = weekLabel(CalendarControl->activeView()->shownDays())) {
        lblDate->setText(*label);
        placeHeaderRow();
    }
}

void frmMain::reportMirrorFailure(const QString& why) {
    // The text is kept so that catchUpMirror can later tell its own message from another one on
    // the status bar.
    mirrorFailureShown_ = why;
    StatusBar->showMessage(why);
}

bool frmMain::catchUpMirror(bool wait, QString* why) {
    // With nothing waiting, the answer is true before the store is even looked up.
    if (mirrorCatchUp_->isEmpty())
        return true;
    // Without a store the waiting rows cannot be read back, so they stay listed and why is left
    // untouched.
    calendar::StoreBackend* store = CalendarControl->dataProvider()->backend();
    if (!store)
        return false;
    if (!mirrorCatchUp_->catchUp(*store, patientsDatabasePath(program().PatientFolder), wait, why))
        return false;
    // What the status bar said of them holds no more.
    if (!mirrorFailureShown_.isEmpty() && StatusBar->currentMessage() == mirrorFailureShown_)
        StatusBar->clearMessage();
    // Forgotten even when another message has since replaced it on the bar; that other message is
    // left standing.
    mirrorFailureShown_.clear();
    return true;
}

// Writes the event's row, then retries older failures, then logs. A failed write puts the ids on
// the catch-up list and returns early, so no activity entry is written for it.
void frmMain::mirrorAddedOrChanged(const CalendarEventPtr& event, int action) {
    if (!event)
        return;
    // A series changed without some of its exceptions (made plain, or
    // given a pattern that drops them): their rows go in the same write.
    QList<std::int32_t> ids{event->EventID};
    // Event 12 with dropped exceptions 15 and 16 gives the ids 12, 15 and 16, which are then
    // queued or cleared together.
    const QList<std::int32_t> dropped =
        idsOf(CalendarControl->dataProvider()->droppedExceptions(), event->EventID);
    ids += dropped;
    try {
        // The slot rule must be set first, since the row takes its Praticien from it. It stands
        // inside the try, so a std::exception from the lookup is handled like a failed write.
        program().CurrentSlotRule = foundation::GetSlotRule(event->StartDateTime);
        const MirrorRow row =
            mirrorRowOf(*event, program().CurrentSlotRule.Praticien, QDateTime::currentDateTime());
        writeMirrorRow(patientsDatabasePath(program().PatientFolder), row, dropped);
    } catch (const std::exception& e) {
        // The calendar holds the change; its row is written later.
        mirrorCatchUp_->add(ids);
        reportMirrorFailure(mirrorFailureText(e));
        return;
    }
    // These ids are now up to date, so they leave the list before catchUpMirror works through what
    // remains.
    mirrorCatchUp_->remove(ids);
    catchUpMirror(false);
    foundation::ActivityEntry entry{event->StartDateTime, event->IsMeeting, event->IsPrivate,
                                    event->Subject, event->Location};
    reportLogProblem(foundation::WriteActivityLog(entry, action));
}

void frmMain::mirrorDeleted(const CalendarEventPtr& event) {
    if (!event)
        return;
    // The ids are gathered before the try because the failure path needs the same list to queue
    // them.
    const QList<std::int32_t> ids = mirroredIdsOf(*event);
    try {
        deleteMirrorRows(patientsDatabasePath(program().PatientFolder), ids);
    } catch (const std::exception& e) {
        mirrorCatchUp_->add(ids);
        reportMirrorFailure(mirrorFailureText(e, true));
        return;
    }
    // An earlier failed write for these ids is settled by the deletion, so they must not be
    // retried.
    mirrorCatchUp_->remove(ids);
    catchUpMirror(false);
    foundation::ActivityEntry entry{event->StartDateTime, event->IsMeeting, event->IsPrivate,
                                    event->Subject, event->Location};
    reportLogProblem(foundation::WriteActivityLog(entry, foundation::ActionDeleted), true);
}

void frmMain::reportLogProblem(const QString& problem, bool deleted) {
    // An empty problem means the log was written. Otherwise the message first says that the
    // appointment itself was saved or deleted, because a log failure undoes neither.
    if (!problem.isEmpty())
        StatusBar->showMessage((deleted ? QStringLiteral("La suppression du rendez-vous est "
                                                         "enregistrée. ")
                                        : QStringLiteral("Le rendez-vous est enregistré. ")) +
                               problem);
}

void frmMain::confirmKitDeletion(int operation, bool& cancel) {
    // Operations other than the two deletions pass without a question and leave cancel as it came.
    if (operation != calendar::EditOperationDeleteSelected &&
        operation != calendar::EditOperationDeleteEvent)
        return;
    // The second button, No, is the default, so pressing Enter straight away keeps the
    // appointments.
    const int answer = ui::Ui::instance().msgBox(
        QStringLiteral("Êtes vous sûr de vouloir supprimer ce ou ces rendez-vous ? "),
        ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, QStringLiteral("Suppression..."));
    if (answer == ui::vbNo)
        cancel = true;
}

} // namespace cadrelle::mainwindow
