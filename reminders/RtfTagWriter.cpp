/*
 * Turns RTF tokens into HTML with two lists of tags: pending_ queues those still to open,
 * outermost first, and stack_ holds those taken over, innermost first. Control words write no HTML
 * themselves; they queue, mark or cancel entries, or put characters back on the line. When
 * handleText meets visible text, it closes what is marked, moves the queue onto the stack, opens
 * what is due and appends the escaped run. The wanted font is gathered in fontTag_ and compared
 * with the stack at that moment. finishHtml comes last and closes what remains on the stack.
 */
#include "reminders/RtfTagWriter.h"

#include "platform/text/Cp1252.h"
#include "platform/text/VbValues.h"
#include "reminders/HtmlEntities.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace cadrelle::reminders {

namespace {

// The closing tag doubles as the name of its kind of formatting: pending_ and stack_ are searched
// by it.
const QString kBold = QStringLiteral("</b>");
const QString kItalic = QStringLiteral("</i>");
const QString kUnderline = QStringLiteral("</u>");
const QString kStrike = QStringLiteral("</s>");
const QString kSuper = QStringLiteral("</sup>");
const QString kSub = QStringLiteral("</sub>");
const QString kFont = QStringLiteral("</font>");
const QString kListItem = QStringLiteral("</li>");
const QString kTable = QStringLiteral("</td></tr></table>");
// Stands for every kind in markForClose and is not a tag.
const QString kAll = QStringLiteral("*");

// The number that the rest of a control word stands for, when the whole
// rest reads as a number; taken to the nearest whole number (halves to even)
// and kept within 32 bits.
std::optional<double> wordNumber(const QString& rest) {
    // The whole rest has to be a number, which keeps words such as "\froman" from being taken for
    // a font number.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(rest).hasMatch())
        return std::nullopt;
    double value = static_cast<double>(text::roundHalfEven(rest.toDouble()));
    // Keeps the value in range for the casts to int that the callers make.
    const double limit = std::numeric_limits<std::int32_t>::max();
    return std::clamp(value, -limit, limit);
}

bool isBraceChar(QChar c) {
    return c == QLatin1Char('{') || c == QLatin1Char('}');
}

// "\u" followed by an optional minus and digits, nothing else.
bool isUnicodeWord(const QString& token) {
    static const QRegularExpression word(QStringLiteral("^\\\\u-?\\d+$"));
    return word.match(token).hasMatch();
}

// Opens the one-cell table whose closing tags are kTable, so a change to one needs the same change
// in the other.
QString alignText(const QString& word) {
    return QStringLiteral("<table width=100%><tr><td align=\"%1\">").arg(word);
}

} // namespace

RtfTagWriter::RtfTagWriter(const RtfConversionInputs& inputs) : in_(inputs) {}

void RtfTagWriter::reset() {
    html_.clear();
    closeTags_.clear();
    breakTags_.clear();
    openTags_.clear();
    atLineStart_ = true;
    newParagraph_ = false;
    skipNext_ = 0;
    pendingHigh_ = QChar();
    pending_.clear();
    stack_.clear();
    resetFontState();
}

// Changes only the wanted font. Tags already on the stack are left to closeMarked, which sees the
// difference at the next visible text.
void RtfTagWriter::resetFontState() {
    fontColour_.clear();
    fontSize_ = 0;
    fontSizeText_.clear();
    fontFace_.clear();
    fontTag_.clear();
    alignTag_.clear();
}

QString RtfTagWriter::buildFontTag(const QString& colour, const QString& size, const QString& face,
                                   int defaultSize) {
    if (colour.isEmpty() && size.isEmpty() && face.isEmpty())
        return {};
    QString tag = QStringLiteral("<font");
    // The font name comes out of the RTF text, so it is escaped before it goes into an attribute.
    if (!face.isEmpty())
        tag += QStringLiteral(" face=\"%1\"").arg(escapeHtml(face));
    if (!colour.isEmpty())
        tag += QStringLiteral(" color=\"%1\"").arg(colour);
    if (!size.isEmpty() && text::val(size) != defaultSize)
        tag += QStringLiteral(" size=") + size;
    tag += QLatin1Char('>');
    return tag;
}

