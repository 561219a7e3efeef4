#pragma once
// An option group: option buttons (QRadioButton) of which at most one is
// chosen, each known by an index (a control array of option buttons, or
// the buttons of one frame numbered by the form).
//
// Choosing a button, by the user or by code (setValue, or the button's own
// setChecked(true)), chooses it alone and runs the changed handlers once
// with its index. setValue(-1) leaves no button chosen (a group starts that
// way) without running them. The buttons need not share a parent.

#include <QHash>
#include <QObject>
#include <QPointer>

class QRadioButton;

namespace cadrelle::forms {

class OptionGroup : public QObject {
    Q_OBJECT
  public:
    explicit OptionGroup(QObject* parent = nullptr);

    // Adds a button under an index (a button already in the group, or
    // another button under the same index, is replaced).
    void add(QRadioButton* button, int index);
    QRadioButton* button(int index) const;

    // The chosen button's index, -1 for none.
    int value() const;
    void setValue(int index);
    bool isChosen(int index) const { return value() == index; }

  signals:
    void changed(int index);

  private:
    void toggled(QRadioButton* button, bool on);

    QHash<int, QPointer<QRadioButton>> buttons_;
    bool updating_ = false;
};

} // namespace cadrelle::forms
