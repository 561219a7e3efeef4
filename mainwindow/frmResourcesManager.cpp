/*
 * Runs a dialog that edits the calendar's data providers, its resources and the schedules each
 * resource shows. The lists are views of the manager: lines of resources and schedules carry an
 * index or id as item data, and handlers use it to find the object behind the selected line. Most
 * edits reach the manager or the resource at once, while the check marks of the resources are
 * taken over by OK. Picking a resource refills the schedule list from its provider and then works
 * out the automatic name. The shared flag m_bUpdating keeps the guarded handlers quiet while code
 * fills the controls, so it must be set around such filling.
 */
#include "frmResourcesManager.h"

#include "databases/frmCalendarDataChooser.h"
#include "foundation/Utils.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/resources/ResourcesManager.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/ConnectionString.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

namespace cadrelle::mainwindow {

using calendar::CalendarDataProvider;
using calendar::CalendarResource;
using calendar::ResourceDescription;
using forms::TwipsRect;

namespace {

constexpr int DataProviderFlags = 49;

// The parent widget owns the list; the returned pointer is for use only and must not be deleted.
QListWidget* addList(QWidget* parent, const QString& name, const TwipsRect& at) {
    auto* list = new QListWidget(parent);
    forms::place(list, name, at);
    return list;
}

// A line with a check box.
void addCheckedLine(QListWidget* list, const QString& text, int itemData, bool checked) {
    // Setting the flags and the check mark makes the list emit itemChanged. A caller filling a
    // list with a connected handler must therefore set m_bUpdating first, as refreshSchedules
    // does.
    const int row = forms::addItem(list, text, itemData);
    QListWidgetItem* item = list->item(row);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The row must exist, since item() gives null for a row outside the list.
bool isChecked(const QListWidget* list, int row) {
    return list->item(row)->checkState() == Qt::Checked;
}

// A password is never shown.
QString providerLine(int index, const CalendarDataProvider* provider) {
    return QString::number(index) + QStringLiteral(": ") +
           calendar::connectionWithoutPassword(provider->connectionString());
}

} // namespace

// The activeDataProvider function may be empty; btnDPAdd_Click tests it before calling.
frmResourcesManager::frmResourcesManager(calendar::CalendarControl* calendar,
                                         calendar::ResourcesManager* manager,
                                         databases::frmCalendarDataChooser* chooser,
                                         std::function<int()> activeDataProvider)
    : Form(QStringLiteral("frmResourcesManager"), Counting::NotCounted), calendar_(calendar),
      manager_(manager), chooser_(chooser), activeDataProvider_(std::move(activeDataProvider)) {}

// Builds the controls first and connects the handlers of lists, boxes and combo box last, so the
// starting texts set here set off none of them.
void frmResourcesManager::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Calendar Resources Manager"));
    w.setClientSizeTwips(7845, 7530);
    // Buttons made here call their handler directly, without the m_bUpdating test that the lists
    // and boxes get further down.
    auto button = [this](QWidget* parent, const char* name, const char* caption,
                         const TwipsRect& at, void (frmResourcesManager::*handler)()) {
        QWidget* b =
            forms::addKnobwell(parent, QString::fromLatin1(name), QString::fromLatin1(caption), at);
        forms::onClick(b, this, [this, handler] { (this->*handler)(); });
        return b;
    };

    QGroupBox* frameDP = forms::addFrame(&w, QStringLiteral("frameDP"),
                                         QStringLiteral("Data Providers"), {120, 60, 7605, 3015});
    lstDataProviders = addList(frameDP, QStringLiteral("lstDataProviders"), {120, 300, 5880, 2580});
    button(frameDP, "btnDPAdd", "Add...", {6120, 300, 1335, 375},
           &frmResourcesManager::btnDPAdd_Click);
    button(frameDP, "btnDPRemove", "Remove", {6120, 780, 1335, 375},
           &frmResourcesManager::btnDPRemove_Click);
    QWidget* change = forms::addKnobwell(frameDP, QStringLiteral("btnDPChange"),
                                         QStringLiteral("Change..."), {6120, 1260, 1335, 375});
    change->setVisible(false); // shipped hidden, and it does nothing

