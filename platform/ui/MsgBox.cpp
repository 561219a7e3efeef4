/*
 * Decodes a numeric style by masking out its button, icon and default-button bits. The answers,
 * their count, the default and the Escape answer are worked out from one table indexed through
 * buttonSet(), which maps unknown sets to vbOKOnly and so keeps the index in range.
 */
#include "MsgBox.h"

#include <array>
#include <vector>

namespace cadrelle::ui {

namespace {

const std::vector<int>& answersOf(int style) {
    // Rows follow the numeric order of the button-set constants, since the set is the index.
    static const std::array<std::vector<int>, 6> sets = {{
        {vbOK},
        {vbOK, vbCancel},
        {vbAbort, vbRetry, vbIgnore},
        {vbYes, vbNo, vbCancel},
        {vbYes, vbNo},
        {vbRetry, vbCancel},
    }};
    return sets[static_cast<std::size_t>(buttonSet(style))];
}

} // namespace

int buttonSet(int style) {
    const int set = style & 0x0F;
    return set <= vbRetryCancel ? set : vbOKOnly;
}

int iconOf(int style) {
    const int icon = style & 0x70;
    switch (icon) {
    case vbCritical:
    case vbQuestion:
    case vbExclamation:
    case vbInformation:
        return icon;
    default:
        return 0;
    }
}

int buttonCount(int style) {
    return static_cast<int>(answersOf(style).size());
}

int buttonAnswer(int style, int index) {
    const auto& answers = answersOf(style);
    if (index < 0 || index >= static_cast<int>(answers.size()))
        return 0;
    return answers[static_cast<std::size_t>(index)];
}

int defaultAnswer(int style) {
    // vbYesNo + vbDefaultButton2 is 260: masked 256, shifted 1, so vbNo. With vbDefaultButton3 the
    // index is 2, past the two buttons, so vbYes.
    const int index = (style & 0x300) >> 8;
    const auto& answers = answersOf(style);
    if (index < static_cast<int>(answers.size()))
        return answers[static_cast<std::size_t>(index)];
    return answers.front();
}

int escapeAnswer(int style) {
    const auto& answers = answersOf(style);
    for (int a : answers) {
        if (a == vbCancel)
            return vbCancel;
    }
    return buttonSet(style) == vbOKOnly ? vbOK : 0;
}

} // namespace cadrelle::ui
