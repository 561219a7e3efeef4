/*
 * Turns Qt's widget events into the control's notices, with every path that needs a running
 * control passing through ensureStarted() first. Three flags, initialized_, started_ and
 * terminated_, fix the order: initialization comes before property reading, and a terminated
 * control is not started again by a late event. Drawing goes the other way: the control fills
 * surface_, and paintEvent copies it to the screen. Ambient changes from the host and from
 * setDefault() meet in applyAmbient(), which compares old and new values and announces the
 * differences.
 */
#include "platform/activex/UserControl.h"

#include "platform/activex/ActiveXError.h"
#include "platform/activex/InputCodes.h"
#include "platform/activex/KeyRouter.h"
#include "platform/activex/Metrics.h"
#include "platform/text/VbColor.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <atomic>

namespace cadrelle::activex {

namespace {
// Handles start at 0x1000 and go up by 4, so the second control gets 0x1004. The atomic counter
// keeps them distinct even when controls are made on several threads.
std::int32_t nextHandle() {
    static std::atomic<std::int32_t> counter{0x1000};
    return counter.fetch_add(4);
}
} // namespace

UserControl::UserControl(QWidget* parent) : QWidget(parent), handle_(nextHandle()) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt would deliver moves only while a button is held, and onMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    // paintEvent covers the widget with the buffer, so Qt need not erase the background first,
    // which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A one-pixel placeholder, so that a control drawing before its first resize has a valid image
    // to paint on.
    surface_ = QImage(QSize(1, 1), QImage::Format_RGB32);
    surface_.fill(Qt::white);
}

UserControl::~UserControl() = default;

void UserControl::initialize() {
    if (initialized_ || terminated_)
        return;
    // Set before the notice, so that a call back into initialize() from onInitialize() returns at
    // once.
    initialized_ = true;
    if (!ambientSet_) {
        ambient_ = ambientOf(parentWidget());
        // setDefault() may have run before initialize(); ambientOf() knows nothing of it, so the
        // flag is carried over here.
        ambient_.displayAsDefault = default_;
    }
    onInitialize();
}

void UserControl::initProperties() {
    initialize();
    started_ = true;
    onInitProperties();
}

void UserControl::readProperties(const PropertyBag& bag) {
    initialize();
    // Marked before the notice: a resize or ambient change caused while reading must not start the
    // control again. If reading throws, the flag stays set, so no later event retries with an
    // empty bag.
    started_ = true;
    onReadProperties(bag);
}

void UserControl::writeProperties(PropertyBag& bag) {
    onWriteProperties(bag);
}

void UserControl::terminate() {
    // A control that was never initialized gets no onTerminate(), but is still marked, which makes
    // a later initialize() do nothing.
    if (terminated_ || !initialized_) {
        terminated_ = true;
        return;
    }
    terminated_ = true;
    onTerminate();
}

void UserControl::ensureStarted() {
    if (!started_ && !terminated_)
        readProperties(PropertyBag());
}

AmbientProperties UserControl::ambientOf(const QWidget* container) {
    AmbientProperties a;
    if (!container)
        return a;
    a.font = container->font();
    a.backColor = text::fromQColor(container->palette().color(container->backgroundRole()));
    return a;
}

void UserControl::setAmbient(const AmbientProperties& next) {
    // Records that the host has spoken, even before initialize(), which then leaves these values
    // alone instead of taking the parent's.
    ambientSet_ = true;
    applyAmbient(next);
}

void UserControl::applyAmbient(const AmbientProperties& next) {
    const AmbientProperties previous = ambient_;
    // Stored before any notice goes out, so a handler that reads ambient() sees all the new values
    // together. Before the start they are stored silently, since the control will read them when
    // it starts.
    ambient_ = next;
    if (!started_)
        return;
    if (previous.displayName != next.displayName)
        onAmbientChanged(ambient::kDisplayName);
    if (previous.font != next.font)
        onAmbientChanged(ambient::kFont);
    if (previous.userMode != next.userMode)
        onAmbientChanged(ambient::kUserMode);
    if (previous.displayAsDefault != next.displayAsDefault)
        onAmbientChanged(ambient::kDisplayAsDefault);
    if (previous.backColor != next.backColor)
        onAmbientChanged(ambient::kBackColor);
}

void UserControl::changeDisplayAsDefault(bool value) {
    AmbientProperties next = ambient_;
    next.displayAsDefault = value;
    // Goes to applyAmbient() and not setAmbient(): setting ambientSet_ here would make
    // initialize() skip the parent's font and colour.
    applyAmbient(next);
}

void UserControl::setDefault(bool value) {
    if (value) {
        // A control that is its own window has no rivals to clear. Otherwise the old default is
        // cleared and told before this one is set, so no notice is sent while two controls hold
        // Default.
        if (QWidget* w = window(); w && w != this) {
            for (UserControl* other : w->findChildren<UserControl*>()) {
                if (other != this && other->default_) {
                    other->default_ = false;
                    other->changeDisplayAsDefault(false);
                }
            }
        }
    }
    default_ = value;
    changeDisplayAsDefault(value);
}

