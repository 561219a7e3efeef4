// Knobwell's painter: palette, region, access key, hover test, DrawButton
// and the looks.
#include "controls/Knobwell/ColorMath.h"
#include "controls/Knobwell/KnobCanvas.h"
#include "controls/Knobwell/KnobLayout.h"
#include "controls/Knobwell/Knobwell.h"

#include "platform/activex/OleColor.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

namespace cadrelle::controls {

namespace bt = button_type;

// S and Sp differ only in the third argument to shiftColor. The Windows XP look uses Sp, and the
// other looks and gradient use S.
std::uint32_t Knobwell::S(std::uint32_t c, int a) const {
    return shiftColor(c, a, false, softBevel_);
}
std::uint32_t Knobwell::Sp(std::uint32_t c, int a) const {
    return shiftColor(c, a, true, softBevel_);
}

// Rebuilds the whole of palette_ from the current properties. It has to run again after one of
// them changes and before the next draw, as DrawButton does when it swaps the back colour.
void Knobwell::SetColors() {
    PaletteInputs in;
    in.colorScheme = colorScheme_;
    in.buttonType = buttonType_;
    in.softBevel = softBevel_;
    in.backColor = backColor_;
    in.foreColor = foreColor_;
    in.foreOver = foreOver_;
    in.maskColor = maskColor_;
    // The container's colours are read for this scheme only. Without a parent the button's own
    // palette stands in.
    if (colorScheme_ == color_type::kUseContainer) {
        const QWidget* p = parentWidget() ? parentWidget() : this;
        in.containerBack = text::fromQColor(p->palette().color(p->backgroundRole()));
        in.containerText = text::fromQColor(p->palette().color(p->foregroundRole()));
    }
    palette_ = computePalette(in);
}

void Knobwell::MakeRegion() {
    // The region depends on the look and the client size, so it has to be made again when either
    // changes.
    setWindowRegion(makeRegion(buttonType_, m_lClientWidth, m_lClientHeight));
}

void Knobwell::SetAccessKeys() {
    const QChar key = accessKeyOf(caption_);
    // A caption without an access key gives a null QChar, which is passed on as an empty string
    // and not as a string holding a null character.
    setAccessKeys(key.isNull() ? QString() : QString(key));
}

bool Knobwell::IsMouseOver() const {
    // A probe, when set, replaces the real cursor test. Otherwise the topmost widget under the
    // cursor must be this one, so a button covered by another widget does not count as hovered.
    if (mouseOverProbe_)
        return mouseOverProbe_();
    return QApplication::widgetAt(QCursor::pos()) == this;
}

void Knobwell::gradient(std::uint32_t c, int k) {
    KnobCanvas cv(surface());
    const int H = m_lClientHeight;
    // The shift grows evenly to -k at row H. With k = 58 and H = 29, s is 2, so row 1 is shifted
    // by -2 and row 29 by -58. Row 0 keeps the earlier fill. H must not be 0, which DrawButton's
    // guard ensures.
    const float s = static_cast<float>(k) / static_cast<float>(H);
    for (int i = 1; i <= H; ++i) {
        const float v = -s * static_cast<float>(i);
        cv.line(0, i, m_lClientWidth, i, S(c, static_cast<int>(text::roundHalfEven(v))));
    }
}

void Knobwell::drawFocus() {
    if (showFocusRect_ && m_bHasFocus)
        KnobCanvas(surface()).focusRect(m_rcContent);
}

void Knobwell::DrawButton(int state, bool force) {
    // A set check box is drawn pressed even when the caller asks for state 0, so callers need not
    // know about value_.
    if (checkBoxBehaviour_ && value_)
        state = 2;
    // An unforced call repaints only when the caption or the state differs from the last draw; a
    // second request for state 2 does nothing. Height 0 is refused even when forced, because
    // gradient and drawWindowsXP divide by it. m_bCanDraw blocks nested draws while drawKde2
    // changes the font.
    if (!(force || caption_ != m_strDrawnCaption || state != m_bytState) || m_lClientHeight == 0 ||
        !m_bCanDraw)
        return;
    // Recorded only after the guard, so a refused draw leaves the old values and a later call can
    // still notice the difference.
    m_bytState = static_cast<unsigned char>(state);
    m_strDrawnCaption = caption_;
    ++paintCount_;
    KnobCanvas cv(surface());
    cv.clear(activex::systemColor(activex::syscolor::kButtonFace).value_or(0u));
    bool swapped = false;
    std::uint32_t keptBack = 0;
    // With custom colours the hover back colour stands in for backColor_ during this draw. The
    // looks read palette_, so it is recomputed too. No return may be added before the restoring
    // block below, or the hover colour would remain as the property.
    if (m_bMouseOver && colorScheme_ == color_type::kCustom) {
        keptBack = backColor_;
        backColor_ = backOver_;
        SetColors();
        swapped = true;
    }
    cv.rect(0, 0, m_lClientWidth, m_lClientHeight, palette_.face, false);
    // Disabled overrides the requested state. The -1 goes to drawLook only; m_bytState keeps the
    // requested 0 or 2. The picture follows the look, so it lies on top of the look's fills.
    if (!enabled_) {
        drawLook(-1);
        DrawPicture(2);
    } else if (state == 2) {
        drawLook(2);
        DrawPicture(1);
    } else if (state == 0) {
        drawLook(0);
        DrawPicture(0);
    }
    if (swapped) {
        // The second SetColors is needed because palette_ still holds colours derived from
        // backOver_.
        backColor_ = keptBack;
        SetColors();
    }
    update();
}

// state: 0 normal, 2 pressed, -1 disabled.
void Knobwell::drawLook(int state) {
    KnobCanvas cv(surface());
    const int W = m_lClientWidth;
    const int H = m_lClientHeight;
    const KnobPalette& c = palette_;
    const bool hover = m_bMouseOver;
    // Caption argument for the normal state: 1 with the pointer over the button, 0 without.
    const int captionH = hover ? 1 : 0;
    // Used by the Windows 32 look alone. A container's default button gets its extra border only
    // while focus rectangles are switched on.
    const bool isDefault = showFocusRect_ && ambient().displayAsDefault;
    switch (buttonType_) {
    case bt::kKde2:
        drawKde2(state);
        return;
    case bt::kWindowsXP:
        drawWindowsXP(state);
        return;
    case bt::kMac:
        drawMac(state);
        return;
    case bt::kSimpleFlat:
        if (state == 0) {
            DrawCaption(captionH);
            // Pressing swaps highlight and shadow, which makes the raised edge look sunken. Most
            // of the framed looks below use the same exchange.
            cv.frame(c.highlight, c.shadow, 0, 0, 0, true);
            drawFocus();
        } else if (state == 2) {
            DrawCaption(2);
            cv.frame(c.shadow, c.highlight, 0, 0, 0, true);
            drawFocus();
        } else {
            DrawCaption(3);
            cv.frame(c.highlight, c.shadow, 0, 0, 0, true);
        }
        return;
    case bt::kWindows16:
        if (state == 0) {
            DrawCaption(captionH);
            cv.frame(c.highlight, c.shadow, c.highlight, c.shadow, 1, false);
            // The dark outline is the same in all three states; only the bevel inside it is
            // reversed when pressed.
            cv.rect(0, 0, W, H, c.darkShadow, true);
            drawFocus();
        } else if (state == 2) {
            DrawCaption(2);
            cv.frame(c.shadow, c.highlight, c.shadow, c.highlight, 1, false);
            cv.rect(0, 0, W, H, c.darkShadow, true);
            drawFocus();
        } else {
            DrawCaption(3);
            cv.frame(c.highlight, c.shadow, c.highlight, c.shadow, 1, false);
            cv.rect(0, 0, W, H, c.darkShadow, true);
        }
        return;
    case bt::kWindows32:
        if (state == 0) {
            DrawCaption(captionH);
            // The default button passes 1 instead of 0 to frame and adds a dark outline. The focus
            // rectangle is drawn in the default branches only.
            if (isDefault) {
                cv.frame(c.highlight, c.darkShadow, c.light, c.shadow, 1, false);
                drawFocus();
                cv.rect(0, 0, W, H, c.darkShadow, true);
            } else {
                cv.frame(c.highlight, c.darkShadow, c.light, c.shadow, 0, false);
            }
        } else if (state == 2) {
            DrawCaption(2);
            if (isDefault) {
                cv.rect(0, 0, W, H, c.darkShadow, true);
                cv.rect(1, 1, W - 2, H - 2, c.shadow, true);
                drawFocus();
            } else {
                cv.frame(c.darkShadow, c.highlight, c.shadow, c.light, 0, false);
            }
        } else {
            DrawCaption(3);
            cv.frame(c.highlight, c.darkShadow, c.light, c.shadow, 0, false);
        }
        return;
    case bt::kJavaMetal:
        if (state == 0) {
            // The lightened fill has to precede the caption, which it would otherwise cover. The
            // outlines follow so that they stay on top.
            cv.rect(1, 1, W - 1, H - 1, S(c.face, 12), false);
            DrawCaption(captionH);
            cv.rect(1, 1, W - 1, H - 1, c.highlight, true);
            cv.rect(0, 0, W - 1, H - 1, S(c.shadow, -26), true);
            cv.pixel(1, H - 2, S(c.shadow, 26));
            cv.pixel(W - 2, 1, S(c.shadow, 26));
            drawJavaCaptionBox();
        } else if (state == 2) {
            cv.rect(1, 1, W - 2, H - 2, S(c.shadow, 16), false);
            cv.rect(0, 0, W - 1, H - 1, S(c.shadow, -26), true);
            cv.line(W - 1, 1, W - 1, H, c.highlight);
            cv.line(1, H - 1, W - 1, H - 1, c.highlight);
            // The pressed text bypasses DrawCaption and goes straight to m_rcText, the rectangle
            // around which drawJavaCaptionBox draws its focus box.
            drawText(c.textOver, m_rcText);
            drawJavaCaptionBox();
        } else {
            DrawCaption(4);
            cv.rect(0, 0, W, H, c.shadow, true);
        }
        return;
    case bt::kNetscape6: {
        const std::uint32_t l8 = S(c.light, 8);
        if (state == 0) {
            DrawCaption(captionH);
            cv.frame(l8, c.shadow, l8, c.shadow, 0, false);
            drawFocus();
        } else if (state == 2) {
            DrawCaption(2);
            cv.frame(c.shadow, l8, c.shadow, l8, 0, false);
            drawFocus();
        } else {
            DrawCaption(4);
            cv.frame(l8, c.shadow, l8, c.shadow, 0, false);
        }
        return;
    }
    case bt::kFlatHighlight:
        if (state == 0) {
            DrawCaption(captionH);
            // Without hover there is no edge, so the button shows just the face, the caption and
            // any focus rectangle.
            if (hover)
                cv.frame(c.highlight, c.shadow, 0, 0, 0, true);
            drawFocus();
        } else if (state == 2) {
            DrawCaption(2);
            cv.frame(c.shadow, c.highlight, 0, 0, 0, true);
            drawFocus();
        } else {
            DrawCaption(3);
        }
        return;
    case bt::kOfficeXP:
        if (state == 0) {
            // The hot fill goes under the caption and the hot frame over it, hence two separate
            // hover tests around DrawCaption.
            if (hover)
                cv.rect(1, 1, W, H, c.hotFill, false);
            DrawCaption(captionH);
            if (hover)
                cv.rect(0, 0, W, H, c.hotFrame, true);
            drawFocus();
        } else if (state == 2) {
            // A press without hover, for example by the Space key with the pointer elsewhere, gets
            // the frame but no fill. The custom scheme darkens its own hot fill; the other schemes
            // blend the frame colour.
            if (hover) {
                if (colorScheme_ == color_type::kCustom)
                    cv.rect(0, 0, W, H, S(c.hotFill, -32), false);
                else
                    cv.rect(0, 0, W, H, blendColor(c.hotFrame, 128), false);
            }
            DrawCaption(2);
            cv.rect(0, 0, W, H, c.hotFrame, true);
            drawFocus();
        } else {
            DrawCaption(4);
        }
        return;
    case bt::kTransparent: {
        // The stored background image covers the face fill, so it must be drawn before the
        // caption. If there is none, the face colour remains.
        if (!m_memImage.isNull()) {
            QPainter p(&surface());
            p.drawImage(0, 0, m_memImage);
        }
        DrawCaption(state == 0 ? captionH : (state == 2 ? 2 : 3));
        if (state != -1)
            drawFocus();
        return;
    }
    case bt::kHover3D:
        if (state == 0) {
            DrawCaption(captionH);
            if (hover)
                cv.frame(c.highlight, c.darkShadow, c.light, c.shadow, 0, false);
            drawFocus();
        } else if (state == 2) {
            DrawCaption(2);
            cv.frame(c.darkShadow, c.highlight, c.shadow, c.light, 0, false);
            drawFocus();
        } else {
            DrawCaption(3);
        }
        return;
    case bt::kOvalFlat:
        if (state == 0) {
            // Without hover both colours are the face colour, so the oval does not stand out from
            // the fill DrawButton has already made. This look calls no drawFocus in any state.
            cv.ellipse(0, 0, W, H, hover ? c.shadow : c.face, c.face);
            DrawCaption(captionH);
        } else if (state == 2) {
            cv.ellipse(0, 0, W, H, c.darkShadow, S(c.face, -32));
            DrawCaption(2);
        } else {
            DrawCaption(3);
        }
        return;
    default:
        return; // no look (a stored 10): the face fill and the picture only
    }
}

void Knobwell::drawKde2(int state) {
    KnobCanvas cv(surface());
    const int W = m_lClientWidth;
    const int H = m_lClientHeight;
    const KnobPalette& c = palette_;
    if (state == 0) {
        // Hover replaces the gradient with a flat light fill.
        if (m_bMouseOver)
            cv.rect(0, 0, W, H, c.light, false);
        else
            gradient(c.highlight, 58);
        if (ambient().displayAsDefault) {
            // The default button's caption is bold. While the flag is false, a DrawButton call
            // caused by the font change returns at its guard, so this paint cannot start another
            // inside itself. The flag must be set again afterwards, or the button would stop
            // drawing.
            m_bCanDraw = false;
            const bool wasBold = FontBold();
            setFontBold(true);
            DrawCaption(m_bMouseOver ? 1 : 0);
            if (FontBold())
                setFontBold(wasBold);
            m_bCanDraw = true;
        } else {
            DrawCaption(m_bMouseOver ? 1 : 0);
        }
        cv.rect(0, 0, W, H, S(c.shadow, -50), true);
        cv.rect(1, 1, W - 2, H - 2, S(c.face, -9), true);
        // Two-pixel highlight bars along the top and left, inside both outlines. With H = 22 the
        // left bar covers rows 4 to 19 and stops just above the inner outline's bottom row, 20.
        cv.rect(2, 2, W - 4, 2, c.highlight, false);
        cv.rect(2, 4, 2, H - 6, c.highlight, false);
        drawFocus();
    } else if (state == 2) {
        cv.rect(1, 1, W, H, S(c.face, -9), false);
        cv.rect(0, 0, W, H, S(c.shadow, -48), true);
        cv.line(2, H - 2, W - 2, H - 2, c.highlight);
        cv.line(W - 2, 2, W - 2, H - 1, c.highlight);
        DrawCaption(7);
        drawFocus();
    } else {
        // The disabled look keeps the gradient even under the pointer, and its caption comes last,
        // over the highlight bars.
        gradient(c.highlight, 58);
        cv.rect(0, 0, W, H, S(c.shadow, -50), true);
        cv.rect(1, 1, W - 2, H - 2, S(c.face, -9), true);
        cv.rect(2, 2, W - 4, 2, c.highlight, false);
        cv.rect(2, 4, 2, H - 6, c.highlight, false);
        DrawCaption(6);
    }
}

void Knobwell::drawWindowsXP(int state) {
    KnobCanvas cv(surface());
    const int W = m_lClientWidth;
    const int H = m_lClientHeight;
    const KnobPalette& c = palette_;
    // Spreads a darkening of 25 over the height. With H = 50 each row adds half a step: row 1
    // gives -0.5, which rounds to 0, row 3 gives -1.5, which rounds to -2, and row 50 gives -25.
    const float s = 25.0f / static_cast<float>(H);
    auto step = [s](int i) {
        return static_cast<int>(text::roundHalfEven(-s * static_cast<float>(i)));
    };
    // Colours the pixel diagonally inside each corner of the outline.
    auto corners = [&](std::uint32_t col) {
        cv.pixel(1, 1, col);
        cv.pixel(1, H - 2, col);
        cv.pixel(W - 2, 1, col);
        cv.pixel(W - 2, H - 2, col);
    };
    if (state == -1) {
        // Disabled is one flat fill without a gradient, and it returns before the edge highlights.
        cv.rect(0, 0, W, H, Sp(c.tone, -24), false);
        DrawCaption(5);
        cv.rect(0, 0, W, H, Sp(c.tone, -84), true);
        corners(Sp(c.tone, -72));
        return;
    }
    if (state == 0) {
        for (int i = 1; i <= H; ++i)
            cv.line(0, i, W, i, Sp(c.tone, step(i)));
        DrawCaption(m_bMouseOver ? 1 : 0);
        // The outline follows the gradient because the gradient's lines span the full width and
        // would overwrite its left and right sides.
        cv.rect(0, 0, W, H, 7552000u, true);
        corners(8080656u);
        auto edge = [&](std::uint32_t box, std::uint32_t bottom, std::uint32_t top,
                        std::uint32_t top2, std::uint32_t side) {
            // The box comes first and the lines then overwrite parts of it, so the order decides
            // which colour each edge pixel keeps.
            cv.rect(1, 2, W - 2, H - 4, box, true);
            cv.line(2, H - 2, W - 2, H - 2, bottom);
            cv.line(2, 1, W - 2, 1, top);
            cv.line(1, 2, W - 1, 2, top2);
            cv.line(2, 3, 2, H - 3, side);
            cv.line(W - 3, 3, W - 3, H - 3, side);
        };
        // Hover takes precedence over focus and default, so a focused button under the pointer
        // shows the hover ring.
        if (m_bMouseOver) {
            edge(3257087u, 38631u, 13562879u, 9231359u, 7064575u);
        } else if ((m_bHasFocus || ambient().displayAsDefault) && showFocusRect_) {
            edge(15183500u, 15696491u, 16771022u, 16242621u, 15782325u);
        } else {
            // The plain edge is darkened at the bottom and right and lightened at the top, by
            // smaller amounts on the inner lines than on the outer ones.
            cv.line(2, H - 2, W - 2, H - 2, Sp(c.tone, -48));
            cv.line(1, H - 3, W - 2, H - 3, Sp(c.tone, -32));
            cv.line(W - 2, 2, W - 2, H - 2, Sp(c.tone, -36));
            cv.line(W - 3, 3, W - 3, H - 3, Sp(c.tone, -24));
            cv.line(2, 1, W - 2, 1, Sp(c.tone, 16));
            cv.line(1, 2, W - 2, 2, Sp(c.tone, 10));
            cv.line(1, 2, 1, H - 2, Sp(c.tone, -5));
            cv.line(2, 3, 2, H - 3, Sp(c.tone, -10));
        }
        return;
    }
    // The pressed look starts from a darker tone and runs its gradient upwards. With H = 25 the
    // bottom row is shifted by -1 and the top row by -25, so the darkest row is at the top, the
    // reverse of the normal state.
    const std::uint32_t t = Sp(c.tone, -32);
    for (int i = 1; i <= H; ++i)
        cv.line(0, H - i, W, H - i, Sp(t, step(i)));
    DrawCaption(2);
    cv.rect(0, 0, W, H, 7552000u, true);
    corners(8080656u);
    // The light and dark sides are exchanged too: lighter lines at the bottom and right, darker
    // ones at the top and left.
    cv.line(2, H - 2, W - 2, H - 2, Sp(t, 16));
    cv.line(1, H - 3, W - 2, H - 3, Sp(t, 10));
    cv.line(W - 2, 2, W - 2, H - 2, Sp(t, 5));
    cv.line(W - 3, 3, W - 3, H - 3, c.tone);
    cv.line(2, 1, W - 2, 1, Sp(t, -32));
    cv.line(1, 2, W - 2, 2, Sp(t, -24));
    cv.line(1, 2, 1, H - 2, Sp(t, -32));
    cv.line(2, 2, 2, H - 2, Sp(t, -22));
}

void Knobwell::drawMac(int state) {
    KnobCanvas cv(surface());
    const int W = m_lClientWidth;
    const int H = m_lClientHeight;
    // Not const like the reference in the other looks, because the pressed branch changes tone in
    // the shared palette_.
    KnobPalette& c = palette_;
    auto corners = [&](std::uint32_t col) {
        cv.pixel(1, 1, col);
        cv.pixel(1, H - 2, col);
        cv.pixel(W - 2, 1, col);
        cv.pixel(W - 2, H - 2, col);
    };
    // Normal and disabled share everything but the caption argument; hover affects only the normal
    // caption.
    if (state != 2) {
        cv.rect(1, 1, W - 2, H - 2, c.light, false);
        DrawCaption(state == 0 ? (m_bMouseOver ? 1 : 0) : 3);
        cv.rect(0, 0, W, H, c.darkShadow, true);
        corners(c.darkShadow);
        cv.line(1, 2, 2, 0, c.face);
        cv.line(3, 2, W - 3, 2, c.highlight);
        cv.line(2, 2, 2, H - 3, c.highlight);
        cv.pixel(3, 3, c.highlight);
        cv.line(W - 3, 1, W - 3, H - 3, c.face);
        cv.line(1, H - 3, W - 3, H - 3, c.face);
        cv.pixel(W - 4, H - 4, c.face);
        cv.line(W - 2, 2, W - 2, H - 2, c.shadow);
        cv.line(2, H - 2, W - 2, H - 2, c.shadow);
        cv.pixel(W - 3, H - 3, c.shadow);
        return;
    }
    const std::uint32_t d = S(c.shadow, -16);
    cv.rect(1, 1, W - 2, H - 2, d, false);
    // During the caption call tone equals the pressed fill. Afterwards it is set to a lightened
    // face colour, which stays in palette_ until SetColors next runs.
    c.tone = d;
    DrawCaption(2);
    c.tone = S(c.face, 48);
    cv.rect(0, 0, W, H, c.darkShadow, true);
    // Nested outlines darken by 64 and then by 32, stepping from the dark border towards the fill.
    // They follow the caption, so they stay on top of it.
    cv.rect(1, 1, W - 2, H - 2, S(c.shadow, -64), true);
    cv.rect(2, 2, W - 4, H - 4, S(c.shadow, -32), true);
    cv.pixel(2, 2, S(c.shadow, -64));
    cv.pixel(3, 3, S(c.shadow, -32));
    corners(c.darkShadow);
    cv.line(W - 3, 1, W - 3, H - 3, c.shadow);
    cv.line(1, H - 3, W - 2, H - 3, c.shadow);
    cv.pixel(W - 4, H - 4, c.shadow);
    cv.line(W - 2, 3, W - 2, H - 2, d);
    cv.line(3, H - 2, W - 2, H - 2, d);
    cv.line(W - 2, H - 3, W - 4, H - 1, S(c.shadow, -32));
    cv.pixel(2, H - 2, S(c.shadow, -32));
    cv.pixel(W - 2, 2, S(c.shadow, -32));
}

void Knobwell::drawJavaCaptionBox() {
    // The same conditions as drawFocus, but around the text instead of the content rectangle. Text
    // of 40 x 13 at (20, 5) gets a box of 44 x 15 at (18, 4), a margin of two pixels at the sides
    // and one above and below.
    if (m_bHasFocus && showFocusRect_)
        KnobCanvas(surface()).rect(m_rcText.left - 2, m_rcText.top - 1, m_lTextWidth + 4,
                                   m_lTextHeight + 2, 13408665u, true);
}

} // namespace cadrelle::controls
