/*
 * Creates and places the framed panels of the forms, and draws the eye and the turning ring. The
 * frames come from the control registry and are handled through named properties, so the caption
 * helpers work on a plain QWidget. AlphaImage keeps its state in a few fields: mouse events lead
 * to click(), while a timer advances the frame and asks for a repaint. Mode changes, showing and
 * hiding all go through updateTimer(), which alone starts or stops that timer.
 */
#include "ClientControls.h"

#include "platform/activex/ControlRegistry.h"
#include "platform/activex/UserControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace cadrelle::webclient {

activex::UserControl* addFrame3D(QWidget* parent, const QString& name, const forms::TwipsRect& at,
                                 const activex::PropertyBag& bag) {
    QString error;
    activex::UserControl* frame = activex::ControlRegistry::instance().create(
        QStringLiteral("Bevelon.Frame3D"), parent, bag, &error);
    // Throwing here means that callers get a usable frame and need no null test.
    if (!frame)
        throw std::runtime_error(("le cadre " + name + " : " + error).toStdString());
    forms::place(frame, name, at);
    return frame;
}

// A null frame is ignored, so a caller may set the caption before its banner exists.
void setFrameCaption(QWidget* frame, const QString& caption) {
    if (frame)
        frame->setProperty("Caption", caption);
}

QString frameCaption(const QWidget* frame) {
    return frame ? frame->property("Caption").toString() : QString();
}

activex::UserControl* addBackPanel(QWidget* form) {
    activex::PropertyBag back;
    // The three colour bytes are equal, so the grey is the same in RGB or BGR order.
    back.writeLong(QStringLiteral("BackColor"), 0xE0E0E0);
    return addFrame3D(form, QStringLiteral("Frame3D1"), {0, 0, 7560, 7050}, back);
}

activex::UserControl* addBanner(QWidget* panel, double left, double top) {
    activex::PropertyBag banner;
    banner.writeString(QStringLiteral("Caption"), QStringLiteral("Connexion en cours"));
    banner.writeString(QStringLiteral("FontName"), QStringLiteral("Arial"));
    banner.writeSingle(QStringLiteral("FontSize"), 15.75f);
    banner.writeBool(QStringLiteral("FontBold"), true);
    banner.writeLong(QStringLiteral("BackColor"), 0xE0E0E0);
    return addFrame3D(panel, QStringLiteral("Frame3D2"), {left, top, 7395, 1545}, banner);
}

AlphaImage* addAnimation(QWidget* panel) {
    auto* animation = new AlphaImage(AlphaImage::Picture::Animation, panel);
    // Its picture, centred, ends above the banner's place (at 5400) rather
    // than under it.
    forms::place(animation, QStringLiteral("AlphaImgCtl1"), {180, 180, 7200, 5220});
    return animation;
}

// The timer is a child of the widget and is deleted with it. At 90 ms a step, the 12 steps make a
// full turn in about 1.1 seconds.
AlphaImage::AlphaImage(Picture picture, QWidget* parent)
    : QWidget(parent), picture_(picture), timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    timer_->setInterval(90);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 12;
        update();
    });
    if (picture_ == Picture::Eye)
        setCursor(Qt::PointingHandCursor);
}

// A value other than 1 stops the ring at its current frame; turning it on again resumes from
// there.
void AlphaImage::setAnimationMode(int mode) {
    mode_ = mode;
    updateTimer();
}

void AlphaImage::setCrossed(bool crossed) {
    crossed_ = crossed;
    update();
}

// Stops the timer while the control is hidden, so that an unseen ring costs no repaints. An Eye
// does not run it, whatever its mode.
void AlphaImage::updateTimer() {
    if (picture_ == Picture::Animation && mode_ == 1 && isVisible())
        timer_->start();
    else
        timer_->stop();
}

void AlphaImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void AlphaImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

// Remembers whether the last press was the left button; pressing another button before the release
// cancels the click.
void AlphaImage::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void AlphaImage::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the control before letting go cancels the click, as with a push button.
    const bool inside = rect().contains(event->position().toPoint());
    if (pressed_ && event->button() == Qt::LeftButton && inside)
        emit click();
    pressed_ = false;
}

void AlphaImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (picture_ == Picture::Eye) {
        const QPointF c = r.center();
        const qreal w = r.width() * 0.46, h = r.height() * 0.28;
        QPainterPath eye;
        // A quadratic curve rises half as far as its control point, so a control point 2h away
        // puts each lid h from the centre. The iris, of radius 0.9h, therefore fits between them.
        eye.moveTo(c.x() - w, c.y());
        eye.quadTo(c.x(), c.y() - 2 * h, c.x() + w, c.y());
        eye.quadTo(c.x(), c.y() + 2 * h, c.x() - w, c.y());
        p.setPen(QPen(QColor(40, 40, 40, 220), 1.4));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawPath(eye);
        p.setBrush(QColor(30, 90, 150, 230));
        p.drawEllipse(c, h * 0.9, h * 0.9);
        if (crossed_) {
            p.setPen(QPen(QColor(170, 30, 30, 230), 1.8));
            p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
        }
        return;
    }
    // The veil over the form, then the turning ring.
    p.fillRect(rect(), QColor(255, 255, 255, 150));
    const QPointF c = QRectF(rect()).center();
    const qreal radius = std::min(width(), height()) * 0.12;
    const qreal dot = radius * 0.22;
    for (int i = 0; i < 12; ++i) {
        // Steps since the head of the ring passed dot i; adding 12 keeps the remainder from going
        // negative. At frame 3, dot 3 has age 0 and alpha 255, dot 5 has age 10 and alpha 75, so
        // the tail fades behind the head.
        const int age = (frame_ - i + 12) % 12;
        const double angle = i * M_PI / 6;
        QColor colour(0, 128, 128);
        colour.setAlpha(255 - age * 18);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Sine for x and minus cosine for y put dot 0 at the top and run clockwise: dot 3 is at
        // the right.
        p.drawEllipse(QPointF(c.x() + radius * std::sin(angle), c.y() - radius * std::cos(angle)),
                      dot, dot);
    }
}

} // namespace cadrelle::webclient
