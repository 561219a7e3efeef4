/*
 * Turns a list of button specs into the actions and widgets of a tool bar and reports clicks by
 * slot index. Slots are stored in spec order, each with a copy of its spec, its action and its
 * widget, so index i is entry i - 1; slotAt() does that range check for the accessors. Mouse
 * clicks and clickButton() on an enabled button both go through the action's triggered signal,
 * which is what raises buttonClick. Icons are drawn from SVG on demand and cached, while colours
 * and spacing are kept in members that restyle() applies together.
 */
#include "IndexedToolBar.h"

#include "platform/text/VbColor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QToolButton>

namespace cadrelle::forms {

namespace {

constexpr int kSeparatorWidth = 8;

// The gap of a separator slot: empty, with an etched line in its middle.
// Separators side by side make one wider gap with one line in the middle of
// the run, drawn by the slot that holds that middle (in its own middle for
// a run of odd length, at its left edge for an even one).
class SeparatorGap : public QWidget {
  public:
    enum class Line { Middle, LeftEdge, None };

    SeparatorGap(int width, QWidget* parent) : QWidget(parent) {
        setFixedWidth(width > 0 ? width : kSeparatorWidth);
        // Mouse presses pass through the gap to the bar beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLine(Line line) {
        line_ = line;
        update();
    }

  protected:
    // A dark line with a light one just right of it looks etched. For a gap 8 pixels wide and 32
    // high, Middle draws at x 4 and 5 from y 3 to 28, leaving three rows free at each end.
    void paintEvent(QPaintEvent*) override {
        if (line_ == Line::None)
            return;
        QPainter p(this);
        const int x = line_ == Line::Middle ? width() / 2 : 0;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x, 3, x, height() - 4);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 3, x + 1, height() - 4);
    }

  private:
    Line line_ = Line::Middle;
};

// An image of the icon resource, drawn at the size and in the mode asked
// for when first shown, then kept in the application's pixmap cache (which
// goes with the application object: no image outlives it). A bar shows one
// size: drawing it alone, once, keeps a window's opening short.
class SvgIconEngine : public QIconEngine {
  public:
    explicit SvgIconEngine(const QString& file) : file_(file) {}

    // The cache key holds file, size and mode but not the state, so a pressed and a released
    // button share one image. An empty size or a file that does not load gives a null pixmap, and
    // nothing is cached for it.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (size.isEmpty())
            return {};
        const QString cacheKey = QStringLiteral("cadrelle-svg-icon/%1/%2x%3/%4")
                                     .arg(file_)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(int(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(cacheKey, &pixmap))
            return pixmap;
        QSvgRenderer svg;
        if (!svg.load(file_))
            return {};
        pixmap = QPixmap(size);
        // A new pixmap has undefined content, so it must be cleared before the SVG is drawn over
        // it.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the style or the
            // cache.
            QPainter p(&pixmap);
            svg.render(&p);
        }
        // Only a QApplication has a widget style; without one, the other modes get the normal
        // drawing.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        QPixmapCache::insert(cacheKey, pixmap);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The image is made in device pixels: a 32x32 rectangle at ratio 2 asks for 64x64 and
        // stays sharp when drawn into the rectangle.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(64, 64)};
    }
    QIconEngine* clone() const override { return new SvgIconEngine(file_); }
    QString key() const override { return QStringLiteral("cadrelle-svg"); }
    bool isNull() override { return false; }

  private:
    QString file_;
};

QString css(const QColor& c) {
    return c.name(QColor::HexRgb);
}

} // namespace

IndexedToolBar::IndexedToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Unlike the policy that ignores the event, this one does not pass a right click on to the
    // parent, so a main window does not offer its own tool-bar menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    restyle();
}

QIcon IndexedToolBar::iconForKey(const QString& key) {
    const QString file = QStringLiteral(":/toolbar/") + key + QStringLiteral(".svg");
    if (key.isEmpty() || !QFile::exists(file))
        return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new SvgIconEngine(file));
}

