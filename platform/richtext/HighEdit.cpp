/*
 * Composes a rich text by appending to a document, then reads, saves or prints it. Inserted text
 * takes its character format from format_ and its paragraph format from cursor_, which stays at
 * the end of the text: construction, clear() and loadRtf() put it there and insertText() moves it
 * along. The selection is a pair of numbers apart from that cursor; it serves selectedRtf() and
 * never affects where text goes. Operations that fail return false, and those on files, RTF and
 * printers also leave a message in error_, which a later success does not erase.
 */
#include "platform/richtext/HighEdit.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Files.h"
#include "platform/text/SharedSaveFile.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>

#include <algorithm>
#include <memory>

namespace cadrelle::richtext {

namespace {

constexpr double kTwipsPerMillimetre = 56.7;
constexpr int kMaxSelection = 99999999;

} // namespace

HighEdit::HighEdit(QObject* parent) : QObject(parent) {
    document_.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    // The text is composed by code, so no undo history is kept.
    document_.setUndoRedoEnabled(false);
    cursor_ = QTextCursor(&document_);
    format_.setFontFamilies({QStringLiteral("Arial")});
    format_.setFontPointSize(12);
    resetCursorFormat();
}

HighEdit::~HighEdit() = default;

void HighEdit::setPage(const PageTwips& page) {
    page_ = page;
    for (double* v :
         {&page_.width, &page_.height, &page_.left, &page_.top, &page_.right, &page_.bottom})
        *v = std::max(*v, 0.0);
}

void HighEdit::setPageWidth(double twips) {
    page_.width = std::max(twips, 0.0);
}
void HighEdit::setPageHeight(double twips) {
    page_.height = std::max(twips, 0.0);
}
void HighEdit::setPageMarginLeft(double twips) {
    page_.left = std::max(twips, 0.0);
}
void HighEdit::setPageMarginTop(double twips) {
    page_.top = std::max(twips, 0.0);
}
void HighEdit::setPageMarginRight(double twips) {
    page_.right = std::max(twips, 0.0);
}
void HighEdit::setPageMarginBottom(double twips) {
    page_.bottom = std::max(twips, 0.0);
}

// Family and size in format_ are left alone. The format is also written to the paragraph itself,
// so that a still empty paragraph has the right font and height.
void HighEdit::resetCursorFormat() {
    format_.setFontWeight(QFont::Normal);
    format_.setFontItalic(false);
    format_.setFontUnderline(false);
    cursor_.setBlockFormat(QTextBlockFormat());
    cursor_.setBlockCharFormat(format_);
    cursor_.setCharFormat(format_);
}

void HighEdit::clear() {
    document_.clear();
    cursor_ = QTextCursor(&document_);
    selStart_ = 0;
    selLength_ = 0;
    resetCursorFormat();
}

bool HighEdit::setAlignment(int alignment) {
    Qt::Alignment flag;
    switch (alignment) {
    case Left:
        flag = Qt::AlignLeft;
        break;
    case Right:
        flag = Qt::AlignRight;
        break;
    case Center:
        flag = Qt::AlignHCenter;
        break;
    case Justify:
        flag = Qt::AlignJustify;
        break;
    default:
        return false;
    }
    // Starts from the paragraph's present format so that only its alignment changes. insertText()
    // passes this format on to the paragraphs it opens.
    QTextBlockFormat block = cursor_.blockFormat();
    block.setAlignment(flag);
    cursor_.setBlockFormat(block);
    return true;
}

int HighEdit::alignment() const {
    const Qt::Alignment h = cursor_.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return Center;
    if (h & Qt::AlignRight)
        return Right;
    if (h & Qt::AlignJustify)
        return Justify;
    return Left;
}

bool HighEdit::setFontName(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    format_.setFontFamilies({name});
    return true;
}

QString HighEdit::fontName() const {
    return format_.fontFamilies().toStringList().value(0);
}

bool HighEdit::setFontSize(double points) {
    // Written as a negation so that NaN, which compares false with everything, is refused as well.
    if (!(points > 0))
        return false;
    format_.setFontPointSize(points);
    return true;
}

double HighEdit::fontSize() const {
    return format_.fontPointSize();
}
void HighEdit::setFontBold(bool on) {
    format_.setFontWeight(on ? QFont::Bold : QFont::Normal);
}
bool HighEdit::fontBold() const {
    return format_.fontWeight() > QFont::Normal;
}
void HighEdit::setFontItalic(bool on) {
    format_.setFontItalic(on);
}
bool HighEdit::fontItalic() const {
    return format_.fontItalic();
}
void HighEdit::setFontUnderline(bool on) {
    format_.setFontUnderline(on);
}
bool HighEdit::fontUnderline() const {
    return format_.fontUnderline();
}

void HighEdit::insertText(const QString& text) {
    QString normalised = text;
    // The pair has to be replaced before the lone CR, or each CR LF would open two paragraphs.
    // "a\r\n\rb" becomes "a\n\nb" and is split into "a", "" and "b": two new paragraphs, the first
    // of them empty.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor_.insertBlock(cursor_.blockFormat(), format_);
        if (!paragraphs.at(i).isEmpty())
            cursor_.insertText(paragraphs.at(i), format_);
    }
}

QString HighEdit::text() const {
    return document_.toPlainText();
}

