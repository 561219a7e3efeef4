/*
 * Shows and applies the advanced options of the agenda in one dialog. design() builds the
 * controls, onLoad() fills them from the calendar's active view, the main window and Agenda.ini,
 * and ok() carries them back the same way. Two snapshots taken by onLoad(), the stored texts and
 * the texts first shown, let ok() decide key by key whether Agenda.ini is written. The keys, the
 * snapshots and the texts of optionTexts() share one order, so they are indexed alike.
 */
#include "settings/frmAdvancedOptions.h"

#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/Printers.h"
#include "platform/text/Twips.h"
#include "platform/text/VbValues.h"
#include "settings/StoredTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace cadrelle::settings {

using namespace forms;

namespace {

// These texts are both the list entries and what PrinterFormat stores. If one is reworded, a file
// holding the old wording no longer matches and onLoad() falls back to the first entry.
const char* const kFormats[3] = {"A4", "Rouleau 80 mm", "Rouleau 58 mm"};

QCheckBox* box(const Form& f, const char* name) {
    return f.control<QCheckBox>(QString::fromUtf8(name));
}

// The Agenda.ini keys that OK writes, by their place in kOptionKeys.
enum OptionKey : int {
    // The values index kOptionKeys, storedTexts_ and the result of optionTexts(), so a new key
    // needs its place in each of them. The reminders key stays first: ok() writes it alone, then
    // loops from kPrinterKey up to the count.
    kRemindersKey,
    kPrinterKey,
    kFormatKey,
    kHeaderKey,
    kMarginLKey,
    kMarginRKey,
    kMailsKey,
    kSmsKey,
    kOptionKeyCount
};
// Same order as OptionKey. The array size refuses a surplus name at compile time, but a forgotten
// one would just leave a null pointer at the end.
const char* const kOptionKeys[kOptionKeyCount] = {"RemindersManEnabled",
                                                  "PrinterRDV",
                                                  "PrinterFormat",
                                                  "PrinterEntete",
                                                  "MarginL",
                                                  "MarginR",
                                                  "MAILS",
                                                  "SMS"};

// Reads with the kMissingText marker as the default, so an absent key gives nullopt and can be
// told from a stored text that happens to equal the dialog's own default.
std::optional<QString> storedText(const QString& agenda, const char* key) {
    return storedOrMissing([&](const QString& missing) {
        return foundation::ReadAgendaIni(agenda, QString::fromUtf8(key), missing);
    });
}

} // namespace

frmAdvancedOptions::frmAdvancedOptions(mainwindow::frmMain& main)
    : Form(QStringLiteral("frmAdvancedOptions"), Counting::Counted), main_(main) {}

// Unloads while the object is still a frmAdvancedOptions: once the base class destructor runs,
// virtual calls no longer reach the overrides of this class.
frmAdvancedOptions::~frmAdvancedOptions() {
    if (isLoaded())
        unload(UnloadMode::AppWindows, true);
}

calendar::CalendarControl* frmAdvancedOptions::CalendarControl() const {
    return main_.CalendarControl;
}

