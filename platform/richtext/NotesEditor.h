#pragma once
// The editable text control of a patient's notes: a word-processor box
// whose document is kept as RTF (RtfWriter / RtfReader), so that the
// formatting chosen in it (font, size, bold, italic, underline, alignment,
// text colour, text background, strikethrough) survives a save and a load.
//
// The colour commands act on the selection, or on the text typed next when
// nothing is selected, as the format bar's do. The control's own background
// colour (backgroundColor) is the base colour of its palette.

#include "platform/richtext/PageTwips.h"

#include <QByteArray>
#include <QColor>
#include <QTextEdit>

namespace cadrelle::richtext {

class NotesEditor : public QTextEdit {
    Q_OBJECT
  public:
    // An empty document in Arial 10, plain text pasted as text.
    explicit NotesEditor(QWidget* parent = nullptr);

    // The whole document as RTF (one byte a character; Windows-1252 for
    // characters beyond ASCII, written as \'hh escapes).
    QByteArray rtf() const;
    // Replaces the document with the RTF; false (the document unchanged)
    // when the bytes are not RTF. Empty bytes give an empty document.
    bool loadRtf(const QByteArray& rtf);

    // The plain text, paragraphs separated by "\r\n" as the notes store it.
    QString text() const;
    // Replaces the whole document with plain text in the current format.
    void setText(const QString& text);

    // Formatting of the selection (or of the text typed next).
    void setTextColour(const QColor& colour);
    void setTextBackground(const QColor& colour);
    void setStrikeOut(bool on);
    // The control's own background colour.
    QColor backgroundColor() const;

  protected:
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void merge(const QTextCharFormat& format);
};

} // namespace cadrelle::richtext
