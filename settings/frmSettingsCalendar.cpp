// frmSettings: the "Calendrier" tab (work week, time scale and duration,
// week and month views, always-show times, tooltips, time zone).

#include "settings/CalendarSettings.h"
#include "settings/frmSettings.h"

#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/OptionGroup.h"
#include "platform/text/VbValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace cadrelle::settings {

using namespace forms;

namespace {

// Position 0 is Sunday in both tables. The same position i numbers the chkWorkDay boxes and the
// entries of the first-day list, gives the work-week bit 1 << i and the first-day number i + 1.
const char* const kDays[7] = {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};
const char* const kDayNames[7] = {"Dimanche", "Lundi",    "Mardi", "Mercredi",
                                  "Jeudi",    "Vendredi", "Samedi"};

QString member(const char* name, int index) {
    return arrayMemberName(QString::fromUtf8(name), index);
}

} // namespace

void frmSettings::designCalendarTab(QWidget* page) {
    QGroupBox* week = addFrame(page, QStringLiteral("frmWorkWeek"),
                               QStringLiteral("Semaine de travail"), {120, 120, 6840, 1500});
    // Sunday comes first here, unlike the day buttons of the rule editor, because the position is
    // also the index behind the day's bit.
    for (int i = 0; i < 7; ++i)
        addCheckBox(week, member("chkWorkDay", i), QString::fromUtf8(kDays[i]),
                    {240.0 + i * 930, 300, 870, 285});
    addLabel(week, QStringLiteral("lblFirstDay"), QStringLiteral("Premier jour de la semaine :"),
             {240, 720, 2580, 285});
    addComboBox(week, QStringLiteral("cmbFirstDayOfWeek"), ComboStyle::DropDownList,
                {2880, 690, 1620, 315});
    addLabel(week, QStringLiteral("lblStartTime"), QStringLiteral("Heure de début :"),
             {240, 1110, 1560, 285});
    // Editable, so the user can type any time; ApplySettings() parses the text and not a list
    // index.
    addComboBox(week, QStringLiteral("cmbStartTime"), ComboStyle::DropDownCombo,
                {1860, 1080, 1200, 315});
    addLabel(week, QStringLiteral("lblEndTime"), QStringLiteral("Heure de fin :"),
             {3600, 1110, 1260, 285});
    addComboBox(week, QStringLiteral("cmbEndTime"), ComboStyle::DropDownCombo,
                {4920, 1080, 1200, 315});

    QGroupBox* day = addFrame(page, QStringLiteral("frmDay"), QStringLiteral("Vue Journalière "),
                              {120, 1740, 6840, 1200});
    addLabel(day, QStringLiteral("lblTimeScale"),
             QStringLiteral("Prise de Rendez-vous toutes les :"), {240, 300, 2880, 285});
    addComboBox(day, QStringLiteral("cmbTimeScale"), ComboStyle::DropDownList,
                {3180, 270, 900, 315});
    addLabel(day, QStringLiteral("lblMinutes1"), QStringLiteral("Minutes"), {4140, 300, 840, 285});
    addLabel(day, QStringLiteral("lblDuree"), QStringLiteral("Durée de rendez-vous :"),
             {240, 750, 2880, 285});
    // The duration list gets its entries together with the time-scale list, in AddTimeScale().
    addComboBox(day, QStringLiteral("cmbRDVMn"), ComboStyle::DropDownList, {3180, 720, 900, 315});
    addLabel(day, QStringLiteral("lblMinutes2"), QStringLiteral("Minutes"), {4140, 750, 840, 285});
    QWidget* zone = addKnobwell(day, QStringLiteral("cmdTimeZone"),
                                QStringLiteral("Fuseau Horaire..."), {5100, 420, 1620, 480});
    onClick(zone, this, [this] { showTimeZone(); });

    QGroupBox* weekView = addFrame(page, QStringLiteral("frmWeek"),
                                   QStringLiteral("Vue hebdomadaire"), {120, 3060, 3360, 1000});
    addCheckBox(weekView, QStringLiteral("chkShowTimeAsClockWeek"),
                QStringLiteral("Afficher les heures comme une horloge"), {120, 270, 3240, 285});
    addCheckBox(weekView, QStringLiteral("chkShowEndTimeWeek"),
                QStringLiteral("Afficher l'heure de fin"), {120, 600, 3180, 285});

    QGroupBox* month = addFrame(page, QStringLiteral("frmMonth"), QStringLiteral("Vue Mensuellle"),
                                {3600, 3060, 3420, 1560});
    addCheckBox(month, QStringLiteral("chkShowTimeAsClockMonth"),
                QStringLiteral("Afficher les heures comme une horloge"), {120, 270, 3240, 285});
    addCheckBox(month, QStringLiteral("chkShowEndTimeMonth"),
                QStringLiteral("Afficher l'heure de fin"), {120, 570, 3240, 285});
    addCheckBox(month, QStringLiteral("chkComperssWeekendDays"),
                QStringLiteral("Compresser les jours de Week End"), {120, 870, 3240, 285});
    addLabel(month, QStringLiteral("lblAfficher"), QStringLiteral("Afficher"),
             {120, 1200, 720, 285});
    addComboBox(month, QStringLiteral("cmbWeeksCount"), ComboStyle::DropDownList,
                {900, 1170, 660, 315});
    addLabel(month, QStringLiteral("lblSemaines"), QStringLiteral("Semaines"),
             {1620, 1200, 960, 285});

    QGroupBox* extra =
        addFrame(page, QStringLiteral("frmAdditionalOpt"),
                 QStringLiteral("Options complémentaires..."), {120, 4140, 3360, 1980});
    addLabel(extra, QStringLiteral("lblWV"), QStringLiteral("Vue Hebdomadaire"),
             {120, 270, 3120, 255});
    const QString startAlways = QStringLiteral("Toujours afficher l'heure de début");
    const QString endAlways = QStringLiteral("Toujours afficher l'heure de fin");
    // The two start boxes are kept in variables because toggling them decides whether the matching
    // end box can be used.
    QCheckBox* wvStart = addCheckBox(extra, QStringLiteral("chkWVShowStartTimeAlways"), startAlways,
                                     {240, 540, 3060, 285});
    addCheckBox(extra, QStringLiteral("chkWVShowEndTimeAlways"), endAlways, {240, 825, 3060, 285});
    addLabel(extra, QStringLiteral("lblMV"), QStringLiteral("Vue Mensuelle :"),
             {120, 1110, 3120, 255});
    QCheckBox* mvStart = addCheckBox(extra, QStringLiteral("chkMVShowStartTimeAlways"), startAlways,
                                     {240, 1380, 3060, 285});
    addCheckBox(extra, QStringLiteral("chkMVShowEndTimeAlways"), endAlways, {240, 1665, 3060, 285});
    connect(wvStart, &QCheckBox::toggled, this, [this] { startBoxRule(false); });
    connect(mvStart, &QCheckBox::toggled, this, [this] { startBoxRule(true); });

    QGroupBox* tips = addFrame(page, QStringLiteral("Frame1"), QStringLiteral("Infobulles...."),
                               {3600, 4740, 3420, 1380});
    addLabel(tips, QStringLiteral("lblInfobulle"), QStringLiteral("Infobulle :"),
             {120, 300, 960, 285});
    addComboBox(tips, QStringLiteral("cmbToolTipsMode"), ComboStyle::DropDownCombo,
                {1140, 270, 2160, 315});
    addCheckBox(tips, QStringLiteral("chkOthEnableTooltip"),
                QStringLiteral("Activer l'infobulle d'ajout"), {120, 660, 3180, 285});
    addTextBox(tips, QStringLiteral("txtOthAddNew"), {120, 960, 3180, 315});

    QRadioButton* reset =
        addOption(page, QStringLiteral("Option1"),
                  QStringLiteral("Remise à zéro des anciennes options"), {120, 6240, 4200, 300});
    // One group with the end-date buttons of the rules tab (all lie on the
    // tab box); it lives with the window.
    tabOptions_ = new OptionGroup(page->window());
    // The index must differ from 0 and 1, which belong to OpDate(0) and OpDate(1) in the same
    // group.
    tabOptions_->add(reset, kOption1Index);
}