// Creates each control under the name by which onLoad(), optionTexts(), ok() and the two rules
// look it up. Those names are plain strings, so the compiler does not notice when a control is
// renamed here and not there. Positions are left, top, width and height in twips, relative to the
// parent.
void frmAdvancedOptions::design(FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Options avancées :"));
    w.setCloseBox(false);
    w.setFont(formFont(QStringLiteral("Arial"), 8.25));
    // A sizing border: the frames right of the designed width show only
    // when the user widens the window.
    w.resize(text::twipsToPixels(8055), text::twipsToPixels(7215));

    QGroupBox* scrolling = addFrame(&w, QStringLiteral("Frame3"), QStringLiteral("Scrolling "),
                                    {120, 120, 7800, 1200});
    const QString vertical = QStringLiteral("Activer le scrolling vertical");
    addLabel(scrolling, QStringLiteral("lblDayView"), QStringLiteral("Vue journalière :"),
             {120, 270, 1800, 285});
    addCheckBox(scrolling, QStringLiteral("chkScrollingV_DayView"), vertical,
                {1980, 255, 2880, 285});
    addCheckBox(scrolling, QStringLiteral("chkScrollingH_DayView"),
                QStringLiteral("Activer le scrolling horizontal"), {4920, 255, 2820, 285});
    addLabel(scrolling, QStringLiteral("lblWeekView"), QStringLiteral("Vue hebdomadaire :"),
             {120, 570, 1800, 285});
    addCheckBox(scrolling, QStringLiteral("chkScrollingV_WeekView"), vertical,
                {1980, 555, 2880, 285});
    addLabel(scrolling, QStringLiteral("lblMonthView"), QStringLiteral("Vue mensuelle :"),
             {120, 870, 1800, 285});
    addCheckBox(scrolling, QStringLiteral("chkScrollingV_MonthView"), vertical,
                {1980, 855, 2880, 285});

    QGroupBox* reminders = addFrame(&w, QStringLiteral("Frame5"), {}, {120, 1380, 7800, 660});
    QCheckBox* enable = addCheckBox(reminders, QStringLiteral("chkEnableReminders"),
                                    QStringLiteral("Autoriser les rappels"), {120, 240, 2700, 285});
    // Both channels start disabled, which matches an unchecked reminders box; remindersRule() and
    // onLoad() enable them.
    addCheckBox(reminders, QStringLiteral("Check1"), QStringLiteral("Rappels Mails"),
                {2940, 240, 2280, 285})
        ->setEnabled(false);
    addCheckBox(reminders, QStringLiteral("Check2"), QStringLiteral("Rappels SMS"),
                {5340, 240, 2280, 285})
        ->setEnabled(false);
    // toggled also fires when code changes the state, so the rule runs while onLoad() fills the
    // box as well as on a click.
    connect(enable, &QCheckBox::toggled, this, [this] { remindersRule(); });

    QGroupBox* looks = addFrame(&w, QStringLiteral("Frame4"), {}, {120, 2100, 7800, 840});
    addCheckBox(looks, QStringLiteral("chkUseOutlookFontGlyphs"),
                QStringLiteral("Utliliser les polices type \"MS Outlook\" "),
                {120, 180, 7560, 285});
    addCheckBox(looks, QStringLiteral("chkShowMinutes"),
                QStringLiteral("Afficher les minutes sur l'échelle de temps (vue journalière)"),
                {120, 480, 7560, 285});

    QGroupBox* now =
        addFrame(&w, QStringLiteral("Frame6"),
                 QStringLiteral("Affichage de l'heure courante (vue journalière et hebdomadaire)"),
                 {120, 3000, 7800, 720});
    marks_ = new OptionGroup(&w);
    marks_->add(addOption(now, QStringLiteral("optTimeMarkNone"), QStringLiteral("Jamais"),
                          {240, 330, 1500, 285}),
                optTimeMarkNone);
    marks_->add(addOption(now, QStringLiteral("optTimeMarkForToday"),
                          QStringLiteral("Pour aujourd'hui"), {1860, 330, 2040, 285}),
                optTimeMarkForToday);
    marks_->add(addOption(now, QStringLiteral("optTimeMarkAlways"), QStringLiteral("Toujours"),
                          {4020, 330, 1500, 285}),
                optTimeMarkAlways);
    QCheckBox* print = addCheckBox(now, QStringLiteral("chkTimeMarkPrint"),
                                   QStringLiteral("A l'impression"), {5700, 330, 1980, 285});
    QFont underlined = print->font();
    underlined.setUnderline(true);
    print->setFont(underlined);
    // Set before changed is connected, so markRule() does not run here; onLoad() replaces this
    // choice with the calendar's mark and calls the rule itself.
    marks_->setValue(optTimeMarkForToday); // as designed
    connect(marks_, &OptionGroup::changed, this, [this] { markRule(); });

    auto* line = new QFrame(&w);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, QStringLiteral("Line1"), {120, 3810, 7800, 30});

    QGroupBox* tickets =
        addFrame(&w, QStringLiteral("Frame8"),
                 QStringLiteral("Options d'impression des tickets de Rendez-vous :"),
                 {120, 3900, 7800, 2520});
    QGroupBox* printer = addFrame(tickets, QStringLiteral("Frame9"), QStringLiteral("Imprimante :"),
                                  {120, 300, 7560, 1560});
    addLabel(printer, QStringLiteral("lblNom"), QStringLiteral("Nom :"), {120, 330, 1380, 285});
    QComboBox* names = addComboBox(printer, QStringLiteral("Nom_Imprimante"),
                                   ComboStyle::DropDownList, {1560, 300, 4320, 315});
    // The colour is VB-packed, with blue in the high byte and red in the low one, so 0xFF0000 is
    // blue and not red.
    setForeColor(names, 0xFF0000); // blue
    QWidget* properties = addKnobwell(printer, QStringLiteral("Command6"),
                                      QStringLiteral("Propri&étés..."), {6000, 270, 1440, 375});
    properties->hide();
    addLabel(printer, QStringLiteral("lblFormat"), QStringLiteral("Format Papier :"),
             {120, 750, 1380, 285});
    QComboBox* formats = addComboBox(printer, QStringLiteral("Fmt_Imp"), ComboStyle::DropDownList,
                                     {1560, 720, 2400, 315});
    setForeColor(formats, 0xFF0000);
    // The paper formats are a fixed list and can be added here, while the printer names are left
    // to onLoad(), which clears and refills their list from the printer system.
    for (const char* f : kFormats)
        addItem(formats, QString::fromUtf8(f));
    addLabel(printer, QStringLiteral("lblMarge"), QStringLiteral("Marge :    Gauche"),
             {120, 1170, 1620, 285});
    addTextBox(printer, QStringLiteral("txtMarginL"), {1800, 1140, 600, 315});
    addLabel(printer, QStringLiteral("lblMm1"), QStringLiteral("mm"), {2460, 1170, 420, 285});
    addLabel(printer, QStringLiteral("lblDroite"), QStringLiteral("Droite"),
             {3000, 1170, 720, 285});
    addTextBox(printer, QStringLiteral("txtMarginR"), {3780, 1140, 660, 315});
    addLabel(printer, QStringLiteral("lblMm2"), QStringLiteral("mm"), {4500, 1170, 420, 285});
    addLabel(tickets, QStringLiteral("lblEntete"), QStringLiteral("Entête :"),
             {120, 2010, 900, 285});
    QLineEdit* header = addTextBox(tickets, QStringLiteral("Text1"), {1080, 1980, 6600, 315});
    header->setToolTip(
        QStringLiteral("Utiliser le caractère | pour programmer un retour à la ligne "));

    QWidget* back = addKnobwell(&w, QStringLiteral("btnCancel"), QStringLiteral("Retour"),
                                {120, 6600, 1500, 480});
    QWidget* okButton =
        addKnobwell(&w, QStringLiteral("btnOk"), QStringLiteral("OK"), {6420, 6600, 1500, 480});
    setCancelButton(back);
    setDefaultButton(okButton);
    onClick(back, this, [this] { unload(); });
    onClick(okButton, this, [this] { ok(); });

    // Beyond the designed width.
    QGroupBox* editing =
        addFrame(&w, QStringLiteral("Frame1"), QStringLiteral("Standard Event editing options"),
                 {8595, 120, 5400, 1800});
    const char* const editBoxes[5][2] = {
        {"chkEditSubject_ByMouseClick", "Enable in-place edit event subject - by Mouse Click"},
        {"chkEditSubject_AfterResize", "Enable in-place edit event subject - After Event Resize"},
        {"chkEditSubject_ByF2", "Enable in-place edit event subject - by F2"},
        {"chkEditSubject_ByTab", "Enable in-place edit event subject - by TAB"},
        {"chkInplaceCreateEvent", "Enable in-place Create Event"}};
    // Rows start at 270 and are 300 twips apart: the fifth begins at 1470 and ends at 1755, just
    // inside the frame's height of 1800. A sixth box would need a taller frame and the frames
    // below moved down.
    for (int i = 0; i < 5; ++i)
        addCheckBox(editing, QString::fromUtf8(editBoxes[i][0]), QString::fromUtf8(editBoxes[i][1]),
                    {120, 270.0 + i * 300, 5160, 285});
    QGroupBox* demo =
        addFrame(&w, QStringLiteral("Frame2"), QStringLiteral("Customization demo options"),
                 {8595, 2040, 5400, 1260});
    addCheckBox(demo, QStringLiteral("chkDisableDragging_ForRecurrenceEvents"),
                QStringLiteral("Disable Dragging operations for Recurrence events "),
                {120, 270, 5160, 285});
    addCheckBox(demo, QStringLiteral("chkDisableInPlaceCreateEvents_ForSaSu"),
                QStringLiteral("Disable in-place event creation for Sundays and Saturdays"),
                {120, 570, 5160, 285});
    addCheckBox(demo, QStringLiteral("chkUseBuiltInDialogs"),
                QStringLiteral("Use built-in calendar dialogs"), {120, 870, 5160, 285});
    QGroupBox* theme = addFrame(&w, QStringLiteral("Frame7"), QStringLiteral("Office 2007 Theme"),
                                {8595, 3420, 5400, 660});
    addCheckBox(theme, QStringLiteral("chkEnablePrevNextEventButtons"),
                QStringLiteral("Enable Prev/Next Appointment buttons"), {120, 270, 5160, 285});
}

