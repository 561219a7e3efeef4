#pragma once
// One of the frame's three caption labels: a plain-text label that sizes
// itself to its text and font, with the label properties of the forms
// runtime (OLE text colour, alignment 0 left / 1 right / 2 centre,
// UseMnemonic, an opaque or transparent background, strikethrough).
//
// With UseMnemonic an "&" marks the access letter and "&&" shows one "&";
// the marks are left out of the text shown (the letter is not underlined).
// Without it the text shows exactly as typed. Text is never read as markup.

#include <QLabel>

#include <cstdint>

namespace cadrelle::frame3d {

class CaptionLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CaptionLabel(QWidget* parent = nullptr);

    // The caption as set (with its "&" marks).
    QString caption() const { return caption_; }
    void setCaption(const QString& text);

    std::uint32_t foreColor() const { return foreColor_; }
    void setForeColor(std::uint32_t oleColour);

    // Opaque labels fill their rectangle with this colour.
    std::uint32_t backColor() const { return backColor_; }
    void setBackColor(std::uint32_t oleColour);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);

    // 0 left, 1 right, 2 centre; any other value throws ActiveXError 380
    // (invalid property value), as the runtime's label does.
    int captionAlignment() const { return alignment_; }
    void setCaptionAlignment(int alignment);

    bool useMnemonic() const { return useMnemonic_; }
    void setUseMnemonic(bool use);

    // Text, font and UseMnemonic changes resize the label to its text; the
    // other properties keep its size.
    void setLabelFont(const QFont& font);

    // The text as shown (marks resolved with UseMnemonic).
    static QString shownText(const QString& caption, bool useMnemonic);

  private:
    void applyLook();
    void fitToText();

    QString caption_;
    std::uint32_t foreColor_ = 0x80000012;
    std::uint32_t backColor_ = 0x8000000F;
    int alignment_ = 0;
    bool useMnemonic_ = true;
    bool opaque_ = false;
};

} // namespace cadrelle::frame3d
