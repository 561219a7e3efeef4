#pragma once
// Plain functions of the push button's geometry: the window region of each
// look, the content (focus) rectangle, the access key of a caption, and
// the layout of caption and picture.

#include "controls/Knobwell/KnobwellTypes.h"

#include <QChar>
#include <QRegion>
#include <QString>

#include <functional>

namespace cadrelle::controls {

// MakeRegion: the rectangle (0, 0)-(W, H) less the corner pixels of the look
// (1 and 14: the four corners; 5: top-right and bottom-left; 3 and 4: three
// pixels at each corner), or the inscribed ellipse for 13.
QRegion makeRegion(int buttonType, int width, int height);

// m_rcContent: the client rectangle inset by 3 (looks 7 to 13), by 5 and
// moved (+1, +1) (look 14), by 4 (every other value).
KnobRect contentRect(int buttonType, int width, int height);

// SetAccessKeys: the lower-case access letter of a caption, or a null QChar.
// "&&" is a literal ampersand; only the first marked letter counts.
QChar accessKeyOf(const QString& caption);

struct TextLayout {
    KnobRect text;     // m_rcText
    KnobRect textDown; // m_rcTextDown
    int textWidth = 0;
    int textHeight = 0;
};

// Measures a caption inside a rectangle (left and top kept): returns the
// rectangle whose right and bottom are those of the wrapped text.
using TextMeasure = std::function<KnobRect(const KnobRect& within, const QString& caption)>;

// CalcTextRect (without the picture placement).
TextLayout layoutCaption(const QString& caption, int picturePosition, int width, int height,
                         int picWidth, int picHeight, const TextMeasure& measure);

// CalcPicturePos: the picture's top-left corner; hasCaption is "Caption
// with blanks trimmed is not empty".
QPoint placePicture(const KnobRect& textRect, bool hasCaption, int picturePosition, int width,
                    int height, int picWidth, int picHeight);

} // namespace cadrelle::controls