// Needs a calendar with an active view, as the view is used straight away. The order counts
// towards the end: the reminders box is set before the two channels that depend on it, and the
// snapshot of the shown texts is taken last.
void frmAdvancedOptions::onLoad() {
    const calendar::CalendarView& view = *CalendarControl()->activeView();
    box(*this, "chkEditSubject_ByMouseClick")->setChecked(view.editSubjectOnClick);
    box(*this, "chkEditSubject_AfterResize")->setChecked(view.editSubjectAfterResize);
    box(*this, "chkEditSubject_ByF2")->setChecked(view.editSubjectOnF2);
    box(*this, "chkEditSubject_ByTab")->setChecked(view.editSubjectByTab);
    box(*this, "chkInplaceCreateEvent")->setChecked(view.createInPlace);
    box(*this, "chkUseOutlookFontGlyphs")->setChecked(view.useFontGlyphs);
    box(*this, "chkShowMinutes")->setChecked(view.showMinutes());
    box(*this, "chkDisableDragging_ForRecurrenceEvents")
        ->setChecked(main_.DisableDragging_ForRecurrenceEvents);
    box(*this, "chkDisableInPlaceCreateEvents_ForSaSu")
        ->setChecked(main_.DisableInPlaceCreateEvents_ForSaSu);
    box(*this, "chkScrollingV_DayView")->setChecked(main_.EnableScrollV_DayView);
    box(*this, "chkScrollingH_DayView")->setChecked(main_.EnableScrollH_DayView);
    box(*this, "chkScrollingV_WeekView")->setChecked(main_.EnableScrollV_WeekView);
    box(*this, "chkScrollingV_MonthView")->setChecked(main_.EnableScrollV_MonthView);
    // Shows whether reminders are being monitored now, unchecked when there is no reminders
    // object. The stored RemindersManEnabled text is not shown; it is read further down so that
    // ok() can compare it with what it would write.
    box(*this, "chkEnableReminders")
        ->setChecked(main_.reminders() && main_.reminders()->monitoring());
    box(*this, "chkEnablePrevNextEventButtons")->setChecked(view.prevNextEventButtons);

    // The mark is a set of flags, tested one by one: today plus printed selects the second option
    // and checks the print box. If both the today and the always tests succeed, the later one wins
    // and "Toujours" is selected.
    const int mark = view.currentTimeMark;
    if (mark & calendar::CurrentTimeMarkToday)
        marks_->setValue(optTimeMarkForToday);
    if (mark & calendar::CurrentTimeMarkAlways)
        marks_->setValue(optTimeMarkAlways);
    if (!(mark & (calendar::CurrentTimeMarkToday | calendar::CurrentTimeMarkAlways)))
        marks_->setValue(optTimeMarkNone);
    box(*this, "chkTimeMarkPrint")->setChecked(mark & calendar::CurrentTimeMarkPrinted);
    // Called directly so that the print box is right even if setting the group to the value it
    // already had sends no signal.
    markRule();
    box(*this, "chkUseBuiltInDialogs")->setChecked(main_.g_bUseBuiltInCalendarDialogs);

    const QString agenda = foundation::program().AgendaName;
    // Holds the texts exactly as read, with nullopt for an absent key. Defaults come in only
    // through the ini helper below, when a box is filled, so that ok() can still see that a shown
    // value was not the stored one.
    storedTexts_.clear();
    for (const char* key : kOptionKeys)
        storedTexts_.append(storedText(agenda, key));
    auto ini = [this](OptionKey key, const QString& def) {
        return storedTexts_[key].value_or(def);
    };
    auto* names = control<QComboBox>(QStringLiteral("Nom_Imprimante"));
    clearList(names);
    PrinterSystem& printers = PrinterSystem::instance();
    for (const QString& name : printers.deviceNames())
        addItem(names, name);
    // An absent key shows the system's current printer. A stored printer that is no longer in the
    // list gives -1 from findText() and the first entry is selected instead; that replacement
    // counts as a difference from the store when OK is pressed.
    const QString stored = ini(kPrinterKey, printers.currentDeviceName());
    const int at = names->findText(stored, Qt::MatchExactly);
    setListIndex(names, at >= 0 ? at : 0);
    auto* formats = control<QComboBox>(QStringLiteral("Fmt_Imp"));
    const int format = formats->findText(ini(kFormatKey, QStringLiteral("A4")), Qt::MatchExactly);
    setListIndex(formats, format >= 0 ? format : 0);
    control<QLineEdit>(QStringLiteral("Text1"))->setText(ini(kHeaderKey, {}));
    control<QLineEdit>(QStringLiteral("txtMarginL"))
        ->setText(ini(kMarginLKey, QStringLiteral("3")));
    control<QLineEdit>(QStringLiteral("txtMarginR"))
        ->setText(ini(kMarginRKey, QStringLiteral("7")));

    // With reminders off, the channels stay unchecked and disabled whatever MAILS and SMS hold,
    // and OK then replaces a stored "Oui" by "Non" unless the file has changed since. With
    // reminders on, exactly "Oui" checks a box; another text, or an absent key, leaves it
    // unchecked.
    if (box(*this, "chkEnableReminders")->isChecked()) {
        box(*this, "Check1")->setEnabled(true);
        box(*this, "Check2")->setEnabled(true);
        box(*this, "Check1")
            ->setChecked(ini(kMailsKey, QStringLiteral("Non")) == QStringLiteral("Oui"));
        box(*this, "Check2")
            ->setChecked(ini(kSmsKey, QStringLiteral("Non")) == QStringLiteral("Oui"));
    }
    // Must come after the last box is filled. Taken earlier, the values filled in afterwards would
    // look like changes by the user, and ok() would write them over what another workstation
    // stored.
    shownTexts_ = optionTexts();
}