QString RtfTagWriter::decodeHexEscape(const QString& code) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    if (!hex.match(code).hasMatch())
        return {};
    const auto byte = static_cast<unsigned char>(code.toUInt(nullptr, 16));
    if (byte == 0x00)
        return QString(QChar(0x00A0));
    if (byte == '\t')
        return QStringLiteral("\t");
    // Control characters, and the five byte values that code page 1252 leaves unassigned, give no
    // text.
    if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
        byte == 0x90 || byte == 0x9D)
        return {};
    const QChar c = text::cp1252Char(byte);
    // The result is read again as RTF, so these three need a backslash in front: "\'7b" becomes
    // "\{", which handleText then writes as a plain brace.
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
        return QString(QLatin1Char('\\')) + c;
    return QString(c);
}

QString RtfTagWriter::decodeUnicodeWord(const QString& token, QString& line, QChar& pendingHigh) {
    // A stored first half lasts for one call only; unless the second half follows at once, it is
    // dropped.
    const QChar high = pendingHigh;
    pendingHigh = QChar();
    bool ok = false;
    int n = token.mid(2).toInt(&ok);
    if (!ok || n < -32768 || n > 65535)
        return {};
    // RTF writes code units above 32767 as negative 16-bit numbers: -10179 becomes 55357.
    if (n < 0)
        n += 65536;
    // The stand-in: one escape or one character of text.
    if (line.startsWith(QLatin1String("\\'")))
        line.remove(0, std::min<qsizetype>(4, line.size()));
    else if (!line.isEmpty() && line.at(0) != QLatin1Char('\\') && !isBraceChar(line.at(0)))
        line.remove(0, 1);

    const QChar c(static_cast<char16_t>(n));
    if (c.isHighSurrogate()) {
        pendingHigh = c;
        return {};
    }
    if (c.isLowSurrogate())
        return high.isNull() ? QString() : QString(high) + c;
    if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
        return {};
    if (c == QLatin1Char('\\') || isBraceChar(c))
        return QString(QLatin1Char('\\')) + c;
    return QString(c);
}

void RtfTagWriter::handleToken(const QString& token, QString& line) {
    // Tested before everything else, so the token to be skipped is dropped whatever it is.
    if (skipNext_ > 0) {
        --skipNext_;
        return;
    }
    if (token.isEmpty())
        return;
    if (isUnicodeWord(token)) {
        const QString character = decodeUnicodeWord(token, line, pendingHigh_);
        // Put back rather than written, so that the character joins the text after it in one run.
        line.prepend(character);
        return;
    }
    // Any other token between the two halves of a character breaks the pair.
    pendingHigh_ = QChar();
    const QChar first = token.at(0);
    const QString two = token.left(2);
    // These start with a backslash but stand for visible characters, so they go to handleText.
    const bool escapedSymbol =
        two == QLatin1String("\\\\") || two == QLatin1String("\\{") || two == QLatin1String("\\}");
    const bool control =
        (first == QLatin1Char('\\') || first == QLatin1Char('{') || first == QLatin1Char('}')) &&
        !escapedSymbol;
    if (control)
        handleControl(token, line);
    else
        handleText(token);
}

