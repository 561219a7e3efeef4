#pragma once
// What a user sees wrong in a window, whatever the window: a caption cut
// (a label, a check box, an option, a button, a frame's title, a tab or the
// choice shown in a list box narrower than its text, or a control cut by
// the edge of what holds it), a control over another (two boxes, or a
// caption under a box or under another caption), a button with neither
// caption nor picture, a button drawn enabled while it is disabled, a
// caption left shown before a hidden control (its buddy, or the control
// just after its text on its row), a grid column cut by the grid's edge
// or scroll bar or too narrow for its caption, and separators side by
// side in a tool bar each drawing its own line.
//
// The controls are taken where the window's design puts them: in the
// window, in frames, in picture boxes and in the pages of tab strips; what
// a control holds inside itself (a list box's edit line, a grid's scroll
// bars, a cell's text) is the control's own business. A control placed
// wholly outside what holds it is hidden by design, not cut. Every page of
// a tab strip is looked at, each shown in turn.

#include <QStringList>

class QWidget;

namespace cadrelle::testing {

// One line per fault, naming the control ("lblNom: caption cut (160 > 120)").
QStringList layoutFaults(QWidget* window);

} // namespace cadrelle::testing
