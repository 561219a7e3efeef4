/*
 * Shows the due reminders in a list from which they can be dismissed, snoozed or opened and, in
 * the mail and SMS variant, sends them all in one batch. The calendar's notices enter through
 * OnReminders, which refills the tree and rows_ side by side, so that the index of the selected
 * row leads to its reminder. The button handlers write through that reminder or through the whole
 * collection and do not touch the list themselves. The flag sending_ ties it together: while it is
 * set, notices, clicks and unloading are refused, and runBatch rebuilds the list itself once it
 * has cleared the flag.
 */
#include "reminders/frmReminders.h"

#include "foundation/Utils.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/ui/Ui.h"
#include "reminders/ReminderBatch.h"
#include "reminders/ReminderListTexts.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <exception>

namespace cadrelle::reminders {

namespace {

using forms::TwipsRect;

// The parent widget owns the button, so nothing here deletes it.
QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption,
                       const TwipsRect& at) {
    auto* button = new QPushButton(caption, parent);
    forms::place(button, name, at);
    return button;
}

} // namespace

frmReminders::frmReminders(bool mailAndSms, ReminderServices services, QObject* parent)
    : Form(mailAndSms ? QStringLiteral("frmReminderSMS") : QStringLiteral("frmReminders"),
           Counting::NotCounted, parent),
      mailAndSms_(mailAndSms), services_(std::move(services)) {}

frmReminders::~frmReminders() {
    // Unloading has to happen here: once the base class destructor runs, virtual calls no longer
    // reach this class's onQueryUnload and onUnload.
    if (isLoaded())
        unload(forms::UnloadMode::AppWindows, true);
}

QDateTime frmReminders::now() const {
    return services_.now ? services_.now() : QDateTime::currentDateTime();
}

