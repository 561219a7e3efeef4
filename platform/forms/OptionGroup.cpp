/*
 * Keeps at most one of a set of radio buttons checked, whoever checks it. Each button's toggled
 * signal leads to toggled(), which unchecks the others and then emits changed. The checked buttons
 * themselves hold the state: value() looks for the checked one, and setValue() just checks a
 * button and leaves the rest to the signal.
 */
#include "OptionGroup.h"

#include <QRadioButton>
#include <QSignalBlocker>

namespace cadrelle::forms {

OptionGroup::OptionGroup(QObject* parent) : QObject(parent) {}

void OptionGroup::add(QRadioButton* button, int index) {
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it)
        if (it.value() == button) {
            buttons_.erase(it);
            break;
        }
    // The group decides who is chosen, not the buttons' parents.
    button->setAutoExclusive(false);
    buttons_.insert(index, button);
    connect(button, &QRadioButton::toggled, this, [this, button](bool on) { toggled(button, on); });
}

QRadioButton* OptionGroup::button(int index) const {
    return buttons_.value(index);
}

int OptionGroup::value() const {
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it)
        if (it.value() && it.value()->isChecked())
            return it.key();
    return -1;
}

void OptionGroup::setValue(int index) {
    QRadioButton* chosen = buttons_.value(index);
    if (!chosen) {
        for (const auto& b : buttons_) {
            if (!b)
                continue;
            // Without the blocker, toggled() would find no button chosen and check this one again.
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
        return;
    }
    chosen->setChecked(true);
}

void OptionGroup::toggled(QRadioButton* button, bool on) {
    if (updating_)
        return;
    if (!on) {
        // A click on the chosen button keeps it chosen.
        if (value() == -1) {
            const QSignalBlocker block(button);
            button->setChecked(true);
        }
        return;
    }
    // Unchecking the others raises their own toggled signals; the flag makes those nested calls
    // return at once, so changed is emitted once, after the others are cleared.
    updating_ = true;
    for (const auto& b : buttons_)
        if (b && b != button && b->isChecked())
            b->setChecked(false);
    updating_ = false;
    emit changed(buttons_.key(button, -1));
}

} // namespace cadrelle::forms