// Pointers obtained earlier from buttonAction(), buttonWidget() or slotAt() are invalid after
// this.
void IndexedToolBar::clearSlots() {
    // The bar deletes the button of a removed action, and a widget action
    // its widget.
    for (Slot& s : slots_) {
        removeAction(s.action);
        delete s.action;
    }
    slots_.clear();
    qDeleteAll(groups_);
    groups_.clear();
}

void IndexedToolBar::setButtons(const QList<ToolButtonSpec>& specs) {
    // The old slots must go first, so that the first action left is one placed from outside. On an
    // empty bar value(0) gives null, and inserting before null appends. Every insert uses the same
    // anchor, which keeps the slots in spec order.
    clearSlots();
    // Widgets already on the bar stay after the slots.
    QAction* before = actions().value(0);
    QHash<int, QActionGroup*> groupOf;
    for (int i = 0; i < specs.size(); ++i) {
        const ToolButtonSpec& spec = specs[i];
        const std::int16_t index = static_cast<std::int16_t>(i + 1);
        Slot slot;
        slot.spec = spec;
        if (spec.style == ToolSeparator) {
            slot.widget = new SeparatorGap(spec.width, this);
            slot.action = insertWidget(before, slot.widget);
        } else {
            auto* action = new QAction(iconForKey(spec.imageKey), spec.toolTip, this);
            action->setToolTip(spec.toolTip);
            // The spec's pressed flag counts only here: a button without a group is never made
            // checkable.
            if (spec.groupId > 0) {
                // A new id gets a null entry, and the reference lets the group created below be
                // stored straight into the hash.
                QActionGroup*& group = groupOf[spec.groupId];
                if (!group) {
                    group = new QActionGroup(this);
                    group->setExclusive(true);
                    groups_.append(group);
                }
                action->setCheckable(true);
                action->setChecked(spec.pressed);
                group->addAction(action);
            }
            // Connected to triggered rather than toggled, so setButtonPressed() changes the state
            // without raising buttonClick, while clicking the button already pressed still raises
            // it.
            connect(action, &QAction::triggered, this,
                    [this, index] { emit buttonClick(index, QString()); });
            insertAction(before, action);
            slot.action = action;
            // The bar creates the button when the action is inserted, so it can only be looked up
            // afterwards.
            slot.widget = widgetForAction(action);
            if (slot.widget) {
                slot.widget->setObjectName(QStringLiteral("button%1").arg(index));
                if (spec.width > 0)
                    slot.widget->setFixedWidth(spec.width);
            }
        }
        slots_.append(slot);
    }
    // One line for each run of separators.
    for (int first = 0; first < slots_.size();) {
        if (slots_[first].spec.style != ToolSeparator) {
            ++first;
            continue;
        }
        int end = first;
        while (end < slots_.size() && slots_[end].spec.style == ToolSeparator)
            ++end;
        const int length = end - first;
        for (int i = first; i < end; ++i) {
            SeparatorGap::Line line = SeparatorGap::Line::None;
            // A run of 3 starting at position 2 gives 2 + 1 = 3, the middle slot, drawn in its
            // centre. A run of 4 gives 2 + 2 = 4, whose left edge is the middle of the run when
            // the widths are equal.
            if (i == first + length / 2)
                line = length % 2 ? SeparatorGap::Line::Middle : SeparatorGap::Line::LeftEdge;
            // The cast relies on every separator slot having been given a SeparatorGap above.
            static_cast<SeparatorGap*>(slots_[i].widget)->setLine(line);
        }
        first = end;
    }
}

const IndexedToolBar::Slot* IndexedToolBar::slotAt(int index) const {
    if (index < 1 || index > slots_.size())
        return nullptr;
    return &slots_[index - 1];
}

bool IndexedToolBar::isSeparator(int index) const {
    const Slot* s = slotAt(index);
    return s && s->spec.style == ToolSeparator;
}

// A separator has an action too, but it is withheld here, so callers that go through this method
// leave separators alone.
QAction* IndexedToolBar::buttonAction(int index) const {
    const Slot* s = slotAt(index);
    return s && s->spec.style != ToolSeparator ? s->action : nullptr;
}

