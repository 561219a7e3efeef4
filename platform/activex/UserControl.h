#pragma once
// The base of every control of the control libraries: the drawing surface
// that a container gives a control, and the notices through which the
// container drives it.
//
// Lifecycle, in the container's order: initialize(); then initProperties()
// (a designer places a new control) or readProperties() (every other load);
// resize and show (from Qt's own events once the widget is sized and
// shown); input, resizes and property changes; hide; writeProperties() when
// the host saves; terminate(). A control shown or resized before the host
// started it is started with readProperties() on an empty bag, so that a
// control made in code behaves like one loaded from a form with no stored
// keys. terminate() runs once; each control's destructor calls it, because
// a base destructor cannot reach the control's own handler.
//
// The surface is a QImage back buffer in the widget's size (RGB32): the
// control draws into surface(), paintEvent only copies it, and the last
// drawing stays until the control draws again. A resize keeps the top-left
// part of the old image. refreshSurface() shows the buffer at once. The
// window region becomes the widget's mask.
//
// Input arrives as the notices of the original surface: mouse positions in
// pixels of the surface (float), buttons 1 left, 2 right, 4 middle, Shift
// 1/2/4, virtual key codes, Windows-1252 character codes. Arguments are
// references, so a control may pass them to its host's handlers by
// reference and act on what comes back. A press and a release of the same
// button over the control report Click after the release; the second press
// of a double click reports DblClick in place of MouseDown and is followed
// by MouseUp without Click.
//
// Access keys (setAccessKeys) and the extender's Default and Cancel are
// routed by the window the control sits in (KeyRouter): Alt with an access
// letter, Enter for the default control, Esc for the cancel control reach
// onAccessKeyPress with the key's character code (the letter, 13, 27).

#include "platform/activex/Ambient.h"
#include "platform/activex/Picture.h"
#include "platform/activex/PropertyBag.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>

namespace cadrelle::activex {

class UserControl : public QWidget {
    Q_OBJECT
  public:
    explicit UserControl(QWidget* parent = nullptr);
    ~UserControl() override;

    // --- lifecycle (called by the container) ---
    // Each runs its notice at most as the order allows: initialize() once;
    // initProperties()/readProperties() start initialize() first when the
    // host did not. readProperties() lets the control's ActiveXError through
    // to the caller (the control stops where its reading failed).
    void initialize();
    void initProperties();
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);
    void terminate();
    bool isInitialized() const { return initialized_; }
    bool isStarted() const { return started_; }
    bool isTerminated() const { return terminated_; }

    // --- ambient properties ---
    // Until the host sets them, they are those of the parent widget at
    // initialize(): no display name, its font, its window
    // colour as BackColor, run time (UserMode True). Without a parent there
    // is no container BackColor.
    const AmbientProperties& ambient() const { return ambient_; }
    static AmbientProperties ambientOf(const QWidget* container);
    // Replaces the ambient properties and sends onAmbientChanged once for
    // every one that changed (in the order DisplayName, Font, UserMode,
    // DisplayAsDefault, BackColor).
    void setAmbient(const AmbientProperties& ambient);

    // --- extender properties (the container's own, per control) ---
    bool isDefault() const { return default_; }
    // True makes this the window's only default control: the others of the
    // same window lose Default. DisplayAsDefault follows and is announced.
    void setDefault(bool value);
    bool isCancel() const { return cancel_; }
    // True makes this the window's only cancel control.
    void setCancel(bool value);
    // Position and size in twips (through Metrics' twips per pixel).
    int leftTwips() const;
    int topTwips() const;
    int widthTwips() const;
    int heightTwips() const;
    void setLeftTwips(int twips);
    void setTopTwips(int twips);
    void setWidthTwips(int twips);
    void setHeightTwips(int twips);

