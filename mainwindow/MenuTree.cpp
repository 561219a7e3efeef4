/*
 * Holds the shipped menu table and turns such a table into Qt menus. The table is a flat list
 * whose rows name their parent menu; the constructor walks it once, creating menus, separators and
 * actions and filing them by name, so a menu's row has to come before its children's. Clicks and
 * setCommand() meet in one hash keyed by action: a click looks its command up when it happens, so
 * commands can be attached or replaced after the tree is built. Lookups of items go through key(),
 * which folds the control-array index into the name.
 */
#include "MenuTree.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace cadrelle::mainwindow {

namespace {

// Rows are visible and enabled by default, so the first two bits take something away while the
// last two add something.
enum Flags { Hidden = 1, Disabled = 2, Checkable = 4, Sub = 8 };

MenuItemSpec entry(const char* parent, const char* name, const char* caption,
                   const char* shortcut = "", int flags = 0) {
    // The spec keeps the bare pointers, so the texts must outlive it; string literals do.
    MenuItemSpec s{parent, name, caption, shortcut};
    s.visible = !(flags & Hidden);
    s.enabled = !(flags & Disabled);
    s.checkable = flags & Checkable;
    s.submenu = flags & Sub;
    return s;
}

MenuItemSpec menu(const char* parent, const char* name, const char* caption, int flags = 0) {
    // Sub is added to the caller's bits, not put in their place: Hidden gives 1 | 8 = 9, a hidden
    // submenu.
    return entry(parent, name, caption, "", flags | Sub);
}

MenuItemSpec separator(const char* parent, int flags = 0) {
    // The empty name is what tells the constructor to make a separator; the "-" caption does not
    // reach Qt.
    return entry(parent, "", "-", "", flags);
}

MenuItemSpec timeScale(int index, const char* caption, int minutes) {
    // The rows of the array share this one name and differ by index, which must not be 0: key()
    // and the constructor take 0 as "not an array".
    MenuItemSpec s = entry("mnuContextTimeScale", "mnuTimeScale", caption);
    s.index = index;
    s.helpContextId = minutes;
    return s;
}

QList<MenuItemSpec> buildShippedTree() {
    const char* file = "mnuFile";
    const char* tools = "mnuCalendar";
    const char* themes = "mnuThemes";
    const char* caption = "mnuCaptionBarPopup";
    return {
        menu("", file, "&Fichier"),
        entry(file, "mnuOpenDataProvider", "&Ouvrir", "", Disabled),
        separator(file),
        entry(file, "mnuPageSetup", "&Mise en Page"),
        entry(file, "mnuPrintPreview", "Pré&visualisation"),
        entry(file, "mnuPrintCalendar", "Im&pression", "Ctrl+P"),
        separator(file),
        entry(file, "mnuMultiSchedulesSimple", "Load sample MultiSchedules (simple)", "", Hidden),
        entry(file, "mnuMultiSchedulesExtended", "Load sample MultiSchedules (Extended)", "",
              Hidden),
        entry(file, "mnuResourcesManager", "Open Resources Manager form", "", Hidden),
        separator(file, Hidden),
        entry(file, "mnuExit", "&Quitter"),

        menu("", "mnuEdit", "&Edition"),
        entry("mnuEdit", "mnuCopy", "Copier", "Ctrl+C", Disabled),
        entry("mnuEdit", "mnuCut", "Couper", "Ctrl+X", Disabled),
        entry("mnuEdit", "mnuPaste", "Coller", "Ctrl+V", Disabled),

        menu("", tools, "Outils"),
        entry(tools, "mnuSettings", "&Options de l'agenda", "Ctrl+O"),
        entry(tools, "mnuAdvancedOptions", "Options &Avancées", "Ctrl+A"),
        separator(tools),
        menu(tools, themes, "&Thèmes"),
        entry(themes, "mnuEnableTheme2000", "Office 2000", "", Checkable),
        separator(themes),
        entry(themes, "mnuEnableThemeXP", "Office XP", "", Checkable),
        separator(themes),
        entry(themes, "mnuEnableTheme2003", "Office 2003", "", Checkable),
        separator(themes, Hidden),
        entry(themes, "mnuEnableTheme2007", "Office 2007", "", Hidden | Checkable),
        entry(themes, "mnuEnableTheme2007Silver", "Office 2007 Theme Argent", "",
              Hidden | Checkable),
        entry(themes, "mnuEnableTheme2007Black", "Office 2007 Theme Noir", "", Hidden | Checkable),
        separator(themes, Hidden),
        entry(themes, "mnuOffice2010BlueTheme", "Office 2010 Theme Bleu", "", Hidden | Checkable),
        entry(themes, "mnuOffice2010SilverTheme", "Office 2010 Theme Argent", "",
              Hidden | Checkable),
        entry(themes, "mnuOffice2010BlackTheme", "Office 2010 Theme noir", "", Hidden | Checkable),
        separator(themes, Hidden),
        entry(themes, "mnuWindows7ScenicTheme", "Windows 7 Scenic", "", Hidden | Checkable),
        separator(themes),
        entry(themes, "mnuOffice2013Theme", "Office 2013", "", Checkable),
        menu(tools, caption, "Barre de commande"),
        entry(caption, "mnuShowTheme2007CaptionBar", "Afficher/Cacher la barre"),
        entry(caption, "mnuCaptionBarSwitch", "Afficher les boutons", "", Checkable),
        entry(caption, "mnuCaptionBarLayout", "Barre à une seule colonne"),
        entry(tools, "mnuCustomizeTheme2007", "Customize Office 2007 Theme", "", Hidden),
        entry(tools, "mnuRTL", "Toggle RTL-non-RTL mode", "", Hidden),
        entry(tools, "mnuEnableMarkup", "Enable Markup feature", "", Hidden | Checkable),
        separator(tools, Hidden),
        entry(tools, "mnuCustomIcons", "Show custom icons example", "", Hidden | Checkable),
        entry(tools, "mnuShowDynamicCustomization", "Show dynamic customization example", "",
              Hidden | Checkable),
        entry(tools, "mnuCustomText", "Show custom text example", "", Hidden | Checkable),

        menu("", "mnuRappels", "Rappels"),
        entry("mnuRappels", "mnuReminders", "&Rappels de rendez-vous", "Ctrl+R", Disabled),
        separator("mnuRappels"),
        entry("mnuRappels", "mnuSMSConfig", "Configuration des rappels Mails et/ou SMS"),

        menu("", "mnuAide", "?"),
        entry("mnuAide", "mnuHelp", "Aide"),
        separator("mnuAide"),
        entry("mnuAide", "mnuAbout", "&A propos d'Cadrelle"),

        menu("", "mnuContextMenu", "Context Menu", Hidden),
        menu("mnuContextMenu", "mnuContexEditEvent", "Edit Event Context Menu"),
        entry("mnuContexEditEvent", "mnuOpenEvent", "&Ouvrir"),
        entry("mnuContexEditEvent", "mnuDeleteEvent", "&Supprimer"),
        entry("mnuContexEditEvent", "mnuPutPatientInRoom", "&Patient en salle d'attente"),
        entry("mnuContexEditEvent", "mnuPullOutPatient", "Patient s&orti de salle d'attente"),
        menu("mnuContextMenu", "mnuContextNewEvent", "New Event Context Menu"),
        entry("mnuContextNewEvent", "mnuNewEvent", "&Nouveau Rendez-Vous"),
        menu("mnuContextMenu", "mnuContextTimeScale", "Time Scale Context Menu"),
        entry("mnuContextTimeScale", "mnuNewEvent2", "&Nouveau Rendez-Vous"),
        entry("mnuContextTimeScale", "mnuChangeTimeZone", "Changer de &Zone"),
        separator("mnuContextTimeScale"),
        timeScale(1, "6&0 Minutes", 60),
        timeScale(2, "&30 Minutes", 30),
        timeScale(3, "&15 Minutes", 15),
        timeScale(4, "10 &Minutes", 10),
        timeScale(5, "&5 Minutes", 5),
    };
}

} // namespace

