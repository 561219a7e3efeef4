// The main window's commands: the menu tree, the tool bar ZentaToolbar1,
// the themes and the caption bar, the edit commands and their refresh, help,
// the program label and the time-scale pop-up.
//
// Decisions of this implementation:
// - The tool bar's cut, copy and paste buttons start disabled, as their menu
//   items do, until the first edit refresh.
// - The edit refresh of the calendar's mouse notice runs on the button
//   press, once the calendar has handled it (the notice comes before the
//   press selects what lies under the mouse).
// - The program label's click shows tomorrow in the day view, nothing
//   selected.
// - The tool bar keeps the designed 510-twip height: its 32-pixel images
//   are drawn at 28 pixels.
#include "frmMain.h"

#include "MenuTree.h"

#include "foundation/modAPI.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/resources/GlobalSettings.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CaptionBar.h"
#include "platform/calendar/views/DatePicker.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/text/Files.h"
#include "platform/text/Twips.h"
#include "platform/text/VbColor.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace cadrelle::mainwindow {

namespace {

// The eleven theme items, in menu order.
const char* const kThemeItems[] = {
    "mnuEnableTheme2000",     "mnuEnableThemeXP",         "mnuEnableTheme2003",
    "mnuEnableTheme2007",     "mnuEnableTheme2007Silver", "mnuEnableTheme2007Black",
    "mnuOffice2010BlueTheme", "mnuOffice2010SilverTheme", "mnuOffice2010BlackTheme",
    "mnuWindows7ScenicTheme", "mnuOffice2013Theme"};

// The tool bar as designed: 16 slots, views 1-4 in group 1 with the work
// week pressed, separators 5, 9-11 (16 wide) and 13.
QList<forms::ToolButtonSpec> zentaButtons() {
    using forms::ToolSeparator;
    auto button = [](const char* tip, const char* key, int group = 0, bool pressed = false) {
        return forms::ToolButtonSpec{
            forms::ToolButton, QString::fromUtf8(tip), QString::fromUtf8(key), group, pressed, 0};
    };
    const forms::ToolButtonSpec separator{ToolSeparator, {}, {}, 0, false, 0};
    const forms::ToolButtonSpec wideSeparator{ToolSeparator, {}, {}, 0, false, 16};
    return {button("Affichage journalier", "1.32", 1),
            button("Affichage semaine de travail", "5.32", 1, true),
            button("Affichage hebdomadaire", "7.32", 1),
            button("Affichage mensuel", "31.32", 1),
            separator,
            button("Couper", "couper.32"),
            button("Copier", "copier.32"),
            button("Coller", "coller.32"),
            wideSeparator,
            wideSeparator,
            wideSeparator,
            button("Ouvrir", "Ouvrir"),
            separator,
            button("Mise en Page", "MiseEnPage.32"),
            button("Prévisualiser", "Preview32"),
            button("Imprimer", "impr.32")};
}

// A click (press and release on the label) runs the handler.
class ClickFilter : public QObject {
  public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                onClick_();
        }
        return false;
    }

  private:
    std::function<void()> onClick_;
};

} // namespace

void frmMain::createToolBar(QWidget* client) {
    ZentaToolbar1 = new forms::IndexedToolBar(client);
    ZentaToolbar1->setObjectName(QStringLiteral("ZentaToolbar1"));
    ZentaToolbar1->setGeometry(0, 0, text::twipsToPixels(4000), text::twipsToPixels(510));
    const std::uint32_t teal = text::vbRgb(112, 214, 199);
    ZentaToolbar1->setColors(teal, teal, teal);
    ZentaToolbar1->setButtonGap(1);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    ZentaToolbar1->setFont(font);
    ZentaToolbar1->setIconSize(QSize(28, 28)); // the 32-pixel images in a 34-pixel bar
    ZentaToolbar1->setButtons(zentaButtons());
    // The edit buttons wait for the first edit refresh, as the menu items do.
    for (int i = 6; i <= 8; ++i)
        ZentaToolbar1->setButtonEnabled(i, false);
    connect(ZentaToolbar1, &forms::IndexedToolBar::buttonClick, this,
            &frmMain::ZentaToolbar1_ButtonClick);
}

