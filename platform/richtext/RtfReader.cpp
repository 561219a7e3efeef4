/*
 * Parses RTF in one pass over the bytes and builds the document through a text cursor. Each brace
 * group has a state on a stack, copied from its parent when it opens and dropped when it closes,
 * so formatting and destination end with the group. Characters gather in a pending string and are
 * inserted when the format or paragraph changes or a group ends. The font and colour tables fill
 * as they are met, so they must precede the words that refer to them.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/text/Cp1252.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <cctype>

namespace cadrelle::richtext {

namespace {

// Where the characters of a group go: into the document, into a font name, into the colour table
// (where only ";" matters), or nowhere.
enum class Destination { Text, FontTable, ColourTable, Skip };

// Everything a closing brace must restore. Paragraph format is not here: it lives in blockFormat_
// and outlasts the group.
struct GroupState {
    Destination destination = Destination::Text;
    QTextCharFormat format;
    int unicodeSkip = 1;
    int fontNumber = -1; // font being defined in the font table
};

const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> words = {"stylesheet",   "info",
                                           "pict",         "object",
                                           "header",       "footer",
                                           "headerl",      "headerr",
                                           "headerf",      "footerl",
                                           "footerr",      "footerf",
                                           "listtable",    "listoverridetable",
                                           "pntext",       "fldinst",
                                           "themedata",    "colorschememapping",
                                           "latentstyles", "datastore",
                                           "xmlnstbl",     "rsidtbl",
                                           "generator",    "footnote",
                                           "filetbl",      "revtbl",
                                           "bkmkstart",    "bkmkend"};
    return words;
}

class Reader {
  public:
    Reader(const QByteArray& rtf, QTextDocument& document, const QFont& defaultFont)
        : in_(rtf), document_(document), defaultFont_(defaultFont) {}

    RtfReadResult run() {
        RtfReadResult result;
        qsizetype start = 0;
        // Blanks before the opening brace are allowed, and pos_ then starts at the brace itself,
        // so the RTF's own outer group is pushed on top of the base state.
        while (start < in_.size() && (in_[start] == ' ' || in_[start] == '\r' ||
                                      in_[start] == '\n' || in_[start] == '\t'))
            ++start;
        if (!in_.mid(start, 5).startsWith("{\\rtf")) {
            result.error = QStringLiteral("Le texte n'est pas au format RTF.");
            return result;
        }
        // From here on the old content is lost, so any new reason to refuse the text must be
        // tested above.
        pos_ = start;
        document_.clear();
        cursor_ = QTextCursor(&document_);
        GroupState base;
        base.format.setFontFamilies({defaultFont_.family()});
        // pointSizeF() is -1 for a font sized in pixels; 12 points then stand in.
        base.format.setFontPointSize(defaultFont_.pointSizeF() > 0 ? defaultFont_.pointSizeF()
                                                                   : 12.0);
        base.format.setFontWeight(QFont::Normal);
        // Kept apart from the stack because \plain must return to it from any depth.
        plainFormat_ = base.format;
        // This base state is never popped (see endGroup), so top() has an element to refer to
        // throughout the parse.
        stack_.append(base);
        cursor_.setBlockFormat(blockFormat_);
        cursor_.setBlockCharFormat(base.format);
        parse();
        // Text still pending when closing braces are missing at the end would be lost without
        // this.
        flush();
        result.ok = true;
        result.hasPage = hasPage_;
        result.page = page_;
        return result;
    }

  private:
    GroupState& top() { return stack_.last(); }

    void parse() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                // A copy is appended because top() refers into the list, which may move its
                // elements as it grows. Pending text needs no flush here: the new group starts
                // with the same format, and the words that change a format flush first.
                GroupState copy = top();
                stack_.append(copy);
                pendingDestination_ = true;
            } else if (c == '}') {
                ++pos_;
                endGroup();
            } else if (c == '\\') {
                ++pos_;
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Bare line breaks only lay out the RTF source. They leave pendingDestination_
                // alone, so a destination word on the next line still counts as first in its
                // group.
                ++pos_;
            } else {
                ++pos_;
                pendingDestination_ = false;
                addChar(text::cp1252Char(static_cast<unsigned char>(c)));
            }
        }
    }

    void endGroup() {
        if (stack_.size() <= 1)
            return; // stray closing brace
        // Must come before the pop, as flush() uses the format of the top group.
        flush();
        // A font entry may close without its ";", as in {\fonttbl{\f0 Arial}}. Its name is then
        // stored here, when both the closing group and its parent belong to the font table.
        const GroupState ending = stack_.takeLast();
        if (ending.destination == Destination::FontTable && ending.fontNumber >= 0 &&
            top().destination == Destination::FontTable)
            finishFontName(ending.fontNumber);
        pendingDestination_ = false;
    }

    void controlWord() {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        // A backslash before a non-letter is a one-character symbol: it takes no number and no
        // delimiting blank.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        QByteArray word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])))
            word += in_[pos_++];
        bool hasNumber = false;
        long long number = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasNumber = true;
            // The cap keeps the multiplication within long long however many digits follow.
            number = std::min(number * 10 + (in_[pos_++] - '0'), 1LL << 31);
        }
        if (negative)
            number = -number;
        // One blank after a word is its delimiter and not text: "\b  x" gives a blank and then x.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        // Read before the reset, since handleWord needs to know whether this word opened the
        // group.
        const bool first = pendingDestination_;
        pendingDestination_ = false;
        handleWord(word, hasNumber, static_cast<int>(number), first);
    }

    void controlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            pendingDestination_ = false;
            addChar(QLatin1Char(c));
            break;
        case '~':
            addChar(QChar(0x00A0));
            break;
        case '_':
            addChar(QChar(0x2011));
            break;
        case '-':
            break; // optional hyphen
        case '*':
            // The flag for the first word stays set, so in {\*\generator ...} the word after the
            // star still counts as opening the group.
            top().destination = Destination::Skip;
            break;
        case '\'': {
            // pos_ is already past the apostrophe. For \'e9 the digits give 233, which is "é" in
            // Windows-1252. If two hex digits are not there, nothing is consumed and the
            // characters that follow are read as ordinary input.
            const QByteArray hex = in_.mid(pos_, 2);
            bool ok = false;
            const uint byte = hex.toUInt(&ok, 16);
            if (ok && hex.size() == 2) {
                pos_ += 2;
                addChar(text::cp1252Char(static_cast<unsigned char>(byte)));
            }
            break;
        }
        case '\r':
        case '\n':
            // With "\" before CR LF the CR makes the paragraph and parse() drops the LF, so just
            // one results.
            newParagraph(); // "\" before a line break is a paragraph mark
            break;
        default:
            break;
        }
    }

    void handleWord(const QByteArray& w, bool hasNumber, int n, bool groupStart) {
        GroupState& g = top();
        // The destination is set on the current group alone; its closing brace brings back the
        // parent's.
        if (w == "fonttbl") {
            g.destination = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            g.destination = Destination::ColourTable;
            return;
        }
        // These words count only as the first of their group, except \pntext, which may come after
        // others such as \pard. Subgroups inherit Skip through the copied state.
        if (skippedDestinations().contains(w) && (groupStart || w == "pntext")) {
            g.destination = Destination::Skip;
            return;
        }
        if (g.destination == Destination::Skip)
            return;
        if (g.destination == Destination::FontTable) {
            if (w == "f" && hasNumber) {
                // In a table without inner groups, a name still open is stored under the old
                // number before the new one takes over. Words such as \fnil and \fcharset0 fall
                // through to the return.
                flushFontName();
                g.fontNumber = n;
                fontName_.clear();
            }
            return;
        }
        if (g.destination == Destination::ColourTable) {
            // Any component word makes the entry a real colour. An entry with none, such as the
            // leading ";" of {\colortbl ;\red255;}, remains automatic.
            colourSet_ = colourSet_ || w == "red" || w == "green" || w == "blue";
            if (w == "red")
                colour_.setRed(std::clamp(n, 0, 255));
            else if (w == "green")
                colour_.setGreen(std::clamp(n, 0, 255));
            else if (w == "blue")
                colour_.setBlue(std::clamp(n, 0, 255));
            return;
        }
        // Toggle words are on when bare or with a non-zero number: \b and \b1 switch on, \b0
        // switches off.
        const bool on = !hasNumber || n != 0;
        QTextCharFormat& f = g.format;
        if (w == "par" || w == "line") {
            newParagraph();
        } else if (w == "pard") {
            flush();
            // Resets the paragraph only; character formatting stays until \plain or a word of its
            // own changes it.
            blockFormat_ = QTextBlockFormat();
            cursor_.setBlockFormat(blockFormat_);
        } else if (w == "plain") {
            flush();
            f = plainFormat_;
        } else if (w == "tab") {
            addChar(QLatin1Char('\t'));
        } else if (w == "b") {
            flush();
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (w == "i") {
            flush();
            f.setFontItalic(on);
        } else if (w == "ulnone") {
            flush();
            f.setFontUnderline(false);
        } else if (w.startsWith("ul") && w != "uc") {
            flush();
            f.setFontUnderline(on);
        } else if (w == "strike") {
            flush();
            f.setFontStrikeOut(on);
        } else if (w == "f" && hasNumber) {
            flush();
            // An unknown number leaves the font as it is. The lookup happens now, so a later table
            // entry would not change text already formatted.
            if (fonts_.contains(n))
                f.setFontFamilies({fonts_.value(n)});
        } else if (w == "fs" && hasNumber && n > 0) {
            flush();
            // RTF gives sizes in half points: \fs21 is 10.5 points.
            f.setFontPointSize(n / 2.0);
        } else if (w == "cf" && hasNumber) {
            flush();
            // Entry 0 is the first of the table, usually the automatic colour.
            if (n >= 0 && n < colours_.size() && colours_.at(n).isValid())
                f.setForeground(colours_.at(n));
            else
                f.clearForeground();
        } else if ((w == "highlight" || w == "cb" || w == "chcbpat") && hasNumber) {
            flush();
            // The text background; 0 (or an entry without colour) is none.
            if (n > 0 && n < colours_.size() && colours_.at(n).isValid())
                f.setBackground(colours_.at(n));
            else
                f.clearBackground();
        } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
            flush();
            // The alignment is kept in blockFormat_ as well as set on the current paragraph, so
            // following paragraphs inherit it until \pard or another alignment word.
            blockFormat_.setAlignment(w == "qc"   ? Qt::AlignHCenter
                                      : w == "qr" ? Qt::AlignRight
                                      : w == "qj" ? Qt::AlignJustify
                                                  : Qt::AlignLeft);
            cursor_.setBlockFormat(blockFormat_);
        } else if (w == "u" && hasNumber) {
            addChar(QChar(static_cast<char16_t>(n < 0 ? n + 65536 : n)));
            skipFallback(g.unicodeSkip);
        } else if (w == "uc" && hasNumber) {
            g.unicodeSkip = std::max(n, 0);
        } else if (hasNumber && (w == "paperw" || w == "paperh" || w == "margl" || w == "margr" ||
                                 w == "margt" || w == "margb")) {
            hasPage_ = true;
            double& field = w == "paperw"   ? page_.width
                            : w == "paperh" ? page_.height
                            : w == "margl"  ? page_.left
                            : w == "margr"  ? page_.right
                            : w == "margt"  ? page_.top
                                            : page_.bottom;
            // Page sizes are only reported in the result; the document itself is not resized.
            field = n;
        }
    }

    // The characters that stand in for a \u character in readers that do
    // not know it.
    void skipFallback(int count) {
        while (count > 0 && pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (in_.mid(pos_, 2) == "\\'")
                    pos_ += 4;
                else
                    return;
            } else {
                ++pos_;
            }
            --count;
        }
    }

    void addChar(QChar c) {
        // Control characters other than the tab have no place in the text
        // (and the writer would not keep them).
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return;
        // The destination is checked for each character, which keeps font names and skipped text
        // out of the document.
        GroupState& g = top();
        switch (g.destination) {
        case Destination::Text:
            pending_ += c;
            break;
        case Destination::FontTable:
            if (c == QLatin1Char(';'))
                flushFontName();
            else
                fontName_ += c;
            break;
        case Destination::ColourTable:
            if (c == QLatin1Char(';')) {
                // An invalid QColor marks an automatic entry and still takes up an index, so later
                // colours keep the numbers that \cf and \highlight use. Colour and flag then start
                // afresh; a component left out counts as 0.
                colours_.append(colourSet_ ? colour_ : QColor());
                colour_ = QColor(0, 0, 0);
                colourSet_ = false;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    void flushFontName() {
        GroupState& g = top();
        // The first name given to a number wins, and blank names are not stored. The collected
        // text is cleared either way, so it cannot run into the next entry.
        if (g.fontNumber >= 0 && !fontName_.trimmed().isEmpty() && !fonts_.contains(g.fontNumber))
            fonts_.insert(g.fontNumber, fontName_.trimmed());
        fontName_.clear();
    }

    // Does the same for a group that has already been popped, so the number is passed in instead
    // of read from top().
    void finishFontName(int number) {
        if (!fontName_.trimmed().isEmpty() && !fonts_.contains(number))
            fonts_.insert(number, fontName_.trimmed());
        fontName_.clear();
    }

    void flush() {
        if (pending_.isEmpty())
            return;
        // Uses the format in force now, so whoever changes a format must flush first, or earlier
        // text would take the new look.
        cursor_.insertText(pending_, top().format);
        pending_.clear();
    }

    void newParagraph() {
        // The words \par and \line are filtered before they get here, but a backslash at a line
        // end is not, so this check keeps it from adding paragraphs out of a table or skipped
        // group.
        if (top().destination != Destination::Text)
            return;
        flush();
        cursor_.insertBlock(blockFormat_, top().format);
    }

    // Held by reference: the bytes must outlive the reader, which readRtf ensures by using it
    // within one call.
    const QByteArray& in_;
    QTextDocument& document_;
    QFont defaultFont_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    QList<GroupState> stack_;
    // True from an opening brace until the first control word, escaped brace or backslash, or
    // plain character.
    bool pendingDestination_ = false;
    QTextCharFormat plainFormat_;
    QTextBlockFormat blockFormat_;
    QString pending_;
    // Keyed by number because RTF font numbers need not be consecutive or in order.
    QMap<int, QString> fonts_;
    QString fontName_;
    // The position in the list is the colour number used in the text.
    QList<QColor> colours_;
    QColor colour_{0, 0, 0};
    bool colourSet_ = false;
    bool hasPage_ = false;
    PageTwips page_;
};

} // namespace

RtfReadResult readRtf(const QByteArray& rtf, QTextDocument& document, const QFont& defaultFont) {
    Reader reader(rtf, document, defaultFont);
    return reader.run();
}

} // namespace cadrelle::richtext