// The order of the tests matters: "\cf0" comes before the prefix "\cf", and "\fs" before "\f".
// Otherwise "\fs22" would be taken for a font word without a number and be lost. Words with no
// branch here, the opening brace among them, do nothing.
void RtfTagWriter::handleControl(const QString& token, QString& line) {
    if (token == QLatin1String("}")) {
        // Nothing is saved at an opening brace, so the end of a group ends all character
        // formatting, even what was set before the group. Tables and list items that are already
        // open stay open.
        markForClose(kAll, true);
        cutPendingToListItem();
        resetFontState();
        return;
    }
    if (token.startsWith(QLatin1String("\\'"))) {
        line = decodeHexEscape(token.mid(2)) + line;
        return;
    }
    if (token == QLatin1String("\\b"))
        toggleOn(kBold, QStringLiteral("<b>"));
    else if (token == QLatin1String("\\bullet"))
        addPending(kListItem, QStringLiteral("<li>"));
    else if (token == QLatin1String("\\b0"))
        closeKind(kBold, false);
    else if (token == QLatin1String("\\cf0")) {
        // Number 0 has a branch of its own because setColour keeps the current colour for a number
        // outside the table.
        fontColour_.clear();
        rebuildFontTag();
    } else if (token.startsWith(QLatin1String("\\cf"))) {
        if (const auto n = wordNumber(token.mid(3)))
            setColour(static_cast<int>(*n));
    } else if (token.startsWith(QLatin1String("\\fs"))) {
        if (const auto n = wordNumber(token.mid(3)))
            setFontSize(*n);
    } else if (token.startsWith(QLatin1String("\\f"))) {
        const auto n = wordNumber(token.mid(2));
        if (n && in_.facesOn) {
            // A font number that the table does not hold gets no face: the
            // text then keeps the reader's default font.
            const auto index = static_cast<qsizetype>(*n);
            fontFace_ =
                index >= 0 && index < in_.fontTable.size() ? in_.fontTable.at(index) : QString();
            rebuildFontTag();
        }
    } else if (token == QLatin1String("\\i"))
        toggleOn(kItalic, QStringLiteral("<i>"));
    else if (token == QLatin1String("\\i0"))
        closeKind(kItalic, false);
    else if (token == QLatin1String("\\nosupersub")) {
        closeKind(kSub, true);
        closeKind(kSuper, true);
    } else if (token == QLatin1String("\\par"))
        paragraphMark();
    else if (token == QLatin1String("\\pard"))
        paragraphReset();
    else if (token == QLatin1String("\\plain")) {
        markForClose(kAll, true);
        resetFontState();
    } else if (token == QLatin1String("\\pnlvlblt")) {
        if (!isPending(kListItem))
            addPending(kListItem, QStringLiteral("<li>"));
    } else if (token == QLatin1String("\\pntxta") || token == QLatin1String("\\pntxtb"))
        skipNext_ = 1;
    else if (token == QLatin1String("\\pntext")) {
        if (!isPending(kListItem))
            addPending(kListItem, QStringLiteral("<li>"));
        // This text differs from kTable and matches no entry, so the walk covers the whole stack:
        // every tag not yet marked is queued again, then all are marked for closing, to open anew
        // inside the list item.
        requeueInner(QStringLiteral("</table>"));
        markForClose(kAll, false);
    } else if (token == QLatin1String("\\qc"))
        setAlignment(QStringLiteral("center"));
    else if (token == QLatin1String("\\qr"))
        setAlignment(QStringLiteral("right"));
    else if (token == QLatin1String("\\strike")) {
        if (!outermostIs(kStrike))
            addPending(kStrike, QStringLiteral("<s>"));
    } else if (token == QLatin1String("\\strike0"))
        closeKind(kStrike, false);
    else if (token == QLatin1String("\\super")) {
        if (!outermostIs(kSuper))
            addPending(kSuper, QStringLiteral("<sup>"));
    } else if (token == QLatin1String("\\sub")) {
        if (!outermostIs(kSub))
            addPending(kSub, QStringLiteral("<sub>"));
    } else if (token == QLatin1String("\\tab"))
        line = QLatin1Char('\t') + line;
    else if (token == QLatin1String("\\ul"))
        toggleOn(kUnderline, QStringLiteral("<u>"));
    else if (token == QLatin1String("\\ulnone"))
        closeKind(kUnderline, false);
}

// A tag marked for closing does not count as open, so "\b0" followed by "\b" queues a new pair,
// while "\b" inside open bold changes nothing.
void RtfTagWriter::toggleOn(const QString& close, const QString& open) {
    if (!isOnStack(close, true))
        addPending(close, open);
}

void RtfTagWriter::rebuildFontTag() {
    fontTag_ = buildFontTag(fontColour_, fontSizeText_, fontFace_, in_.defaultSize);
}

