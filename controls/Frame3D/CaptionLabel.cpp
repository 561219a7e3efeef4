/*
 * Stores each label property and pushes it into the underlying QLabel by one of two routes.
 * Colours, alignment and opacity go through applyLook(), which rebuilds alignment and palette from
 * the stored values. Caption, mnemonic flag and font go through fitToText(), which resolves the
 * "&" marks and resizes. The constructor runs both, so a new label already matches its default
 * fields.
 */
#include "controls/Frame3D/CaptionLabel.h"

#include "platform/activex/ActiveXError.h"
#include "platform/activex/OleColor.h"
#include "platform/text/VbColor.h"

namespace cadrelle::frame3d {

namespace {

QColor colourOf(std::uint32_t oleColour) {
    return text::toQColor(activex::translateOleColorOrBlack(oleColour));
}

} // namespace

CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
    setMouseTracking(true);
    applyLook();
    fitToText();
}

QString CaptionLabel::shownText(const QString& caption, bool useMnemonic) {
    if (!useMnemonic)
        return caption;
    QString shown;
    shown.reserve(caption.size());
    // A mark is skipped and the character after it is copied unconditionally, so "R&&D" gives
    // "R&D" and "&File" gives "File". A lone "&" at the very end is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        shown += caption[i];
    }
    return shown;
}

void CaptionLabel::setCaption(const QString& text) {
    caption_ = text;
    fitToText();
}

void CaptionLabel::setForeColor(std::uint32_t oleColour) {
    foreColor_ = oleColour;
    applyLook();
}

void CaptionLabel::setBackColor(std::uint32_t oleColour) {
    backColor_ = oleColour;
    applyLook();
}

void CaptionLabel::setOpaque(bool opaque) {
    opaque_ = opaque;
    applyLook();
}

void CaptionLabel::setCaptionAlignment(int alignment) {
    // Checked before storing, because alignment_ indexes the three-entry table in applyLook().
    if (alignment < 0 || alignment > 2)
        throw activex::ActiveXError(activex::ActiveXError::kInvalidPropertyValue,
                                    QStringLiteral("Invalid property value"));
    alignment_ = alignment;
    applyLook();
}

void CaptionLabel::setUseMnemonic(bool use) {
    useMnemonic_ = use;
    fitToText();
}

void CaptionLabel::setLabelFont(const QFont& font) {
    setFont(font);
    fitToText();
}

void CaptionLabel::applyLook() {
    static constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignRight,
                                                    Qt::AlignHCenter};
    setAlignment(kAlignments[alignment_] | Qt::AlignTop);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colourOf(foreColor_));
    pal.setColor(QPalette::Window, colourOf(backColor_));
    setPalette(pal);
    setAutoFillBackground(opaque_);
}

void CaptionLabel::fitToText() {
    // The text must be set first, since sizeHint() measures what the label currently shows.
    setText(shownText(caption_, useMnemonic_));
    // Sizes itself to its text, as an AutoSize label does.
    resize(sizeHint());
}

} // namespace cadrelle::frame3d
