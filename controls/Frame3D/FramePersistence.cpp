// Frame3D: a newly placed frame, and the reading and writing of the property
// bag. Every statement runs under the error trap (box shown, line logged):
// a key that fails is reported and the handler goes on with the next one.
#include "controls/Frame3D/CaptionLabel.h"
#include "controls/Frame3D/ErrorLog.h"
#include "controls/Frame3D/Frame3D.h"
#include "controls/Frame3D/FrameGeometry.h"
#include "platform/activex/ActiveXError.h"

namespace cadrelle::frame3d {

namespace {

// Accepts 0 to 7 and throws for the rest. It must run before the value is stored, so that a bad
// one leaves the surface's present style in place.
void checkFillStyle(int style) {
    if (style < 0 || style > 7)
        throw activex::ActiveXError(activex::ActiveXError::kInvalidPropertyValue,
                                    QStringLiteral("Invalid property value"));
}

// Works like checkFillStyle, but the highest line style is 6, so 7 is refused here and accepted
// there.
void checkDrawStyle(int style) {
    if (style < 0 || style > 6)
        throw activex::ActiveXError(activex::ActiveXError::kInvalidPropertyValue,
                                    QStringLiteral("Invalid property value"));
}

// The bag holds colours as signed Longs. The cast keeps the bits, so -2147483628 comes back as
// 0x80000014.
std::uint32_t asColour(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// The way out to the bag: a colour with its top bit set becomes negative, as 0x80000010 becomes
// -2147483632. asColour undoes this exactly, so the two must be used as a pair.
std::int32_t asLong(std::uint32_t colour) {
    return static_cast<std::int32_t>(colour);
}

} // namespace

// A container need not offer a background colour. In that case this throws, the calling step
// reports the error, and m_BackColor keeps the value it had.
std::uint32_t Frame3D::containerBackColor() const {
    if (!ambient().backColor)
        throw activex::ActiveXError(
            activex::ActiveXError::kNoSuchMember,
            QStringLiteral("Object doesn't support this property or method"));
    return *ambient().backColor;
}

void Frame3D::onInitProperties() {
    UserControl_InitProperties();
}

void Frame3D::onReadProperties(const activex::PropertyBag& bag) {
    UserControl_ReadProperties(bag);
}

void Frame3D::onWriteProperties(activex::PropertyBag& bag) {
    UserControl_WriteProperties(bag);
}

// Sets up a frame that has no stored properties. The numbers repeat the defaults in
// UserControl_ReadProperties, such as bevel width 3, border type 1 and radius 7, so change them in
// both places or a new frame will differ from one loaded with those keys missing.
void Frame3D::UserControl_InitProperties() {
    ErrorTrap trap(true, QStringLiteral("UserControl_InitProperties"));
    trap.step([&] { m_BevelWidth = 3; });
    trap.step([&] { m_BorderType = 1; });
    trap.step([&] { m_BackColor = containerBackColor(); });
    trap.step([&] { m_Border3DHighlight = 0x80000014; });
    trap.step([&] { m_Border3DShadow = 0x80000010; });
    trap.step([&] { m_Enabled = true; });
    trap.step([&] { m_FloodPercent = 0; });
    trap.step([&] { m_FloodShowPct = false; });
    trap.step([&] { m_FloodType = 0; });
    // The flood starts in the surface's fill colour at this moment; a later change of the fill
    // colour does not carry over to it.
    trap.step([&] { m_FloodColor = surface_.fillColor; });
    // Must follow the step that sets m_Border3DHighlight, since the shadow label takes its colour
    // from that field.
    trap.step([&] { lblCaptionShadow_->setForeColor(m_Border3DHighlight); });
    trap.step([&] { lblCaption_->setUseMnemonic(false); });
    trap.step([&] { lblCaptionShadow_->setUseMnemonic(false); });
    trap.step([&] { m_CaptionLocation = 0; });
    trap.step([&] { m_CornerRadius = 7; });
    // Twice the radius set just before; the two fields are stored separately and have to be
    // changed together.
    trap.step([&] { m_CornerDiameter = 14; });
}

// Loads the frame key by key, with a fallback for a missing key. The order matters in several
// places: some fallbacks use values that a later step changes, the font is built up over several
// keys, and the shadow label is filled from the finished caption label at the end.
void Frame3D::UserControl_ReadProperties(const activex::PropertyBag& bag) {
    ErrorTrap trap(true, QStringLiteral("UserControl_ReadProperties"));
    CaptionLabel* caption = lblCaption_;
    trap.step([&] { m_BorderType = bag.readLong(QStringLiteral("BorderType"), 1); });
    trap.step([&] { m_BevelWidth = bag.readLong(QStringLiteral("BevelWidth"), 3); });
    trap.step([&] { m_BevelInner = bag.readLong(QStringLiteral("BevelInner"), 0); });
    trap.step([&] { m_Caption3D = bag.readLong(QStringLiteral("Caption3D"), 0); });
    trap.step([&] { m_CaptionAlignment = bag.readLong(QStringLiteral("CaptionAlignment"), 0); });
    trap.step([&] { m_CaptionLocation = bag.readLong(QStringLiteral("CaptionLocation"), 0); });
    trap.step([&] {
        // The container is asked only when the key is missing.
        const QString key = QStringLiteral("BackColor");
        m_BackColor = bag.contains(key) ? asColour(bag.readLong(key, 0)) : containerBackColor();
    });
    trap.step([&] {
        m_Border3DHighlight =
            asColour(bag.readLong(QStringLiteral("Border3DHighlight"), asLong(0x80000014)));
        // The shadow's colour is set here and not in the copying at the end, which leaves colour
        // out.
        lblCaptionShadow_->setForeColor(m_Border3DHighlight);
    });
    trap.step([&] {
        m_Border3DShadow =
            asColour(bag.readLong(QStringLiteral("Border3DShadow"), asLong(0x80000010)));
    });
    trap.step([&] { m_Enabled = bag.readBool(QStringLiteral("Enabled"), true); });
    // The stored "CornerDiameter" has always held the radius.
    trap.step([&] { m_CornerRadius = bag.readLong(QStringLiteral("CornerDiameter"), 7); });
    // Works from the radius just read: 7 gives 14. On overflow the radius stays as read and the
    // diameter keeps its earlier value.
    trap.step([&] {
        const auto diameter = checkedDouble(m_CornerRadius);
        if (!diameter)
            throw activex::ActiveXError(activex::ActiveXError::kOverflow,
                                        QStringLiteral("Overflow"));
        m_CornerDiameter = *diameter;
    });
    trap.step([&] { m_FloodPercent = bag.readLong(QStringLiteral("FloodPercent"), 0); });
    trap.step([&] { m_FloodShowPct = bag.readBool(QStringLiteral("FloodShowPct"), false); });
    trap.step([&] { m_FloodType = bag.readLong(QStringLiteral("FloodType"), 0); });
    // Read before FillColor on purpose of the fallback: a missing key takes the fill colour the
    // surface had before loading. Moving this step below FillColor would make it take the stored
    // fill colour instead.
    trap.step([&] {
        m_FloodColor =
            asColour(bag.readLong(QStringLiteral("FloodColor"), asLong(surface_.fillColor)));
    });
    trap.step([&] { m_FillGradient = bag.readLong(QStringLiteral("FillGradient"), 0); });
    trap.step([&] {
        surface_.fillColor =
            asColour(bag.readLong(QStringLiteral("FillColor"), asLong(surface_.fillColor)));
    });
    trap.step([&] {
        // The fallback is the surface's present style, which then goes through the same range
        // check as a stored one.
        const int style = bag.readInteger(QStringLiteral("FillStyle"), surface_.fillStyle);
        checkFillStyle(style);
        surface_.fillStyle = style;
    });
    trap.step([&] {
        const int style = bag.readInteger(QStringLiteral("DrawStyle"), surface_.drawStyle);
        checkDrawStyle(style);
        surface_.drawStyle = style;
    });
    trap.step(
        [&] { setMousePointer(bag.readInteger(QStringLiteral("MousePointer"), mousePointer())); });
    trap.step([&] { setMouseIcon(bag.readPicture(QStringLiteral("MouseIcon"), mouseIcon())); });
    // The picture is kept twice: picture_ is what gets saved again, and its image goes to the
    // surface, where clear() paints it over the background. It therefore appears at the next
    // clear, not at this assignment.
    trap.step([&] {
        picture_ = bag.readPicture(QStringLiteral("Picture"), picture_);
        surface_.picture = picture_.image();
    });
    trap.step([&] {
        caption->setCaptionAlignment(
            bag.readInteger(QStringLiteral("CaptionMAlignment"), caption->captionAlignment()));
    });
    // Takes the family alone from the stored font object; bold, italic, size and the other traits
    // have keys of their own. FontName is read later and so has the last word on the family.
    trap.step([&] {
        QFont font = caption->font();
        font.setFamily(bag.readFont(QStringLiteral("Font"), caption->font()).family());
        caption->setLabelFont(font);
    });
    // This and the following font steps change one trait on a copy of the label's current font and
    // set it back. Starting from the current font keeps what earlier steps loaded, and a failing
    // key costs that one trait.
    trap.step([&] {
        QFont font = caption->font();
        font.setBold(bag.readBool(QStringLiteral("FontBold"), font.bold()));
        caption->setLabelFont(font);
    });
    trap.step([&] {
        QFont font = caption->font();
        font.setItalic(bag.readBool(QStringLiteral("FontItalic"), font.italic()));
        caption->setLabelFont(font);
    });
    trap.step([&] {
        QFont font = caption->font();
        font.setFamily(bag.readString(QStringLiteral("FontName"), font.family()));
        caption->setLabelFont(font);
    });
    trap.step([&] {
        QFont font = caption->font();
        const float size =
            bag.readSingle(QStringLiteral("FontSize"), static_cast<float>(font.pointSizeF()));
        // Written as a negated test so that NaN is refused along with 0 and negative sizes. A font
        // sized in pixels reports a point size of -1, so with the key missing it ends here too and
        // the font stays unchanged.
        if (!(size > 0))
            throw activex::ActiveXError(activex::ActiveXError::kInvalidPropertyValue,
                                        QStringLiteral("Invalid property value"));
        font.setPointSizeF(size);
        caption->setLabelFont(font);
    });
    trap.step([&] {
        QFont font = caption->font();
        font.setStrikeOut(bag.readBool(QStringLiteral("FontStrikethru"), font.strikeOut()));
        caption->setLabelFont(font);
    });
    trap.step([&] {
        QFont font = caption->font();
        font.setUnderline(bag.readBool(QStringLiteral("FontUnderline"), font.underline()));
        caption->setLabelFont(font);
    });
    trap.step([&] {
        caption->setForeColor(
            asColour(bag.readLong(QStringLiteral("ForeColor"), asLong(caption->foreColor()))));
    });
    // Has to come before the percentage step below, which may replace this text.
    trap.step([&] {
        caption->setCaption(bag.readString(QStringLiteral("Caption"), caption->caption()));
    });
    trap.step([&] {
        caption->setUseMnemonic(
            bag.readBool(QStringLiteral("UseMnemonic"), caption->useMnemonic()));
    });

    // A frame that shows its flood's percentage shows it from the start.
    trap.step([&] {
        // Runs after both flood values and the caption have been read. With a stored percentage of
        // 40, the labels show "40%" in place of the stored caption.
        if (m_FloodShowPct)
            setBothLabelsText(QString::number(m_FloodPercent) + QLatin1Char('%'));
    });
    // The shadow copies the caption label; its colour stays Border3DHighlight.
    CaptionLabel* shadow = lblCaptionShadow_;
    // The copying comes last so that it picks up the final alignment, font and text. Done earlier,
    // it would leave the shadow with values from before loading.
    trap.step([&] { shadow->setCaptionAlignment(caption->captionAlignment()); });
    trap.step([&] { shadow->setLabelFont(caption->font()); });
    trap.step([&] { shadow->setCaption(caption->caption()); });
    // Both labels must treat the text in the same way, or the shadow would no longer match the
    // caption.
    trap.step([&] { shadow->setUseMnemonic(caption->useMnemonic()); });
}

// Writes the same keys that UserControl_ReadProperties reads, with the same value kinds, and
// leaves none out for being at its default. A new property needs a step in both methods, and a key
// written as Long or Integer has to be read as the same kind.
void Frame3D::UserControl_WriteProperties(activex::PropertyBag& bag) {
    ErrorTrap trap(true, QStringLiteral("UserControl_WriteProperties"));
    const CaptionLabel* caption = lblCaption_;
    // One copy of the font serves all the font keys below, so they describe the same font.
    const QFont font = caption->font();
    trap.step([&] { bag.writeLong(QStringLiteral("BorderType"), m_BorderType); });
    trap.step([&] { bag.writeLong(QStringLiteral("BevelWidth"), m_BevelWidth); });
    trap.step([&] { bag.writeLong(QStringLiteral("BevelInner"), m_BevelInner); });
    trap.step([&] { bag.writeLong(QStringLiteral("Caption3D"), m_Caption3D); });
    trap.step([&] { bag.writeLong(QStringLiteral("CaptionAlignment"), m_CaptionAlignment); });
    trap.step([&] { bag.writeLong(QStringLiteral("CaptionLocation"), m_CaptionLocation); });
    trap.step([&] { bag.writeLong(QStringLiteral("BackColor"), asLong(m_BackColor)); });
    // The radius goes under "CornerDiameter", as stored forms expect.
    trap.step([&] { bag.writeLong(QStringLiteral("CornerDiameter"), m_CornerRadius); });
    trap.step([&] { bag.writeLong(QStringLiteral("FillColor"), asLong(surface_.fillColor)); });
    // The bag's Integer is 16 bits wide; the styles accepted on reading, 0 to 7, fit with room to
    // spare.
    trap.step([&] {
        bag.writeInteger(QStringLiteral("FillStyle"),
                         static_cast<std::int16_t>(surface_.fillStyle));
    });
    trap.step([&] {
        bag.writeInteger(QStringLiteral("DrawStyle"),
                         static_cast<std::int16_t>(surface_.drawStyle));
    });
    trap.step([&] { bag.writeLong(QStringLiteral("FloodPercent"), m_FloodPercent); });
    trap.step([&] { bag.writeBool(QStringLiteral("FloodShowPct"), m_FloodShowPct); });
    trap.step([&] { bag.writeLong(QStringLiteral("FloodType"), m_FloodType); });
    trap.step([&] { bag.writeLong(QStringLiteral("FloodColor"), asLong(m_FloodColor)); });
    trap.step([&] { bag.writeLong(QStringLiteral("FillGradient"), m_FillGradient); });
    trap.step([&] {
        bag.writeInteger(QStringLiteral("MousePointer"), static_cast<std::int16_t>(mousePointer()));
    });
    // No picture is stored as an empty picture object.
    auto stored = [](const activex::Picture& picture) {
        // Applied to both the mouse icon and the picture, so their keys are written even when
        // nothing is set.
        return picture.isNone() ? activex::Picture::empty() : picture;
    };
    trap.step([&] { bag.writePicture(QStringLiteral("MouseIcon"), stored(mouseIcon())); });
    trap.step([&] { bag.writePicture(QStringLiteral("Picture"), stored(picture_)); });
    trap.step(
        [&] { bag.writeLong(QStringLiteral("Border3DHighlight"), asLong(m_Border3DHighlight)); });
    trap.step([&] { bag.writeLong(QStringLiteral("Border3DShadow"), asLong(m_Border3DShadow)); });
    trap.step([&] { bag.writeBool(QStringLiteral("Enabled"), m_Enabled); });
    trap.step([&] {
        bag.writeInteger(QStringLiteral("CaptionMAlignment"),
                         static_cast<std::int16_t>(caption->captionAlignment()));
    });
    // The font object is not enough on its own: on reading, just its family is used, so the traits
    // that follow need their separate keys.
    trap.step([&] { bag.writeFont(QStringLiteral("Font"), font); });
    trap.step([&] { bag.writeBool(QStringLiteral("FontBold"), font.bold()); });
    trap.step([&] { bag.writeBool(QStringLiteral("FontItalic"), font.italic()); });
    trap.step([&] { bag.writeString(QStringLiteral("FontName"), font.family()); });
    trap.step([&] {
        // Narrowed to a Single, the kind that the reading side asks for; a size such as 8.25 keeps
        // its fraction.
        bag.writeSingle(QStringLiteral("FontSize"), static_cast<float>(font.pointSizeF()));
    });
    trap.step([&] { bag.writeBool(QStringLiteral("FontStrikethru"), font.strikeOut()); });
    trap.step([&] { bag.writeBool(QStringLiteral("FontUnderline"), font.underline()); });
    trap.step([&] { bag.writeLong(QStringLiteral("ForeColor"), asLong(caption->foreColor())); });
    trap.step([&] { bag.writeString(QStringLiteral("Caption"), caption->caption()); });
    trap.step([&] { bag.writeBool(QStringLiteral("UseMnemonic"), caption->useMnemonic()); });
}

} // namespace cadrelle::frame3d