// Called once when the boxes are filled and again on OK; as both lists are made the same way,
// equal entries mean that the user left the value alone or put it back. The header and margins are
// returned as typed, without trimming or a number check.
QStringList frmAdvancedOptions::optionTexts() const {
    auto checked = [this](const char* name) { return box(*this, name)->isChecked(); };
    auto yesNo = [](bool on) { return on ? QStringLiteral("Oui") : QStringLiteral("Non"); };
    // The entries must follow OptionKey. The reminders key uses the word from boolWord(), the two
    // channels "Oui" or "Non", the words that onLoad() compares with.
    return {text::boolWord(checked("chkEnableReminders")),
            comboText(control<QComboBox>(QStringLiteral("Nom_Imprimante"))),
            comboText(control<QComboBox>(QStringLiteral("Fmt_Imp"))),
            control<QLineEdit>(QStringLiteral("Text1"))->text(),
            control<QLineEdit>(QStringLiteral("txtMarginL"))->text(),
            control<QLineEdit>(QStringLiteral("txtMarginR"))->text(),
            yesNo(checked("Check1")),
            yesNo(checked("Check2"))};
}

// Switching reminders off also unchecks both channels, so switching them on again enables the two
// boxes but does not bring back their earlier checks.
void frmAdvancedOptions::remindersRule() {
    const bool on = box(*this, "chkEnableReminders")->isChecked();
    for (const char* name : {"Check1", "Check2"}) {
        QCheckBox* channel = box(*this, name);
        if (!on)
            channel->setChecked(false);
        channel->setEnabled(on);
    }
}

