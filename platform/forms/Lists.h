#pragma once
// Combo boxes and list boxes as the forms use them: each entry carries a
// number beside its text (ItemData), and a list may have no chosen entry at
// all ("no choice", ListIndex -1).
//
// The functions work on plain QComboBox and QListWidget, so a form keeps
// Qt's widgets. Entries are numbered from 0. Choosing an entry from code
// (setListIndex) raises the widget's own change signal, so the handler of a
// user's pick runs for a choice made by code too: connect pick handlers
// with onPick(). clearList() removes every entry without running any
// handler and, for a box that takes typed text, keeps the text typed.
//
// Kinds of combo box (ComboStyle):
// - DropDownCombo: a list and a text box (typed text allowed);
// - DropDownList: pick only; no choice shows an empty box.

#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QListWidget;
class QObject;
class QWidget;

namespace cadrelle::forms {

enum class ComboStyle { DropDownCombo, DropDownList };

// A new combo box of that kind (no insertion of typed text into the list,
// no completion that changes what was typed).
QComboBox* newComboBox(QWidget* parent, ComboStyle style);

// Appends an entry; returns its index.
int addItem(QComboBox* combo, const QString& text, std::int32_t itemData = 0);
// Appends entries (item data 0) in one step, as addItem() would one by one.
void addItems(QComboBox* combo, const QStringList& texts);
int addItem(QListWidget* list, const QString& text, std::int32_t itemData = 0);

// The number of an entry; 0 for an index out of range.
std::int32_t itemData(const QComboBox* combo, int index);
std::int32_t itemData(const QListWidget* list, int index);
void setItemData(QComboBox* combo, int index, std::int32_t value);
void setItemData(QListWidget* list, int index, std::int32_t value);

// The index of the first entry carrying the number, -1 when none does.
int findItemData(const QComboBox* combo, std::int32_t value);
int findItemData(const QListWidget* list, std::int32_t value);

// The chosen entry, -1 for no choice.
int listIndex(const QComboBox* combo);
int listIndex(const QListWidget* list);
// Chooses an entry; -1 (or any index out of range) leaves no choice, and a
// combo box that takes typed text is then emptied.
void setListIndex(QComboBox* combo, int index);
void setListIndex(QListWidget* list, int index);

int listCount(const QComboBox* combo);
int listCount(const QListWidget* list);

// Removes every entry (no handler runs; typed text stays).
void clearList(QComboBox* combo);
void clearList(QListWidget* list);

// The text of the box: the typed text of a DropDownCombo, the chosen
// entry's text of a DropDownList ("" for no choice).
QString comboText(const QComboBox* combo);
// Sets the typed text of a DropDownCombo (an entry of that text is not
// chosen by it); for a DropDownList, chooses the first entry with exactly
// that text, or leaves no choice.
void setComboText(QComboBox* combo, const QString& text);

// Runs handler(index) whenever the chosen entry changes, whether the user
// or the code chose it (-1: no choice any more).
QMetaObject::Connection onPick(QComboBox* combo, QObject* context,
                               std::function<void(int index)> handler);
QMetaObject::Connection onPick(QListWidget* list, QObject* context,
                               std::function<void(int index)> handler);

} // namespace cadrelle::forms
