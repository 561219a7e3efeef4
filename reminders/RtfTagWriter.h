#pragma once
// The HTML half of the RTF-to-HTML converter: decides what each RTF token
// does to the HTML. Formatting is applied lazily: a formatting word records
// a pending pair of tags (closing text, opening text); at the next text run
// the pending pairs go onto a tag stack and their opening texts are written
// just before the run. Ending a format marks stack entries to be closed;
// their closing texts are written before the next text run, and every entry
// that was closed only because it lay inside a marked one is opened again.
//
// Two things differ from a plain copy of the text: every character that an
// \'hh escape stands for becomes its right HTML entity (the escape is
// decoded to its Windows-1252 character, upper- or lower-case digits), as
// does every \uN character (its stand-in is dropped, the word after it
// kept: "\u321\'3fod\u378\'3f" gives "&#321;od&#378;"), and
// every text run is escaped for HTML ("<", ">", "&", '"' and every character
// beyond ASCII become entities). So text taken from a patient record can
// never turn into markup, and no Windows-1252 character is dropped. A
// colour word that leaves no colour, size or face to show opens no font (it
// would only leave a stray "</font>"). A font number that the font table
// does not hold gives no face (the text keeps the reader's default font).

#include <QList>
#include <QString>
#include <QStringList>

namespace cadrelle::reminders {

// What the reader of the RTF provides for one whole conversion.
struct RtfConversionInputs {
    QStringList colourTable; // "RRGGBB", entry 0 is the RTF colour 1
    QStringList fontTable;   // entry k is the RTF font k
    QString lineEnd;         // "\r\n" or empty
    int defaultSize = 0;     // a font size equal to it is not written
    bool facesOn = true;     // false: no font face is ever written
    bool hasListTable = false;
};

class RtfTagWriter {
  public:
    explicit RtfTagWriter(const RtfConversionInputs& inputs);

    // Back to the state of a fresh conversion (empty HTML, stacks and font
    // state).
    void reset();

    // Handles one token (control word, control symbol, "{", "}" or a text
    // run). May put text in front of `line`, the rest of the current RTF
    // line, which the reader then takes as part of that line. Unknown words
    // do nothing; nothing here ever fails.
    void handleToken(const QString& token, QString& line);

    // The HTML of the whole conversion: what was written, the pending
    // closing tags and the closing tags of every entry still on the stack.
    // Paragraph marks after the last text run and pending pairs are dropped.
    QString finishHtml() const;

    // "<font face="F" color="C" size=S>" with the parts that are not empty
    // (a size equal to the default size is left out); empty when all three
    // are empty. The face is escaped for an attribute value.
    static QString buildFontTag(const QString& colour, const QString& size, const QString& face,
                                int defaultSize);

    // What an \'hh escape puts back in front of the line: the Windows-1252
    // character of the two hexadecimal digits (either case), written so
    // that the reader takes it as text ("\\", "\{", "\}" for the RTF
    // specials). "00" gives U+00A0 (a no-break space). Undefined bytes,
    // control characters other than the tab, and anything that is not two
    // hexadecimal digits give an empty text.
    static QString decodeHexEscape(const QString& code);

    // What a \uN word puts back in front of the line, its stand-in (one
    // \'hh escape or one character of text) taken off the line first: the
    // character N (a negative N counts from 65536), written as decodeHexEscape
    // writes its characters. A high surrogate waits for the low one of the
    // next \u word (`pendingHigh`); a surrogate without its other half and
    // control characters other than the tab give an empty text.
    static QString decodeUnicodeWord(const QString& token, QString& line, QChar& pendingHigh);

  private:
    struct Pair {
        QString close;
        QString open;
    };
    enum class Status { Pending, PendingGroup, Open, OpenGroup, ToClose };
    struct Entry {
        QString close;
        QString open;
        Status status;
    };

    void handleControl(const QString& token, QString& line);
    void handleText(const QString& token);

    void addPending(const QString& close, const QString& open);
    void insertPending(const QString& close, const QString& open);
    bool isPending(const QString& close) const;
    void removePending(const QString& close);
    int replacePendingOpen(const QString& close, const QString& open);
    void cutPendingToListItem();
    bool isOnStack(const QString& close, bool activeOnly) const;
    bool outermostIs(const QString& close) const;
    void markForClose(const QString& close, bool keepGroups);
    void requeueInner(const QString& close);
    void reactivateFonts();
    QString outermostFontOpen() const;
    void closeKind(const QString& close, bool activeOnly);

    void resetFontState();
    void rebuildFontTag();
    void toggleOn(const QString& close, const QString& open);
    void setColour(int number);
    void setFontSize(double halfPoints);
    void setAlignment(const QString& word);
    void paragraphMark();
    void paragraphReset();

    QString closeMarked();
    void movePendingToStack();
    QString openAtParagraph();
    QString openInline();
    void compactStack();

    const RtfConversionInputs& in_;

    QString html_;
    QString closeTags_;
    QString breakTags_;
    QString openTags_;
    bool atLineStart_ = true;
    bool newParagraph_ = false;
    int skipNext_ = 0;
    QChar pendingHigh_;
    QList<Pair> pending_;
    QList<Entry> stack_; // index 0 is the innermost entry

    QString fontColour_;
    int fontSize_ = 0;
    QString fontSizeText_;
    QString fontFace_;
    QString fontTag_;
    QString alignTag_;
};

} // namespace cadrelle::reminders