// Only enables or disables the print box and keeps its check, so passing through "Jamais" and back
// loses nothing. ok() ignores the check while "Jamais" is chosen.
void frmAdvancedOptions::markRule() {
    if (QCheckBox* print = box(*this, "chkTimeMarkPrint"))
        print->setEnabled(marks_->value() != optTimeMarkNone);
}

// Applies the options to the view, the main window and the reminders, writes the keys, switches
// the reminder windows if needed, and then refreshes the calendar. unload() comes last because the
// boxes are read until shortly before it.
void frmAdvancedOptions::ok() {
    calendar::CalendarControl& cal = *CalendarControl();
    calendar::CalendarView& view = *cal.activeView();
    auto checked = [this](const char* name) { return box(*this, name)->isChecked(); };

    view.editSubjectOnClick = false;
    view.editSubjectAfterResize = false;
    view.editSubjectOnF2 = true;
    view.editSubjectByTab = false;
    view.createInPlace = false;

    view.useFontGlyphs = checked("chkUseOutlookFontGlyphs");
    view.setShowMinutes(checked("chkShowMinutes"));
    view.prevNextEventButtons = checked("chkEnablePrevNextEventButtons");

    // A negative value, no option chosen, is treated like "Jamais": the mark is cleared and the
    // print box is not looked at.
    const int chosen = marks_->value();
    if (chosen == optTimeMarkNone || chosen < 0) {
        view.currentTimeMark = calendar::CurrentTimeMarkNone;
    } else {
        view.currentTimeMark = chosen == optTimeMarkForToday ? calendar::CurrentTimeMarkToday
                                                             : calendar::CurrentTimeMarkAlways;
        // Adding works like setting the flag, because the line above has just assigned the today
        // or the always mark without it.
        if (checked("chkTimeMarkPrint"))
            view.currentTimeMark = view.currentTimeMark + calendar::CurrentTimeMarkPrinted;
    }

    // The main window keeps these switches, and onLoad() reads them back from there rather than
    // from the view.
    main_.DisableDragging_ForRecurrenceEvents = checked("chkDisableDragging_ForRecurrenceEvents");
    main_.DisableInPlaceCreateEvents_ForSaSu = checked("chkDisableInPlaceCreateEvents_ForSaSu");
    main_.EnableScrollV_DayView = checked("chkScrollingV_DayView");
    main_.EnableScrollH_DayView = checked("chkScrollingH_DayView");
    main_.EnableScrollV_WeekView = checked("chkScrollingV_WeekView");
    main_.EnableScrollV_MonthView = checked("chkScrollingV_MonthView");
    // The view takes the day switches in its unsuffixed fields, the week and month ones in fields
    // of their own. Horizontal scrolling is an option of the day view alone.
    view.enableScrollV = main_.EnableScrollV_DayView;
    view.enableScrollH = main_.EnableScrollH_DayView;
    view.enableScrollVWeek = main_.EnableScrollV_WeekView;
    view.enableScrollVMonth = main_.EnableScrollV_MonthView;

    const bool reminders = checked("chkEnableReminders");
    // Without a reminders object there is nothing to switch now, but the choice still goes to
    // Agenda.ini below.
    if (main_.reminders())
        main_.reminders()->setMonitoring(reminders);
    const QString agenda = foundation::program().AgendaName;
    const QStringList texts = optionTexts();
    // Writes one key if textToWrite() agrees. Say MarginL is absent: the box shows 3 and the user
    // leaves it. The text equals the shown one, but 3 differs from nullopt, so the file is read
    // again: if the key is still absent, 3 is written; if another workstation has stored 5
    // meanwhile, 5 stays. Had the user typed 4, it would be written without that second reading.
    auto write = [&](int i) {
        const char* key = kOptionKeys[i];
        if (!textToWrite(texts[i], shownTexts_.value(i), texts[i], storedTexts_.value(i),
                         [&] { return storedText(agenda, key); }))
            return;
        foundation::WriteAgendaIni(agenda, QString::fromUtf8(key), texts[i]);
    };
    write(kRemindersKey);

    const bool builtIn = checked("chkUseBuiltInDialogs");
    // Acts only when the box differs from the current setting, so an OK that leaves it alone
    // neither opens nor closes a reminders window.
    if (builtIn != main_.g_bUseBuiltInCalendarDialogs) {
        main_.g_bUseBuiltInCalendarDialogs = builtIn;
        if (builtIn) {
            calendar::CalendarKitDialogs& kit = main_.ensureKitReminderDialogs();
            // The kit may have just been created, so it gets its calendar and parent window before
            // its reminders window is shown.
            kit.setCalendar(&cal);
            kit.setParentWindow(&main_);
            if (main_.reminders())
                kit.showRemindersWindow(*main_.reminders());
            if (main_.frmReminders().isShown())
                main_.frmReminders().unload();
        } else if (calendar::CalendarKitDialogs* kit = main_.g_dlgCalendarReminders()) {
            // Unlike ensureKitReminderDialogs(), this getter may give null, in which case there is
            // no kit window to close.
            kit->closeRemindersWindow();
        }
    }

    // The reminders key has been written above, so the loop starts at the key after it.
    for (int key = kPrinterKey; key < kOptionKeyCount; ++key)
        write(key);
    const bool mails = checked("Check1");
    const bool sms = checked("Check2");
    // The running program follows the boxes at once, even where write() left the key in the file
    // as it was.
    foundation::program().MailsEnabled = mails;
    foundation::program().SmsEnabled = sms;

    // The options above are mostly plain fields, whose assignment tells the view nothing, so it is
    // notified once they are all set and before the calendar is redrawn.
    view.optionsChanged();
    cal.redrawControl();
    main_.InitHighEdit();
    unload();
}

} // namespace cadrelle::settings