void frmReminders::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Rappels"));
    w.setCloseBox(false);
    // The taller variant makes room for the batch controls. The common part ends at 4200 + 375 =
    // 4575 twips, the result list at 5640 + 1800 = 7440.
    w.setClientSizeTwips(7620, mailAndSms_ ? 7560 : 4860);

    ctrlReminders = new QTreeWidget(&w);
    forms::place(ctrlReminders, QStringLiteral("ctrlReminders"), {120, 120, 7380, 2400});
    ctrlReminders->setColumnCount(2);
    ctrlReminders->setHeaderLabels({QStringLiteral("Sujet"), QStringLiteral("RDV dans : ")});
    ctrlReminders->setRootIsDecorated(false);
    ctrlReminders->setSelectionMode(QAbstractItemView::SingleSelection);
    ctrlReminders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // resizeSection wants pixels, so the 4920 twips pass through a rectangle of which only the
    // width is used. The second column takes the remaining width, as the last section of a tree's
    // header stretches by default.
    ctrlReminders->header()->resizeSection(0, forms::toPixels({0, 0, 4920, 0}).width());

    txtDescription1 = forms::addLabel(&w, QStringLiteral("txtDescription1"), {}, {120, 2640, 7380, 300});
    txtDescription1->setFont(forms::formFont(QStringLiteral("Arial"), 9, true));
    txtDescription2 = forms::addLabel(&w, QStringLiteral("txtDescription2"), {}, {120, 2940, 7380, 300});

    btnDismissAll = addButton(&w, QStringLiteral("btnDismissAll"),
                              QStringLiteral("Rejeter &Tous les rappels"), {120, 3360, 2520, 375});
    btnOpenItem = addButton(&w, QStringLiteral("btnOpenItem"), QStringLiteral("&Ouvrir un item"),
                            {2760, 3360, 1920, 375});
    btnDismiss = addButton(&w, QStringLiteral("btnDismiss"), QStringLiteral("&Rejeter"),
                           {4800, 3360, 1440, 375});
    // Hidden rather than left out, so the pointer is valid in both variants and
    // UpdateReminderControls can address it without a test.
    btnDismiss->setVisible(!mailAndSms_);

    lblSnooze = forms::addLabel(&w, QStringLiteral("lblSnooze"), snoozeLabelText(mailAndSms_),
                                {120, 3900, 7380, 255});
    cmbSnooze = forms::addComboBox(&w, QStringLiteral("cmbSnooze"), forms::ComboStyle::DropDownCombo,
                                   {120, 4230, 2520, 315});
    btnSnooze = addButton(&w, QStringLiteral("btnSnooze"), QStringLiteral("&Snooze"),
                          {2760, 4200, 1440, 375});
    forms::setDefaultButton(btnSnooze);
    btnCancel = forms::addKnobwell(&w, QStringLiteral("btnCancel"), QStringLiteral("Retour"),
                                   {6060, 4200, 1440, 375});

    // In the plain variant these pointers stay null. The code that uses them is reached only
    // through Btn_Ok_Click, which checks the variant first.
    if (mailAndSms_) {
        Btn_Ok = forms::addKnobwell(&w, QStringLiteral("Btn_Ok"),
                                    QStringLiteral("&Envoyer Mails et/ou SMS"),
                                    {120, 4740, 3120, 420});
        ProgressBar1 = new QProgressBar(&w);
        forms::place(ProgressBar1, QStringLiteral("ProgressBar1"), {3360, 4800, 4140, 300});
        ProgressBar1->setTextVisible(false);
        ProgressBar1->hide();
        lblStatus = forms::addLabel(&w, QStringLiteral("lblStatus"), {}, {120, 5280, 7380, 300});
        lblStatus->setFont(forms::formFont(QStringLiteral("Arial"), 9, true));
        lstResults = new QListWidget(&w);
        forms::place(lstResults, QStringLiteral("lstResults"), {120, 5640, 7380, 1800});
        lstResults->setSelectionMode(QAbstractItemView::NoSelection);
        lstResults->setWordWrap(true);
        forms::onClick(Btn_Ok, this, [this] { Btn_Ok_Click(); });
    }

    QObject::connect(ctrlReminders, &QTreeWidget::itemSelectionChanged, this,
                     [this] { UpdateReminderControls(); });
    forms::onClick(btnDismiss, this, [this] { btnDismiss_Click(); });
    forms::onClick(btnDismissAll, this, [this] { btnDismissAll_Click(); });
    forms::onClick(btnOpenItem, this, [this] { btnOpenItem_Click(); });
    forms::onClick(btnSnooze, this, [this] { btnSnooze_Click(); });
    forms::onClick(btnCancel, this, [this] { btnCancel_Click(); });
}

