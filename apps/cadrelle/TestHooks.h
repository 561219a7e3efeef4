#pragma once
// Two switches that let tests (and the screenshot script) run the program
// unattended, as a process, without a person at the screen:
//
// - CADRELLE_BOX_LOG=<file>: every message box is appended to the file as
//   one JSON line {"title", "style", "text"} (text exactly as shown, CR LF
//   included) and answered at once with its default button; input boxes
//   answer their proposed text. Nothing blocks on a window.
// - CADRELLE_QUIT_AFTER_PAINT=1: once the calendar has been painted the
//   first time, the main window is closed as if the user closed it (its
//   shut-down runs) and the program ends.
// - CADRELLE_SCREENSHOT=<file.png>: as CADRELLE_QUIT_AFTER_PAINT, but the
//   window is first saved as an image into the file (for judging the look).
//
// Without these variables the program behaves normally.

#include <memory>

class QWidget;

namespace cadrelle::ui {
class RecordingUi;
}

namespace cadrelle::apps {

// Installs the box log when CADRELLE_BOX_LOG is set; the returned object
// must live as long as the program (null when the variable is not set).
std::unique_ptr<ui::RecordingUi> installBoxLog();

// When CADRELLE_QUIT_AFTER_PAINT or CADRELLE_SCREENSHOT is set: closes
// `window` after the first paint of `calendar` (saving its image first for
// CADRELLE_SCREENSHOT).
void quitAfterFirstPaint(QWidget* calendar, QWidget* window);

} // namespace cadrelle::apps
