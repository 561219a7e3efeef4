// Knobwell: properties, stored properties and lifecycle. Input is in
// KnobwellInput.cpp, the painter in KnobwellPaint.cpp, caption and picture
// in KnobwellCaption.cpp.
#include "controls/Knobwell/Knobwell.h"

#include "controls/Knobwell/KnobLayout.h"
#include "platform/activex/ActiveXError.h"
#include "platform/activex/InputCodes.h"
#include "platform/activex/OleColor.h"
#include "platform/text/VbValues.h"

#include <QPainter>
#include <QPainterPath>

#include <limits>

namespace cadrelle::controls {

using activex::ActiveXError;
using activex::Picture;
using activex::PropertyBag;

namespace {
// An index without an entry in the system colour table gives black.
std::uint32_t systemRgb(int index) {
    return activex::systemColor(index).value_or(0u);
}

// Accepts -32768 to 32767 and throws an overflow error otherwise, so 40000 is refused instead of
// wrapping to a negative number. Callers convert before they change anything, so a refused value
// leaves the property as it was.
short toInteger16(int value) {
    if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
        throw ActiveXError(ActiveXError::kOverflow, QStringLiteral("Overflow"));
    return static_cast<short>(value);
}
} // namespace

Knobwell::Knobwell(QWidget* parent) : UserControl(parent) {
    // The timer repeats every 3 ms once started, but it is only set up here. It is ready before
    // initialize runs.
    OverTimer.setInterval(3);
    OverTimer.setSingleShot(false);
    connect(&OverTimer, &QTimer::timeout, this, [this] { overTimerTick(); });
    initialize();
}

Knobwell::~Knobwell() {
    // Called while the object is still a Knobwell; from a base destructor, virtual calls would no
    // longer reach this class.
    terminate();
}

// --- properties ---

void Knobwell::setBackColor(std::uint32_t value) {
    backColor_ = value;
    // At design time the hover colour follows the normal one. Code that wants them to differ there
    // must set BackColor first and BackOver second.
    if (!ambient().userMode)
        backOver_ = value;
    // The palette is derived from the colour properties, so it has to be recomputed before the
    // redraw.
    SetColors();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("BackColor"));
}

void Knobwell::setBackOver(std::uint32_t value) {
    backOver_ = value;
    SetColors();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("BackOver"));
}

void Knobwell::setForeColor(std::uint32_t value) {
    foreColor_ = value;
    // The same rule as for the background: at design time ForeOver must be set after ForeColor to
    // keep a different value.
    if (!ambient().userMode)
        foreOver_ = value;
    SetColors();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("ForeColor"));
}

void Knobwell::setForeOver(std::uint32_t value) {
    foreOver_ = value;
    SetColors();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("ForeOver"));
}

void Knobwell::setMaskColor(std::uint32_t value) {
    maskColor_ = value;
    SetColors();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("MaskColor"));
}

void Knobwell::setButtonType(int value) {
    buttonType_ = value;
    // The bold font is applied at design time, where it becomes part of the font that is saved. At
    // run time the look changes without touching the font.
    if (!ambient().userMode && value == button_type::kJavaMetal) {
        QFont f = font();
        f.setBold(true);
        setFont(f);
    } else if (value == button_type::kTransparent && m_bCanDraw) {
        // The store must exist before it is captured into, and both come before runResize, which
        // draws. If drawing is off, onShow does this work later.
        makeBackgroundStore();
        CaptureBackground();
    }
    // The window region and the content rectangle depend on the look, so the resize path is run
    // even though the size is unchanged.
    runResize();
    notifyPropertyChanged(QStringLiteral("ButtonType"));
}

void Knobwell::setCaption(const QString& value) {
    caption_ = value;
    SetAccessKeys();
    // The caption's place is cached, so it is measured again before drawing. The setters that
    // change the font or the picture position do the same.
    CalcTextRect();
    DrawButton(0, true);
    notifyPropertyChanged(QStringLiteral("Caption"));
}

void Knobwell::setEnabledProperty(bool value) {
    enabled_ = value;
    DrawButton(0, true);
    // enabled_ is the value that gets stored; this passes it on to the widget itself.
    setEnabled(value);
    notifyPropertyChanged(QStringLiteral("Enabled"));
}

void Knobwell::setFontProperty(const QFont& value) {
    setFont(value);
    CalcTextRect();
    DrawButton(0, true);
    notifyPropertyChanged(QStringLiteral("Font"));
}