    QGroupBox* frameResources = forms::addFrame(
        &w, QStringLiteral("frameResources"), QStringLiteral("Resources"), {120, 3180, 3375, 3660});
    lstResources = addList(frameResources, QStringLiteral("lstResources"), {120, 300, 3135, 2700});
    button(frameResources, "btnResAdd", "Add...", {120, 3120, 1335, 375},
           &frmResourcesManager::btnResAdd_Click);
    button(frameResources, "btnResRemove", "Remove", {1920, 3120, 1335, 375},
           &frmResourcesManager::btnResRemove_Click);

    QGroupBox* frameResProps =
        forms::addFrame(&w, QStringLiteral("frameResProps"),
                        QStringLiteral("Selected resource properties"), {3600, 3180, 4125, 1455});
    forms::addLabel(frameResProps, QStringLiteral("lblName"), QStringLiteral("Name:"),
                    {120, 300, 1260, 285});
    txtResourceName =
        forms::addTextBox(frameResProps, QStringLiteral("txtResourceName"), {1440, 270, 2565, 315});
    txtResourceName->setText(QStringLiteral("Resource name"));
    chkNameAuto = forms::addCheckBox(frameResProps, QStringLiteral("chkNameAuto"),
                                     QStringLiteral("Auto"), {1440, 630, 1200, 285});
    forms::addLabel(frameResProps, QStringLiteral("lblResDP"), QStringLiteral("Data provider:"),
                    {120, 1020, 1320, 285});
    cmbResDP = forms::addComboBox(frameResProps, QStringLiteral("cmbResDP"),
                                  forms::ComboStyle::DropDownList, {1440, 990, 2565, 315});

    QGroupBox* frameSchedules =
        forms::addFrame(&w, QStringLiteral("frameSchedules"), QStringLiteral("Schedules"),
                        {3600, 4680, 4125, 2160});
    lstSchedules = addList(frameSchedules, QStringLiteral("lstSchedules"), {120, 300, 2685, 1260});
    chkSchedulesShowAll = forms::addCheckBox(frameSchedules, QStringLiteral("chkSchedulesShowAll"),
                                             QStringLiteral("Show All"), {2865, 300, 1170, 285});
    // The three schedule buttons are kept in members because enableScheduleControls switches them
    // on and off later.
    btnScheduleRemove =
        button(frameSchedules, "btnScheduleRemove", "Remove", {2925, 1185, 1080, 375},
               &frmResourcesManager::btnScheduleRemove_Click);
    txtScheduleName = forms::addTextBox(frameSchedules, QStringLiteral("txtScheduleName"),
                                        {120, 1680, 1605, 315});
    btnScheduleAdd = button(frameSchedules, "btnScheduleAdd", "Add", {1800, 1650, 1005, 375},
                            &frmResourcesManager::btnScheduleAdd_Click);
    btnScheduleChange =
        button(frameSchedules, "btnScheduleChange", "Change", {2925, 1650, 1080, 375},
               &frmResourcesManager::btnScheduleChange_Click);

    button(&w, "btnOK", "OK", {2460, 6990, 1335, 420}, &frmResourcesManager::btnOK_Click);
    button(&w, "btnCancel", "Cancel", {4050, 6990, 1335, 420},
           &frmResourcesManager::unloadAsCancel);

