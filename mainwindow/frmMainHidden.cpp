// The commands that only hidden or disabled entries of the main window
// reach: reopening the calendar on a store chosen in the data-provider
// chooser, the kit's multi-schedule samples, the resources manager, right to
// left, the hidden standard tool bar, the edit-operation rules, and the
// custom-drawing examples (dynamic customisation, custom icons, markup,
// custom texts).
//
// Decisions of this implementation:
// - GetMonday gives the Monday of the week for every day, Friday to Sunday
//   included, at the same time of day.
// - The simple sample gives its second resource the provider's second
//   schedule only when the provider has one.
// - The hidden tool bar shows its texts as tooltips, with the images of the
//   main tool bar's keys (and one of its own for the databases).
#include "frmMain.h"

#include "CustomDrawing.h"
#include "MenuTree.h"
#include "Windows.h"
#include "frmResourcesManager.h"

#include "databases/frmCalendarDataChooser.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/resources/ResourcesManager.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/DatePicker.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/text/Files.h"
#include "platform/text/Twips.h"
#include "platform/ui/Ui.h"

#include <QAction>

namespace cadrelle::mainwindow {

using calendar::CalendarResource;
using calendar::CalendarResourcePtr;

namespace {

// Anchors a file name at the program folder, so the sample stores and icons are found whatever the
// process's current directory is.
QString programFile(const QString& name) {
    return text::joinPath(text::programFolder(), name);
}

// The store path inside the connection string is made from the program folder too, so callers pass
// a bare file name.
QString xmlProvider(const QString& file) {
    return QStringLiteral("Provider=XML;Data Source=") + programFile(file);
}

// The hidden standard tool bar as designed: 16 slots.
QList<forms::ToolButtonSpec> standardButtons() {
    using forms::ToolButton;
    using forms::ToolSeparator;
    // The texts go through fromUtf8 because captions such as "Semaine complète" hold accented
    // letters. Group 0 stands for a button outside the view group, and the last field, the width,
    // stays 0 for real buttons.
    auto button = [](const char* text, const char* key, int group = 0, bool pressed = false) {
        return forms::ToolButtonSpec{
            ToolButton, QString::fromUtf8(text), QString::fromUtf8(key), group, pressed, 0};
    };
    const forms::ToolButtonSpec separator{ToolSeparator, {}, {}, 0, false, 0};
    const forms::ToolButtonSpec placeholder{ToolSeparator, {}, {}, 0, false, 24};
    // Order is behaviour here: toolBarClick works with the 1-based slot number, separators
    // included. "Jour" is slot 1 and becomes view type 0, "Couper" is 6, "Bases de données" is 12
    // and "Imprimer" is 16. A slot added or removed in the middle would shift the later commands
    // onto the wrong buttons.
    return {button("Jour", "1.32", 1),
            button("Semaine de travail", "5.32", 1, true),
            button("Semaine complète", "7.32", 1),
            button("Mois", "31.32", 1),
            separator,
            button("Couper", "couper.32"),
            button("Copier", "copier.32"),
            button("Coller", "coller.32"),
            separator,
            placeholder,
            separator,
            button("Bases de données", "BasesDeDonnees"),
            separator,
            button("Mise en Page", "MiseEnPage.32"),
            button("Prévisualiser", "Preview32"),
            button("Imprimer", "impr.32")};
}

} // namespace

// Needs the menu tree and CalendarControl to exist already, since it registers handlers in the
// first and connects to signals of the second. The tool bar may come last: UpdateEditCommands
// skips a bar that is still null.
void frmMain::createHiddenCommands() {
    setMenuCommand(QStringLiteral("mnuOpenDataProvider"), [this] { mnuOpenDataProvider_Click(); });
    setMenuCommand(QStringLiteral("mnuMultiSchedulesSimple"),
                   [this] { mnuMultiSchedulesSimple_Click(); });
    setMenuCommand(QStringLiteral("mnuMultiSchedulesExtended"),
                   [this] { mnuMultiSchedulesExtended_Click(); });
    setMenuCommand(QStringLiteral("mnuResourcesManager"), [this] { mnuResourcesManager_Click(); });
    setMenuCommand(QStringLiteral("mnuRTL"), [this] {
        // The view is looked up at each click, not captured at set-up, so the toggle acts on
        // whichever view is active then.
        calendar::CalendarView& view = *CalendarControl->activeView();
        view.setRightToLeft(!view.rightToLeft());
    });
    setMenuCommand(QStringLiteral("mnuShowDynamicCustomization"),
                   [this] { mnuShowDynamicCustomization_Click(); });
    setMenuCommand(QStringLiteral("mnuCustomIcons"), [this] { mnuCustomIcons_Click(); });
    setMenuCommand(QStringLiteral("mnuEnableMarkup"), [this] { mnuEnableMarkup_Click(); });
    setMenuCommand(QStringLiteral("mnuCustomText"), [this] { mnuCustomText_Click(); });
    // The handler answers by writing to the operation it receives by reference, so this connection
    // must stay direct. Queued, the answer would come after the calendar had gone on with the
    // edit.
    connect(CalendarControl, &calendar::CalendarControl::isEditOperationDisabled, this,
            &frmMain::CalendarControl_IsEditOperationDisabled);
    connect(CalendarControl, &calendar::CalendarControl::beforeDrawThemeObject, this,
            &frmMain::CalendarControl_BeforeDrawThemeObject);
    createStandardToolBar();
}

// Builds the second bar that UpdateEditCommands keeps in step with ZentaToolbar1. Both share slot
// numbers 6 to 8 for cut, copy and paste, which lets one loop serve them.
void frmMain::createStandardToolBar() {
    Toolbar = new forms::IndexedToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    // 420 twips at 15 twips to the pixel give a bar 28 pixels high.
    Toolbar->setFixedHeight(text::twipsToPixels(420));
    Toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar->setButtons(standardButtons());
    // Must follow setButtons, which creates the slots being disabled. The three edit buttons stay
    // grey until UpdateEditCommands asks the calendar what is possible.
    for (int i = 6; i <= 8; ++i)
        Toolbar->setButtonEnabled(i, false);
    addToolBar(Qt::BottomToolBarArea, Toolbar);
    Toolbar->setVisible(false); // hidden as shipped; nothing shows it
    connect(Toolbar, &forms::IndexedToolBar::buttonClick, this, &frmMain::Toolbar_ButtonClick);
}

// --- the dialogs of the hidden commands
// -----------------------------------------------------------------

calendar::ResourcesManager& frmMain::g_DataResourcesMan() {
    // Created on first use and then shared by the extended sample and the resources manager form,
    // so resources set up by one are what the other works on.
    if (!resourcesManager_)
        resourcesManager_ = std::make_unique<calendar::ResourcesManager>();
    return *resourcesManager_;
}

// One chooser serves both mnuOpenDataProvider and the resources manager form.
databases::frmCalendarDataChooser& frmMain::CalendarDataChooser() {
    if (!dataChooser_)
        dataChooser_ = std::make_unique<databases::frmCalendarDataChooser>();
    return *dataChooser_;
}

// The form receives plain pointers to the manager and the chooser, so both must outlive it. The
// active provider type is handed over as a function because it can change after the form is built:
// the form then reads the current value, not the one from its creation.
frmResourcesManager& frmMain::ResourcesManagerForm() {
    if (!resourcesManagerForm_)
        resourcesManagerForm_ = std::make_unique<frmResourcesManager>(
            CalendarControl, &g_DataResourcesMan(), &CalendarDataChooser(),
            [this] { return m_eActiveDataProvider; });
    return *resourcesManagerForm_;
}

// --- data providers and samples ----------------------------------------------------

void frmMain::mnuOpenDataProvider_Click() {
    databases::frmCalendarDataChooser& chooser = CalendarDataChooser();
    // Set before the dialog is shown, so the chooser starts from the provider type in use now.
    chooser.m_eActiveDataProvider = m_eActiveDataProvider;
    chooser.showModal(this);
    // Leaves before OpenProvider, so a cancelled choice keeps the present store open.
    if (chooser.Cancelled)
        return;
    ui::Ui::instance().setBusyCursor(true);
    OpenProvider(chooser.ProviderType(), chooser.ConnectionString());
    ui::Ui::instance().setBusyCursor(false);
}

// Shows two resources fed by one XML store, each with its own schedule. The store is filled on
// first use and reused afterwards.
void frmMain::mnuMultiSchedulesSimple_Click() {
    auto r1 = std::make_shared<CalendarResource>();
    r1->setDataProvider(xmlProvider(QStringLiteral("CalendarMultipleSchedulesSample.xtp_cal")));
    calendar::CalendarDataProvider* provider = r1->dataProvider();
    if (!provider)
        return; // neither opened nor created
    calendar::Schedules& schedules = provider->schedules();
    // Seeds the store only while it has no schedule, and saves at once so that the next run finds
    // these schedules instead of adding them again. After this block at least one schedule is
    // expected, which the access to position 0 relies on.
    if (schedules.count() < 1) {
        schedules.add(QStringLiteral("John"));
        schedules.add(QStringLiteral("Jane"));
        provider->save();
    }
    r1->name = schedules.at(0).name;
    r1->addScheduleId(schedules.at(0).id);
    auto r2 = std::make_shared<CalendarResource>();
    // Takes the provider r1 has already opened, so both resources read and write the same store
    // and the file is not opened twice.
    r2->setDataProvider(provider, false);
    r2->name = QStringLiteral("Jane (+8 hr)");
    if (schedules.count() > 1)
        r2->addScheduleId(schedules.at(1).id);
    // The new resources are set first, then their events are loaded, then the control is painted;
    // painting earlier would show the previous content.
    CalendarControl->setResources({r1, r2});
    CalendarControl->populate();
    CalendarControl->redrawControl();
}

// Like the simple sample, but goes through the shared resources manager, so the resulting
// resources also appear in the resources manager form.
void frmMain::mnuMultiSchedulesExtended_Click() {
    calendar::ResourcesManager& manager = g_DataResourcesMan();
    if (!manager.addDataProvider(
            xmlProvider(QStringLiteral("CalendarMultipleSchedulesExt.xtp_cal")), 49))
        return;
    calendar::CalendarDataProvider* provider = manager.dataProvider(0);
    if (!provider)
        return;
    calendar::Schedules& schedules = provider->schedules();
    if (schedules.count() < 1) {
        for (const char* name : {"John", "Peter", "Room N1", "Room N2"})
            schedules.add(QString::fromLatin1(name));
        provider->save();
    }
    // The three resources are made only for an empty manager. A set already arranged there is
    // kept, and its configuration is not rewritten.
    if (manager.resourceCount() == 0) {
        for (const char* name : {"John", "Peter", "Rooms"})
            manager.addResource(QString::fromLatin1(name), true);
        // One row per resource added above, in the same order, with zero-based schedule positions:
        // "John" takes 0, "Peter" takes 1, and "Rooms" combines 2 and 3, the two room schedules.
        const struct {
            QList<int> positions;
            bool autoName;
        } resources[] = {{{0}, true}, {{1}, true}, {{2, 3}, false}};
        for (int r = 0; r < 3; ++r) {
            // Index r matches the table because the manager was empty before, which puts the three
            // new resources at 0 to 2.
            calendar::ResourceDescription* description = manager.resourceDescription(r);
            description->resource->setDataProvider(provider, false);
            // A store found with fewer schedules is tolerated: with two, "John" and "Peter" get
            // theirs and "Rooms" gets none.
            for (int position : resources[r].positions)
                if (position < schedules.count())
                    description->resource->addScheduleId(schedules.at(position).id);
            description->autoName = resources[r].autoName;
        }
        manager.saveConfiguration(
            programFile(QStringLiteral("CalendarMultipleSchedulesSample.xml")));
    }
    CalendarControl->setResources(manager.shownResources());
    CalendarControl->populate();
    CalendarControl->redrawControl();
}

// Does nothing while a modal form is counted as running. The form edits the shared manager itself,
// so after acceptance there is no result to copy: the manager is saved and its shown resources go
// to the calendar.
void frmMain::mnuResourcesManager_Click() {
    if (ModalFormsRunningCounter != 0)
        return;
    frmResourcesManager& form = ResourcesManagerForm();
    form.showModal(this);
    if (form.Cancelled)
        return;
    calendar::ResourcesManager& manager = g_DataResourcesMan();
    manager.saveConfiguration(programFile(QStringLiteral("CalMulSchSampleVB.xml")));
    CalendarControl->setResources(manager.shownResources());
    CalendarControl->populate();
    CalendarControl->redrawControl();
}

// --- the hidden tool bar, the date operation and the edit-operation rules -------------

void frmMain::Toolbar_ButtonClick(std::int16_t index, const QString&) {
    // Slot 12 opens the data-provider chooser on this bar, where ZentaToolbar1 opens the patient
    // search; the other slots behave alike on both.
    toolBarClick(index, [this] { mnuOpenDataProvider_Click(); });
}

// Steps back by the days elapsed since Monday: Wednesday (3) moves by -2, Sunday (7) by -6, and
// Monday (1) stays where it is.
QDateTime frmMain::GetMonday(const QDateTime& dtDate) {
    const int w = dtDate.date().dayOfWeek(); // Monday 1 to Sunday 7
    return QDateTime(dtDate.date().addDays(1 - w), dtDate.time());
}

// Applies three independent vetoes. Each can set cancel but none clears it, so a refusal made
// earlier stands.
void frmMain::CalendarControl_IsEditOperationDisabled(calendar::EditOperation& operation,
                                                      const calendar::CalendarEventPtr& event) {
    using Op = calendar::EditOperation;
    // The range test relies on the order of EditOperation: every kind from DragCopy to
    // DragResizeEnd must be a drag. The event is checked first because an operation may come
    // without one.
    if (DisableDragging_ForRecurrenceEvents && operation.kind >= Op::DragCopy &&
        operation.kind <= Op::DragResizeEnd && event &&
        event->RecurrenceState != calendar::RecurrenceNone)
        operation.cancel = true;
    if (DisableInPlaceCreateEvents_ForSaSu && operation.kind == Op::InPlaceCreate) {
        const calendar::Selection selection = CalendarControl->activeView()->selection();
        if (!selection.isValid())
            return;
        const QDate begin = selection.begin.date();
        const QDate end = selection.end.date();
        // Absolute, and paired with the earlier of the two dates below, so a selection dragged
        // backwards counts like one dragged forwards.
        qint64 d = std::abs(begin.daysTo(end));
        const int w = std::min(begin, end).dayOfWeek() % 7 + 1; // Sunday 1 to Saturday 7
        if (selection.allDay && d > 0)
            --d; // an all-day selection ends at the midnight after its last day
        // The selection touches the weekend if it starts on Sunday or reaches Saturday. Thursday
        // to Friday gives 5 + 1 = 6 and is allowed; Friday to Saturday gives 6 + 1 = 7 and is
        // refused. An all-day Friday ends on Saturday at midnight, so d drops from 1 to 0 and 6 +
        // 0 passes.
        if (w + d >= 7 || w == 1)
            operation.cancel = true;
    }
    // An appointment open in a dialog elsewhere keeps its times and subject
    // until that dialog closes: the dialog would otherwise find it changed.
    if (!operation.cancel && event && operation.kind >= Op::DragCopy &&
        operation.kind <= Op::EditSubject && WindowRegistry::instance().slotHeldElsewhere(*event))
        operation.cancel = true;
}

// --- custom drawing -----------------------------------------------------------------

void frmMain::mnuShowDynamicCustomization_Click() {
    // The flags of the active view are the state of this toggle; the menu check mark is set from
    // them afterwards.
    calendar::CalendarView& view = *CalendarControl->activeView();
    const std::shared_ptr<calendar::ThemeObject> theme = CalendarControl->themeObject();
    if (view.beforeDrawFlags != 0) {
        view.beforeDrawFlags = 0;
        // Switching off gives the time scale back the view's own setting, since switching on had
        // forced minutes to show.
        if (theme)
            theme->TimeScale.showMinutes = view.showMinutes();
    } else {
        // -1 sets every bit, so notices are requested for all kinds of drawn objects.
        view.beforeDrawFlags = -1;
        if (theme)
            theme->TimeScale.showMinutes = true;
    }
    menuItem(QStringLiteral("mnuShowDynamicCustomization"))->setChecked(view.beforeDrawFlags != 0);
    CalendarControl->redrawControl();
}

// Runs during painting. The local shared pointer keeps the theme object alive while
// applyBeforeDraw changes it; without a theme object nothing is customised.
void frmMain::CalendarControl_BeforeDrawThemeObject(int kind, const QVariantMap& parameter) {
    if (const std::shared_ptr<calendar::ThemeObject> theme = CalendarControl->themeObject())
        applyBeforeDraw(*theme, kind, parameter, CalendarControl->activeView()->timeScaleMinutes(),
                        QDateTime::currentDateTime());
}

void frmMain::mnuCustomIcons_Click() {
    const std::shared_ptr<calendar::ThemeObject> theme = CalendarControl->themeObject();
    // Leaves before touching the check mark, which therefore keeps telling whether icons were
    // loaded.
    if (!theme)
        return;
    QAction* item = menuItem(QStringLiteral("mnuCustomIcons"));
    // The check mark is the only state of this toggle. themeCommand clicks the item again when it
    // finds it checked, so a second run has to undo the first.
    if (!item->isChecked()) {
        item->setChecked(true);
        loadCustomIcons(*theme, programFile(QStringLiteral("Icons")));
    } else {
        item->setChecked(false);
        theme->customIcons.clear();
    }
    CalendarControl->populate();
}

void frmMain::mnuEnableMarkup_Click() {
    QAction* item = menuItem(QStringLiteral("mnuEnableMarkup"));
    item->setChecked(!item->isChecked());
    CalendarControl->activeView()->markupEnabled = item->isChecked();
    // Switching off ends here: the samples added earlier stay in the store, and each switch-on
    // adds another.
    if (!item->isChecked())
        return;
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    const calendar::CalendarEventPtr sample = provider.createEvent();
    sample->Subject = markupSampleSubject();
    sample->customProperties.setValue(QStringLiteral("xtpMarkupTemplate"), markupSampleText());
    QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds, so 10:15:30.482 becomes 10:15:30 and the sample starts on a whole
    // second.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sample->StartDateTime = now;
    sample->EndDateTime = now.addSecs(MarkupSampleSeconds);
    provider.addEvent(sample); // a refusal is the store's to report
    CalendarControl->populate();
}

void frmMain::mnuCustomText_Click() {
    QAction* item = menuItem(QStringLiteral("mnuCustomText"));
    item->setChecked(!item->isChecked());
    // -1 sets every flag bit and 0 clears them all. The flags belong to the view active now, and a
    // repaint is enough because no event data changes.
    CalendarControl->activeView()->itemTextFlags = item->isChecked() ? -1 : 0;
    CalendarControl->redrawControl();
}

} // namespace cadrelle::mainwindow
