// Frame3D: the full repaint and the drawing routines it hands over to. Each
// step runs under the error trap (logged, no box) and the routine goes on.
#include "controls/Frame3D/CaptionLabel.h"
#include "controls/Frame3D/ErrorLog.h"
#include "controls/Frame3D/Frame3D.h"
#include "controls/Frame3D/FrameGeometry.h"
#include "platform/activex/ActiveXError.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"
#include "platform/text/VbValues.h"

namespace cadrelle::frame3d {

namespace {

// Called from inside a trapped step when a checked calculation gives no value. The throw ends the
// step before its assignment, so the variable keeps its earlier value and painting goes on with
// that.
[[noreturn]] void throwOverflow() {
    throw activex::ActiveXError(activex::ActiveXError::kOverflow, QStringLiteral("Overflow"));
}

// An index without a system colour gives 0, which is black, so the gradient can still be drawn.
std::uint32_t systemColour(int index) {
    return activex::systemColor(index).value_or(0);
}

// Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int whole(double value) {
    return static_cast<int>(text::roundHalfEven(value));
}

void applyInside(const InsideRect& inside, int& left, int& top, int& width, int& height) {
    left = inside.left;
    top = inside.top;
    width = inside.width;
    height = inside.height;
}

} // namespace

void Frame3D::onResize() {
    UserControl_Resize();
}

// Rebuilds the picture from the bottom layer up: background, gradient, border, bevel with flood,
// caption. The band comes first because the border needs it, and DrawBevelInner and DrawFlood read
// its top from m_CaptionBandTop. Steps fail singly, so the locals start with usable values: a band
// over the full height and a diameter of 0.
void Frame3D::UserControl_Resize() {
    ErrorTrap trap(false, QStringLiteral("UserControl_Resize"));
    const int W = width();
    const int H = height();
    const int tpp = activex::twipsPerPixel();
    CaptionBand band{0, double(H), false};
    int D = 0;

    trap.step([&] { lblCaptionBlank_->hide(); });
    trap.step([&] {
        band = captionBand(m_BevelInner, m_CaptionLocation, lblCaption_->caption().isEmpty(),
                           m_CaptionAlignment, H, lblCaption_->height());
        if (band.showBlank)
            lblCaptionBlank_->show();
    });
    trap.step([&] { m_CaptionBandTop = band.top; });
    // A radius of 7 gives D = 14; if the doubled value does not fit, D stays 0.
    trap.step([&] {
        const auto diameter = checkedDouble(m_CornerRadius);
        if (!diameter)
            throwOverflow();
        D = *diameter;
    });
    // The colour must be set before clear(), which fills with it. DrawGradiant and borderPlan also
    // take it from the surface.
    trap.step([&] {
        surface_.backColor = m_BackColor;
        surface_.clear();
    });
    trap.step([&] { lblCaptionBlank_->setBackColor(m_BackColor); });
    trap.step([&] { setEnabled(m_Enabled); });
    if (m_FillGradient != 0)
        trap.step([&] { DrawGradiant(); });
    // This is the room left by the border alone; DrawBevelInner replaces it when there is an inner
    // bevel.
    trap.step([&] {
        applyInside(borderInside(m_BorderType, W, H, tpp, tpp), m_InsideLeft, m_InsideTop,
                    m_InsideWidth, m_InsideHeight);
    });
    trap.step([&] {
        const BorderPlan plan =
            borderPlan(m_BorderType, W, H, band.top, band.bottom, m_CornerRadius, D,
                       m_Border3DHighlight, m_Border3DShadow, surface_.backColor);
        // The border plan can overrule the band's choice to show the blank label.
        if (plan.hideBlank)
            lblCaptionBlank_->hide();
        surface_.draw(plan.ops);
        setWindowRegion(roundRectRegion(plan.region));
    });
    trap.step([&] { DrawBevelInner(); });
    trap.step([&] { DrawCaptionAlignment(); });
}

void Frame3D::DrawGradiant() {
    // Errors are passed over without a report.
    try {
        const RgbParts from = splitColor(surface_.fillColor, systemColour);
        const RgbParts to = splitColor(surface_.backColor, systemColour);
        surface_.draw(gradientLines(m_FillGradient, width(), height(), m_CornerRadius, from, to));
    } catch (...) {
    }
}