QWidget* IndexedToolBar::buttonWidget(int index) const {
    const Slot* s = slotAt(index);
    return s ? s->widget : nullptr;
}

bool IndexedToolBar::buttonEnabled(int index) const {
    const Slot* s = slotAt(index);
    return s && s->action->isEnabled();
}

void IndexedToolBar::setButtonEnabled(int index, bool enabled) {
    if (const Slot* s = slotAt(index))
        s->action->setEnabled(enabled);
}

bool IndexedToolBar::buttonPressed(int index) const {
    const QAction* a = buttonAction(index);
    return a && a->isChecked();
}

// Pressing one button of a group releases the others through the exclusive QActionGroup; plain
// buttons are not checkable and are skipped.
void IndexedToolBar::setButtonPressed(int index, bool pressed) {
    if (QAction* a = buttonAction(index); a && a->isCheckable())
        a->setChecked(pressed);
}

QString IndexedToolBar::buttonToolTip(int index) const {
    const Slot* s = slotAt(index);
    return s ? s->spec.toolTip : QString();
}

QString IndexedToolBar::buttonImageKey(int index) const {
    const Slot* s = slotAt(index);
    return s ? s->spec.imageKey : QString();
}

void IndexedToolBar::setButtonLook(int index, const QString& toolTip, const QString& imageKey) {
    QAction* a = buttonAction(index);
    if (!a)
        return;
    // The non-null action proves the index is in range. The spec copy must change along with the
    // action, because buttonToolTip() and buttonImageKey() read the spec.
    Slot& s = slots_[index - 1];
    s.spec.toolTip = toolTip;
    s.spec.imageKey = imageKey;
    a->setText(toolTip);
    a->setToolTip(toolTip);
    a->setIcon(iconForKey(imageKey));
}

void IndexedToolBar::clickButton(int index) {
    if (QAction* a = buttonAction(index)) {
        if (a->isEnabled())
            a->trigger();
        // Returns even when the button is disabled, so that the emit below serves only separators
        // and outside indexes and an enabled button does not report twice.
        return;
    }
    emit buttonClick(static_cast<std::int16_t>(index), QString());
}

void IndexedToolBar::setColors(std::uint32_t back, std::uint32_t highlight, std::uint32_t shadow) {
    back_ = back;
    highlight_ = highlight;
    shadow_ = shadow;
    restyle();
}

void IndexedToolBar::setButtonGap(int pixels) {
    gap_ = pixels;
    restyle();
}

// Must run after any change to the colours or the gap, since both end up as text in the style
// sheet. With all three colours at grey 192, hover comes out near 220 and pressed near 171.
void IndexedToolBar::restyle() {
    const QColor back = text::toQColor(back_);
    const QColor highlight = text::toQColor(highlight_);
    const QColor shadow = text::toQColor(shadow_);
    // The separator gaps inherit this palette and take the Dark and Light roles for their etched
    // line; the style sheet below covers the bar and its buttons.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Button, back);
    pal.setColor(QPalette::Dark, shadow.darker(140));
    pal.setColor(QPalette::Light, highlight.lighter(130));
    setPalette(pal);
    // Equal colours are allowed (the main window uses one for all three):
    // the pointer and the pressed state then still show, a shade apart.
    setStyleSheet(QStringLiteral("QToolBar { background: %1; border: 0px; spacing: %2px; "
                                 "padding: 0px; }"
                                 "QToolButton { border: 1px solid transparent; border-radius: 2px; "
                                 "padding: 0px; margin: 0px; }"
                                 "QToolButton:hover { background: %3; border-color: %4; }"
                                 "QToolButton:checked, QToolButton:pressed { background: %5; "
                                 "border-color: %6; }")
                      .arg(css(back))
                      .arg(gap_)
                      .arg(css(highlight.lighter(115)), css(shadow.darker(115)),
                           css(highlight.darker(112)), css(shadow.darker(160))));
}

} // namespace cadrelle::forms