void Knobwell::setFontBold(bool value) {
    // The font is copied, changed in one attribute and set back, which keeps its other attributes.
    // The other single-attribute setters work the same way.
    QFont f = font();
    f.setBold(value);
    setFont(f);
    CalcTextRect();
    DrawButton(0, true);
}

void Knobwell::setFontItalic(bool value) {
    QFont f = font();
    f.setItalic(value);
    setFont(f);
    CalcTextRect();
    DrawButton(0, true);
}

void Knobwell::setFontUnderline(bool value) {
    QFont f = font();
    f.setUnderline(value);
    setFont(f);
    CalcTextRect();
    DrawButton(0, true);
}

int Knobwell::FontSize() const {
    // Halves go to the even number: 10.5 gives 10 and 11.5 gives 12. Qt reports a point size of -1
    // for a font sized in pixels, and that comes back as -1.
    return static_cast<int>(text::roundHalfEven(font().pointSizeF()));
}

void Knobwell::setFontSize(int value) {
    const short size = toInteger16(value);
    QFont f = font();
    // Qt requires a point size above zero, so zero or a negative number keeps the current size.
    if (size > 0)
        f.setPointSizeF(size);
    setFont(f);
    CalcTextRect();
    DrawButton(0, true);
}

void Knobwell::setFontName(const QString& value) {
    QFont f = font();
    f.setFamily(value);
    setFont(f);
    CalcTextRect();
    DrawButton(0, true);
}

void Knobwell::setColorScheme(int value) {
    colorScheme_ = value;
    SetColors();
    DrawButton(0, true);
    notifyPropertyChanged(QStringLiteral("ColorScheme"));
}

void Knobwell::setShowFocusRect(bool value) {
    showFocusRect_ = value;
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("ShowFocusRect"));
}

void Knobwell::setMousePointerProperty(int value) {
    setMousePointer(toInteger16(value));
    notifyPropertyChanged(QStringLiteral("MousePointer"));
}

void Knobwell::setMouseIconProperty(const Picture& value) {
    setMouseIcon(value);
    notifyPropertyChanged(QStringLiteral("MouseIcon"));
}

void Knobwell::setHandPointer(bool value) {
    handPointer_ = value;
    // Both branches replace the mouse icon and the pointer number, so values set earlier through
    // MouseIcon or MousePointer are lost.
    if (value) {
        setMouseIcon(Picture::fromImage(handCursorImage(), Picture::Icon));
        setMousePointer(99);
    } else {
        setMouseIcon(Picture());
        setMousePointer(1);
    }
    notifyPropertyChanged(QStringLiteral("HandPointer"));
}

void Knobwell::setSoftBevel(bool value) {
    softBevel_ = value;
    SetColors();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("SoftBevel"));
}

void Knobwell::setPictureNormal(const Picture& value) {
    pictureNormal_ = value;
    // The picture's size comes first, because the caption layout reserves room for it.
    GetPictureSize();
    CalcTextRect();
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("PictureNormal"));
}

void Knobwell::setPictureOver(const Picture& value) {
    pictureOver_ = value;
    // The hover picture needs a redraw just when the mouse is over the button; otherwise it waits
    // for the next hover.
    if (m_bMouseOver)
        DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("PictureOver"));
}

void Knobwell::setPicturePosition(int value) {
    picturePosition_ = value;
    notifyPropertyChanged(QStringLiteral("PicturePosition"));
    CalcTextRect();
    DrawButton(m_bytState, true);
}

void Knobwell::setUseMaskColor(bool value) {
    useMaskColor_ = value;
    // The mask applies to the picture, so without a normal picture the redraw is skipped and the
    // value is merely kept.
    if (!pictureNormal_.isNone())
        DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("UseMaskColor"));
}

void Knobwell::setUseGreyscale(bool value) {
    useGreyscale_ = value;
    if (!pictureNormal_.isNone())
        DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("UseGreyscale"));
}

void Knobwell::setSpecialEffect(int value) {
    specialEffect_ = value;
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("SpecialEffect"));
}

void Knobwell::setCheckBoxBehaviour(bool value) {
    checkBoxBehaviour_ = value;
    DrawButton(m_bytState, true);
    notifyPropertyChanged(QStringLiteral("CheckBoxBehaviour"));
}