    // The handlers of the lists, the boxes and the combo box do nothing
    // while the dialog fills its controls itself.
    const auto guarded = [this](void (frmResourcesManager::*handler)()) {
        // The flag is read when the signal arrives, not when the connection is made, so one wiring
        // serves for the life of the dialog.
        return [this, handler] {
            if (!m_bUpdating)
                (this->*handler)();
        };
    };
    // The picked row is dropped here because the handlers read the current line from the list
    // themselves.
    forms::onPick(lstResources, this,
                  [show = guarded(&frmResourcesManager::showSelectedResource)](int) { show(); });
    connect(txtResourceName, &QLineEdit::textChanged, this,
            guarded(&frmResourcesManager::txtResourceName_Change));
    connect(chkNameAuto, &QCheckBox::toggled, this,
            guarded(&frmResourcesManager::chkNameAuto_Click));
    forms::onPick(cmbResDP, this,
                  [pick = guarded(&frmResourcesManager::cmbResDP_Click)](int) { pick(); });
    // A click on a schedule line picks it or turns its check mark over.
    const auto scheduleClick = guarded(&frmResourcesManager::lstSchedules_Click);
    forms::onPick(lstSchedules, this, [scheduleClick](int) { scheduleClick(); });
    // itemChanged reports a turned check mark, which need not change the picked line. One click
    // may raise both notices; that is harmless because the handler rebuilds the filter from
    // scratch each time.
    connect(lstSchedules, &QListWidget::itemChanged, this, scheduleClick);
    connect(chkSchedulesShowAll, &QCheckBox::toggled, this,
            guarded(&frmResourcesManager::chkSchedulesShowAll_Click));
}

// The new tick is stored in the description first. updateAutoName may then take it off again when
// no automatic name can be formed.
void frmResourcesManager::chkNameAuto_Click() {
    applyAuto();
    updateAutoName();
}

// Ticking Show All empties the id filter and leaves no automatic name, so Auto goes off; unticking
// it gathers the ids from the checked lines again.
void frmResourcesManager::chkSchedulesShowAll_Click() {
    applyScheduleFilter();
    updateAutoName();
}

// Cancelled must be set before unload, and it only tells the caller how the dialog ended: this
// handler itself puts no edit back.
void frmResourcesManager::unloadAsCancel() {
    Cancelled = true;
    unload();
}

void frmResourcesManager::onLoad() {
    // -1 means that no Auto state is being remembered; 0 and 1 stand for a remembered unticked or
    // ticked box.
    m_nSavedAuto = -1;
    m_bUpdating = false;
    // The order matters: the provider combo box must be filled before showSelectedResource can
    // choose a line in it, and the resource list before a selection can be read from it.
    refreshDataProviders();
    refreshResources();
    showSelectedResource();
}

void frmResourcesManager::onQueryUnload(bool&, forms::UnloadMode mode) {
    // Closing from the control menu counts as a cancel. Other ways out keep the value their
    // handler has already set, and the unload is never refused here.
    if (mode == forms::UnloadMode::FromControlMenu)
        Cancelled = true;
}

// Gives null when no line is selected, and callers also test the result because the manager's
// answer is passed on as it is. The pointer leads into the manager's own description, so writing
// through it changes the resource.
ResourceDescription* frmResourcesManager::GetSelRCDesc() const {
    const int row = forms::listIndex(lstResources);
    if (row < 0)
        return nullptr;
    return manager_->resourceDescription(forms::itemData(lstResources, row));
}

// A name exists only when exactly one schedule is checked and Show All is off. With A checked and
// B not, the result is "A"; with both or neither checked it is empty, which updateAutoName reads
// as no automatic name.
QString frmResourcesManager::CalcAutoRCName() const {
    if (chkSchedulesShowAll->isChecked())
        return {};
    QString name;
    int checked = 0;
    for (int row = 0; row < lstSchedules->count(); ++row) {
        if (isChecked(lstSchedules, row)) {
            ++checked;
            name = lstSchedules->item(row)->text();
        }
    }
    return checked == 1 ? name : QString();
}

// --- refreshing the lists ----------------------------------------------------

void frmResourcesManager::refreshDataProviders() {
    // The selection is kept by row number, not by provider. With three lines and row 2 selected,
    // removing that provider leaves two lines, so no line is chosen again.
    const int selected = forms::listIndex(lstDataProviders);
    forms::clearList(lstDataProviders);
    for (int i = 0; i < manager_->dataProviderCount(); ++i)
        forms::addItem(lstDataProviders, providerLine(i, manager_->dataProvider(i)));
    foundation::mListBoxAdjustHScroll(lstDataProviders);
    if (selected >= 0 && selected < lstDataProviders->count())
        forms::setListIndex(lstDataProviders, selected);
    // The combo lines carry the manager's index as item data, which cmbResDP_Click uses to fetch
    // the provider. The combo's own choice is not restored here; showSelectedResource does that.
    forms::clearList(cmbResDP);
    for (int i = 0; i < manager_->dataProviderCount(); ++i)
        forms::addItem(cmbResDP, providerLine(i, manager_->dataProvider(i)), i);
    // The schedules shown belong to the selected resource's provider, so they are read again after
    // the providers change.
    refreshSchedules();
}

void frmResourcesManager::refreshResources() {
    const int selected = forms::listIndex(lstResources);
    forms::clearList(lstResources);
    // The manager's index goes into each line as item data. Removing a resource shifts the later
    // indexes, so the list has to be rebuilt after a removal before a line is used again.
    for (int i = 0; i < manager_->resourceCount(); ++i) {
        const ResourceDescription* description = manager_->resourceDescription(i);
        if (!description || !description->resource)
            return; // the remembered line is not chosen again
        addCheckedLine(lstResources, description->resource->name, i, description->shown);
    }
    if (selected >= 0 && selected < lstResources->count())
        forms::setListIndex(lstResources, selected);
}

// Rebuilds the schedule list from the selected resource's provider and ticks the lines whose ids
// the resource holds. It also empties the name box, so a caller that needs the typed name must
// read it beforehand.
void frmResourcesManager::refreshSchedules() {
    const int selected = forms::listIndex(lstSchedules);
    forms::clearList(lstSchedules);
    txtScheduleName->clear();
    const ResourceDescription* description = GetSelRCDesc();
    const CalendarResource* resource = description ? description->resource.get() : nullptr;
    CalendarDataProvider* provider = resource ? resource->dataProvider() : nullptr;
    // Without a selected resource or a provider the list stays empty and its controls are
    // disabled.
    if (!provider) {
        enableScheduleControls(false);
        return;
    }
    enableScheduleControls(true);
    // Without the flag, the first line added would run lstSchedules_Click, whose filter rebuild
    // clears the resource's ids and keeps those of the lines present so far. Later lines would
    // then come up unticked.
    m_bUpdating = true;
    for (const calendar::Schedule& schedule : provider->schedules().all())
        addCheckedLine(lstSchedules, schedule.name, schedule.id,
                       resource->containsScheduleId(schedule.id));
    if (selected >= 0 && selected < lstSchedules->count())
        forms::setListIndex(lstSchedules, selected);
    chkSchedulesShowAll->setChecked(resource->allSchedules());
    m_bUpdating = false;
}

// Used after a schedule is added, renamed or removed. A plain refresh empties the name box and
// enables Show All, so this puts back the enabled state and shows the name of the line now at the
// old row.
void frmResourcesManager::refreshSchedulesKeepingSelection() {
    const int selected = forms::listIndex(lstSchedules);
    const bool showAllEnabled = chkSchedulesShowAll->isEnabled();
    refreshSchedules();
    chkSchedulesShowAll->setEnabled(showAllEnabled);
    // Removing row 1 of three leaves the former row 2 at that place, and it becomes the selection.
    // Removing row 2 leaves a count of two, so the test fails and the name box stays empty.
    if (selected >= 0 && selected < lstSchedules->count()) {
        forms::setListIndex(lstSchedules, selected);
        txtScheduleName->setText(lstSchedules->item(selected)->text());
    }
}

void frmResourcesManager::enableResourceProperties(bool on) {
    txtResourceName->setEnabled(on);
    chkNameAuto->setEnabled(on);
    cmbResDP->setEnabled(on);
}

void frmResourcesManager::enableScheduleControls(bool on) {
    // The push buttons draw themselves from their own Enabled property.
    for (QWidget* control :
         {static_cast<QWidget*>(chkSchedulesShowAll), static_cast<QWidget*>(lstSchedules),
          btnScheduleAdd, btnScheduleChange, btnScheduleRemove})
        forms::setEnabled(control, on);
}

// --- the selected resource ------------------------------------------------------

void frmResourcesManager::showSelectedResource() {
    ResourceDescription* description = GetSelRCDesc();
    // With nothing selected the controls are only disabled; the texts already in them stay.
    if (!description || !description->resource) {
        enableResourceProperties(false);
        enableScheduleControls(false);
        return;
    }
    CalendarResource& resource = *description->resource;
    enableResourceProperties(true);
    enableScheduleControls(true);
    // Keeps the texts and ticks written below from being taken for the user's edits and written
    // back to the resource.
    m_bUpdating = true;
    txtResourceName->setText(resource.name);
    chkNameAuto->setChecked(description->autoName);
    txtScheduleName->setEnabled(!description->autoName);
    if (const CalendarDataProvider* provider = resource.dataProvider()) {
        // The provider is looked up by its connection string; the index found is also the combo
        // row, because the combo is filled in the manager's order.
        const int index = manager_->dataProviderIndex(provider->connectionString());
        if (index >= 0 && index < cmbResDP->count())
            forms::setListIndex(cmbResDP, index);
    }
    // Show All starts off and refreshSchedules sets it to the resource's real state. Without a
    // provider that step is not reached and the box stays off.
    chkSchedulesShowAll->setChecked(false);
    // Refreshing the schedules ends the updating already: the automatic name
    // written below renames the resource when the provider has schedules.
    refreshSchedules();
    updateAutoName();
    m_bUpdating = false;
}

// While Auto is ticked the resource name is not typed by hand, so its box is locked. The state is
// stored in the description, from which showSelectedResource restores it.
void frmResourcesManager::applyAuto() {
    ResourceDescription* description = GetSelRCDesc();
    if (!description)
        return;
    txtResourceName->setEnabled(!chkNameAuto->isChecked());
    description->autoName = chkNameAuto->isChecked();
}

// Keeps the Auto box and the resource name in step with the checked schedules. It is called after
// changes to the schedules, the filter or the Auto box, and does nothing without a selected
// resource.
void frmResourcesManager::updateAutoName() {
    const ResourceDescription* description = GetSelRCDesc();
    if (!description || !description->resource)
        return;
    // True when the resource has a provider at all, even one whose schedule list is empty.
    const bool hasSchedules = description->resource->dataProvider() != nullptr;
    if (!hasSchedules) {
        chkNameAuto->setChecked(false);
        applyAuto();
        chkNameAuto->setEnabled(false);
    }
    const QString name = CalcAutoRCName();
    chkNameAuto->setEnabled(hasSchedules && !name.isEmpty());
    if (!hasSchedules || name.isEmpty()) {
        // Remembers the tick before the box is forced off, and only if nothing is remembered yet:
        // a second pass would find the box already off and replace 1 with 0. With Auto on and A
        // checked, also checking B stores 1 and unticks Auto. Unchecking B makes "A" available
        // again, and the stored 1 brings the tick and the name back.
        if (m_nSavedAuto == -1)
            m_nSavedAuto = chkNameAuto->isChecked() ? 1 : 0;
        chkNameAuto->setChecked(false);
        applyAuto();
        return;
    }
    // A name is available, but Auto is off and was not forced off from a ticked state, so the
    // user's own name is left alone.
    if (!chkNameAuto->isChecked() && m_nSavedAuto != 1)
        return;
    // The remembered state is used up here, so the next loss of the name records the box afresh.
    m_nSavedAuto = -1;
    if (!chkNameAuto->isChecked()) {
        chkNameAuto->setChecked(true);
        applyAuto();
    }
    if (txtResourceName->text() != name)
        txtResourceName->setText(name);
}

void frmResourcesManager::applyScheduleFilter() {
    ResourceDescription* description = GetSelRCDesc();
    if (!description || !description->resource)
        return;
    CalendarResource& resource = *description->resource;
    // The filter is rebuilt rather than adjusted. With lines of ids 3, 7 and 9 and ticks on 3 and
    // 9, the ids are emptied and then 3 and 9 are added; with Show All ticked they stay empty.
    resource.clearScheduleIds();
    if (chkSchedulesShowAll->isChecked())
        return;
    for (int row = 0; row < lstSchedules->count(); ++row)
        if (isChecked(lstSchedules, row))
            resource.addScheduleId(forms::itemData(lstSchedules, row));
}

// --- handlers -----------------------------------------------------------------------

void frmResourcesManager::btnDPAdd_Click() {
    // The chooser is told the active provider before it opens, or 0 when no function was given.
    chooser_->m_eActiveDataProvider = activeDataProvider_ ? activeDataProvider_() : 0;
    chooser_->showModal(window());
    if (chooser_->Cancelled)
        return;
    ui::Ui& ui = ui::Ui::instance();
    ui.setBusyCursor(true);
    const QString connection = chooser_->ConnectionString();
    // The connection is added only if the manager does not know it yet, so choosing a known one
    // changes nothing. There is no return before the cursor is set back, so both outcomes restore
    // it.
    if (!manager_->findDataProvider(connection) &&
        manager_->addDataProvider(connection, DataProviderFlags))
        refreshDataProviders();
    ui.setBusyCursor(false);
}

void frmResourcesManager::btnDPRemove_Click() {
    const int row = forms::listIndex(lstDataProviders);
    // The row serves directly as the manager's index because the provider list is filled in that
    // order without gaps.
    if (row >= 0)
        manager_->removeDataProvider(row);
    refreshDataProviders();
}

void frmResourcesManager::btnResAdd_Click() {
    manager_->addResource(QStringLiteral("new resource"), true);
    refreshResources();
    // The last line is taken to be the new resource. It is selected before showSelectedResource,
    // which reads the selection to fill the properties.
    forms::setListIndex(lstResources, lstResources->count() - 1);
    showSelectedResource();
}

void frmResourcesManager::btnResRemove_Click() {
    const int row = forms::listIndex(lstResources);
    if (row >= 0) {
        manager_->removeResource(forms::itemData(lstResources, row));
        refreshResources();
    }
    // Runs whether or not a line was removed, so the properties are disabled when no selection is
    // left.
    showSelectedResource();
}

void frmResourcesManager::txtResourceName_Change() {
    ResourceDescription* description = GetSelRCDesc();
    if (!description || !description->resource)
        return;
    description->resource->name = txtResourceName->text();
    // A description was found, so a line is selected and item() has a row to return.
    lstResources->item(forms::listIndex(lstResources))->setText(txtResourceName->text());
}

void frmResourcesManager::cmbResDP_Click() {
    ResourceDescription* description = GetSelRCDesc();
    // With no resource to change, the controls are brought back to the state that fits the
    // selection.
    if (!description || !description->resource) {
        showSelectedResource();
        return;
    }
    const int row = forms::listIndex(cmbResDP);
    if (row < 0)
        return;
    description->resource->setDataProvider(manager_->dataProvider(forms::itemData(cmbResDP, row)),
                                           false);
    // The schedule lines still belong to the former provider until this refresh.
    refreshSchedules();
}

void frmResourcesManager::lstSchedules_Click() {
    // updateAutoName may turn the Auto box over; the flag keeps that from running
    // chkNameAuto_Click in the middle of this handler.
    m_bUpdating = true;
    applyScheduleFilter();
    updateAutoName();
    const int row = forms::listIndex(lstSchedules);
    if (row >= 0)
        txtScheduleName->setText(lstSchedules->item(row)->text());
    m_bUpdating = false;
}

void frmResourcesManager::btnScheduleAdd_Click() {
    const ResourceDescription* description = GetSelRCDesc();
    CalendarDataProvider* provider =
        description && description->resource ? description->resource->dataProvider() : nullptr;
    // An empty name or a resource without a provider adds nothing.
    if (txtScheduleName->text().isEmpty() || !provider)
        return;
    calendar::Schedules& schedules = provider->schedules();
    // The typed name is read here, before the refresh below empties the box.
    schedules.add(txtScheduleName->text());
    refreshSchedulesKeepingSelection();
    if (lstSchedules->count() > 0) {
        // The new schedule is taken to be the last one, both in the list and in the provider. Its
        // name is read back from the provider, so the box shows what was stored.
        forms::setListIndex(lstSchedules, lstSchedules->count() - 1);
        txtScheduleName->setText(schedules.at(schedules.count() - 1).name);
    }
    updateAutoName();
}

void frmResourcesManager::btnScheduleChange_Click() {
    // This button is wired without the guard, so the handler tests the flag itself.
    if (m_bUpdating)
        return;
    const ResourceDescription* description = GetSelRCDesc();
    CalendarDataProvider* provider =
        description && description->resource ? description->resource->dataProvider() : nullptr;
    const int row = forms::listIndex(lstSchedules);
    if (row < 0 || !provider)
        return;
    // The line's item data is the schedule's id, not its row. The new name must be read before the
    // refresh, which clears the box.
    provider->schedules().rename(forms::itemData(lstSchedules, row), txtScheduleName->text());
    refreshSchedulesKeepingSelection();
    updateAutoName();
}

void frmResourcesManager::btnScheduleRemove_Click() {
    const ResourceDescription* description = GetSelRCDesc();
    CalendarDataProvider* provider =
        description && description->resource ? description->resource->dataProvider() : nullptr;
    const int row = forms::listIndex(lstSchedules);
    if (row < 0 || !provider)
        return;
    provider->schedules().remove(forms::itemData(lstSchedules, row));
    refreshSchedulesKeepingSelection();
    // Removing a checked schedule can leave exactly one checked, or none, so the automatic name is
    // worked out again from the rebuilt list.
    updateAutoName();
}

void frmResourcesManager::btnOK_Click() {
    // This is where the check marks of the resources reach the manager. The description is found
    // through the line's item data, and a line without one is skipped.
    for (int row = 0; row < lstResources->count(); ++row)
        if (ResourceDescription* description =
                manager_->resourceDescription(forms::itemData(lstResources, row)))
            description->shown = isChecked(lstResources, row);
    // Set before unload, as onQueryUnload changes it only for a close from the control menu.
    Cancelled = false;
    unload();
}

} // namespace cadrelle::mainwindow
