#pragma once
// The main window's hidden text control: a rich text on a QTextDocument,
// composed by code (tickets, the reminder mail body), saved as RTF or HTML,
// and printed on a page given in twips.
//
// Formatting follows the insertion point, as in a word processor: font
// name, size, bold, italic and underline apply to the text inserted after
// they are set; the alignment applies to the current paragraph and to the
// paragraphs that the following line breaks open.
//
// clear() empties the text and also switches bold, italic and underline off
// and the alignment back to left; font name and size stay. (The reminder
// mail switches bold and italic on for its closing notice only and never
// off, so a clear that kept them would put the whole next mail in bold
// italics.)

#include "platform/richtext/PageTwips.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

class QPrinter;

namespace cadrelle::richtext {

class HighEdit : public QObject {
    Q_OBJECT
  public:
    // Paragraph alignments, numbered as the callers pass them.
    enum Alignment { Left = 0, Right = 1, Center = 2, Justify = 3 };
    // File formats of save(); 4 is HTML as the mail code passes it.
    enum class SaveFormat { Html = 4, Rtf = 5 };

    // An empty text in Arial 12, A4 upright with 6 mm margins.
    explicit HighEdit(QObject* parent = nullptr);
    ~HighEdit() override;

    // Page size and margins in twips. Values are kept as given (fractions
    // included); a value below 0 is taken as 0.
    PageTwips page() const { return page_; }
    void setPage(const PageTwips& page);
    double pageWidth() const { return page_.width; }
    double pageHeight() const { return page_.height; }
    void setPageWidth(double twips);
    void setPageHeight(double twips);
    void setPageMarginLeft(double twips);
    void setPageMarginTop(double twips);
    void setPageMarginRight(double twips);
    void setPageMarginBottom(double twips);

    // Empties the text (see the class comment for the formatting).
    void clear();

    // Alignment of the current paragraph and the following new ones. A value
    // outside 0..3 is refused (false) and changes nothing.
    bool setAlignment(int alignment);
    int alignment() const;

    // Character formatting of the text inserted next. An empty font name or
    // a size not above 0 is refused (false) and changes nothing.
    bool setFontName(const QString& name);
    QString fontName() const;
    bool setFontSize(double points);
    double fontSize() const;
    void setFontBold(bool on);
    bool fontBold() const;
    void setFontItalic(bool on);
    bool fontItalic() const;
    void setFontUnderline(bool on);
    bool fontUnderline() const;

    // Inserts text at the insertion point with the current formatting. CR
    // LF, a lone CR or a lone LF ends the paragraph and opens a new one.
    void insertText(const QString& text);

    // The plain text, paragraphs separated by "\n".
    QString text() const;
    // Number of characters (paragraph marks count one each, the last none).
    int length() const;

    // The selection, in characters from the start; both are brought inside
    // the text (a length of 99999999 selects up to the end).
    void setSelStart(int start);
    int selStart() const;
    void setSelLength(int length);
    int selLength() const;

    // RTF of the whole text, of the selection, and reading RTF in its place
    // (see RtfWriter and RtfReader for the form). loadRtf() keeps the text
    // as it was and gives false with error() set when the RTF is refused;
    // page words in the RTF set the page.
    QByteArray rtf() const;
    QByteArray selectedRtf() const;
    bool loadRtf(const QByteArray& rtf);

    // Writes the text to a file, replacing it (RTF in Windows-1252 bytes,
    // HTML in UTF-8). false with error() set when the file cannot be
    // written.
    bool save(const QString& path, SaveFormat format);
    // Reads an RTF file in place of the text; false with error() set when
    // the file cannot be read or is not RTF.
    bool loadRtfFile(const QString& path);

    // Prints the text on the printer (a real printer or a PDF file) on pages
    // of the control's size and margins, as many pages as the text needs.
    // false with error() set when the printer cannot be started.
    bool print(QPrinter& printer);
    // Prints one page of the text (numbered from 1) on the printer: the
    // same page size and layout as print(), that page alone; a page beyond
    // the text prints empty. false with error() set when the printer
    // cannot be started.
    bool printPage(QPrinter& printer, int pageNumber);

    // The text of the last failure, in French, for the status line.
    QString error() const { return error_; }

    // The document itself, for callers that lay out or draw it.
    const QTextDocument& document() const { return document_; }

  private:
    void resetCursorFormat();
    // Prints pages first..last (1-based; last 0: up to the end).
    bool printPages(QPrinter& printer, int first, int last);

    QTextDocument document_;
    QTextCursor cursor_;
    QTextCharFormat format_;
    PageTwips page_;
    int selStart_ = 0;
    int selLength_ = 0;
    QString error_;
};

} // namespace cadrelle::richtext
