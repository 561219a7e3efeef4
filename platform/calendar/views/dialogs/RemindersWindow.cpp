/*
 * Shows a collection's reminders as rows and turns the buttons into calls on that collection. The
 * rows hold text only: the index of the selected row finds its reminder, so rows and collection
 * must keep the same order. Each action hands its result to afterAction(), which rebuilds the
 * list, then reports a failure or hides an emptied window. The collection is not owned here and
 * may be destroyed first, in which case its QPointer reads as null.
 */
#include "platform/calendar/views/dialogs/RemindersWindow.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/text/Durations.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cadrelle::calendar {

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Qt::Window makes this a separate top-level window even with a parent, which still owns it.
// refresh() comes last because it works on the list and the buttons.
RemindersWindow::RemindersWindow(CalendarReminders& reminders, QWidget* parent)
    : QWidget(parent, Qt::Window), reminders_(&reminders) {
    setObjectName(QStringLiteral("wndReminders"));
    setWindowTitle(QStringLiteral("Rappels"));

    list_ = named(new QTreeWidget(this), "lstReminders");
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Objet"), QStringLiteral("Début")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    dismissAll_ = named(new QPushButton(QStringLiteral("Fermer tout"), this), "cmdDismissAll");
    dismiss_ = named(new QPushButton(QStringLiteral("Fermer"), this), "cmdDismiss");
    snoozeDuration_ = named(new QComboBox(this), "cmbSnooze");
    snoozeDuration_->addItems(text::DurationChoices(false, false));
    // findText gives -1 when the text is not listed; the first entry is then chosen instead of
    // none.
    snoozeDuration_->setCurrentIndex(
        std::max(0, snoozeDuration_->findText(QStringLiteral("5 minutes"))));
    snooze_ = named(new QPushButton(QStringLiteral("Répéter"), this), "cmdSnooze");

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(dismissAll_);
    top->addWidget(dismiss_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(snoozeDuration_, 1);
    bottom->addWidget(snooze_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Nouveau rappel dans :"), this));
    layout->addLayout(bottom);

    connect(dismissAll_, &QPushButton::clicked, this, &RemindersWindow::dismissAll);
    connect(dismiss_, &QPushButton::clicked, this, &RemindersWindow::dismissSelected);
    connect(snooze_, &QPushButton::clicked, this, &RemindersWindow::snoozeSelected);
    connect(&reminders, &CalendarReminders::remindersNotice, this, &RemindersWindow::refresh);
    refresh();
}

// Rebuilds from nothing, so an earlier selection is lost and the first row becomes current. With
// the collection gone, the list stays empty and the controls are disabled.
void RemindersWindow::refresh() {
    list_->clear();
    if (reminders_) {
        for (const CalendarReminderPtr& reminder : reminders_->all()) {
            const CalendarEventPtr event = reminder->event();
            // A row is made even for a reminder without an event: leaving it out would shift the
            // later rows against the collection's indexes.
            auto* row = new QTreeWidgetItem(list_);
            if (event) {
                row->setText(0, event->Subject);
                row->setText(1, event->StartDateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            }
        }
    }
    const bool any = list_->topLevelItemCount() > 0;
    if (any)
        list_->setCurrentItem(list_->topLevelItem(0));
    for (QWidget* w : {static_cast<QWidget*>(dismissAll_), static_cast<QWidget*>(dismiss_),
                       static_cast<QWidget*>(snooze_), static_cast<QWidget*>(snoozeDuration_)})
        w->setEnabled(any);
}

// Relies on item() following the order of all(), from which refresh() made the rows.
CalendarReminderPtr RemindersWindow::selectedReminder() const {
    if (!reminders_)
        return nullptr;
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    return reminders_->item(row);
}

void RemindersWindow::dismissSelected() {
    // Looked up before the dismissal, because a notice sent during it would rebuild the list and
    // move the selection.
    const CalendarReminderPtr reminder = selectedReminder();
    if (reminder)
        afterAction(reminders_->dismiss(reminder));
}

void RemindersWindow::snoozeSelected() {
    const CalendarReminderPtr reminder = selectedReminder();
    if (!reminder)
        return;
    // The entries carry no item data, so the minutes are worked out from the chosen text.
    const int minutes = text::DurationTextToMinutes(snoozeDuration_->currentText());
    afterAction(reminders_->snooze(reminder, minutes));
}

void RemindersWindow::dismissAll() {
    if (reminders_)
        afterAction(reminders_->dismissAll());
}

void RemindersWindow::afterAction(bool ok) {
    // Done first whatever the result, so that a message box appears over a current list and the
    // count below is up to date.
    refresh();
    if (!ok) {
        const QString why = reminders_ ? reminders_->lastError() : QString();
        ui::Ui::instance().msgBox(QStringLiteral("Le rappel n'a pas pu être mis à jour.") +
                                      (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                                  ui::vbCritical, QStringLiteral("Erreur"));
        return;
    }
    // Hidden, not deleted, so the same window can be shown again when reminders next fall due.
    if (list_->topLevelItemCount() == 0)
        hide();
}

} // namespace cadrelle::calendar
