#pragma once
// The About box: the program's picture and, in the caption, "Cadrelle
// Version " and the program's version numbers (major.minor.revision of the
// build). Borderless, centred on the screen, opened modally with no owner
// from "&A propos d'Cadrelle". It counts in the modal-forms counter while
// loaded.
//
// It closes on a click anywhere on it, on any key that types a character
// (Enter, Escape and Backspace included) and on F12; other keys (arrows,
// F1 to F11, Shift, Control) leave it open. Its two timers are switched off
// when it loads, so it never closes by itself.
//
// The picture is drawn by the program: the name on a blue ground.

#include "platform/forms/Form.h"

class QLabel;
class QTimer;

namespace cadrelle::mainwindow {

// The program's version numbers, from the build.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};
ProgramVersion buildVersion();

class frmIntro : public forms::Form {
    Q_OBJECT
  public:
    frmIntro();

    // The version the caption shows (the build's unless changed).
    ProgramVersion version = buildVersion();

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onKeyPress(QChar& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* Picture1 = nullptr;
    QLabel* Label3 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

} // namespace cadrelle::mainwindow