// Colour numbers start at 1, so number 2 reads index 1. A number outside the table keeps the
// colour in force.
void RtfTagWriter::setColour(int number) {
    if (number >= 1 && number <= in_.colourTable.size())
        fontColour_ = QLatin1Char('#') + in_.colourTable.at(number - 1);
    rebuildFontTag();
    // A font still in the queue has written nothing, so changing its opening text is enough. One
    // on the stack is marked for closing and a new one is queued.
    if (isPending(kFont)) {
        replacePendingOpen(kFont, fontTag_);
    } else if (isOnStack(kFont, false)) {
        addPending(kFont, fontTag_);
        requeueInner(kFont);
        markForClose(kFont, false);
    } else if (!fontTag_.isEmpty()) {
        // Nothing to open: a font pair with an empty opening text would only
        // leave a stray "</font>".
        addPending(kFont, fontTag_);
    }
}

// Maps half-points to sizes 1 to 8 by dividing by 7 and cutting the fraction: 22 gives 3, 28 gives
// 4, and 0 is raised to 1. Only the wanted tag changes here; closeMarked acts on it at the next
// visible text.
void RtfTagWriter::setFontSize(double halfPoints) {
    fontSize_ = static_cast<int>(std::trunc(halfPoints / 7.0));
    if (fontSize_ > 8)
        fontSize_ = 8;
    if (fontSize_ < 1)
        fontSize_ = 1;
    fontSizeText_ = fontSize_ == in_.defaultSize ? QString() : QString::number(fontSize_);
    rebuildFontTag();
}

// The table is only queued here. openAtParagraph writes it with the first visible text after a
// paragraph mark or reset.
void RtfTagWriter::setAlignment(const QString& word) {
    if (!isPending(kTable))
        alignTag_ = alignText(word);
    if (isPending(kTable)) {
        replacePendingOpen(kTable, alignTag_);
    } else if (isOnStack(kTable, false)) {
        addPending(kTable, alignTag_);
        requeueInner(kTable);
    } else {
        addPending(kTable, alignTag_);
    }
}

void RtfTagWriter::paragraphMark() {
    // Closing a list item already ends the line, so no break is added for it.
    if (isOnStack(kListItem, false)) {
        markForClose(kListItem, false);
        removePending(kListItem);
    } else {
        // Held back until the next visible text, which writes it between the closing and the
        // opening tags. Breaks after the last text are left out, since finishHtml does not add
        // them.
        breakTags_ += QStringLiteral("<br>") + in_.lineEnd;
    }
    atLineStart_ = true;
    newParagraph_ = true;
}

void RtfTagWriter::paragraphReset() {
    // Ends alignment tables and list items, the two kinds with a group status; bold, font and
    // other character formatting go on.
    for (auto& entry : stack_) {
        if (entry.status == Status::PendingGroup || entry.status == Status::OpenGroup)
            entry.status = Status::ToClose;
    }
    // When the document has a list table, a list item waiting in the queue survives the reset.
    if (!in_.hasListTable && isOnStack(kListItem, false)) {
        markForClose(kListItem, false);
        removePending(kListItem);
    }
    newParagraph_ = true;
}

void RtfTagWriter::handleText(const QString& token) {
    QString run = token;
    if (run == QLatin1String("\\{") || run == QLatin1String("\\\\") || run == QLatin1String("\\}"))
        run = run.mid(1);

    bool onlyBlanks = true;
    for (const QChar c : run) {
        if (c != QLatin1Char(' ')) {
            onlyBlanks = false;
            break;
        }
    }
    if (onlyBlanks) {
        // Browsers collapse blanks at the start of a line, so each one becomes a non-breaking
        // entity there. Queued tags and the line-start flag stay as they are.
        html_ += atLineStart_ ? QStringLiteral("&nbsp;").repeated(run.size()) : run;
        return;
    }

    // The order matters: closeMarked may queue tags to be opened again, so the queue is moved
    // after it, and compactStack may drop marked entries only once their closing tags have been
    // collected.
    closeTags_ += closeMarked();
    movePendingToStack();
    if (newParagraph_) {
        openTags_ = openAtParagraph();
        newParagraph_ = false;
    } else {
        openTags_ = openInline();
    }
    compactStack();
    html_ += closeTags_ + breakTags_ + openTags_ + escapeHtml(run);
    closeTags_.clear();
    breakTags_.clear();
    openTags_.clear();
    atLineStart_ = false;
}