int HighEdit::length() const {
    // The document counts a mark for its last paragraph too, so an empty text has a count of 1 and
    // a length of 0.
    return document_.characterCount() - 1;
}

void HighEdit::setSelStart(int start) {
    selStart_ = std::clamp(start, 0, length());
    // Keeps the selection inside the text: with 10 characters and 5 selected, a start of 8 cuts
    // the length to 2.
    selLength_ = std::min(selLength_, length() - selStart_);
}

int HighEdit::selStart() const {
    return selStart_;
}

// The limit depends on the current start, so set the start first. In a text of 10 characters with
// the start at 4, 99999999 gives 6. The upper bound cannot fall below 0, since the start never
// exceeds the length.
void HighEdit::setSelLength(int length) {
    selLength_ = std::clamp(std::min(length, kMaxSelection), 0, this->length() - selStart_);
}

int HighEdit::selLength() const {
    return selLength_;
}

QByteArray HighEdit::rtf() const {
    return writeRtf(document_, page_);
}

QByteArray HighEdit::selectedRtf() const {
    return writeRtf(document_, page_, selStart_, selStart_ + selLength_);
}

bool HighEdit::loadRtf(const QByteArray& rtf) {
    // The reader refuses before it touches the document, so a refused text
    // leaves the control as it was.
    const RtfReadResult result = readRtf(rtf, document_, document_.defaultFont());
    if (!result.ok) {
        error_ = result.error;
        return false;
    }
    // Goes through setPage() so that negative values become 0. An RTF without page words leaves
    // the earlier page in force.
    if (result.hasPage)
        setPage(result.page);
    // A new cursor stands at the beginning; it is moved so that later text follows the loaded
    // text. That text takes its font from format_, which loading does not change, and its
    // alignment from the last loaded paragraph.
    cursor_ = QTextCursor(&document_);
    cursor_.movePosition(QTextCursor::End);
    selStart_ = 0;
    selLength_ = 0;
    return true;
}

bool HighEdit::save(const QString& path, SaveFormat format) {
    text::SharedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ =
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    file.write(format == SaveFormat::Rtf ? rtf() : document_.toHtml().toUtf8());
    // The write counts as done only once the commit succeeds; a failure here gets the same message
    // as a failed opening.
    if (!file.commit()) {
        error_ =
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool HighEdit::loadRtfFile(const QString& path) {
    QFile file(path);
    QString why;
    if (!text::openRegularFileForReading(file, &why)) {
        error_ = QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, why);
        return false;
    }
    // From here on a failure is one of the RTF itself, and loadRtf() sets the message.
    return loadRtf(file.readAll());
}

bool HighEdit::print(QPrinter& printer) {
    return printPages(printer, 1, 0);
}

bool HighEdit::printPage(QPrinter& printer, int pageNumber) {
    // Numbers below 1 print page 1. This also keeps 0 from reaching printPages() as the last page,
    // where it means up to the end.
    return printPages(printer, std::max(1, pageNumber), std::max(1, pageNumber));
}

bool HighEdit::printPages(QPrinter& printer, int first, int last) {
    const QPageSize size(
        QSizeF(page_.width / kTwipsPerMillimetre, page_.height / kTwipsPerMillimetre),
        QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // Puts the origin at the corner of the paper. The printer gets no margins of its own; the
    // control's margins are added by the translation below, so they are not counted twice.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error_ = QStringLiteral("L'impression n'a pas pu commencer.");
        return false;
    }
    // Printer dots per twip, separately for each direction as the two resolutions may differ. At
    // 600 dpi a margin of 720 twips is 720 * 600 / 1440 = 300 dots.
    const double dots = printer.logicalDpiX() / 1440.0;
    const double dotsY = printer.logicalDpiY() / 1440.0;
    // Margins that use up the whole page leave one dot, because a document is split into pages
    // only if its page size is positive.
    const QSizeF content(std::max(1.0, (page_.width - page_.left - page_.right) * dots),
                         std::max(1.0, (page_.height - page_.top - page_.bottom) * dotsY));

    // The layout is made on a copy, so that the printer's resolution and page size do not stay in
    // the control's document. The document margin is cleared because it would add to the page
    // margins.
    std::unique_ptr<QTextDocument> copy(document_.clone());
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    copy->setPageSize(content);
    // A given last page is not limited to the text's page count, so a page beyond the end is still
    // printed, empty.
    const int pages = last > 0 ? last : std::max(1, copy->pageCount());
    for (int i = first - 1; i < pages; ++i) {
        // The painter opens the first sheet itself, so a new one is needed only between pages.
        // Printing page 3 alone runs once, with i = 2, and asks for none.
        if (i > first - 1)
            printer.newPage();
        painter.save();
        // The pages lie one below the other in the copy. For i = 2 and a content height of 4000
        // dots, the strip from 8000 to 12000 is moved up to the top margin, and the rectangle
        // clips off its neighbours. Restoring the painter keeps these shifts from adding up.
        painter.translate(page_.left * dots, page_.top * dotsY - i * content.height());
        copy->drawContents(&painter, QRectF(QPointF(0, i * content.height()), content));
        painter.restore();
    }
    // Ends the print here, so the caller can look at the print system's outcome as soon as this
    // returns. The true below tells that the painter started and the pages were drawn.
    painter.end();
    return true;
}

} // namespace cadrelle::richtext