void frmReminders::onLoad() {
    foundation::FillDurationCombo(cmbSnooze, true, false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QWidget* w = window();
        // The available area leaves out a task bar. Taking off half the window's size puts its
        // middle, not its corner, on the centre.
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

void frmReminders::onQueryUnload(bool& cancel, forms::UnloadMode) {
    // Never while the batch runs: it would close under its feet.
    if (sending_)
        cancel = true;
}

// Drops the reminders and the pointers to the window's controls; selectedReminder relies on
// ctrlReminders being null after this.
void frmReminders::onUnload() {
    rows_.clear();
    ctrlReminders = nullptr;
    txtDescription1 = txtDescription2 = lblSnooze = lblStatus = nullptr;
    cmbSnooze = nullptr;
    btnDismiss = btnDismissAll = btnOpenItem = btnSnooze = btnCancel = Btn_Ok = nullptr;
    ProgressBar1 = nullptr;
    lstResults = nullptr;
}

void frmReminders::OnReminders(int Action, const calendar::CalendarReminderPtr&) {
    // A notice dropped here is not kept for later; the rebuild at the end of runBatch makes up for
    // it.
    if (sending_)
        return;
    // Relies on the action values being consecutive, from 2 (stopped) to 6 (all dismissed). An
    // action of 1 or 7 returns here, before the window is loaded for nothing.
    if (Action < calendar::ReminderMonitoringStopped || Action > calendar::ReminderAllDismissed)
        return;
    load();
    // emptyList and RefreshReminderList use ctrlReminders without a null test, so they must not
    // run unless the window is really loaded.
    if (!isLoaded())
        return;
    if (Action == calendar::ReminderMonitoringStopped)
        emptyList();
    else
        RefreshReminderList();
    UpdateReminderControls();
}

// Callbacks that arrive during a batch are queued and run in order of arrival. An empty function
// is dropped at once, since calling it would throw.
void frmReminders::whenIdle(std::function<void()> then) {
    if (!then)
        return;
    if (sending_)
        whenIdle_.append(std::move(then));
    else
        then();
}

void frmReminders::emptyList() {
    // rows_ is emptied before the tree: should the tree signal a selection change while it clears,
    // selectedReminder finds no row and returns null instead of an outdated reminder.
    rows_.clear();
    ctrlReminders->clear();
}

// The rebuild loses the selection, so callers follow it with UpdateReminderControls to bring
// buttons and texts into line.
void frmReminders::RefreshReminderList() {
    emptyList();
    if (!services_.reminders)
        return;
    // The clock is read once, so all rows of one rebuild are measured against the same instant.
    const QDateTime at = now();
    for (const calendar::CalendarReminderPtr& reminder : services_.reminders->all()) {
        const calendar::CalendarEventPtr event = reminder ? reminder->event() : nullptr;
        if (!event)
            continue;
        ctrlReminders->addTopLevelItem(new QTreeWidgetItem(
            QStringList{event->Subject, timeToStartText(event->StartDateTime, at)}));
        // Appended only together with its tree row, which keeps both indexes equal. With three
        // reminders of which the second has no event, rows 0 and 1 stand for the first and the
        // third.
        rows_.append(reminder);
    }
}

calendar::CalendarReminderPtr frmReminders::selectedReminder() const {
    if (!ctrlReminders)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = ctrlReminders->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int row = ctrlReminders->indexOfTopLevelItem(selected.first());
    // The bounds test covers an item that is not top level (index -1) and a moment when the tree
    // holds more rows than rows_.
    return row >= 0 && row < rows_.size() ? rows_.at(row) : nullptr;
}

void frmReminders::UpdateReminderControls() {
    if (!isLoaded())
        return;
    const calendar::CalendarReminderPtr reminder = selectedReminder();
    // The buttons, btnDismissAll included, need a selected row and no running batch. The cast
    // gives the braced list a single element type, without which the loop would not compile.
    for (QWidget* control : {btnDismissAll, btnDismiss, btnOpenItem, btnSnooze,
                             static_cast<QWidget*>(cmbSnooze)})
        forms::setEnabled(control, reminder && !sending_);
    if (!reminder) {
        txtDescription1->clear();
        txtDescription2->setText(noSelectionText(static_cast<int>(rows_.size())));
    } else {
        const calendar::CalendarEvent& event = *reminder->event();
        txtDescription1->setText(event.Subject);
        txtDescription2->setText(startText(event.StartDateTime));
        // Replaces whatever duration was typed before, each time this runs with a row selected.
        forms::setComboText(cmbSnooze, snoozePreset(reminder->minutesBeforeStart()));
    }
    window()->setWindowTitle(reminderCaption(static_cast<int>(rows_.size())));
}

// Silent on success, so callers can pass a write's result straight in. The store's own error text
// is appended to `what`, which is why the callers' texts end in a colon and a space.
void frmReminders::reportFailure(bool ok, const QString& what) {
    if (ok || !services_.reminders)
        return;
    ui::Ui::instance().msgBox(what + services_.reminders->lastError(), ui::vbExclamation,
                              QStringLiteral("Rappels"));
}

void frmReminders::btnDismiss_Click() {
    if (sending_)
        return;
    if (const calendar::CalendarReminderPtr reminder = selectedReminder())
        reportFailure(reminder->dismiss(), QStringLiteral("Le rappel n'a pas pu être rejeté : "));
}

void frmReminders::btnDismissAll_Click() {
    if (sending_ || !services_.reminders)
        return;
    if (mailAndSms_ &&
        ui::Ui::instance().msgBox(
            QStringLiteral("Êtes-vous sur de vouloir rejeter tous les rappels affichés ? "),
            ui::vbQuestion | ui::vbYesNo, QStringLiteral("rejeter les rappels")) != ui::vbYes)
        return;
    reportFailure(services_.reminders->dismissAll(),
                  QStringLiteral("Aucun des rappels n'a pu être rejeté : "));
}

void frmReminders::btnOpenItem_Click() {
    if (sending_ || !services_.openAppointment)
        return;
    const calendar::CalendarReminderPtr reminder = selectedReminder();
    if (!reminder)
        return;
    calendar::CalendarEventPtr event = reminder->event();
    services_.openAppointment(event, window());
}

void frmReminders::btnSnooze_Click() {
    if (sending_ || !services_.reminders || !isLoaded())
        return;
    // Text and minutes are both fixed before the question is asked, so the duration applied is the
    // one the user confirmed.
    const QString text = forms::comboText(cmbSnooze);
    std::int32_t minutes = 0;
    foundation::ParseDuration(text, minutes); // 0 when the text holds no number
    if (!mailAndSms_) {
        if (const calendar::CalendarReminderPtr reminder = selectedReminder())
            reportFailure(reminder->snooze(minutes),
                          QStringLiteral("Le rappel n'a pas pu être repoussé : "));
        return;
    }
    if (ui::Ui::instance().msgBox(
            QStringLiteral("Êtes-vous sur de vouloir repousser tous les rappels de ") + text +
                QStringLiteral("? "),
            ui::vbQuestion | ui::vbYesNo, QStringLiteral("Snooze...")) != ui::vbYes)
        return;
    // All in one write; when it fails every reminder is still due, and the
    // window stays to show them.
    const bool ok = services_.reminders->snooze(services_.reminders->all(), minutes);
    reportFailure(ok, QStringLiteral("Aucun des rappels n'a pu être repoussé : "));
    if (ok)
        unload();
}

void frmReminders::btnCancel_Click() {
    if (sending_)
        return;
    unload();
}

void frmReminders::Btn_Ok_Click() {
    // runBatch uses the status line, the progress bar and the result list without null tests;
    // these conditions make sure that they exist.
    if (!mailAndSms_ || sending_ || !isLoaded())
        return;
    runBatch();
}

// btnDismiss is left out because it is hidden in the variant that sends. Selecting another row
// during the batch does not re-enable anything, since UpdateReminderControls looks at sending_
// too.
void frmReminders::setBatchControls(bool sending) {
    for (QWidget* control : {Btn_Ok, btnSnooze, btnDismissAll, btnOpenItem, btnCancel})
        forms::setEnabled(control, !sending);
    forms::setEnabled(cmbSnooze, !sending);
}

// Everything that can still turn the batch down (empty list, refusal, absent service, unreadable
// settings) is settled before sending_ is set, so an early return has nothing to undo.
void frmReminders::runBatch() {
    if (rows_.isEmpty()) {
        lblStatus->setText(QStringLiteral("Pas de rappel à effectuer ! "));
        return;
    }
    lblStatus->clear();
    if (ui::Ui::instance().msgBox(
            QStringLiteral("Êtes-vous sur de vouloir envoyer tous les rappels ? "),
            ui::vbQuestion | ui::vbYesNo, QStringLiteral("Envoi...")) != ui::vbYes)
        return;
    if (!isLoaded() || sending_)
        return; // closed, or a batch started, while the question was open
    // The batch takes the text control, the mail sender and the modem by dereferencing these
    // pointers, so each must be known to be set.
    if (!services_.reminders || !services_.highEdit || !services_.mailSender || !services_.modem)
        return;
    BatchSettings settings;
    try {
        settings = BatchSettings::read();
    } catch (const std::exception& e) {
        lblStatus->setText(QStringLiteral("Les réglages des rappels ne peuvent pas être lus : ") +
                           QString::fromUtf8(e.what()));
        return;
    }

    sending_ = true;
    setBatchControls(true);
    // One fixed list serves the sending, the dismissals and the release. It comes from the
    // collection, not from rows_, so it can also hold a reminder without an event, which has no
    // row.
    const QList<calendar::CalendarReminderPtr> snapshot = services_.reminders->all();
    lstResults->clear();
    ProgressBar1->setMaximum(static_cast<int>(snapshot.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();

    ReminderBatch batch(*services_.highEdit, *services_.mailSender, *services_.modem);
    batch.setLabelName(services_.labelName);
    // An empty function is not passed on, so the batch keeps its own way of pausing.
    if (services_.pause)
        batch.setPause(services_.pause);
    batch.setPauseSeconds(services_.pauseSeconds);
    // The guarded pointer turns null when the bar is destroyed, so a late progress call does
    // nothing.
    const QPointer<QProgressBar> bar = ProgressBar1;
    batch.setProgress([bar](int position) {
        if (bar)
            bar->setValue(position);
    });
    calendar::CalendarReminders* reminders = services_.reminders;
    batch.setTake([reminders](const calendar::CalendarReminderPtr& reminder,
                              calendar::ReminderTakeOutcome* outcome) {
        return reminders->take(reminder, outcome);
    });
    // What went out is dismissed at once, whatever another workstation did
    // meanwhile: never sent again, even when the batch outlasts its taking
    // or this workstation stops before the end.
    QList<calendar::CalendarReminderPtr> dismissedNow;
    // Capturing the local list by reference works because the batch runs to its end within this
    // method. Only a successful dismissal is recorded.
    batch.setSent([reminders, &dismissedNow](const calendar::CalendarReminderPtr& reminder) {
        if (reminders->dismissSent({reminder}))
            dismissedNow.append(reminder);
    });
    const BatchReport report = batch.run(snapshot, settings);
    // Still ignoring the notices of the dismissals: one rebuild below. The
    // rest of what was handled (a skipped reminder, a dismissal that failed
    // above) is dismissed now; every taking is let go, so what was not sent
    // is at once due again for any workstation.
    QList<calendar::CalendarReminderPtr> handled = ReminderBatch::handled(snapshot, report);
    // For example, A and B are sent but B's dismissal fails, and C is skipped: dismissedNow holds
    // A, handled shrinks from A, B, C to B, C, and B gets its second try below.
    handled.removeIf([&dismissedNow](const auto& r) { return dismissedNow.contains(r); });
    const bool dismissed = reminders->dismissSent(handled);
    // Must follow the dismissals: let go earlier, a reminder already sent could be taken by
    // another workstation before its dismissal is stored.
    reminders->release(snapshot);
    // What the other workstations did meanwhile shows in the list.
    reminders->reread();
    // Cleared after the reread, so that notices it raises are still ignored, but before what
    // follows: UpdateReminderControls would otherwise keep the buttons disabled, and a waiting
    // callback that closes the window would be refused.
    sending_ = false;

    if (isLoaded()) {
        // Enables everything first; UpdateReminderControls then narrows this down to what the
        // selection allows.
        setBatchControls(false);
        RefreshReminderList();
        UpdateReminderControls();
        lblStatus->setText(batchStatus(report));
        for (const BatchItem& item : report.items)
            lstResults->addItem(resultLine(item));
    }
    reportFailure(dismissed, QStringLiteral("Aucun des rappels n'a pu être rejeté : "));
    // The queue is emptied before the callbacks run, so the loop walks a local list that stays
    // intact even if a callback starts another batch, queues more work or closes the window.
    const QList<std::function<void()>> waiting = std::exchange(whenIdle_, {});
    for (const auto& then : waiting)
        then();
}

} // namespace cadrelle::reminders