QString RtfTagWriter::closeMarked() {
    // If the wanted font differs from the outermost one on the stack, every font there is marked
    // and the wanted one queued, unless no font is wanted.
    const QString outermost = outermostFontOpen();
    if (fontTag_ != outermost) {
        markForClose(kFont, false);
        if (!fontTag_.isEmpty() && replacePendingOpen(kFont, fontTag_) == 0)
            addPending(kFont, fontTag_);
    } else if (!isPending(kListItem)) {
        // The wanted font is already on the stack, so one marked by a group end or "\plain" is
        // kept instead of being closed and opened again.
        reactivateFonts();
    }

    // The outermost marked entry decides, because tags inside it have to be closed with it. With
    // italic inside bold, ending bold closes both, and italic is queued to open again.
    qsizetype k = -1;
    for (qsizetype i = 0; i < stack_.size(); ++i) {
        if (stack_.at(i).status == Status::ToClose)
            k = i;
    }
    if (k < 0)
        return {};

    QString out;
    for (qsizetype i = 0; i <= k; ++i) {
        out += stack_.at(i).close;
        if (stack_.at(i).close == kListItem)
            out += in_.lineEnd;
    }
    // Goes from the outside in because addPending appends and the queue runs outermost first.
    for (qsizetype i = k; i >= 0; --i) {
        Entry& entry = stack_[i];
        if (entry.status == Status::ToClose)
            continue;
        if (!isPending(entry.close))
            addPending(entry.close, entry.open);
        entry.status = Status::ToClose;
    }
    return out;
}

void RtfTagWriter::movePendingToStack() {
    if (pending_.isEmpty())
        return;
    if (isPending(kListItem)) {
        // Moves the list item step by step to the front of the queue, so that it encloses the
        // other queued tags.
        for (qsizetype pos = pending_.size() - 1; pos >= 1; --pos) {
            if (pending_.at(pos).close == kListItem) {
                pending_.swapItemsAt(pos, pos - 1);
                pending_[pos - 1].open = QStringLiteral("<li>");
            }
        }
    }
    QList<Entry> moved;
    moved.reserve(pending_.size() + stack_.size());
    // Turns the queue round: its last entry is the innermost and lands at index 0 of the stack.
    for (qsizetype i = pending_.size() - 1; i >= 0; --i) {
        const Pair& pair = pending_.at(i);
        const bool group = pair.close == kTable || pair.close == kListItem;
        moved.append({pair.close, pair.open, group ? Status::PendingGroup : Status::Pending});
    }
    moved.append(stack_);
    stack_ = moved;
    pending_.clear();
}

// At a new paragraph everything waiting on the stack opens, tables included, from the outermost
// entry inwards.
QString RtfTagWriter::openAtParagraph() {
    QString out;
    for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
        Entry& entry = stack_[i];
        if (entry.status == Status::Pending) {
            out += entry.open;
            entry.status = Status::Open;
        } else if (entry.status == Status::PendingGroup) {
            out += entry.open;
            entry.status = Status::OpenGroup;
        }
    }
    return out;
}

QString RtfTagWriter::openInline() {
    QString out;
    for (auto& entry : stack_) {
        // A table is not started in the middle of a line: one that is not open yet waits for
        // openAtParagraph, and so does anything waiting outside it.
        if (entry.close == kTable)
            break;
        if (entry.status == Status::Pending) {
            out += entry.open;
            entry.status = Status::Open;
        } else if (entry.status == Status::PendingGroup) {
            out += entry.open;
            entry.status = Status::OpenGroup;
        }
    }
    return out;
}