// The scale entry carries its minutes as item data, which ApplySettings() reads back; the duration
// entry has only its text. A DefaultDuration of 0 means none is set, and the duration then follows
// the calendar's scale. With the calendar at 15 and DefaultDuration 30, the call for 15 selects
// the scale and the call for 30 the duration; with DefaultDuration 0, the call for 15 selects
// both.
void frmSettings::AddTimeScale(int TimeScale) {
    auto* scale = control<QComboBox>(QStringLiteral("cmbTimeScale"));
    auto* duration = control<QComboBox>(QStringLiteral("cmbRDVMn"));
    const int s = addItem(scale, QString::number(TimeScale), TimeScale);
    const int d = addItem(duration, QString::number(TimeScale));
    const int defaultDuration = foundation::program().DefaultDuration;
    if (CalendarControl()->activeView()->timeScaleMinutes() == TimeScale) {
        setListIndex(scale, s);
        if (defaultDuration == 0)
            setListIndex(duration, d);
    }
    if (defaultDuration == TimeScale)
        setListIndex(duration, d);
}

// Call it with Index 0 to 6 in that order on an empty first-day list, because Index is also used
// as the position of the entry just added. Day is a single bit: for a Monday to Friday week the
// mask is 2 + 4 + 8 + 16 + 32 = 62, so Tuesday (bit 4) is checked and Sunday (bit 1) is not.
void frmSettings::AddCalendarDay(int Index, int Day, const QString& Caption,
                                 int FirstDayOfTheWeek) {
    const calendar::ViewRange range = CalendarControl()->activeView()->viewRange();
    control<QCheckBox>(member("chkWorkDay", Index))->setChecked((range.workWeekMask & Day) != 0);
    auto* first = control<QComboBox>(QStringLiteral("cmbFirstDayOfWeek"));
    addItem(first, Caption);
    if (range.firstDayOfWeek == FirstDayOfTheWeek)
        setListIndex(first, Index);
}

