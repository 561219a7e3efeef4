#pragma once
// The message-box vocabulary the program was written against: button sets,
// icons, default-button flags and answers keep their historical numbers, so
// a style is the sum of one button set, one icon and one default-button flag
// (vbYesNo + vbQuestion + vbDefaultButton2).

namespace cadrelle::ui {

enum MsgBoxStyle : int {
    // Button sets (low 4 bits).
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    // Icons (bits 4 to 6).
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    // Which button has the focus (bits 8 and 9).
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    // Modality: every box is application modal here.
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The button-set part of a style (vbOKOnly ... vbRetryCancel); an unknown set
// reads as vbOKOnly.
int buttonSet(int style);

// The icon part of a style: 0 (none), vbCritical, vbQuestion, vbExclamation
// or vbInformation.
int iconOf(int style);

// The answers of the buttons of a style's button set, left to right
// (vbYesNo gives {vbYes, vbNo}).
int buttonCount(int style);
int buttonAnswer(int style, int index);

// The answer of the button that has the focus: the default-button flag picks
// the first, second or third button, falling back to the first one when the
// set has fewer buttons.
int defaultAnswer(int style);

// The answer that closing the box with Escape gives: vbCancel when the set
// has a Cancel button, vbOK for vbOKOnly, otherwise none (0: Escape does
// nothing, as with vbYesNo and vbAbortRetryIgnore).
int escapeAnswer(int style);

} // namespace cadrelle::ui
