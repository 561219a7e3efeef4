/*
 * Hands the document to the RTF writer and reader for saving and loading, and puts each format
 * command through one merge step. Line ends are "\n" inside the document and "\r\n" in the text
 * handed out, so text() and setText() convert in opposite directions.
 */
#include "platform/richtext/NotesEditor.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QMimeData>
#include <QTextCursor>

namespace cadrelle::richtext {

NotesEditor::NotesEditor(QWidget* parent) : QTextEdit(parent) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    document()->setDefaultFont(font);
    setAcceptRichText(false);
}

QByteArray NotesEditor::rtf() const {
    return writeRtf(*document(), PageTwips());
}

bool NotesEditor::loadRtf(const QByteArray& rtf) {
    if (rtf.trimmed().isEmpty()) {
        // Blank bytes would be refused by the reader for want of an RTF header, so they are
        // handled here as an empty note.
        clear();
        return true;
    }
    // A refused text leaves the document as it was.
    if (!readRtf(rtf, *document(), document()->defaultFont()).ok)
        return false;
    moveCursor(QTextCursor::Start);
    return true;
}

QString NotesEditor::text() const {
    return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void NotesEditor::setText(const QString& text) {
    // Read before selectAll, since moving the cursor can change the current format.
    const QTextCharFormat format = currentCharFormat();
    QString t = text;
    // The pair goes first; otherwise "a\r\nb" would become "a\n\nb", with an extra empty
    // paragraph.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    selectAll();
    QTextCursor c = textCursor();
    c.insertText(t, format);
    setTextCursor(c);
}

void NotesEditor::merge(const QTextCharFormat& format) {
    QTextCursor c = textCursor();
    // Merging changes just the properties set in the format, so a new colour leaves bold or size
    // alone.
    if (c.hasSelection())
        c.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void NotesEditor::setTextColour(const QColor& colour) {
    QTextCharFormat f;
    f.setForeground(colour);
    merge(f);
}

void NotesEditor::setTextBackground(const QColor& colour) {
    QTextCharFormat f;
    f.setBackground(colour);
    merge(f);
}

void NotesEditor::setStrikeOut(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    merge(f);
}

QColor NotesEditor::backgroundColor() const {
    return palette().color(QPalette::Base);
}

void NotesEditor::insertFromMimeData(const QMimeData* source) {
    // Pasted text takes the formatting in use; outside markup is not taken.
    if (source && source->hasText())
        insertPlainText(source->text());
}

} // namespace cadrelle::richtext
