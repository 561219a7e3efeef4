#pragma once
// The controls of the web client's login and progress forms that the
// agenda program does not place: the framed panel of the Bevelon library
// ("Bevelon.Frame3D", created by ProgID like the push buttons), and the
// alpha-blended picture control in two roles, the eye icon that shows or
// hides the password and the animation shown while a request runs.

#include "platform/forms/Designer.h"

#include <QWidget>

class QTimer;

namespace cadrelle::activex {
class UserControl;
}

namespace cadrelle::webclient {

// A Frame3D placed in parent, started with the keys of bag. Throws
// std::runtime_error with the reason when the control cannot be created
// (the form then does not open and says why).
activex::UserControl* addFrame3D(QWidget* parent, const QString& name, const forms::TwipsRect& at,
                                 const activex::PropertyBag& bag = activex::PropertyBag());
// The Caption of a Frame3D (the banner of the current exchange).
void setFrameCaption(QWidget* frame, const QString& caption);
QString frameCaption(const QWidget* frame);

class AlphaImage;

// The controls that the login and progress forms share, at their designed
// places: the panel that covers the 7560 x 7050 twip form (Frame3D1, back
// colour &HE0E0E0), the banner of the current exchange (Frame3D2, 7395 x
// 1545 twips, Arial 15.75 bold, "Connexion en cours" until a step is
// shown) and the turning animation (AlphaImgCtl1, 7200 x 5790 twips at 180,
// 180).
activex::UserControl* addBackPanel(QWidget* form);
activex::UserControl* addBanner(QWidget* panel, double left, double top);
AlphaImage* addAnimation(QWidget* panel);

// The alpha-blended picture control: its picture drawn with transparency
// over what lies beneath. An Eye shows an eye (crossed out while the
// password is hidden) and reports a click; an Animation turns a ring of
// dots over a veil while it is visible and its animation is on.
class AlphaImage : public QWidget {
    Q_OBJECT
  public:
    enum class Picture { Eye, Animation };
    AlphaImage(Picture picture, QWidget* parent = nullptr);

    // The animation set-up the forms call at load: 1 turns the picture
    // while the control is visible, 0 keeps it still.
    void setAnimationMode(int mode);
    int animationMode() const { return mode_; }
    // The eye crossed out (password hidden) or open.
    void setCrossed(bool crossed);
    bool crossed() const { return crossed_; }
    // The step of the turning picture (0..11); changes only while it turns.
    int frame() const { return frame_; }

  signals:
    void click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void updateTimer();
    Picture picture_;
    QTimer* timer_;
    int mode_ = 0;
    int frame_ = 0;
    bool crossed_ = true;
    bool pressed_ = false;
};

} // namespace cadrelle::webclient
