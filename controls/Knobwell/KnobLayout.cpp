/*
 * Works out from plain numbers which pixels belong to the button's window, where its content lies,
 * and where caption and picture sit. layoutCaption comes before placePicture, because the picture
 * is positioned against the caption rectangle. Nothing is kept between calls, and text measuring
 * is passed in as a function, so no widget or font is needed here.
 */
#include "controls/Knobwell/KnobLayout.h"

namespace cadrelle::controls {

QRegion makeRegion(int buttonType, int w, int h) {
    if (w <= 0 || h <= 0)
        return QRegion();
    if (buttonType == button_type::kOvalFlat)
        return QRegion(0, 0, w, h, QRegion::Ellipse);
    QRegion region(0, 0, w, h);
    // Subtracting a pixel that lies outside the region changes nothing, so very small buttons need
    // no special case.
    auto cut = [&region](int x, int y) { region -= QRegion(x, y, 1, 1); };
    switch (buttonType) {
    case button_type::kWindows16:
    case button_type::kKde2:
        cut(0, 0);
        cut(w - 1, 0);
        cut(0, h - 1);
        cut(w - 1, h - 1);
        break;
    case button_type::kJavaMetal:
        cut(w - 1, 0);
        cut(0, h - 1);
        break;
    case button_type::kWindowsXP:
    case button_type::kMac:
        cut(0, 0);
        cut(1, 0);
        cut(0, 1);
        cut(w - 2, 0);
        cut(w - 1, 0);
        cut(w - 1, 1);
        cut(0, h - 1);
        cut(1, h - 1);
        cut(0, h - 2);
        cut(w - 2, h - 1);
        cut(w - 1, h - 1);
        cut(w - 1, h - 2);
        break;
    default:
        break;
    }
    return region;
}

KnobRect contentRect(int buttonType, int w, int h) {
    if (buttonType >= 7 && buttonType <= 13)
        return {3, 3, w - 3, h - 3};
    if (buttonType == button_type::kKde2)
        return {6, 6, w - 4, h - 4};
    return {4, 4, w - 4, h - 4};
}

QChar accessKeyOf(const QString& caption) {
    if (caption.size() <= 1)
        return QChar();
    qsizetype p = caption.indexOf(QLatin1Char('&'));
    if (p < 0 || p == caption.size() - 1)
        return QChar();
    if (caption.at(p + 1) != QLatin1Char('&'))
        return caption.at(p + 1).toLower();
    // The search resumes after the doubled pair: in "A&&B&C" the pair is at 1 and 2, the next mark
    // is at 4, and the key is "c".
    p = caption.indexOf(QLatin1Char('&'), p + 2);
    if (p < 0 || p == caption.size() - 1)
        return QChar();
    if (caption.at(p + 1) == QLatin1Char('&'))
        return QChar();
    return caption.at(p + 1).toLower();
}

TextLayout layoutCaption(const QString& caption, int pos, int w, int h, int picW, int picH,
                         const TextMeasure& measure) {
    KnobRect within;
    switch (pos) {
    case pic_position::kLeft:
        // The picture's room is taken off before measuring, so the text wraps in the space that is
        // left.
        within = {picW + 1, 1, w - 2, h - 2};
        break;
    case pic_position::kRight:
        within = {1, 1, w - picW - 2, h - 2};
        break;
    case pic_position::kTop:
        within = {1, picH + 1, w - 2, h - 2};
        break;
    case pic_position::kBottom:
        within = {1, 1, w - 2, h - picH - 2};
        break;
    default:
        within = {1, 1, w - 2, h - 2};
        break;
    }
    KnobRect r = measure(within, caption);
    TextLayout out;
    out.textWidth = r.right - r.left;
    out.textHeight = r.bottom - r.top;
    int dx = 0;
    int dy = 0;
    if (pos == pic_position::kRight) {
        // With w 100, picW 16 and measured text from 1 to 41, dx is (100 - 41 - 16 - 4) / 2 = 19.
        // The text then spans 20 to 60, and placePicture puts the picture at 64 to 80, leaving 20
        // on both sides.
        dx = (w - r.right - picW - 4) / 2;
        dy = (h - r.bottom) / 2;
    } else if (pos == pic_position::kBottom) {
        dx = (w - r.right) / 2;
        dy = (h - r.bottom - picH - 4) / 2;
    } else {
        // For a picture at the left or top, its room is already part of r.right or r.bottom, since
        // within started beyond it, so it is not subtracted again.
        dx = (w - r.right) / 2;
        dy = (h - r.bottom) / 2;
    }
    out.text = r.moved(dx, dy);
    out.textDown = out.text.moved(1, 1);
    return out;
}

QPoint placePicture(const KnobRect& t, bool hasCaption, int pos, int w, int h, int picW, int picH) {
    if (hasCaption && pos != pic_position::kBackground) {
        switch (pos) {
        case pic_position::kLeft:
            return {t.left - picW - 4, (h - picH) / 2};
        case pic_position::kRight:
            return {t.right + 4, (h - picH) / 2};
        case pic_position::kTop:
            return {(w - picW) / 2, t.top - picH - 2};
        case pic_position::kBottom:
            return {(w - picW) / 2, t.bottom + 2};
        default:
            break;
        }
    }
    // Without a caption, or as a background, the picture is centred on the whole button.
    return {(w - picW) / 2, (h - picH) / 2};
}

} // namespace cadrelle::controls
