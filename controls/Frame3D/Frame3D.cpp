// Frame3D: construction and the properties of the interface.
#include "controls/Frame3D/Frame3D.h"

#include "controls/Frame3D/CaptionLabel.h"
#include "controls/Frame3D/FrameGeometry.h"
#include "platform/activex/ActiveXError.h"
#include "platform/text/VbValues.h"

#include <algorithm>
#include <limits>

namespace cadrelle::frame3d {

namespace {

// The design-time fill colour of the surface, a light blue.
constexpr std::uint32_t kDesignFillColor = 0x00FFC19F;

[[noreturn]] void throwOverflow() {
    throw activex::ActiveXError(activex::ActiveXError::kOverflow, QStringLiteral("Overflow"));
}

[[noreturn]] void throwInvalidValue() {
    throw activex::ActiveXError(activex::ActiveXError::kInvalidPropertyValue,
                                QStringLiteral("Invalid property value"));
}

// The runtime's conversion to a 16-bit integer.
short as16Bit(int value) {
    // Tested on the full int, because a narrowed value could slip through later range checks:
    // 65536 would become 0. 32767 passes and 32768 raises Overflow.
    if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
        throwOverflow();
    return static_cast<short>(value);
}

// Builds one label owned by its parent. Setting the font also sizes the label, and move() then
// changes only its position.
CaptionLabel* makeLabel(QWidget* parent, const char* name, QPoint at, std::uint32_t foreColor) {
    auto* label = new CaptionLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setForeColor(foreColor);
    // The font that frames keeping the default have always stored.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    label->setLabelFont(font);
    label->move(at);
    return label;
}

} // namespace

Frame3D::Frame3D(QWidget* parent) : activex::UserControl(parent), surface_(&surface()) {
    setObjectName(QStringLiteral("Frame3D"));
    surface_.fillColor = kDesignFillColor;
    // Created lowest first: lblCaption lies on top of the shadow, the blank
    // patch under both. Positions are the design-time ones in pixels.
    lblCaptionBlank_ = makeLabel(this, "lblCaptionBlank", QPoint(0, 0), 0x80000012);
    // The patch is the one label made opaque here; the two caption labels keep their transparent
    // default, so what lies beneath shows around the letters.
    lblCaptionBlank_->setOpaque(true);
    lblCaptionShadow_ = makeLabel(this, "lblCaptionShadow", QPoint(14, 1), 0x80000014);
    lblCaption_ = makeLabel(this, "lblCaption", QPoint(13, 0), 0x80000012);
    // The frame sees the labels' events before the labels do, so the mouse over a caption can be
    // handled as the mouse over the frame.
    for (CaptionLabel* label : {lblCaptionBlank_, lblCaptionShadow_, lblCaption_})
        label->installEventFilter(this);
}

Frame3D::~Frame3D() {
    // Called here while the members of Frame3D are still alive; they are gone by the time the base
    // destructor runs.
    terminate();
}

// Common path of most setters: store, notify, then lay out and redraw. Storing comes first so that
// a listener reading the property back gets the new value. If store() throws, neither the notice
// nor the redraw happens. Equal values are not filtered out.
template <typename F> void Frame3D::change(const char* name, F&& store) {
    store();
    notifyPropertyChanged(QString::fromLatin1(name));
    UserControl_Resize();
}

void Frame3D::setBackColor(std::uint32_t value) {
    change("BackColor", [&] { m_BackColor = value; });
}

void Frame3D::setBevelInner(int value) {
    change("BevelInner", [&] { m_BevelInner = value; });
}

void Frame3D::setBevelWidth(int value) {
    // Widths below 3 are raised to 3 rather than refused, so 1 is stored as 3 while 10 stays 10.
    change("BevelWidth", [&] { m_BevelWidth = std::max(value, 3); });
}

void Frame3D::setBorderType(int value) {
    change("BorderType", [&] { m_BorderType = value; });
}

void Frame3D::setBorder3DHighlight(std::uint32_t value) {
    change("Border3DHighlight", [&] {
        m_Border3DHighlight = value;
        // The shadow caption takes the highlight colour, which is why setForeColor() leaves that
        // label alone.
        lblCaptionShadow_->setForeColor(value);
    });
}

void Frame3D::setBorder3DShadow(std::uint32_t value) {
    change("Border3DShadow", [&] { m_Border3DShadow = value; });
}

// The label itself holds the caption; the frame has no copy of its own, so other writers of the
// label text change this property too.
QString Frame3D::Caption() const {
    return lblCaption_->caption();
}

void Frame3D::setCaption(const QString& value) {
    change("Caption", [&] {
        lblCaption_->setCaption(value);
        lblCaptionShadow_->setCaption(lblCaption_->caption());
    });
}

void Frame3D::setCaptionAlignment(int value) {
    change("CaptionAlignment", [&] { m_CaptionAlignment = value; });
}

int Frame3D::CaptionMAlignment() const {
    return lblCaption_->captionAlignment();
}

void Frame3D::setCaptionMAlignment(int value) {
    // Converted before change(), so 40000 raises Overflow with nothing touched. A value such as 3
    // fits 16 bits but is refused by the first label inside the store step, so the second label
    // stays unchanged and no notice goes out.
    const short alignment = as16Bit(value);
    change("CaptionMAlignment", [&] {
        lblCaption_->setCaptionAlignment(alignment);
        lblCaptionShadow_->setCaptionAlignment(alignment);
    });
}

void Frame3D::setCaptionLocation(int value) {
    change("CaptionLocation", [&] { m_CaptionLocation = value; });
}

void Frame3D::setCaption3D(int value) {
    change("Caption3D", [&] { m_Caption3D = value; });
}

void Frame3D::setCornerRadius(int value) {
    // Checked before anything is stored, so a refused value changes nothing.
    const auto diameter = checkedDouble(value);
    // An empty result means the diameter cannot be represented. Radius and diameter are stored
    // together below so that they stay in step.
    if (!diameter)
        throwOverflow();
    m_CornerRadius = value;
    m_CornerDiameter = *diameter;
    notifyPropertyChanged(QStringLiteral("CornerDiameter"));
    UserControl_Resize();
}

void Frame3D::setDrawStyle(int value) {
    // Two different refusals: 40000 raises Overflow in the conversion, 7 raises the invalid value
    // error below. Both come before the surface is touched.
    const short style = as16Bit(value);
    if (style < 0 || style > 6)
        throwInvalidValue();
    change("DrawStyle", [&] { surface_.drawStyle = style; });
}

void Frame3D::setEnabledProperty(bool value) {
    change("Enabled", [&] { m_Enabled = value; });
}

void Frame3D::setFillColor(std::uint32_t value) {
    change("FillColor", [&] { surface_.fillColor = value; });
}

void Frame3D::setFillGradient(int value) {
    change("FillGradient", [&] { m_FillGradient = value; });
}

void Frame3D::setFillStyle(int value) {
    // The same two-stage check as in setDrawStyle(), but here 7 is still accepted.
    const short style = as16Bit(value);
    if (style < 0 || style > 7)
        throwInvalidValue();
    change("FillStyle", [&] { surface_.fillStyle = style; });
}

void Frame3D::setFloodColor(std::uint32_t value) {
    m_FloodColor = value;
    notifyPropertyChanged(QStringLiteral("FloodColor"));
    // Repaints the flood alone; the rest of the frame does not depend on this colour.
    DrawFlood();
}

void Frame3D::setFloodPercent(int value) {
    const int clamped = std::clamp(value, 0, 100);
    // The old value has to be read before it is overwritten. Going from 40 to 70 only draws the
    // flood, while 70 to 40, or 100 followed by 150 (clamped to 100), also redraws the frame.
    const int previous = m_FloodPercent;
    m_FloodPercent = clamped;
    notifyPropertyChanged(QStringLiteral("FloodPercent"));
    DrawFlood();
    // A growing flood paints over the smaller one; anything else needs the
    // whole frame again.
    if (clamped <= previous)
        UserControl_Resize();
}

void Frame3D::setFloodShowPct(bool value) {
    m_FloodShowPct = value;
    notifyPropertyChanged(QStringLiteral("FloodShowPct"));
    // Writes into the labels that hold Caption, so the caption is replaced: at 40 percent, true
    // shows "40%" and false leaves the text empty. The notice names FloodShowPct only.
    setBothLabelsText(value ? QString::number(m_FloodPercent) + QLatin1Char('%') : QString());
}

void Frame3D::setFloodType(int value) {
    change("FloodType", [&] { m_FloodType = value; });
}

// Font getters read lblCaption_ alone, because the font setters apply the same change to both
// caption labels. The blank patch is not part of this.
QFont Frame3D::Font() const {
    return lblCaption_->font();
}

void Frame3D::setFontObject(const QFont& value) {
    change("Font", [&] { setBothLabelsFont(value); });
}

bool Frame3D::FontBold() const {
    return lblCaption_->font().bold();
}

void Frame3D::setFontBold(bool value) {
    change("FontBold", [&] {
        // Each label's font is copied, altered and put back through setLabelFont(), which also
        // resizes the label. The layout that change() runs afterwards therefore works with the new
        // sizes. The italic, name and size setters follow the same pattern.
        for (CaptionLabel* label : {lblCaption_, lblCaptionShadow_}) {
            QFont font = label->font();
            font.setBold(value);
            label->setLabelFont(font);
        }
    });
}

bool Frame3D::FontItalic() const {
    return lblCaption_->font().italic();
}

void Frame3D::setFontItalic(bool value) {
    change("FontItalic", [&] {
        for (CaptionLabel* label : {lblCaption_, lblCaptionShadow_}) {
            QFont font = label->font();
            font.setItalic(value);
            label->setLabelFont(font);
        }
    });
}

QString Frame3D::FontName() const {
    return lblCaption_->font().family();
}

void Frame3D::setFontName(const QString& value) {
    change("FontName", [&] {
        for (CaptionLabel* label : {lblCaption_, lblCaptionShadow_}) {
            QFont font = label->font();
            font.setFamily(value);
            label->setLabelFont(font);
        }
    });
}

int Frame3D::FontSize() const {
    // Halves go to the even neighbour: the default 8.25 reads as 8, 8.5 also as 8, and 9.5 as 10.
    return static_cast<int>(text::roundHalfEven(lblCaption_->font().pointSizeF()));
}

void Frame3D::setFontSize(int value) {
    // Qt accepts only point sizes above zero, so others are refused before either label changes.
    if (value <= 0)
        throwInvalidValue();
    change("FontSize", [&] {
        for (CaptionLabel* label : {lblCaption_, lblCaptionShadow_}) {
            QFont font = label->font();
            font.setPointSizeF(value);
            label->setLabelFont(font);
        }
    });
}

bool Frame3D::FontUnderline() const {
    return lblCaption_->font().underline();
}

void Frame3D::setFontUnderline(bool value) {
    // Does not go through change(): the labels resize themselves, but the frame is not laid out
    // again.
    for (CaptionLabel* label : {lblCaption_, lblCaptionShadow_}) {
        QFont font = label->font();
        font.setUnderline(value);
        label->setLabelFont(font);
    }
    notifyPropertyChanged(QStringLiteral("FontUnderline"));
}

std::uint32_t Frame3D::ForeColor() const {
    return lblCaption_->foreColor();
}

void Frame3D::setForeColor(std::uint32_t value) {
    lblCaption_->setForeColor(value);
    notifyPropertyChanged(QStringLiteral("ForeColor"));
}

void Frame3D::setMouseIconProperty(const activex::Picture& value) {
    // Errors of the assignment and of the notice are ignored.
    try {
        // Assignment and notice have separate try blocks, so the notice is sent even when the
        // assignment throws.
        setMouseIcon(value);
    } catch (...) {
    }
    try {
        notifyPropertyChanged(QStringLiteral("MouseIcon"));
    } catch (...) {
    }
}

void Frame3D::setMousePointerProperty(int value) {
    // The conversion runs first, so an overflowing value leaves the pointer as it was and sends no
    // notice.
    setMousePointer(as16Bit(value));
    notifyPropertyChanged(QStringLiteral("MousePointer"));
}

void Frame3D::setPicture(const activex::Picture& value) {
    try {
        // The picture is kept as an object for the property and as an image for the surface to
        // paint. As with the mouse icon, a failure here does not hold back the notice.
        picture_ = value;
        surface_.picture = value.image();
    } catch (...) {
    }
    try {
        notifyPropertyChanged(QStringLiteral("Picture"));
    } catch (...) {
    }
}

bool Frame3D::UseMnemonic() const {
    return lblCaption_->useMnemonic();
}

void Frame3D::setUseMnemonic(bool value) {
    change("UseMnemonic", [&] {
        // Both labels must agree, or "&File" would show as "File" on one and "&File" on the other,
        // and the shadow would no longer match.
        lblCaption_->setUseMnemonic(value);
        lblCaptionShadow_->setUseMnemonic(value);
    });
}

// Sends no notice and starts no redraw; that is left to the caller.
void Frame3D::setBothLabelsText(const QString& text) {
    lblCaption_->setCaption(text);
    lblCaptionShadow_->setCaption(text);
}

void Frame3D::setBothLabelsFont(const QFont& font) {
    lblCaption_->setLabelFont(font);
    lblCaptionShadow_->setLabelFont(font);
}

} // namespace cadrelle::frame3d