// Clears the other controls as setDefault() does, but without notices, as no ambient property
// mirrors Cancel.
void UserControl::setCancel(bool value) {
    if (value) {
        if (QWidget* w = window(); w && w != this) {
            for (UserControl* other : w->findChildren<UserControl*>()) {
                if (other != this)
                    other->cancel_ = false;
            }
        }
    }
    cancel_ = value;
}

int UserControl::leftTwips() const {
    return static_cast<int>(pixelsToTwips(x()));
}
int UserControl::topTwips() const {
    return static_cast<int>(pixelsToTwips(y()));
}
int UserControl::widthTwips() const {
    return static_cast<int>(pixelsToTwips(width()));
}
int UserControl::heightTwips() const {
    return static_cast<int>(pixelsToTwips(height()));
}
// Positions are held in whole pixels, so reading back may give another value: at 15 twips per
// pixel, 100 twips falls between pixels 6 and 7 and reads back as 90 or 105.
void UserControl::setLeftTwips(int twips) {
    move(twipsToPixels(twips), y());
}
void UserControl::setTopTwips(int twips) {
    move(x(), twipsToPixels(twips));
}
void UserControl::setWidthTwips(int twips) {
    // Negative sizes become 0; the height passes through unchanged in pixels, so it suffers no
    // second rounding.
    resize(qMax(0, twipsToPixels(twips)), height());
}
void UserControl::setHeightTwips(int twips) {
    resize(width(), qMax(0, twipsToPixels(twips)));
}

void UserControl::refreshSurface() {
    repaint();
}

void UserControl::setWindowRegion(const QRegion& region) {
    // Kept beside the mask because mouseReleaseEvent tests against it: Qt also delivers releases
    // outside the mask while the button holds the mouse.
    region_ = region;
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void UserControl::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    applyCursor();
}

void UserControl::setMouseIcon(const Picture& icon) {
    mouseIcon_ = icon;
    applyCursor();
}

// Called from both setters, so pointer and icon may be set in either order. Pointer 0 removes the
// widget's own cursor and lets the parent's show; 99 without an image falls back to the arrow.
void UserControl::applyCursor() {
    switch (mousePointer_) {
    case 0:
        unsetCursor();
        return;
    case 2:
        setCursor(Qt::CrossCursor);
        return;
    case 3:
        setCursor(Qt::IBeamCursor);
        return;
    case 7:
        setCursor(Qt::SizeVerCursor);
        return;
    case 9:
        setCursor(Qt::SizeHorCursor);
        return;
    case 11:
        setCursor(Qt::WaitCursor);
        return;
    case 12:
        setCursor(Qt::ForbiddenCursor);
        return;
    case 13:
        setCursor(Qt::BusyCursor);
        return;
    case 15:
        setCursor(Qt::SizeAllCursor);
        return;
    case 99:
        if (mouseIcon_.hasImage()) {
            setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image()), 0, 0));
            return;
        }
        setCursor(Qt::ArrowCursor);
        return;
    default:
        setCursor(Qt::ArrowCursor);
        return;
    }
}

void UserControl::sendTab(bool backwards) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = window();
    // The event must come from new, because postEvent takes ownership and deletes it after
    // delivery. Shift+Tab is sent as Key_Backtab with Shift, the form in which Qt itself reports
    // it.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress,
                                                  backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                                                  backwards ? Qt::ShiftModifier : Qt::NoModifier));
}

namespace {
QMetaProperty ownProperty(const QObject* control, const QString& name) {
    const QMetaObject* meta = control->metaObject();
    // Starting at UserControl's property offset skips the properties of QObject and QWidget, while
    // those of derived controls, which have higher indexes, are still searched.
    for (int i = UserControl::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    }
    throw ActiveXError(ActiveXError::kNoSuchMember,
                       QStringLiteral("Object doesn't support this property or method"));
}
} // namespace

QVariant UserControl::getProperty(const QString& name) const {
    return ownProperty(this, name).read(this);
}

void UserControl::letProperty(const QString& name, const QVariant& value) {
    const QMetaProperty p = ownProperty(this, name);
    if (!p.isWritable())
        throw ActiveXError(ActiveXError::kNoSuchMember,
                           QStringLiteral("Object doesn't support this property or method"));
    // Conversion finishes before the write, so a value that cannot be converted throws and leaves
    // the property as it was.
    QVariant converted;
    switch (p.metaType().id()) {
    case QMetaType::Int:
        converted = convert::toLong(value);
        break;
    case QMetaType::UInt:
        // Going through the signed Long lets negative values wrap into the upper half: -2147483643
        // becomes 0x80000005.
        converted = static_cast<uint>(convert::toLong(value));
        break;
    case QMetaType::Short:
        converted = QVariant::fromValue<qint16>(convert::toInteger(value));
        break;
    case QMetaType::Bool:
        converted = convert::toBool(value);
        break;
    case QMetaType::Float:
        converted = convert::toSingle(value);
        break;
    case QMetaType::Double:
        converted = convert::toDouble(value);
        break;
    case QMetaType::QString:
        converted = convert::toString(value);
        break;
    case QMetaType::QFont:
        converted = QVariant::fromValue(convert::toFont(value));
        break;
    default:
        // Picture's metatype id is not a compile-time constant and cannot be a case label. Types
        // matched nowhere are handed over unconverted, leaving any conversion to Qt's write().
        if (p.metaType() == QMetaType::fromType<Picture>())
            converted = QVariant::fromValue(convert::toPicture(value));
        else
            converted = value;
        break;
    }
    p.write(this, converted);
}

