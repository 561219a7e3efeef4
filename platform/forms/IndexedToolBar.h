#pragma once
// A tool bar whose buttons are known by their index, counted from 1, in
// place of the maker's tool-bar control: each slot is a button or a
// separator set up once (image key, tooltip, group, pressed state, style,
// width); a click raises buttonClick with the slot's index; the enabled
// state is read and written per index. Buttons that share a group id above
// 0 form one group of which exactly one is pressed (pressing one releases
// the others); buttons without a group are plain push buttons.
//
// Images are looked up by their key in the program's icon resource
// (":/toolbar/" + key + ".svg", drawn by this project); a key without an
// image gives a button without one.
//
// Indexes outside 1..buttonCount() are accepted everywhere and do nothing
// (reads give false or ""), as the maker's control answers them.
//
// Widgets placed on the bar (addWidget) stand after the last slot.

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolBar>

#include <cstdint>

class QActionGroup;

namespace cadrelle::forms {

// Button styles: 0 is a separator (an empty gap with a line), any other
// value a button. Separators side by side make one wider gap with a single
// line in its middle.
inline constexpr int ToolSeparator = 0;
inline constexpr int ToolButton = 1;

struct ToolButtonSpec {
    int style = ToolButton;
    QString toolTip;
    QString imageKey;
    int groupId = 0;      // above 0: one of a group, one pressed at a time
    bool pressed = false; // the group's pressed button as shipped
    int width = 0;        // pixels; 0 = the natural width (separators: 8)
};

class IndexedToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit IndexedToolBar(QWidget* parent = nullptr);

    // Sets the slots up: slot i is specs[i - 1]. Replaces any earlier slots.
    void setButtons(const QList<ToolButtonSpec>& specs);
    int buttonCount() const { return static_cast<int>(slots_.size()); }

    bool buttonEnabled(int index) const;
    void setButtonEnabled(int index, bool enabled);
    bool buttonPressed(int index) const;
    void setButtonPressed(int index, bool pressed);
    bool isSeparator(int index) const;
    QString buttonToolTip(int index) const;
    QString buttonImageKey(int index) const;
    // Gives a button slot another tooltip and image key (a program's variant
    // of a shipped bar); separators and other indexes are left alone.
    void setButtonLook(int index, const QString& toolTip, const QString& imageKey);
    // The action of a button slot, null for separators and other indexes.
    QAction* buttonAction(int index) const;
    // The widget that stands for the slot on the bar, null outside 1..count.
    QWidget* buttonWidget(int index) const;

    // Back, highlight (pointer over a button) and shadow (pressed button's
    // frame) colours, VB-packed.
    void setColors(std::uint32_t back, std::uint32_t highlight, std::uint32_t shadow);
    // Pixels between two slots.
    void setButtonGap(int pixels);

    // Raises buttonClick for the index, as a click on that slot does: a
    // button of a group becomes the pressed one first. Disabled buttons
    // raise nothing; separators and other indexes raise the click with
    // their index (the control reports them; the program ignores them).
    void clickButton(int index);

    // The image of an image key from the icon resource (null when none).
    static QIcon iconForKey(const QString& key);

  signals:
    // A click on a slot: its index (16-bit) and a text the control passes
    // along without meaning (always empty here).
    void buttonClick(std::int16_t index, const QString& text);

  private:
    struct Slot {
        ToolButtonSpec spec;
        QAction* action = nullptr; // the slot's place on the bar
        QWidget* widget = nullptr;
    };
    const Slot* slotAt(int index) const;
    void clearSlots();
    void restyle();

    QList<Slot> slots_;
    QList<QActionGroup*> groups_;
    std::uint32_t back_ = 0xC0C0C0, highlight_ = 0xE0E0E0, shadow_ = 0x808080;
    int gap_ = 1;
};

} // namespace cadrelle::forms
