#pragma once
// The frame's drawing surface: a back buffer that keeps its last painting
// between repaints (the frame has no paint handler: the widget only copies
// this image to the screen), with the state the painter relies on.
//
// Rendering choices (the platform drawing functions are not on Linux):
// - no anti-aliasing, so straight edges land on whole pixels;
// - a line leaves out its end pixel, as GDI's line drawing does;
// - hatched fill styles draw their hatch in the fill colour over what is
//   there (a transparent hatch background);
// - system colours are resolved through the container's colour table.

#include "controls/Frame3D/DrawOps.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>

namespace cadrelle::frame3d {

class Surface {
  public:
    // Fill styles and line styles of the forms runtime.
    enum FillStyle { Solid = 0, Transparent = 1 }; // 2..7: hatches
    enum DrawStyle { SolidLine = 0, Dash, Dot, DashDot, DashDotDot, InvisibleLine, InsideSolid };

    // Draws on target (not owned; none: every call does nothing).
    explicit Surface(QImage* target = nullptr) : image_(target) {}
    void setTarget(QImage* target) { image_ = target; }

    // The surface's state. Colours are OLE colours.
    std::uint32_t backColor = 0x8000000F;
    std::uint32_t foreColor = 0x80000012; // the pen of roundRect
    std::uint32_t fillColor = 0;          // the brush of roundRect
    int fillStyle = Transparent;
    int drawStyle = SolidLine;
    // The background picture, shown under the painting: clear() puts it at
    // the top left. The painter never draws it otherwise.
    QImage picture;

    // Fills the whole image with the background colour and shows the picture.
    void clear();

    // Executes one primitive (DrawOps.h). A RoundRectOp first makes its pen
    // the surface's foreColor, as the painter does before each call.
    void draw(const DrawOp& op);
    void draw(const DrawOps& ops);

  private:
    // One painter serves a whole list of primitives.
    void drawWith(QPainter& painter, const DrawOp& op);
    void roundRect(QPainter& painter, const RoundRectOp& op);
    void line(QPainter& painter, const LineOp& op);
    void arc(QPainter& painter, const ArcOp& op);
    void box(QPainter& painter, const BoxOp& op);

    QImage* image_ = nullptr;
};

// The rounded-rectangle region of a RegionSpec (right and bottom exclusive):
// the rectangle with each corner cut to a quarter of an ellipse of the given
// width and height (capped at the rectangle's size); square below 2 pixels.
QRegion roundRectRegion(const RegionSpec& spec);

} // namespace cadrelle::frame3d