// Can only add a bit, never take one away, so the caller has to clear the mask before the first
// day; otherwise an unchecked day would stay in the work week.
void frmSettings::ApplyCalendarDay(int Index, int Day, int FirstDayOfTheWeek) {
    calendar::CalendarView& view = *CalendarControl()->activeView();
    calendar::ViewRange range = view.viewRange();
    if (control<QCheckBox>(member("chkWorkDay", Index))->isChecked())
        range.workWeekMask |= Day;
    if (listIndex(control<QComboBox>(QStringLiteral("cmbFirstDayOfWeek"))) == Index)
        range.firstDayOfWeek = FirstDayOfTheWeek;
    // Written back on each call, so the next day starts from the mask gathered so far and the
    // other fields of the range are kept.
    view.setViewRange(range);
}

void frmSettings::loadCalendarTab() {
    for (int minutes : kTimeScales)
        AddTimeScale(minutes);
    // For Wednesday, i = 3, this passes the bit 8 and the first-day number 4.
    for (int i = 0; i < 7; ++i)
        AddCalendarDay(i, 1 << i, QString::fromUtf8(kDayNames[i]), i + 1);

    const CalendarDisplay d = readCalendarDisplay(*CalendarControl());
    // Both times are dereferenced without a test, so readCalendarDisplay() has to supply them.
    // Only ApplySettings(), which parses what the user typed, may leave them empty.
    setComboText(control<QComboBox>(QStringLiteral("cmbStartTime")),
                 text::formatTime(*d.workDayStart));
    setComboText(control<QComboBox>(QStringLiteral("cmbEndTime")), text::formatTime(*d.workDayEnd));
    control<QCheckBox>(QStringLiteral("chkShowTimeAsClockWeek"))->setChecked(d.weekShowTimeAsClock);
    control<QCheckBox>(QStringLiteral("chkShowEndTimeWeek"))->setChecked(d.weekShowEndTime);
    control<QCheckBox>(QStringLiteral("chkShowTimeAsClockMonth"))
        ->setChecked(d.monthShowTimeAsClock);
    control<QCheckBox>(QStringLiteral("chkShowEndTimeMonth"))->setChecked(d.monthShowEndTime);
    control<QCheckBox>(QStringLiteral("chkComperssWeekendDays"))
        ->setChecked(d.monthCompressWeekendDays);

    // Entries 2 to 6 stand at positions 0 to 4, so 6 weeks selects index 4. ApplySettings() adds
    // the 2 back; change the first entry and both shifts must change with it.
    auto* weeks = control<QComboBox>(QStringLiteral("cmbWeeksCount"));
    for (int n = 2; n <= 6; ++n)
        addItem(weeks, QString::number(n));
    setListIndex(weeks, d.monthWeeks - 2);

    auto* tips = control<QComboBox>(QStringLiteral("cmbToolTipsMode"));
    // The item data is the tooltip mode itself. Selection and reading both go through it, so the
    // entries can be reordered without changing the meaning of a mode.
    addItem(tips, QStringLiteral("Standard"), 0);
    addItem(tips, QStringLiteral("Personnalisée"), 1);
    addItem(tips, QStringLiteral("Désactivée"), 2);
    setListIndex(tips, findItemData(tips, main_.ToolTips_Mode()));

    // alwaysShow is a set of four flags, one for each box.
    control<QCheckBox>(QStringLiteral("chkWVShowStartTimeAlways"))
        ->setChecked(d.alwaysShow & calendar::AlwaysShowWeekStart);
    control<QCheckBox>(QStringLiteral("chkWVShowEndTimeAlways"))
        ->setChecked(d.alwaysShow & calendar::AlwaysShowWeekEnd);
    control<QCheckBox>(QStringLiteral("chkMVShowStartTimeAlways"))
        ->setChecked(d.alwaysShow & calendar::AlwaysShowMonthStart);
    control<QCheckBox>(QStringLiteral("chkMVShowEndTimeAlways"))
        ->setChecked(d.alwaysShow & calendar::AlwaysShowMonthEnd);
    // Called explicitly because toggled is emitted only when a box changes: a start box that was
    // unchecked and stays so emits nothing, and its end box would remain enabled.
    startBoxRule(true);
    startBoxRule(false);
}