    // --- the drawing surface ---
    QImage& surface() { return surface_; }
    const QImage& surface() const { return surface_; }
    // Shows the surface at once (repaint).
    void refreshSurface();
    // The window region: a pixel outside it is neither painted nor hit.
    // An empty region means the whole rectangle.
    void setWindowRegion(const QRegion& region);
    QRegion windowRegion() const { return region_; }
    // Lower-case letters that reach onAccessKeyPress with Alt.
    void setAccessKeys(const QString& keys) { accessKeys_ = keys.toLower(); }
    QString accessKeys() const { return accessKeys_; }
    // The surface's mouse pointer: 0 default, 1 arrow, 2 cross, 3 I-beam,
    // 11 hourglass, 99 the custom mouse icon; others as the forms runtime
    // numbers them, unknown values show the arrow.
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    Picture mouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const Picture& icon);
    // A number that stands for the surface's window handle: unique per
    // control for the life of the process, never 0.
    std::int32_t windowHandle() const { return handle_; }
    // The surface's font (the control's QWidget font).
    QFont surfaceFont() const { return font(); }
    void setSurfaceFont(const QFont& f) { setFont(f); }

    // Sends the keystroke Tab (forwards) or Shift+Tab (backwards) to the
    // window's focus without waiting: the focus moves through the tab order
    // once the event loop runs.
    void sendTab(bool backwards);

    // A property of the control's own interface (its Qt properties, not
    // QWidget's), named without regard to case. getProperty throws
    // ActiveXError 438 for an unknown name; letProperty also for a
    // read-only one, and converts the value to the property's type as the
    // property bag does (13 type mismatch, 6 overflow).
    QVariant getProperty(const QString& name) const;
    void letProperty(const QString& name, const QVariant& value);

    // Runs a key that the window routed to this control (access key, Enter
    // as default, Esc as cancel).
    void accessKeyPress(short keyAscii);

  signals:
    // The control tells its container that a stored property changed.
    void propertyChanged(const QString& name);
    // Every event the control raises, by name, with its arguments; a
    // handler may change the arguments and the control acts on them.
    void eventRaised(const QString& name, QVariantList& args);

  protected:
    // Notices; the base versions do nothing.
    virtual void onInitialize() {}
    virtual void onInitProperties() {}
    virtual void onReadProperties(const PropertyBag&) {}
    virtual void onWriteProperties(PropertyBag&) {}
    virtual void onResize() {}
    virtual void onShow() {}
    virtual void onHide() {}
    virtual void onTerminate() {}
    virtual void onGotFocus() {}
    virtual void onLostFocus() {}
    virtual void onAccessKeyPress(short /*keyAscii*/) {}
    virtual void onAmbientChanged(const QString& /*name*/) {}
    virtual void onMouseDown(short& /*button*/, short& /*shift*/, float& /*x*/, float& /*y*/) {}
    virtual void onMouseMove(short& /*button*/, short& /*shift*/, float& /*x*/, float& /*y*/) {}
    virtual void onMouseUp(short& /*button*/, short& /*shift*/, float& /*x*/, float& /*y*/) {}
    virtual void onClick() {}
    virtual void onDblClick() {}
    virtual void onKeyDown(short& /*keyCode*/, short& /*shift*/) {}
    virtual void onKeyPress(short& /*keyAscii*/) {}
    virtual void onKeyUp(short& /*keyCode*/, short& /*shift*/) {}

    // Emits propertyChanged(name).
    void notifyPropertyChanged(const QString& name) { emit propertyChanged(name); }
    // Emits eventRaised and returns the arguments as the handlers left them.
    QVariantList raiseEvent(const QString& name, QVariantList args = {});

    // QWidget plumbing.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void ensureStarted();
    void ensureRouter();
    void applyCursor();
    void changeDisplayAsDefault(bool value);
    void applyAmbient(const AmbientProperties& next);

    AmbientProperties ambient_;
    QImage surface_;
    QRegion region_;
    QString accessKeys_;
    Picture mouseIcon_;
    int mousePointer_ = 0;
    std::int32_t handle_ = 0;
    bool ambientSet_ = false;
    bool initialized_ = false;
    bool started_ = false;
    bool terminated_ = false;
    bool default_ = false;
    bool cancel_ = false;
    bool afterDoubleClick_ = false;
    Qt::MouseButton pressedButton_ = Qt::NoButton;
};

} // namespace cadrelle::activex