void frmMain::createCommands() {
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    menus_ = new MenuTree(menuBar(), shippedMenuTree(), this);

    setMenuCommand(QStringLiteral("mnuExit"), [this] { close(); });
    setMenuCommand(QStringLiteral("mnuCopy"), [this] { CalendarControl->copy(); });
    setMenuCommand(QStringLiteral("mnuCut"), [this] { CalendarControl->cut(); });
    setMenuCommand(QStringLiteral("mnuPaste"), [this] { CalendarControl->paste(); });
    setThemeCommands();
    setPrintCommands();
    setDialogCommands();
    setMenuCommand(QStringLiteral("mnuCustomizeTheme2007"), [] {}); // does nothing, as shipped
    setMenuCommand(QStringLiteral("mnuShowTheme2007CaptionBar"), [this] {
        CalendarControl->setShowCaptionBar(!CalendarControl->showCaptionBar());
    });
    setMenuCommand(QStringLiteral("mnuCaptionBarSwitch"), [this] {
        calendar::CaptionBar* bar = CalendarControl->captionBar();
        bar->setShowSwitchButtons(!bar->showSwitchButtons());
    });
    setMenuCommand(QStringLiteral("mnuCaptionBarLayout"), [this] {
        calendar::CaptionBar* bar = CalendarControl->captionBar();
        bar->setSingleColumn(!bar->singleColumn());
    });
    setMenuCommand(QStringLiteral("mnuHelp"), [this] { mnuHelp_Click(); });
    for (int i = 1; i <= 5; ++i) {
        QAction* item = menuItem(QStringLiteral("mnuTimeScale"), i);
        setMenuCommand(
            QStringLiteral("mnuTimeScale"),
            [this, item] {
                CalendarControl->activeView()->setTimeScaleMinutes(item->data().toInt());
            },
            i);
    }

    connect(menu(QStringLiteral("mnuCalendar")), &QMenu::aboutToShow, this,
            &frmMain::mnuCalendar_Opening);
    connect(menu(QStringLiteral("mnuRappels")), &QMenu::aboutToShow, this,
            &frmMain::mnuRappels_Opening);

    // The edit refresh follows the shown days (after the week label), the
    // selection and the mouse presses of the calendar. The press is told
    // before the calendar has selected what lies under the mouse: its
    // refresh runs once the press is handled, so a click on an appointment
    // enables "Copier" at once.
    connect(CalendarControl, &calendar::CalendarControl::viewChanged, this,
            &frmMain::UpdateEditCommands);
    connect(CalendarControl, &calendar::CalendarControl::selectionChanged, this,
            &frmMain::UpdateEditCommands);
    connect(CalendarControl, &calendar::CalendarControl::mouseDown, this,
            &frmMain::UpdateEditCommands, Qt::QueuedConnection);

    lblCaption->installEventFilter(new ClickFilter(lblCaption, [this] { lblCaption_Click(); }));
}

QAction* frmMain::menuItem(const QString& name, int index) const {
    return menus_->item(name, index);
}

QMenu* frmMain::menu(const QString& name) const {
    return menus_->menu(name);
}

void frmMain::setMenuCommand(const QString& name, std::function<void()> command, int index) {
    menus_->setCommand(name, std::move(command), index);
}

void frmMain::menuClick(const QString& name, int index) {
    menus_->click(name, index);
}

// --- themes -----------------------------------------------------------------

void frmMain::setThemeCommands() {
    themeCommand("mnuEnableTheme2000", 0);
    themeCommand("mnuEnableThemeXP", 1);
    themeCommand("mnuEnableTheme2003", 2);
    themeCommand("mnuOffice2013Theme", 3);
    setMenuCommand(QStringLiteral("mnuEnableTheme2007"), [this] {
        ApplyPaintTheme();
        calendar::GlobalSettings::instance().loadStyleResources(QString(), QString());
        menuItem(QStringLiteral("mnuEnableTheme2007"))->setChecked(true);
    });
    styleThemeCommand("mnuEnableTheme2007Silver", "Office2007.dll", "Office2007Silver.ini", false);
    styleThemeCommand("mnuEnableTheme2007Black", "Office2007.dll", "Office2007Black.ini", false);
    styleThemeCommand("mnuOffice2010BlueTheme", "Office2010.dll", "Office2010Blue.ini", true);
    styleThemeCommand("mnuOffice2010SilverTheme", "Office2010.dll", "Office2010Silver.ini", true);
    styleThemeCommand("mnuOffice2010BlackTheme", "Office2010.dll", "Office2010Black.ini", true);
    styleThemeCommand("mnuWindows7ScenicTheme", "Windows7.dll", "Windows7Blue.ini", false);
}

void frmMain::themeCommand(const char* item, int paintTheme) {
    const QString name = QString::fromLatin1(item);
    setMenuCommand(name, [this, name, paintTheme] {
        CalendarControl->setPaintTheme(paintTheme);
        UncheckAllTheme();
        menuItem(name)->setChecked(true);
        if (menuItem(QStringLiteral("mnuCustomIcons"))->isChecked())
            menuClick(QStringLiteral("mnuCustomIcons"));
    });
}