// Kept apart from loadCalendarTab() because onLoad() fills these two controls last.
void frmSettings::fillAddTooltip() {
    const calendar::CalendarOptions& o = CalendarControl()->activeView()->options;
    control<QCheckBox>(QStringLiteral("chkOthEnableTooltip"))->setChecked(o.enableAddNewTooltip);
    control<QLineEdit>(QStringLiteral("txtOthAddNew"))->setText(o.addNewTooltipText);
}

// An end time can be always shown only together with its start time. Unchecking the start box
// drops the end tick for good; checking it again enables the end box but does not bring the tick
// back.
void frmSettings::startBoxRule(bool month) {
    auto* start = control<QCheckBox>(month ? QStringLiteral("chkMVShowStartTimeAlways")
                                           : QStringLiteral("chkWVShowStartTimeAlways"));
    auto* end = control<QCheckBox>(month ? QStringLiteral("chkMVShowEndTimeAlways")
                                         : QStringLiteral("chkWVShowEndTimeAlways"));
    if (!start || !end)
        return;
    // Disabling a box does not uncheck it, and ApplySettings() looks at the tick alone, so a
    // greyed tick would still be applied if it were not removed here.
    end->setEnabled(start->isChecked());
    if (!end->isEnabled())
        end->setChecked(false);
}