void UserControl::accessKeyPress(short keyAscii) {
    ensureStarted();
    onAccessKeyPress(keyAscii);
}

// The list is taken by value and emitted by reference: directly connected slots edit this local
// copy before emit returns, and the caller gets the result.
QVariantList UserControl::raiseEvent(const QString& name, QVariantList args) {
    emit eventRaised(name, args);
    return args;
}

// Run at each show, when the control's window is known and may differ from the one at the last
// show.
void UserControl::ensureRouter() {
    QWidget* w = window();
    if (w && w != this)
        KeyRouter::forWindow(w);
}

void UserControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

void UserControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At least 1 by 1, because a QImage with a zero side is null and cannot be painted on.
    const QSize size(qMax(1, width()), qMax(1, height()));
    if (surface_.size() != size) {
        QImage next(size, QImage::Format_RGB32);
        next.fill(palette().color(QPalette::Button));
        QPainter p(&next);
        p.drawImage(0, 0, surface_);
        // The painter must let go of the image before it is assigned to surface_. Pixel pointers
        // taken from the old buffer do not carry over to the new one.
        p.end();
        surface_ = next;
    }
    // Started only after the buffer has its new size, so drawing done while reading properties or
    // in onResize() fits the widget.
    ensureStarted();
    onResize();
}

void UserControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ensureStarted();
    ensureRouter();
    onShow();
}

void UserControl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding, like losing focus, does not start a control that was never started.
    if (started_)
        onHide();
}

void UserControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    ensureStarted();
    onGotFocus();
}

void UserControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (started_)
        onLostFocus();
}

void UserControl::mousePressEvent(QMouseEvent* event) {
    ensureStarted();
    afterDoubleClick_ = false;
    pressedButton_ = event->button();
    // Locals are needed because the notices take references; what a handler leaves in them is not
    // used afterwards.
    short button = mouseButtonCode(event->button());
    short shift = shiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    onMouseDown(button, shift, x, y);
}

void UserControl::mouseMoveEvent(QMouseEvent* event) {
    ensureStarted();
    // A move has no button of its own, so the set of held buttons is reported.
    short button = mouseButtonsCode(event->buttons());
    short shift = shiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    onMouseMove(button, shift, x, y);
}

void UserControl::mouseReleaseEvent(QMouseEvent* event) {
    ensureStarted();
    short button = mouseButtonCode(event->button());
    short shift = shiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    // Hit test and button match are settled before onMouseUp(), whose handler may move or resize
    // the control. Only the latest pressed button is remembered: left down, right down, left up
    // gives no Click.
    const bool inside = rect().contains(event->position().toPoint()) &&
                        (region_.isEmpty() || region_.contains(event->position().toPoint()));
    const bool wasPressed = pressedButton_ == event->button();
    pressedButton_ = Qt::NoButton;
    onMouseUp(button, shift, x, y);
    if (afterDoubleClick_) {
        afterDoubleClick_ = false;
        return;
    }
    if (inside && wasPressed)
        onClick();
}

// Does not call QWidget's version, which would forward to mousePressEvent and report a MouseDown.
// A full double click thus gives MouseDown, MouseUp, Click, DblClick, MouseUp.
void UserControl::mouseDoubleClickEvent(QMouseEvent* event) {
    ensureStarted();
    afterDoubleClick_ = true;
    pressedButton_ = event->button();
    onDblClick();
}

void UserControl::keyPressEvent(QKeyEvent* event) {
    ensureStarted();
    short keyCode = virtualKeyCode(event->key());
    short shift = shiftCode(event->modifiers());
    onKeyDown(keyCode, shift);
    // Taken from the event's text, so a handler changing keyCode does not alter the character.
    // Keys without a character, such as the arrows, give 0 and send no KeyPress.
    short ascii = keyAsciiOf(event->text());
    if (ascii != 0)
        onKeyPress(ascii);
}

void UserControl::keyReleaseEvent(QKeyEvent* event) {
    // Qt sends a release for each repeat of a held key; dropping these leaves many KeyDowns and a
    // single KeyUp.
    if (event->isAutoRepeat())
        return;
    ensureStarted();
    short keyCode = virtualKeyCode(event->key());
    short shift = shiftCode(event->modifiers());
    onKeyUp(keyCode, shift);
}

} // namespace cadrelle::activex
