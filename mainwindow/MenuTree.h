#pragma once
// The main window's menus as shipped: the menu bar, the hidden holder of the
// calendar's three pop-up menus, every item with its name (objectName),
// caption, shortcut and Visible / Enabled / Checked state, hidden and
// disabled items included. Commands are attached by name.
//
// Items behave as the program's menu items always have: a click runs the
// item's command, and the command alone decides the check mark (Qt would
// turn a checkable item's mark over before the command runs; the tree
// turns it back first). Hidden items are never shown and their shortcuts
// do nothing; a disabled item's shortcut does nothing either. Qt reports a
// hidden item as disabled whatever its own state: setEnabled() on it is
// kept and shows once the item is made visible.
//
// A submenu is reached both as a menu (menu()) and as the item that opens
// it (item(), the menu's own action, with the same objectName). The five
// time-scale items form a control array: one name, indexes 1 to 5, each
// with its help context id (the minutes) as the action's data.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace cadrelle::mainwindow {

struct MenuItemSpec {
    const char* parent;   // the menu it belongs to ("" for the menu bar)
    const char* name;     // "" for a separator
    const char* caption;  // "-" for a separator
    const char* shortcut; // "" for none
    bool visible = true;
    bool enabled = true;
    bool checkable = false; // the item can carry a check mark
    bool submenu = false;
    int index = 0;         // control-array index (0: not an array)
    int helpContextId = 0; // time-scale items: the minutes
};

// The shipped menu tree, in menu order (parents before their items).
const QList<MenuItemSpec>& shippedMenuTree();

class MenuTree : public QObject {
    Q_OBJECT
  public:
    // Builds the tree into the menu bar.
    MenuTree(QMenuBar* bar, const QList<MenuItemSpec>& specs, QObject* parent = nullptr);

    // The item of that name (and control-array index), or null.
    QAction* item(const QString& name, int index = 0) const;
    // The menu of that name, or null.
    QMenu* menu(const QString& name) const;
    // Every item that carries a name, in menu order.
    QList<QAction*> items() const { return ordered_; }

    // The command that a click on the item runs (replaces an earlier one).
    void setCommand(const QString& name, std::function<void()> command, int index = 0);
    // Runs the item's command as its click does, check mark untouched;
    // nothing when it has none.
    void click(const QString& name, int index = 0);

  private:
    static QString key(const QString& name, int index);
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QHash<QAction*, std::function<void()>> commands_;
    QList<QAction*> ordered_;
};

} // namespace cadrelle::mainwindow
