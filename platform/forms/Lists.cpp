#include "Lists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace cadrelle::forms {

namespace {
constexpr int kDataRole = Qt::UserRole;

// The completer lent to an editable box while it is set up (newComboBox);
// it never completes anything.
QCompleter* lentCompleter() {
    static QPointer<QCompleter> lent;
    if (!lent)
        lent = new QCompleter(QCoreApplication::instance());
    return lent;
}

bool inRange(int index, int count) {
    return index >= 0 && index < count;
}
} // namespace

QComboBox* newComboBox(QWidget* parent, ComboStyle style) {
    auto* combo = new QComboBox(parent);
    if (style == ComboStyle::DropDownCombo) {
        // No completion. The line edit comes with a completer, so that the
        // box does not set one up over its list only to drop it at once (a
        // third of the cost of an editable box). That completer is one for
        // all boxes, lent for the time of the set-up: dropping it leaves it
        // alone, as it belongs to the application, and making one per box
        // cost as much again.
        auto* edit = new QLineEdit(combo);
        edit->setCompleter(lentCompleter());
        combo->setLineEdit(edit);
        combo->setCompleter(nullptr);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    combo->setCurrentIndex(-1);
    return combo;
}

int addItem(QComboBox* combo, const QString& text, std::int32_t data) {
    // Adding to an empty list must not choose the new entry, nor change
    // what was typed.
    const QSignalBlocker block(combo);
    const int before = combo->currentIndex();
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    combo->addItem(text, QVariant(data));
    if (combo->currentIndex() != before) {
        combo->setCurrentIndex(before);
        if (combo->isEditable())
            combo->setEditText(typed);
    }
    return combo->count() - 1;
}

void addItems(QComboBox* combo, const QStringList& texts) {
    const QSignalBlocker block(combo);
    const int before = combo->currentIndex();
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model());
        model && combo->modelColumn() == 0 &&
        combo->count() + texts.size() <= combo->maxCount()) {
        // The rows go in at once with their data (one insertion instead of
        // one change per row).
        QList<QStandardItem*> items;
        items.reserve(texts.size());
        for (const QString& text : texts) {
            auto* item = new QStandardItem(text);
            item->setData(QVariant(0), kDataRole);
            items.append(item);
        }
        model->invisibleRootItem()->appendRows(items);
    } else {
        const int first = combo->count();
        combo->addItems(texts);
        for (int i = first; i < combo->count(); ++i)
            combo->setItemData(i, QVariant(0), kDataRole);
    }
    if (combo->currentIndex() != before) {
        combo->setCurrentIndex(before);
        if (combo->isEditable())
            combo->setEditText(typed);
    }
}

int addItem(QListWidget* list, const QString& text, std::int32_t data) {
    auto* item = new QListWidgetItem(text, list);
    item->setData(kDataRole, QVariant(data));
    return list->count() - 1;
}

std::int32_t itemData(const QComboBox* combo, int index) {
    if (!inRange(index, combo->count()))
        return 0;
    return combo->itemData(index, kDataRole).toInt();
}

std::int32_t itemData(const QListWidget* list, int index) {
    if (!inRange(index, list->count()))
        return 0;
    return list->item(index)->data(kDataRole).toInt();
}

void setItemData(QComboBox* combo, int index, std::int32_t value) {
    if (inRange(index, combo->count()))
        combo->setItemData(index, QVariant(value), kDataRole);
}

void setItemData(QListWidget* list, int index, std::int32_t value) {
    if (inRange(index, list->count()))
        list->item(index)->setData(kDataRole, QVariant(value));
}

int findItemData(const QComboBox* combo, std::int32_t value) {
    for (int i = 0; i < combo->count(); ++i)
        if (itemData(combo, i) == value)
            return i;
    return -1;
}

int findItemData(const QListWidget* list, std::int32_t value) {
    for (int i = 0; i < list->count(); ++i)
        if (itemData(list, i) == value)
            return i;
    return -1;
}

int listIndex(const QComboBox* combo) {
    return combo->currentIndex();
}

int listIndex(const QListWidget* list) {
    return list->currentRow();
}

void setListIndex(QComboBox* combo, int index) {
    if (!inRange(index, combo->count()))
        index = -1;
    combo->setCurrentIndex(index);
    if (index < 0 && combo->isEditable())
        combo->setEditText(QString());
}

void setListIndex(QListWidget* list, int index) {
    if (!inRange(index, list->count())) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentRow(index);
}

int listCount(const QComboBox* combo) {
    return combo->count();
}

int listCount(const QListWidget* list) {
    return list->count();
}

void clearList(QComboBox* combo) {
    const QSignalBlocker block(combo);
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    if (combo->isEditable())
        combo->setEditText(typed);
}

void clearList(QListWidget* list) {
    const QSignalBlocker block(list);
    list->clear();
}

QString comboText(const QComboBox* combo) {
    if (combo->isEditable())
        return combo->currentText();
    return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

void setComboText(QComboBox* combo, const QString& text) {
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    setListIndex(combo, combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QMetaObject::Connection onPick(QComboBox* combo, QObject* context,
                               std::function<void(int)> handler) {
    return QObject::connect(combo, &QComboBox::currentIndexChanged, context, std::move(handler));
}

QMetaObject::Connection onPick(QListWidget* list, QObject* context,
                               std::function<void(int)> handler) {
    return QObject::connect(list, &QListWidget::currentRowChanged, context, std::move(handler));
}

} // namespace cadrelle::forms
