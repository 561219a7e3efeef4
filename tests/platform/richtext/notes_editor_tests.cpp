// The notes editor and its format bar: formatting chosen in the editor
// survives the RTF that the notes store, and the bar shows and sets it.

#include "platform/richtext/FormatBar.h"
#include "platform/richtext/NotesEditor.h"

#include <QComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

using cadrelle::richtext::FormatBar;
using cadrelle::richtext::NotesEditor;

namespace {

// Format of the character at position pos of the editor's document.
QTextCharFormat formatAt(const NotesEditor& e, int pos) {
    QTextCursor c(e.document());
    // charFormat() reports the character just before the cursor, so the cursor goes one past pos:
    // for pos 0 it stands at 1 and reads the first character.
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Selects the characters from `from` up to but not including `to`. textCursor() hands out a copy,
// so the selection reaches the editor only through setTextCursor().
void select(NotesEditor& e, int from, int to) {
    QTextCursor c = e.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
}

} // namespace

TEST(NotesEditor, ColourBackgroundAndStrikeSurviveRtf) {
    NotesEditor e;
    e.setText("Rouge surligné barré normal");
    // Offsets count characters, not UTF-8 bytes: "Rouge" is 0 to 4, "surligné" 6 to 13, "barré" 15
    // to 19, and "normal" starts at 21.
    select(e, 0, 5);
    e.setTextColour(QColor(255, 0, 0));
    select(e, 6, 14);
    e.setTextBackground(QColor(255, 255, 0));
    select(e, 15, 20);
    e.setStrikeOut(true);
    e.setTextColour(Qt::black);
    const QByteArray rtf = e.rtf();
    EXPECT_TRUE(rtf.contains("\\highlight")) << rtf.constData();

    NotesEditor back;
    ASSERT_TRUE(back.loadRtf(rtf));
    EXPECT_EQ(back.text(), "Rouge surligné barré normal");
    EXPECT_EQ(formatAt(back, 0).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(back, 4).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(back, 6).background().color(), QColor(255, 255, 0));
    // Text that was given only a background must come back with no foreground brush at all, not
    // with an explicit colour.
    EXPECT_EQ(formatAt(back, 6).foreground().style(), Qt::NoBrush);
    EXPECT_TRUE(formatAt(back, 15).fontStrikeOut());
    EXPECT_EQ(formatAt(back, 15).foreground().color(), QColor(Qt::black));
    EXPECT_EQ(formatAt(back, 22).background().style(), Qt::NoBrush);
    EXPECT_FALSE(formatAt(back, 22).fontStrikeOut());
    // Saved again, the same bytes.
    EXPECT_EQ(back.rtf(), rtf);
}

TEST(NotesEditor, TextLoadsAndRefusals) {
    NotesEditor e;
    e.setText("un\r\ndeux");
    EXPECT_EQ(e.text(), "un\r\ndeux");
    EXPECT_FALSE(e.loadRtf("pas du RTF"));
    EXPECT_EQ(e.text(), "un\r\ndeux");
    // Empty input counts as an empty note and is accepted, whereas the refused text above left the
    // editor as it was.
    EXPECT_TRUE(e.loadRtf(QByteArray()));
    EXPECT_EQ(e.text(), "");
    // The colour table starts with an empty entry 0, so index 1 is blue for both \cf1 and \cb1. Of
    // the two blanks after \cf0 the first ends the control word and the second is text.
    EXPECT_TRUE(e.loadRtf("{\\rtf1\\ansi{\\colortbl ;\\red0\\green0\\blue255;}\\cf1 Bleu\\cf0  "
                          "\\cb1 fond\\cb0}"));
    EXPECT_EQ(e.text(), "Bleu fond");
    EXPECT_EQ(formatAt(e, 0).foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(formatAt(e, 6).background().color(), QColor(0, 0, 255));
    // Colour commands with nothing selected apply to the text typed next.
    e.clear();
    e.setTextColour(QColor(0, 0, 223));
    e.insertPlainText("x");
    EXPECT_EQ(formatAt(e, 0).foreground().color(), QColor(0, 0, 223));
}

TEST(FormatBar, ShowsAndSetsTheFormatOfTheEditor) {
    NotesEditor e;
    FormatBar bar;
    bar.setEditor(&e);
    e.setText("abc def");
    select(e, 0, 3);
    bar.findChild<QToolButton*>("bold")->click();
    bar.findChild<QComboBox*>("fontSize")->setCurrentText("18");
    EXPECT_EQ(formatAt(e, 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(e, 1).fontPointSize(), 18);
    // Position 5 is the "e" of "def", outside the selection of 0 to 3.
    EXPECT_NE(formatAt(e, 5).fontWeight(), QFont::Bold);
    bar.findChild<QToolButton*>("alignCenter")->click();
    EXPECT_TRUE(e.document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
    // Moving into plain text shows it plain.
    QTextCursor c = e.textCursor();
    // Between "e" and "f": the character before the cursor is plain. Position 2 further down
    // stands between "b" and "c", inside the bold text.
    c.setPosition(6);
    e.setTextCursor(c);
    EXPECT_FALSE(bar.findChild<QToolButton*>("bold")->isChecked());
    c.setPosition(2);
    e.setTextCursor(c);
    EXPECT_TRUE(bar.findChild<QToolButton*>("bold")->isChecked());
    EXPECT_EQ(bar.findChild<QComboBox*>("fontSize")->currentText(), "18");
    // Detached, the bar changes nothing.
    bar.setEditor(nullptr);
    // The selection is valid and covers "def", so an italic button still tied to the editor would
    // show at position 5.
    select(e, 4, 7);
    bar.findChild<QToolButton*>("italic")->click();
    EXPECT_FALSE(formatAt(e, 5).fontItalic());
}
