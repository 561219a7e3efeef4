#pragma once
// What a receptionist would see wrong in a window as it is shown: a caption
// cut short, a box lying over another, a push button drawn enabled while it
// is disabled, a push button with neither caption nor picture.

#include <QStringList>

class QWidget;

namespace cadrelle::testing {

// Every fault of the visible controls of `window` (nested ones included),
// one line each, named by the control; empty when there is none. Boxes are
// compared with the other boxes of their own parent; labels may lie under
// others (a colour swatch behind a list).
QStringList layoutFaults(QWidget* window);

} // namespace cadrelle::testing
