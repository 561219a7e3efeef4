#pragma once
// A picture box used as a colour swatch: a framed box that shows its back
// colour (Designer.h setBackColor/backColor) and raises Click() when the
// left mouse button is released over it, as the forms' colour boxes do.

#include "platform/forms/Designer.h"

#include <QFrame>

namespace cadrelle::forms {

class PictureBox : public QFrame {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

// A named, placed picture box (sunken border, white until set).
PictureBox* addPictureBox(QWidget* parent, const QString& name, const TwipsRect& at);

} // namespace cadrelle::forms