const QList<MenuItemSpec>& shippedMenuTree() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<MenuItemSpec> tree = buildShippedTree();
    return tree;
}

QString MenuTree::key(const QString& name, int index) {
    // Index 0 leaves the name bare; "mnuTimeScale" with index 3 becomes "mnuTimeScale(3)".
    return index ? name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')') : name;
}

MenuTree::MenuTree(QMenuBar* bar, const QList<MenuItemSpec>& specs, QObject* parent)
    : QObject(parent) {
    for (const MenuItemSpec& s : specs) {
        const QString name = QString::fromUtf8(s.name);
        const QString caption = QString::fromUtf8(s.caption);
        // An empty parent text means the menu bar and gives null here. The next test tells that
        // null from the null of a parent that was not found.
        QMenu* parentMenu = *s.parent ? menus_.value(QString::fromUtf8(s.parent)) : nullptr;
        // Skipping a submenu row also drops its children, since its name never gets into menus_.
        if (*s.parent && !parentMenu)
            continue; // a table fault: the parent comes first
        QAction* action = nullptr;
        if (s.submenu) {
            // Qt's parent owns the new menu, not this tree: the pointers kept in menus_ and items_
            // are good only while the bar and its menus live.
            auto* m = new QMenu(caption, parentMenu ? static_cast<QWidget*>(parentMenu) : bar);
            m->setObjectName(name);
            action = parentMenu ? parentMenu->addMenu(m) : bar->addMenu(m);
            menus_.insert(name, m);
        } else if (name.isEmpty()) {
            // Separators and plain items must name a parent menu, as parentMenu is used unchecked
            // from here on; only submenu rows may sit directly on the bar.
            action = parentMenu->addSeparator();
        } else {
            action = new QAction(caption, parentMenu);
            if (*s.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(s.shortcut)));
            action->setCheckable(s.checkable);
            // Array items carry their index and minutes on the action itself: the row with index 4
            // gets property "index" 4 and data 10, so one handler can serve them all.
            if (s.index) {
                action->setProperty("index", s.index);
                action->setData(s.helpContextId);
            }
            parentMenu->addAction(action);
        }
        // Separators get both states too, so that one flagged Hidden disappears along with the
        // hidden items around it.
        action->setVisible(s.visible);
        action->setEnabled(s.enabled);
        // Separators have no name to be found by, and would all land on the same empty key.
        if (name.isEmpty())
            continue;
        action->setObjectName(name);
        items_.insert(key(name, s.index), action);
        ordered_.append(action);
        // A submenu's action can be found by name but is not connected: a command set on it runs
        // through click(), not when the user opens the menu.
        if (s.submenu)
            continue;
        // With this as the context object, the connection ends when the tree is destroyed, so the
        // lambda cannot reach a dead commands_.
        connect(action, &QAction::triggered, this, [this, action] {
            // The command decides the check mark: undo Qt's own turn first.
            if (action->isCheckable()) {
                // An unchecked item arrives here already checked and is set back to unchecked, so
                // the command sees the state before the click. Without the blocker, the turn back
                // would emit toggled() a second time.
                const QSignalBlocker quiet(action);
                action->setChecked(!action->isChecked());
            }
            // The function is copied out of the hash, so a command may call setCommand() on its
            // own item without destroying the function that is running. An item without a command
            // yields an empty function.
            const auto command = commands_.value(action);
            if (command)
                command();
        });
    }
}

QAction* MenuTree::item(const QString& name, int index) const {
    return items_.value(key(name, index));
}

QMenu* MenuTree::menu(const QString& name) const {
    return menus_.value(name);
}

void MenuTree::setCommand(const QString& name, std::function<void()> command, int index) {
    // A name that is not in the tree is ignored, which also keeps a null key out of commands_.
    if (QAction* action = item(name, index))
        commands_.insert(action, std::move(command));
}

void MenuTree::click(const QString& name, int index) {
    // An unknown item gives a null key, which is never stored, so nothing runs. The item's visible
    // and enabled states are not asked: the command of a disabled item runs as well.
    const auto command = commands_.value(item(name, index));
    if (command)
        command();
}

} // namespace cadrelle::mainwindow
