#pragma once
// The reminder-duration vocabulary as the program's windows use it (the
// list, its combo-box filler, a free-text reader and a writer of
// durations), the check-box value conversions, and the list procedures of
// the resources manager.

#include "platform/text/Durations.h"

#include <QString>

#include <cstdint>
#include <optional>

class QComboBox;
class QWidget;

namespace cadrelle::foundation {

// The vocabulary itself (platform/text/Durations.h), here under the names
// the program's windows use. It lives in the text layer so that the
// calendar kit's own dialogs offer the same list.
using text::DurationTextToMinutes;
using text::FormatDuration;
using text::MinutesToDurationText;
using text::ParseDuration;

// Appends the rows of text::DurationChoices(skipOneMinute, skipUpToTwoDays)
// to the combo box, without clearing it. A null combo box is ignored.
void FillDurationCombo(QComboBox* combo, bool skipOneMinute, bool skipUpToTwoDays);

// 1 for a ticked box, 0 for a clear one.
int BoolToCheckValue(bool flag);

// Any non-zero value reads as set, so a greyed box (2) is set.
bool CheckValueToBool(std::int32_t value);

// --- List procedures of the resources manager ------------------------------
//
// mListBoxAdjustHScroll gives a list box (QListWidget) or a combo box a
// horizontal extent wide enough for its longest line: the line with the
// most characters (the first of several such lines) is measured with
// mlStringLenInControl and the extent becomes that width + 4 pixels (no
// extent is set for a width of 0, an empty control). A list then scrolls
// sideways over that width (every line is as wide as the extent); a combo
// box's drop-down list is at least that wide. Any other control gets the
// message "mListBoxAdjustHScroll: Invalid argument value for ctlControl.".
//
// mlStringLenInControl measures a text, taken through the Windows-1252 code
// page as the system's ANSI calls take it ("?" for a character without a
// byte), in pixels. Decision: the system's stock variable-width font has no
// counterpart here; the control's own font measures it. A missing control
// reports the failure through mShowWinApiError and gives 0.
//
// mShowWinApiError shows, with an OK button only, "WinAPI (" + procedure +
// "): " and the system's text for the error number (errno when none is
// given), or the number followed by " - No description exists for this
// error number." when the system has no text for it.
void mListBoxAdjustHScroll(QWidget* ctlControl);
std::int32_t mlStringLenInControl(QWidget* ctlControl, const QString& text);
void mShowWinApiError(const QString& procedureName, std::optional<int> errorNumber = {});
// The horizontal extent last given to the control, in pixels (0: none).
int horizontalExtent(const QWidget* control);

} // namespace cadrelle::foundation