void Knobwell::setValue(bool value) {
    value_ = value;
    // The value is kept even when the button is not acting as a check box; turning
    // CheckBoxBehaviour on later redraws the button.
    if (checkBoxBehaviour_)
        DrawButton(0, true);
    notifyPropertyChanged(QStringLiteral("Value"));
}

void Knobwell::DisableRefresh() {
    // Drawing stays off until Refresh or onShow raises the flag again, which lets a caller change
    // several properties and then refresh once.
    m_bCanDraw = false;
}

void Knobwell::Refresh() {
    // Background, colours and caption layout are all brought up to date before the flag is raised
    // and the button drawn, so the drawing rests on current values.
    if (buttonType_ == button_type::kTransparent)
        CaptureBackground();
    SetColors();
    CalcTextRect();
    m_bCanDraw = true;
    DrawButton(m_bytState, true);
}

QImage Knobwell::handCursorImage() {
    // A pointing hand: the index finger up, three folded fingers and the
    // thumb, black outline on white, tip at the top-left.
    QImage img(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the area around the hand must be cleared explicitly.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath hand;
    // The index finger is the strip from x 1 to 4 and y 1 to 11; the palm widens to x 0 to 15 and
    // ends at y 28.
    hand.moveTo(1, 1);
    hand.lineTo(4, 1);
    hand.lineTo(4, 11);
    hand.lineTo(13, 11);
    hand.lineTo(15, 13);
    hand.lineTo(15, 24);
    hand.lineTo(11, 28);
    hand.lineTo(3, 28);
    hand.lineTo(0, 22);
    hand.lineTo(0, 14);
    hand.lineTo(1, 13);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    // These strokes at x 7 and 10 split the knuckles between 4 and 13 into three equal fingers.
    p.drawLine(7, 11, 7, 16);
    p.drawLine(10, 11, 10, 16);
    // Painting is ended before the image is handed out, since it must not leave with an active
    // painter.
    p.end();
    return img;
}

// --- lifecycle ---

void Knobwell::onInitialize() {
    m_bCanDraw = true;
}

void Knobwell::onInitProperties() {
    enabled_ = true;
    showFocusRect_ = true;
    useMaskColor_ = true;
    caption_ = ambient().displayName;
    setFont(ambient().font);
    buttonType_ = button_type::kWindows32;
    colorScheme_ = color_type::kUseWindows;
    // The scheme is set just above and the palette computed here, because the next two lines read
    // the face and text colours from it. Under the Windows scheme these do not depend on
    // backColor_ or foreColor_, so there is no circle.
    SetColors();
    backColor_ = backOver_ = palette_.face;
    foreColor_ = foreOver_ = palette_.text;
    maskColor_ = 0xC0C0C0u;
    CalcTextRect();
}

void Knobwell::onReadProperties(const PropertyBag& bag) {
    // Members are mostly assigned directly instead of through their setters, which avoids a redraw
    // and a change notice per key. The second argument is the value for a key that is absent, so
    // it must suit forms saved without it.
    buttonType_ = bag.readLong("BTYPE", 2);
    caption_ = bag.readString("TX", QString());
    enabled_ = bag.readBool("ENAB", true);
    setFont(bag.readFont("FONT", font()));
    colorScheme_ = bag.readLong("COLTYPE", 1);
    showFocusRect_ = bag.readBool("FOCUSR", true);
    backColor_ = static_cast<std::uint32_t>(
        bag.readLong("BCOL", static_cast<std::int32_t>(systemRgb(activex::syscolor::kButtonFace))));
    // Falls back to the background just read, so a bag without this key gives a button that keeps
    // its colour on hover. BCOL must therefore be read first; the text colours below depend on
    // each other in the same way.
    backOver_ =
        static_cast<std::uint32_t>(bag.readLong("BCOLO", static_cast<std::int32_t>(backColor_)));
    foreColor_ = static_cast<std::uint32_t>(
        bag.readLong("FCOL", static_cast<std::int32_t>(systemRgb(activex::syscolor::kButtonText))));
    foreOver_ =
        static_cast<std::uint32_t>(bag.readLong("FCOLO", static_cast<std::int32_t>(foreColor_)));
    maskColor_ = static_cast<std::uint32_t>(bag.readLong("MCOL", 12632256));
    setMousePointer(bag.readInteger("MPTR", 0));
    setMouseIcon(bag.readPicture("MICON", Picture()));
    pictureNormal_ = bag.readPicture("PICN", Picture());
    pictureOver_ = bag.readPicture("PICH", Picture());
    useMaskColor_ = bag.readBool("UMCOL", true);
    softBevel_ = bag.readBool("SOFT", false);
    picturePosition_ = bag.readLong("PICPOS", 0);
    useGreyscale_ = bag.readBool("NGREY", false);
    specialEffect_ = bag.readLong("FX", 0);
    setHandPointer(bag.readBool("HAND", false));
    checkBoxBehaviour_ = bag.readBool("CHECK", false);
    value_ = bag.readBool("VALUE", false);
    setEnabled(enabled_);
    // Runs after the font, caption, pictures and position are loaded, since the layout uses them.
    // The palette is left to onShow, which computes it before drawing.
    GetPictureSize();
    CalcTextRect();
    SetAccessKeys();
}

void Knobwell::onWriteProperties(PropertyBag& bag) {
    // The keys and value types must match those in onReadProperties, or a saved setting would come
    // back as its default.
    bag.writeLong("BTYPE", buttonType_);
    bag.writeString("TX", caption_);
    bag.writeBool("ENAB", enabled_);
    bag.writeFont("FONT", font());
    bag.writeLong("COLTYPE", colorScheme_);
    bag.writeBool("FOCUSR", showFocusRect_);
    // Colours are unsigned but stored as signed longs: the system colour 0x8000000F is written as
    // -2147483633, and the cast on reading restores the same bits.
    bag.writeLong("BCOL", static_cast<std::int32_t>(backColor_));
    bag.writeLong("BCOLO", static_cast<std::int32_t>(backOver_));
    bag.writeLong("FCOL", static_cast<std::int32_t>(foreColor_));
    bag.writeLong("FCOLO", static_cast<std::int32_t>(foreOver_));
    bag.writeLong("MCOL", static_cast<std::int32_t>(maskColor_));
    bag.writeInteger("MPTR", static_cast<std::int16_t>(mousePointer()));
    // Empty pictures are not written; reading supplies an empty one for the absent key, so the
    // result is the same.
    if (!mouseIcon().isNone())
        bag.writePicture("MICON", mouseIcon());
    if (!pictureNormal_.isNone())
        bag.writePicture("PICN", pictureNormal_);
    if (!pictureOver_.isNone())
        bag.writePicture("PICH", pictureOver_);
    bag.writeBool("UMCOL", useMaskColor_);
    bag.writeBool("SOFT", softBevel_);
    bag.writeLong("PICPOS", picturePosition_);
    bag.writeBool("NGREY", useGreyscale_);
    bag.writeLong("FX", specialEffect_);
    bag.writeBool("HAND", handPointer_);
    bag.writeBool("CHECK", checkBoxBehaviour_);
    bag.writeBool("VALUE", value_);
}

void Knobwell::onResize() {
    runResize();
}

void Knobwell::runResize() {
    // A resize that arrives while the background is being captured is ignored, which keeps the
    // cached sizes and the region unchanged during the capture.
    if (m_bCapturing)
        return;
    // The cached size is refreshed first, because the content rectangle is computed from it and
    // makeBackgroundStore relies on it as well.
    m_lClientHeight = height();
    m_lClientWidth = width();
    m_rcContent = contentRect(buttonType_, m_lClientWidth, m_lClientHeight);
    CalcTextRect();
    MakeRegion();
    if (m_lClientHeight != 0)
        DrawButton(0, true);
}

void Knobwell::onShow() {
    if (buttonType_ == button_type::kTransparent) {
        // The background is prepared before the first drawing of a transparent button.
        makeBackgroundStore();
        CaptureBackground();
    }
    m_bCanDraw = true;
    SetColors();
    DrawButton(0, true);
}

void Knobwell::makeBackgroundStore() {
    // Allocates once, and not before a real size is known; with a zero width or height the store
    // stays null and a later call can still create it.
    if (m_memImage.isNull() && m_lClientWidth > 0 && m_lClientHeight > 0) {
        m_memImage = QImage(m_lClientWidth, m_lClientHeight, QImage::Format_RGB32);
        m_memImage.fill(Qt::black);
    }
}

void Knobwell::onHide() {
    m_bCanDraw = false;
}

void Knobwell::onTerminate() {
    // Drawing is turned off and the timer stopped before the stored background is released, so no
    // further tick is started during teardown.
    m_bCanDraw = false;
    OverTimer.stop();
    m_memImage = QImage();
}

} // namespace cadrelle::controls