void RtfTagWriter::compactStack() {
    stack_.removeIf([](const Entry& e) { return e.status == Status::ToClose; });
}

// Tags left in pending_ were not opened and so get no closing tag.
QString RtfTagWriter::finishHtml() const {
    QString out = html_ + closeTags_;
    for (const auto& entry : stack_)
        out += entry.close;
    return out;
}

// Adds at the inner end of the queue.
void RtfTagWriter::addPending(const QString& close, const QString& open) {
    pending_.append({close, open});
}

// Adds at the outer end of the queue, which suits requeueInner because it walks the stack from the
// inside out.
void RtfTagWriter::insertPending(const QString& close, const QString& open) {
    pending_.prepend({close, open});
}

bool RtfTagWriter::isPending(const QString& close) const {
    for (const auto& pair : pending_) {
        if (pair.close == close)
            return true;
    }
    return false;
}

// Takes away the outermost match only; further ones of the same kind stay queued.
void RtfTagWriter::removePending(const QString& close) {
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (pending_.at(i).close == close) {
            pending_.removeAt(i);
            return;
        }
    }
}

// The count tells closeMarked whether it still has to queue a font itself.
int RtfTagWriter::replacePendingOpen(const QString& close, const QString& open) {
    int count = 0;
    for (auto& pair : pending_) {
        if (pair.close == close) {
            pair.open = open;
            ++count;
        }
    }
    return count;
}

// Drops the queued formatting when a group ends. A queued list item is kept, with everything
// queued after it.
void RtfTagWriter::cutPendingToListItem() {
    if (!isPending(kListItem)) {
        pending_.clear();
        return;
    }
    while (!pending_.isEmpty() && pending_.front().close != kListItem)
        pending_.removeFirst();
}

// With activeOnly, entries still waiting to open or already marked for closing do not count.
bool RtfTagWriter::isOnStack(const QString& close, bool activeOnly) const {
    for (const auto& entry : stack_) {
        if (entry.close != close)
            continue;
        if (!activeOnly || entry.status == Status::Open || entry.status == Status::OpenGroup)
            return true;
    }
    return false;
}

bool RtfTagWriter::outermostIs(const QString& close) const {
    return !stack_.isEmpty() && stack_.back().close == close && !stack_.back().open.isEmpty();
}

// Only sets the status; closeMarked writes the closing tags at the next visible text. keepGroups
// spares tables and list items that are already open, not those still waiting.
void RtfTagWriter::markForClose(const QString& close, bool keepGroups) {
    for (auto& entry : stack_) {
        if (close != kAll && entry.close != close)
            continue;
        if (keepGroups && entry.status == Status::OpenGroup)
            continue;
        entry.status = Status::ToClose;
    }
}

// Queues the tags inside the given kind so that they open again once it is closed. With italic
// inside underline inside bold, ending bold queues underline and then italic, outermost first.
// Nothing is queued while the given kind is itself in the queue.
void RtfTagWriter::requeueInner(const QString& close) {
    for (const auto& entry : stack_) {
        if (entry.close == close)
            break;
        if (entry.status != Status::ToClose && !isPending(close))
            insertPending(entry.close, entry.open);
    }
}

void RtfTagWriter::reactivateFonts() {
    for (auto& entry : stack_) {
        if (entry.close == kFont)
            entry.status = Status::Open;
    }
}

// Walks from the back of the stack, where the outermost entries lie; an empty result means that no
// font is there.
QString RtfTagWriter::outermostFontOpen() const {
    for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
        if (stack_.at(i).close == kFont)
            return stack_.at(i).open;
    }
    return {};
}

// Covers both states: a tag on the stack is marked for closing and a queued one is withdrawn, so
// "\b\b0" with no text between them leaves no trace.
void RtfTagWriter::closeKind(const QString& close, bool activeOnly) {
    if (isOnStack(close, activeOnly)) {
        requeueInner(close);
        markForClose(close, false);
    }
    if (isPending(close))
        removePending(close);
}

} // namespace cadrelle::reminders