void Frame3D::DrawBevelInner() {
    ErrorTrap trap(false, QStringLiteral("DrawBevelInner"));
    if (m_BevelInner != 0) {
        const int W = width();
        const int H = height();
        const int tpp = activex::twipsPerPixel();
        const double inset = m_CaptionBandTop + m_BevelWidth;
        trap.step([&] { lblCaptionBlank_->hide(); });
        // Border types 7 to 13 are the rounded ones: type 8 passes the corner radius on to the
        // bevel, type 2 passes 0.
        const int r = m_BorderType >= 7 && m_BorderType <= 13 ? m_CornerRadius : 0;
        trap.step([&] {
            surface_.draw(
                bevelPlan(m_BevelInner, W, H, inset, r, m_Border3DHighlight, m_Border3DShadow));
        });
        trap.step([&] {
            applyInside(bevelInside(inset, W, H, tpp, tpp), m_InsideLeft, m_InsideTop,
                        m_InsideWidth, m_InsideHeight);
        });
    }
    // This stands outside the bevel test, so a frame without a bevel gets its flood too. At 0
    // percent the label text is left alone as well.
    if (m_FloodPercent > 0)
        trap.step([&] { DrawFlood(); });
}

void Frame3D::DrawFlood() {
    ErrorTrap trap(false, QStringLiteral("DrawFlood"));
    if (m_FloodShowPct) {
        // The text goes in before the caption is placed, because placing tests for an empty
        // caption and reads the label's size.
        trap.step([&] { setBothLabelsText(QString::number(m_FloodPercent) + QLatin1Char('%')); });
        trap.step([&] { DrawCaptionAlignment(); });
    }
    if (m_FloodPercent == 0)
        return;
    trap.step([&] {
        const double offset = floodOffset(m_CaptionBandTop, m_BevelInner, m_BevelWidth);
        surface_.draw(
            floodBox(m_FloodType, width(), height(), offset, m_FloodPercent, m_FloodColor));
        // Any refresh by DrawCaptionAlignment came before the box was drawn, so the surface needs
        // another one.
        refreshSurface();
    });
}

void Frame3D::DrawCaptionAlignment() {
    ErrorTrap trap(false, QStringLiteral("DrawCaptionAlignment"));
    if (lblCaption_->caption().isEmpty()) {
        refreshSurface();
        return;
    }
    int margin = 0;
    trap.step([&] {
        const auto m = captionMargin(m_BorderType, m_CaptionLocation, m_CornerRadius);
        if (!m)
            throwOverflow();
        margin = *m;
    });
    std::int64_t w = width();
    std::int64_t h = height();
    // With a bevel, the caption is placed in the area inside it. At width 200 and bevel width 3, w
    // becomes 194, and the later shift by 3 puts that area at 3 to 197. Width and height are
    // separate steps, so one can overflow without losing the other.
    if (m_BevelInner != 0) {
        trap.step([&] {
            const auto inset = checkedDouble(m_BevelWidth);
            if (!inset || !checkedAdd(w, -std::int64_t(*inset)))
                throwOverflow();
            w -= *inset;
        });
        trap.step([&] {
            const auto inset = checkedDouble(m_BevelWidth);
            if (!inset || !checkedAdd(h, -std::int64_t(*inset)))
                throwOverflow();
            h -= *inset;
        });
    }
    trap.step([&] {
        const auto place = captionPlace(m_CaptionAlignment, double(w), double(h),
                                        lblCaption_->width(), lblCaption_->height(), margin);
        if (place) {
            m_CaptionLeft = place->left;
            m_CaptionTop = place->top;
        }
    });
    if (m_BevelInner != 0) {
        trap.step([&] {
            m_CaptionLeft += m_BevelWidth;
            m_CaptionTop += m_BevelWidth;
        });
    }
    trap.step([&] { DrawCaptionStyle(); });
    trap.step([&] { refreshSurface(); });
}

void Frame3D::DrawCaptionStyle() {
    ErrorTrap trap(false, QStringLiteral("DrawCaptionStyle"));
    trap.step([&] { lblCaption_->move(whole(m_CaptionLeft), whole(m_CaptionTop)); });
    // Read back after the move, so the shadow and the blank follow the label's real pixel position
    // rather than the unrounded one.
    const QPoint at = lblCaption_->pos();
    trap.step([&] {
        const ShadowPlace shadow = shadowPlace(m_Caption3D);
        if (shadow.hidden) {
            lblCaptionShadow_->hide();
        } else if (shadow.dx) {
            // dy is read on the strength of dx alone, so shadowPlace has to give both or neither.
            lblCaptionShadow_->move(at.x() + *shadow.dx, at.y() + *shadow.dy);
            lblCaptionShadow_->show();
        }
    });
    trap.step([&] {
        // One pixel of margin on each side: a 50 by 13 label at (10, 6) gets a 52 by 15 blank at
        // (9, 5).
        lblCaptionBlank_->setGeometry(at.x() - 1, at.y() - 1, lblCaption_->width() + 2,
                                      lblCaption_->height() + 2);
    });
}

} // namespace cadrelle::frame3d
