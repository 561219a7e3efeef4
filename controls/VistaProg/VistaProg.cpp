/*
 * Keeps a progress value inside its limits and paints it as a bar made of pictures. Each let
 * stores the clamped number, then calls DrawBar, which sets the fill width and the cap pictures in
 * parts_ and hands over to compose to paint the surface. A resize moves the parts and takes the
 * same path. Part geometry stays in twips and becomes pixels only in compose.
 */
#include "controls/VistaProg/VistaProg.h"

#include "controls/VistaProg/BarBitmaps.h"
#include "controls/VistaProg/BarLogic.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"
#include "platform/text/VbColor.h"

#include <QPainter>

namespace cadrelle::vistaprog {

namespace {

constexpr int kBarHeightTwips = 225;
constexpr int kPixelTwips = 15;

} // namespace

// The four parts at top 960 or 1245 lie below the 225-twip height, so they don't show; they hold
// the pictures that DrawBar copies into the two caps.
VistaProg::VistaProg(QWidget* parent) : activex::UserControl(parent) {
    setObjectName(QStringLiteral("VistaProg"));
    setFixedHeight(activex::twipsToPixels(kBarHeightTwips));
    setFocusPolicy(Qt::NoFocus);
    // Design-time parts, top of the stacking order first.
    parts_ = {
        {QStringLiteral("BarLeft"), 0, 0, 30, 225, false, barBitmap(BarBitmap::LeftOff)},
        {QStringLiteral("Barright"), 1950, 0, 30, 225, false, barBitmap(BarBitmap::RightOff)},
        {QStringLiteral("Barmain"), 0, 0, 15, 225, true, barBitmap(BarBitmap::Fill)},
        {QStringLiteral("righton"), 765, 1245, 30, 225, false, barBitmap(BarBitmap::RightOn)},
        {QStringLiteral("rightoff"), 765, 960, 30, 225, false, barBitmap(BarBitmap::RightOff)},
        {QStringLiteral("lefton"), 540, 1245, 30, 225, false, barBitmap(BarBitmap::LeftOn)},
        {QStringLiteral("leftoff"), 540, 960, 30, 225, false, barBitmap(BarBitmap::LeftOff)},
        {QStringLiteral("Barback"), 15, 0, 1665, 225, true, barBitmap(BarBitmap::Track)},
    };
}

// Called here while the object is still a VistaProg and parts_ is alive; in the base destructor
// both would be gone.
VistaProg::~VistaProg() {
    terminate();
}

const ImagePart* VistaProg::part(const QString& name) const {
    for (const ImagePart& p : parts_)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The name must be one of the eight given in the constructor: any other reaches Q_UNREACHABLE,
// which is undefined behaviour. The list is not resized after construction, so DrawBar can hold
// several of these references at once.
ImagePart& VistaProg::partRef(const QString& name) {
    for (ImagePart& p : parts_)
        if (p.name == name)
            return p;
    Q_UNREACHABLE();
}

void VistaProg::setValue(std::int32_t value) {
    m_Value = clampValue(value, m_Min, m_Max);
    DrawBar();
    notifyPropertyChanged(QStringLiteral("Value"));
}

// A Value above the new Max goes through its own let first. With Value 80, lowering Max from 100
// to 60 gives Value 60 and notifies "Value", then "Max".
void VistaProg::setMax(std::int32_t value) {
    m_Max = clampMax(value, m_Min);
    if (m_Value > m_Max)
        setValue(m_Max);
    DrawBar();
    notifyPropertyChanged(QStringLiteral("Max"));
}

void VistaProg::setMin(std::int32_t value) {
    m_Min = clampMin(value, m_Max);
    if (m_Value < m_Min)
        setValue(m_Min);
    DrawBar();
    notifyPropertyChanged(QStringLiteral("Min"));
}

// Value comes last because it is clamped against both limits, which must be in place by then.
void VistaProg::onInitProperties() {
    setMax(100);
    setMin(0);
    setValue(50);
}

void VistaProg::onReadProperties(const activex::PropertyBag& bag) {
    // Each key under its own guard: one that fails is skipped.
    auto guarded = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    // Stored Max 200, Min 50 and Value 120 on a new control: Min lifts Value from 0 to 50 on the
    // way, then the last step sets 120.
    guarded([&] { setMax(bag.readLong(QStringLiteral("Max"), 100)); });
    guarded([&] { setMin(bag.readLong(QStringLiteral("Min"), 0)); });
    guarded([&] { setValue(bag.readLong(QStringLiteral("Value"), 50)); });
}

void VistaProg::onWriteProperties(activex::PropertyBag& bag) {
    // A value equal to its default is not stored.
    if (m_Max != 100)
        bag.writeLong(QStringLiteral("Max"), m_Max);
    if (m_Min != 0)
        bag.writeLong(QStringLiteral("Min"), m_Min);
    if (m_Value != 50)
        bag.writeLong(QStringLiteral("Value"), m_Value);
}

void VistaProg::onResize() {
    // Every step may fail alone and is skipped.
    const int tpp = activex::twipsPerPixel();
    try {
        if (height() != activex::twipsToPixels(kBarHeightTwips))
            resize(width(), activex::twipsToPixels(kBarHeightTwips));
    } catch (...) {
    }
    // In twips, like the parts. At 15 twips per pixel a width of 120 pixels gives 1800, and the
    // 30-twip right cap starts at 1770.
    const int innerWidth = width() * tpp;
    try {
        ImagePart& right = partRef(QStringLiteral("Barright"));
        right.left = innerWidth - right.width;
    } catch (...) {
    }
    try {
        partRef(QStringLiteral("Barback")).width = innerWidth;
    } catch (...) {
    }
    try {
        DrawBar();
    } catch (...) {
    }
}

void VistaProg::DrawBar() {
    const int widthTwips = width() * activex::twipsPerPixel();
    ImagePart& barMain = partRef(QStringLiteral("Barmain"));
    ImagePart& barLeft = partRef(QStringLiteral("BarLeft"));
    ImagePart& barRight = partRef(QStringLiteral("Barright"));
    // An empty bar keeps a fill of one pixel, which lies under the 30-twip left cap.
    if (m_Value == 0 || m_Max <= 0) {
        barMain.width = kPixelTwips;
        barRight.picture = part(QStringLiteral("rightoff"))->picture;
        barLeft.picture = part(QStringLiteral("leftoff"))->picture;
    } else if (m_Value >= 1) {
        barLeft.picture = part(QStringLiteral("lefton"))->picture;
        barMain.width = barWidthTwips(widthTwips, m_Value, m_Max);
    }
    // The right cap turns full only when Value equals Max: at 99 of 100 the left cap is full and
    // the right one still empty. With Max at 0 this block is skipped and the empty cap set above
    // stays.
    if (m_Max > 0) {
        if (m_Value == m_Max)
            barRight.picture = part(QStringLiteral("righton"))->picture;
        else if (m_Value < m_Max)
            barRight.picture = part(QStringLiteral("rightoff"))->picture;
    }
    compose();
}

void VistaProg::compose() {
    QImage& buffer = surface();
    // The buffer still holds the previous drawing, so it is wiped before the parts go on.
    buffer.fill(text::toQColor(activex::translateOleColorOrBlack(
        activex::systemColorRef(activex::syscolor::kButtonFace))));
    QPainter painter(&buffer);
    // Bottom of the stacking order first, so each part covers those below.
    for (auto it = parts_.crbegin(); it != parts_.crend(); ++it) {
        const QRect box(activex::twipsToPixels(it->left), activex::twipsToPixels(it->top),
                        activex::twipsToPixels(it->width), activex::twipsToPixels(it->height));
        if (box.isEmpty() || it->picture.isNull())
            continue;
        if (it->stretch) {
            painter.drawImage(box, it->picture);
        } else {
            // An unstretched picture keeps its own size and is cut off at its box; save and
            // restore keep that clip from reaching the next part.
            painter.save();
            painter.setClipRect(box);
            painter.drawImage(box.topLeft(), it->picture);
            painter.restore();
        }
    }
    // The painter must let go of the image before the repaint reads it.
    painter.end();
    update();
}

} // namespace cadrelle::vistaprog