void frmMain::styleThemeCommand(const char* item, const char* library, const char* section,
                                bool office2010) {
    const QString name = QString::fromLatin1(item);
    const QString fileName = QStringLiteral("Styles/") + QLatin1String(library);
    const QString sectionName = QString::fromLatin1(section);
    setMenuCommand(name, [this, name, fileName, sectionName, office2010] {
        // The style libraries lie in the "Styles" folder of the program folder.
        calendar::GlobalSettings::instance().loadStyleResources(
            text::joinPath(text::programFolder(), fileName), sectionName);
        ApplyPaintTheme();
        menuItem(name)->setChecked(true);
        if (office2010)
            CalendarControl->captionBar()->setShowSwitchButtons(false);
    });
}

void frmMain::UncheckAllTheme() {
    for (const char* item : kThemeItems)
        menuItem(QString::fromLatin1(item))->setChecked(false);
    CalendarControl->captionBar()->setShowSwitchButtons(true);
}

void frmMain::ApplyPaintTheme() {
    CalendarControl->setPaintTheme(4);
    UncheckAllTheme();
    // A second style look in a row takes the theme object away again.
    if (!CalendarControl->themeObject())
        CalendarControl->setThemeObject(
            std::make_shared<calendar::ThemeObject>(calendar::ThemeObject::standard()));
    else
        CalendarControl->setThemeObject(nullptr);
    CalendarControl->populate();
    wndDatePicker->redrawControl();
}

// --- openings of menus ------------------------------------------------------

void frmMain::mnuCalendar_Opening() {
    menuItem(QStringLiteral("mnuReminders"))->setEnabled(reminders_->monitoring());
    const bool theme = CalendarControl->themeObject() != nullptr;
    menuItem(QStringLiteral("mnuCustomizeTheme2007"))->setEnabled(theme);
    menuItem(QStringLiteral("mnuEnableMarkup"))->setEnabled(theme);
    menuItem(QStringLiteral("mnuEnableMarkup"))
        ->setChecked(CalendarControl->activeView()->markupEnabled);
    for (const char* item :
         {"mnuCustomIcons", "mnuShowDynamicCustomization", "mnuShowTheme2007CaptionBar"})
        menuItem(QString::fromLatin1(item))->setEnabled(theme);
    menuItem(QStringLiteral("mnuCaptionBarSwitch"))
        ->setChecked(CalendarControl->captionBar()->showSwitchButtons());
}

void frmMain::mnuRappels_Opening() {
    menuItem(QStringLiteral("mnuReminders"))->setEnabled(reminders_->monitoring());
}

// --- edit commands, tool bar ----------------------------------------------------

void frmMain::UpdateEditCommands() {
    const bool cut = CalendarControl->canCut();
    const bool copy = CalendarControl->canCopy();
    const bool paste = CalendarControl->canPaste();
    menuItem(QStringLiteral("mnuCut"))->setEnabled(cut);
    menuItem(QStringLiteral("mnuCopy"))->setEnabled(copy);
    menuItem(QStringLiteral("mnuPaste"))->setEnabled(paste);
    for (forms::IndexedToolBar* bar : {Toolbar, ZentaToolbar1}) {
        if (!bar)
            continue;
        bar->setButtonEnabled(6, cut);
        bar->setButtonEnabled(7, copy);
        bar->setButtonEnabled(8, paste);
    }
}

void frmMain::ZentaToolbar1_ButtonClick(std::int16_t index, const QString&) {
    toolBarClick(index, [this] { OpenPatientSearch(); });
}

// The commands both tool bars share; button 12 is each bar's own.
void frmMain::toolBarClick(int index, const std::function<void()>& button12) {
    switch (index) {
    case 1:
    case 2:
    case 3:
    case 4:
        CalendarControl->setViewType(static_cast<calendar::ViewType>(index - 1));
        break;
    case 6:
        CalendarControl->cut();
        break;
    case 7:
        CalendarControl->copy();
        break;
    case 8:
        CalendarControl->paste();
        break;
    case 12:
        button12();
        break;
    case 14:
        menuClick(QStringLiteral("mnuPageSetup"));
        break;
    case 15:
        menuClick(QStringLiteral("mnuPrintPreview"));
        break;
    case 16:
        menuClick(QStringLiteral("mnuPrintCalendar"));
        break;
    default:
        break;
    }
    UpdateEditCommands();
}

// --- help, program label ----------------------------------------------------------

void frmMain::mnuHelp_Click() {
    // The desktop opens the help file; a missing file or a refusal says nothing.
    foundation::ShellOpen(foundation::EnsureBackslash(text::programFolder()) +
                          QStringLiteral("System/Cadrelle.chm"));
}

void frmMain::lblCaption_Click() {
    CalendarControl->showDay(QDateTime::currentDateTime().addDays(1).date(), false);
}

} // namespace cadrelle::mainwindow
