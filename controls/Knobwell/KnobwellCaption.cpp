// Knobwell's caption and picture: layout, the caption renderings and
// effects, the picture states and the background capture.
#include "controls/Knobwell/KnobCanvas.h"
#include "controls/Knobwell/KnobLayout.h"
#include "controls/Knobwell/Knobwell.h"
#include "controls/Knobwell/PictureBlit.h"

#include "platform/activex/Metrics.h"

#include <QFontMetrics>
#include <QPainter>

namespace cadrelle::controls {

namespace bt = button_type;

namespace {
// The caption is drawn centred on each line, wrapped at word breaks, with
// "&" marking the access letter ("&&" a plain ampersand).
constexpr int kTextFlags =
    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
} // namespace

// Works from the outside in: the lambda measures, layoutCaption turns the measurement into both
// text rectangles, and the picture is placed last because its position is derived from m_rcText.
// The picture size is an input here, so GetPictureSize has to run first whenever PictureNormal
// changes.
void Knobwell::CalcTextRect() {
    const QFontMetrics fm(font());
    auto measure = [&fm](const KnobRect& within, const QString& caption) {
        if (caption.isEmpty())
            return KnobRect{within.left, within.top, within.left, within.top};
        // With a wide picture or a tiny button the space left can be zero or negative: left 4 and
        // right 0 give -4, raised to 1. The height of 100000 keeps wrapping from being cut short;
        // only the size of the measured box is used, anchored again at the corner of the given
        // rectangle.
        const int w = qMax(1, within.right - within.left);
        const QRect r = fm.boundingRect(
            QRect(within.left, within.top, w, 100000),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
        return KnobRect{within.left, within.top, within.left + r.width(), within.top + r.height()};
    };
    const TextLayout t = layoutCaption(caption_, picturePosition_, m_lClientWidth, m_lClientHeight,
                                       m_lPicWidth, m_lPicHeight, measure);
    m_rcText = t.text;
    m_rcTextDown = t.textDown;
    m_lTextWidth = t.textWidth;
    m_lTextHeight = t.textHeight;
    CalcPicturePos();
}

// Without any picture the old position stays in place. A caption made only of blanks counts as no
// text for the placement, although drawText tests for a truly empty string.
void Knobwell::CalcPicturePos() {
    if (pictureNormal_.isNone() && pictureOver_.isNone())
        return;
    const QPoint p = placePicture(m_rcText, !caption_.trimmed().isEmpty(), picturePosition_,
                                  m_lClientWidth, m_lClientHeight, m_lPicWidth, m_lPicHeight);
    m_lPicLeft = p.x();
    m_lPicTop = p.y();
}

// PictureNormal alone sets the size. PictureOver is blitted with the same width and height,
// whatever its own dimensions are.
void Knobwell::GetPictureSize() {
    if (pictureNormal_.isNone()) {
        m_lPicWidth = 0;
        m_lPicHeight = 0;
        return;
    }
    m_lPicWidth = activex::himetricToPixels(pictureNormal_.widthHimetric());
    m_lPicHeight = activex::himetricToPixels(pictureNormal_.heightHimetric());
}

// Opens its own painter on the surface for each call and closes it on return, so callers can stack
// several copies of the caption, but must not hold another painter open on the surface meanwhile.
void Knobwell::drawText(std::uint32_t color, const KnobRect& rect) {
    if (caption_.isEmpty())
        return;
    QPainter p(&surface());
    p.setFont(font());
    p.setPen(QColor::fromRgb(toQRgb(color)));
    p.drawText(rect.toQRect(), kTextFlags, caption_);
}

// The state is remembered before drawing so that DrawPicture can repeat the same caption over a
// background picture. Other values than 0 to 7 draw nothing yet are still stored.
void Knobwell::DrawCaption(int k) {
    m_bytCaptionState = static_cast<unsigned char>(k);
    const KnobPalette& c = palette_;
    switch (k) {
    case 0:
        DrawCaptionEffect(m_rcText);
        drawText(c.text, m_rcText);
        break;
    case 1:
        DrawCaptionEffect(m_rcText);
        drawText(c.textOver, m_rcText);
        break;
    case 2:
        DrawCaptionEffect(m_rcTextDown);
        drawText(buttonType_ == bt::kMac ? c.light : c.textOver, m_rcTextDown);
        break;
    // The highlight copy goes down first; the shadow copy then covers it where the glyphs overlap,
    // leaving the highlight as an edge. Reversing the two calls would cut into the readable text.
    case 3:
        drawText(c.highlight, m_rcTextDown);
        drawText(c.shadow, m_rcText);
        break;
    case 4:
        drawText(c.shadow, m_rcText);
        break;
    case 5:
        drawText(Sp(c.tone, -104), m_rcText);
        break;
    case 6:
        drawText(c.highlight, m_rcTextDown);
        drawText(c.face, m_rcText);
        break;
    case 7:
        drawText(S(c.shadow, -50), m_rcTextDown);
        drawText(c.highlight, m_rcText);
        break;
    default:
        break;
    }
}

// Must run before the caption itself, which covers the middle of the shifted copies. Engraved
// shades the lower right copy by +40 and the upper left by -40; other effects swap the signs, and
// Shadowed keeps just the lower right one at -40.
void Knobwell::DrawCaptionEffect(const KnobRect& rect) {
    if (specialEffect_ == special_effect::kNone)
        return;
    std::uint32_t base = palette_.face;
    if (buttonType_ == bt::kWindowsXP || buttonType_ == bt::kMac || buttonType_ == bt::kKde2)
        base = palette_.tone;
    else if (buttonType_ == bt::kOfficeXP && m_bMouseOver && m_bytState == 0 &&
             colorScheme_ != color_type::kCustom)
        base = palette_.hotFill;
    const int e = specialEffect_ == special_effect::kEngraved ? 40 : -40;
    drawText(S(base, e), rect.moved(1, 1));
    if (specialEffect_ != special_effect::kShadowed)
        drawText(S(base, -e), rect.moved(-1, -1));
}

// The tint is 64 bits wide so that -1, passed for a picture in its own colours, cannot collide
// with a 32-bit colour.
void Knobwell::BlitAt(int x, int y, const activex::Picture& picture, std::int64_t tint,
                      bool skipBright, bool greyscale, bool fade) {
    BlitOptions o;
    o.maskRgb = palette_.maskRgb;
    o.useMaskColor = useMaskColor_;
    o.maskColor = palette_.maskRgb;
    o.tint = tint;
    o.skipBright = skipBright;
    o.greyscale = greyscale;
    o.fade = fade;
    blitPicture(surface(), x, y, m_lPicWidth, m_lPicHeight, picture, o);
}

// The offset must equal the shift of the picture drawn afterwards, so the copies sit one pixel
// either side of it: offset 1 puts them at +2 and 0 around a picture at +1.
void Knobwell::DrawPictureEffect(int offset, const activex::Picture& picture) {
    if (specialEffect_ == special_effect::kNone)
        return;
    std::uint32_t base = palette_.face;
    if (buttonType_ == bt::kWindowsXP)
        base = palette_.tone;
    else if (offset == -1 && colorScheme_ != color_type::kCustom)
        base = palette_.hotFill;
    const int e = specialEffect_ == special_effect::kEngraved ? 40 : -40;
    BlitAt(m_lPicLeft + offset + 1, m_lPicTop + offset + 1, picture, S(base, e), false, false,
           false);
    if (specialEffect_ != special_effect::kShadowed)
        BlitAt(m_lPicLeft + offset - 1, m_lPicTop + offset - 1, picture, S(base, -e), false, false,
               false);
}

// p is 0 for the released button, 1 for pressed and 2 for the disabled look. PictureOver without
// PictureNormal shows nothing.
void Knobwell::DrawPicture(int p) {
    if (pictureNormal_.isNone())
        return;
    const int x = m_lPicLeft;
    const int y = m_lPicTop;
    const bool hasOver = !pictureOver_.isNone();
    const KnobPalette& c = palette_;
    if (p == 0 && !m_bMouseOver) {
        DrawPictureEffect(0, pictureNormal_);
        BlitAt(x, y, pictureNormal_, -1, false, useGreyscale_, buttonType_ == bt::kOfficeXP);
    } else if (p == 0) {
        // Office XP lifts the picture: a shadow-coloured copy at +1, then the picture at -1 over
        // it. This look ignores PictureOver.
        if (buttonType_ == bt::kOfficeXP) {
            DrawPictureEffect(-1, pictureNormal_);
            BlitAt(x + 1, y + 1, pictureNormal_, c.shadow, false, false, false);
            BlitAt(x - 1, y - 1, pictureNormal_, -1, false, false, false);
        } else if (hasOver) {
            DrawPictureEffect(0, pictureOver_);
            BlitAt(x, y, pictureOver_, -1, false, false, false);
        } else {
            DrawPictureEffect(0, pictureNormal_);
            BlitAt(x, y, pictureNormal_, -1, false, false, false);
        }
    } else if (p == 1) {
        if (hasOver && buttonType_ != bt::kOfficeXP) {
            const int d = buttonType_ == bt::kJavaMetal ? 0 : 1;
            BlitAt(x + d, y + d, pictureOver_, -1, false, false, false);
        } else if (buttonType_ != bt::kJavaMetal && buttonType_ != bt::kOfficeXP) {
            DrawPictureEffect(1, pictureNormal_);
            BlitAt(x + 1, y + 1, pictureNormal_, -1, false, false, false);
        } else {
            // Reached by Java Metal without a PictureOver and by Office XP in any case; neither
            // moves its picture when pressed.
            DrawPictureEffect(0, pictureNormal_);
            BlitAt(x, y, pictureNormal_, -1, false, false, false);
        }
    } else if (p == 2) {
        if (buttonType_ == bt::kWindowsXP) {
            BlitAt(x + 1, y + 1, pictureNormal_, -1, false, true, false);
        } else if (buttonType_ == bt::kJavaMetal || buttonType_ == bt::kNetscape6 ||
                   buttonType_ == bt::kOfficeXP) {
            const std::uint32_t tint = buttonType_ == bt::kOfficeXP ? S(c.shadow, 13) : c.shadow;
            BlitAt(x, y, pictureNormal_, tint, true, false, false);
        } else {
            // Same order as the disabled caption: highlight one pixel down and right, then shadow
            // on top.
            BlitAt(x + 1, y + 1, pictureNormal_, c.highlight, true, false, false);
            BlitAt(x, y, pictureNormal_, c.shadow, true, false, false);
        }
    }
    // The picture has just been painted over the caption, so the caption is drawn again in its
    // last state. DrawCaption therefore has to be called before DrawPicture in a repaint.
    if (picturePosition_ == pic_position::kBackground)
        DrawCaption(m_bytCaptionState);
}

// Refreshes an existing store and does nothing when there is none. The size is copied to locals
// first, since the height is needed again after the button has been collapsed.
void Knobwell::CaptureBackground() {
    QWidget* parent = parentWidget();
    if (!parent || m_memImage.isNull())
        return;
    const int W = m_lClientWidth;
    const int H = m_lClientHeight;
    m_bCapturing = true;
    const QRect area(pos(), QSize(W, H));
    // Without height the button is not part of what the parent renders.
    resize(width(), 0);
    // Black shows wherever the parent paints nothing. The render maps the top left of the region
    // to the image origin, so for a button at (30, 20) that parent pixel lands at (0, 0).
    QImage shot(W, H, QImage::Format_RGB32);
    shot.fill(Qt::black);
    parent->render(&shot, QPoint(), QRegion(area),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The store keeps its own size: a larger shot is clipped, and a smaller one leaves the earlier
    // pixels beyond its edges.
    QPainter p(&m_memImage);
    p.drawImage(0, 0, shot);
    p.end();
    resize(width(), H);
    m_bCapturing = false;
}

} // namespace cadrelle::controls
