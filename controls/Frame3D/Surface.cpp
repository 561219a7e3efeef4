/*
 * Carries out drawing operations on an image with QPainter and builds the rounded region used as a
 * window shape. Callers set the surface's colours and styles, call clear() for a fresh background,
 * then pass operations to draw(), which sends each one to the routine for its kind. Later
 * operations paint over earlier ones. Without a usable image, clearing and drawing do nothing.
 * Coordinates are rounded to whole pixels, and the routines differ in whether the far edge is
 * included.
 */
#include "controls/Frame3D/Surface.h"

#include "platform/activex/OleColor.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cadrelle::frame3d {

namespace {

// A colour that cannot be translated is drawn as black.
QColor colourOf(std::uint32_t oleColour) {
    return text::toQColor(activex::translateOleColorOrBlack(oleColour));
}

int whole(double value) {
    return static_cast<int>(text::roundHalfEven(value));
}

// Styles without a case of their own are drawn as solid lines.
Qt::PenStyle penStyle(int drawStyle) {
    switch (drawStyle) {
    case Surface::Dash:
        return Qt::DashLine;
    case Surface::Dot:
        return Qt::DotLine;
    case Surface::DashDot:
        return Qt::DashDotLine;
    case Surface::DashDotDot:
        return Qt::DashDotDotLine;
    case Surface::InvisibleLine:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// A style without a case, such as 1, gives no brush, so the inside of a shape keeps what was
// there.
Qt::BrushStyle brushStyle(int fillStyle) {
    switch (fillStyle) {
    case Surface::Solid:
        return Qt::SolidPattern;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4:
        return Qt::BDiagPattern;
    case 5:
        return Qt::FDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    default:
        return Qt::NoBrush;
    }
}

// Without smoothing, one-pixel edges keep their exact colour and do not blend into their
// neighbours.
void prepare(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

void Surface::clear() {
    if (!image_ || image_->isNull())
        return;
    image_->fill(colourOf(backColor));
    // The picture goes over the fill at its own size from the top left corner; any area it leaves
    // free shows backColor.
    if (!picture.isNull()) {
        QPainter painter(image_);
        painter.drawImage(0, 0, picture);
    }
}

void Surface::draw(const DrawOp& op) {
    if (!image_ || image_->isNull())
        return;
    QPainter painter(image_);
    prepare(painter);
    drawWith(painter, op);
}

// One painter serves the whole list, which saves opening the image anew for each operation.
void Surface::draw(const DrawOps& ops) {
    if (!image_ || image_->isNull() || ops.empty())
        return;
    QPainter painter(image_);
    prepare(painter);
    for (const DrawOp& op : ops)
        drawWith(painter, op);
}

// The last branch takes whatever is left, which is the box. A new kind of operation needs its own
// branch ahead of it.
void Surface::drawWith(QPainter& painter, const DrawOp& op) {
    std::visit(
        [&](const auto& primitive) {
            using T = std::decay_t<decltype(primitive)>;
            if constexpr (std::is_same_v<T, RoundRectOp>)
                roundRect(painter, primitive);
            else if constexpr (std::is_same_v<T, LineOp>)
                line(painter, primitive);
            else if constexpr (std::is_same_v<T, ArcOp>)
                arc(painter, primitive);
            else
                box(painter, primitive);
        },
        op);
}

void Surface::roundRect(QPainter& painter, const RoundRectOp& op) {
    // Stays set after the call, even when the rectangle turns out to be empty.
    foreColor = op.pen;
    // The right and bottom edges are left out, but Qt's outline reaches one pixel past the given
    // size. From 0 to 100 the width is 99, and the outline covers columns 0 to 99.
    const int width = op.right - op.left - 1;
    const int height = op.bottom - op.top - 1;
    if (width < 0 || height < 0)
        return;
    painter.setPen(QPen(colourOf(foreColor), 0, penStyle(drawStyle)));
    painter.setBrush(QBrush(colourOf(fillColor), brushStyle(fillStyle)));
    const QRect rect(op.left, op.top, width, height);
    if (op.ellipseWidth < 2 || op.ellipseHeight < 2) {
        painter.drawRect(rect);
        return;
    }
    // The operation gives full ellipse sizes and Qt wants radii: 14 becomes 7. The cap keeps the
    // corners from being wider than the shape.
    const double rx = std::min(op.ellipseWidth, width) / 2.0;
    const double ry = std::min(op.ellipseHeight, height) / 2.0;
    painter.drawRoundedRect(rect, rx, ry, Qt::AbsoluteSize);
}

void Surface::line(QPainter& painter, const LineOp& op) {
    QPoint from(whole(op.x1), whole(op.y1));
    QPoint to(whole(op.x2), whole(op.y2));
    // Tested before the end is pulled back, so a line from 0 to 1 still paints pixel 0, while one
    // from 0 to 0 paints nothing.
    if (from == to)
        return;
    // Leave the end pixel out; every line the frame draws is straight across
    // or down, where this is one pixel back towards the start.
    if (from.y() == to.y())
        to.rx() += to.x() > from.x() ? -1 : 1;
    else if (from.x() == to.x())
        to.ry() += to.y() > from.y() ? -1 : 1;
    const Qt::PenStyle style = penStyle(drawStyle);
    if (style == Qt::SolidLine && (from.x() == to.x() || from.y() == to.y())) {
        // A solid straight line is a one-pixel box: the fast path that the
        // gradient's line per row relies on.
        const QRect pixels(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                           QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
        painter.fillRect(pixels, colourOf(op.colour));
        return;
    }
    painter.setPen(QPen(colourOf(op.colour), 0, style));
    painter.drawLine(from, to);
}

void Surface::arc(QPainter& painter, const ArcOp& op) {
    constexpr double kFullTurn = 2 * std::numbers::pi;
    const double end = op.end.value_or(kFullTurn);
    // Angles are in radians, and a missing end means a full turn. From pi/2 to 0 the span is
    // -pi/2, which becomes 3*pi/2, or 4320 in Qt's sixteenths of a degree.
    double span = end - op.start;
    if (span < 0)
        span += kFullTurn;
    const double toSixteenths = 180.0 / std::numbers::pi * 16;
    painter.setPen(QPen(colourOf(op.colour), 0, penStyle(drawStyle)));
    painter.setBrush(Qt::NoBrush);
    const QRectF rect(op.cx - op.radius, op.cy - op.radius, 2 * op.radius, 2 * op.radius);
    painter.drawArc(rect, whole(op.start * toSixteenths), whole(span * toSixteenths));
}

// Both corners belong to the box, in whichever order they come: 0 to 9 fills ten columns. The line
// and fill styles play no part.
void Surface::box(QPainter& painter, const BoxOp& op) {
    const QPoint a(whole(op.x1), whole(op.y1));
    const QPoint b(whole(op.x2), whole(op.y2));
    const QRect rect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    painter.fillRect(rect, colourOf(op.colour));
}

QRegion roundRectRegion(const RegionSpec& spec) {
    const int w = spec.right - spec.left;
    const int h = spec.bottom - spec.top;
    if (w <= 0 || h <= 0)
        return {};
    const int ew = std::min(spec.ellipseWidth, w);
    const int eh = std::min(spec.ellipseHeight, h);
    if (ew < 2 || eh < 2)
        return QRegion(spec.left, spec.top, w, h);
    // Two crossing bars plus four corner ellipses make the shape. For 100 by 50 with ellipse 14,
    // the bars are 86 wide and 36 high, and the ellipses start at x 0 and 86 and y 0 and 36.
    // Halving rounds down, so an odd size makes the parts overlap instead of leaving a gap.
    QRegion region(spec.left + ew / 2, spec.top, w - 2 * (ew / 2), h);
    region += QRegion(spec.left, spec.top + eh / 2, w, h - 2 * (eh / 2));
    const int right = spec.right - ew;
    const int bottom = spec.bottom - eh;
    for (const QPoint corner : {QPoint(spec.left, spec.top), QPoint(right, spec.top),
                                QPoint(spec.left, bottom), QPoint(right, bottom)})
        region += QRegion(QRect(corner, QSize(ew, eh)), QRegion::Ellipse);
    return region;
}

} // namespace cadrelle::frame3d
