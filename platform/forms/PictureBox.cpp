/*
 * Turns a framed widget into a clickable swatch by pairing a left press with a left release inside
 * its bounds.
 */
#include "platform/forms/PictureBox.h"

#include <QMouseEvent>

namespace cadrelle::forms {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackColor(this, 0xFFFFFF);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // Pressing another button clears the flag, so left down, right down, left up raises no Click.
    pressed_ = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QFrame::mouseReleaseEvent(event);
    // Emitted last, when the flag is already cleared and the base class has handled the release.
    if (click)
        emit Click();
}

PictureBox* addPictureBox(QWidget* parent, const QString& name, const TwipsRect& at) {
    auto* box = new PictureBox(parent);
    place(box, name, at);
    return box;
}

} // namespace cadrelle::forms