void frmSettings::ApplySettings() {
    calendar::CalendarControl& cal = *CalendarControl();
    // Remembered before anything is changed and set again as the last step, so that the user
    // returns to the same kind of view.
    const calendar::ViewType kept = cal.viewType();
    calendar::ViewRange range = cal.activeView()->viewRange();
    // Starts from an empty work week, since ApplyCalendarDay() only adds days. With Monday and
    // Tuesday checked, the loop takes the mask from 0 to 2 and then to 6.
    range.workWeekMask = 0;
    cal.activeView()->setViewRange(range);
    for (int i = 0; i < 7; ++i)
        ApplyCalendarDay(i, 1 << i, i + 1);

    CalendarDisplay d;
    // Read back from the view after the loop, so that the display values carry the new mask and
    // not the old one.
    d.workWeekMask = cal.activeView()->viewRange().workWeekMask;
    d.firstDayOfWeek = 0; // set by ApplyCalendarDay
    auto* scale = control<QComboBox>(QStringLiteral("cmbTimeScale"));
    const int chosenScale = listIndex(scale);
    // The minutes come from the item data, not from the position; 0 stands for no choice.
    d.timeScale = chosenScale >= 0 ? itemData(scale, chosenScale) : 0;
    auto checked = [this](const char* name) {
        return control<QCheckBox>(QString::fromUtf8(name))->isChecked();
    };
    d.weekShowTimeAsClock = checked("chkShowTimeAsClockWeek");
    d.weekShowEndTime = checked("chkShowEndTimeWeek");
    d.monthShowTimeAsClock = checked("chkShowTimeAsClockMonth");
    d.monthShowEndTime = checked("chkShowEndTimeMonth");
    d.monthCompressWeekendDays = checked("chkComperssWeekendDays");
    const int weeks = listIndex(control<QComboBox>(QStringLiteral("cmbWeeksCount")));
    // With no choice in the list, the number of weeks the view has now is passed on, so it does
    // not change.
    d.monthWeeks = weeks >= 0 ? weeks + 2 : cal.activeView()->viewRange().monthWeeks;
    // A text that cannot be parsed gives an empty value here, not midnight, which lets it be told
    // apart from a real 0:00.
    d.workDayStart = text::parseTime(comboText(control<QComboBox>(QStringLiteral("cmbStartTime"))));
    d.workDayEnd = text::parseTime(comboText(control<QComboBox>(QStringLiteral("cmbEndTime"))));
    // Puts the four boxes together into one set of flags, the reverse of the tests in
    // loadCalendarTab(). It is built from nothing, so an unchecked box removes its flag.
    d.alwaysShow = (checked("chkWVShowStartTimeAlways") ? calendar::AlwaysShowWeekStart : 0) |
                   (checked("chkWVShowEndTimeAlways") ? calendar::AlwaysShowWeekEnd : 0) |
                   (checked("chkMVShowStartTimeAlways") ? calendar::AlwaysShowMonthStart : 0) |
                   (checked("chkMVShowEndTimeAlways") ? calendar::AlwaysShowMonthEnd : 0);
    auto* tips = control<QComboBox>(QStringLiteral("cmbToolTipsMode"));
    const int mode = listIndex(tips);
    // The value for no choice is -1 because 0 is a real mode, "Standard".
    d.toolTipsMode = mode >= 0 ? itemData(tips, mode) : -1;
    d.addNewTooltip = checked("chkOthEnableTooltip");
    d.addNewTooltipText = control<QLineEdit>(QStringLiteral("txtOthAddNew"))->text();
    // The tooltip mode belongs to the main window and not to the calendar, so its setter is handed
    // over as a callback.
    applyCalendarDisplay(d, cal, [this](int m) { main_.setToolTips_Mode(m); });
    cal.setViewType(kept);
}

void frmSettings::resetAlwaysShow() {
    clearAlwaysShow(*CalendarControl());
}

// A flag of the main window chooses between the calendar kit's dialog and the program's own
// time-zone window. Both get this dialog's window as parent.
void frmSettings::showTimeZone() {
    if (main_.g_bUseBuiltInCalendarDialogs) {
        // The kit object lives only for this call, so its parent and calendar are set each time,
        // before the dialog is shown.
        calendar::CalendarKitDialogs kit;
        kit.setParentWindow(window());
        kit.setCalendar(CalendarControl());
        kit.showTimeZoneDialog();
        return;
    }
    mainwindow::WindowRegistry::instance().showModal(mainwindow::windowNames::frmTimeZone,
                                                     window());
}

} // namespace cadrelle::settings
