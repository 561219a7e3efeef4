// The text control: composing, RTF out and back in, the page of the printer
// formats, and printing to PDF.
#include "platform/richtext/HighEdit.h"
#include "platform/richtext/PrinterFormat.h"
#include "platform/richtext/RtfWriter.h"

#include "TestSupport.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

using cadrelle::richtext::HighEdit;
using cadrelle::richtext::InitHighEdit;
using cadrelle::testing::TempFolder;

// GoogleTest finds PrintTo through the namespace of the argument's type. QString and QByteArray
// live in the global namespace, so these two overloads must stay outside the unnamed one below.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// One run of text with its look, as read back from a document.
struct TextRun {
    QString text;
    QString font;
    double size;
    bool bold, italic, underline;
    // 0 for left, 1 for right and 2 for centred, as runs() assigns them.
    int align;
    bool operator==(const TextRun&) const = default;
};

void PrintTo(const TextRun& r, std::ostream* os) {
    *os << r.text.toStdString() << " " << r.font.toStdString() << " " << r.size << " b" << r.bold
        << " i" << r.italic << " u" << r.underline << " a" << r.align;
}

// Flattens a document into comparable runs, paragraph by paragraph. Two documents with equal lists
// have the same text pieces, fonts, sizes, styles and alignments, but colours are not part of the
// comparison.
std::vector<TextRun> runs(const HighEdit& edit) {
    std::vector<TextRun> out;
    for (QTextBlock b = edit.document().begin(); b.isValid(); b = b.next()) {
        const auto h = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Justified text, or a paragraph with no horizontal flag, also ends up as 0.
        const int align = h & Qt::AlignHCenter ? 2 : h & Qt::AlignRight ? 1 : 0;
        // A block's length includes its paragraph separator, so 1 means an empty paragraph. It has
        // no fragments, and without this placeholder its presence and alignment would drop out of
        // the comparison.
        if (b.length() == 1)
            out.push_back({"", "", 0, false, false, false, align});
        // Qt joins neighbouring characters of the same format into one fragment, so a new run
        // marks a change of format.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // The families come as a variant that may hold no list; value(0) then gives an empty
            // name instead of reading past the end. Any weight above Normal counts as bold.
            const auto f = it.fragment().charFormat();
            out.push_back({it.fragment().text(), f.fontFamilies().toStringList().value(0),
                           f.fontPointSize(), f.fontWeight() > QFont::Normal, f.fontItalic(),
                           f.fontUnderline(), align});
        }
    }
    return out;
}

// Builds a text meant to strain the RTF writer. Nothing is selected, so each setting applies to
// the text inserted after it; moving a setter past an insertText() changes the runs that the round
// trip compares.
void composeSample(HighEdit& edit) {
    edit.setAlignment(HighEdit::Center);
    edit.setFontName("Arial");
    edit.setFontSize(11);
    // Braces and backslashes have a meaning in RTF and must be escaped. The accents, œ and € have
    // a Windows-1252 byte, while ł has none and needs a Unicode escape.
    edit.insertText(u("Réservé à l'équipe {braces} \\backslash\\ œuvre 5 € ł\r\n"));
    edit.setFontSize(14);
    edit.setFontBold(true);
    // The leading blanks must not be swallowed as the delimiter of the control word written before
    // them.
    edit.insertText(u("  Gras"));
    edit.setFontItalic(true);
    edit.insertText(u(" et italique\r\n"));
    edit.setAlignment(HighEdit::Right);
    edit.setFontBold(false);
    edit.setFontItalic(false);
    edit.setFontUnderline(true);
    edit.setFontName("Times New Roman");
    // The doubled line end leaves an empty paragraph, which runs() reports with its placeholder.
    edit.insertText(u("Souligné\ttab\r\n\r\n"));
    edit.setAlignment(HighEdit::Left);
    edit.setFontUnderline(false);
    edit.insertText(u(" fin "));
}

} // namespace

TEST(HighEdit, RtfRoundTripKeepsTextAndLook) {
    HighEdit edit;
    composeSample(edit);
    const QByteArray rtf = edit.rtf();

    HighEdit back;
    ASSERT_TRUE(back.loadRtf(rtf)) << back.error().toStdString();
    EXPECT_EQ(back.text(), edit.text());
    EXPECT_EQ(runs(back), runs(edit));
    // Writing what was read gives the same RTF again.
    EXPECT_EQ(back.rtf(), rtf);
}

TEST(HighEdit, WritesTheRegularForm) {
    HighEdit edit;
    edit.setAlignment(HighEdit::Center);
    edit.setFontSize(11);
    edit.insertText(u("Le secrétariat\r\n"));
    edit.setFontSize(9);
    edit.setFontBold(true);
    edit.insertText(u(" à {x} \\ \t€"));
    // RTF counts font sizes in half-points, so 11 becomes \fs22 and 9 becomes \fs18. The second
    // paragraph keeps the alignment and font, so only size and bold are written for it. After \b
    // the first blank ends the control word and the second is the text's own.
    const QByteArray expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Arial;}}\r\n"
        "\\paperw11907\\paperh16840\\margl340\\margr340\\margt340\\margb340\r\n"
        "\\pard\\qc\\f0\\fs22 Le secr\\'e9tariat\\par\r\n"
        "\\fs18\\b  \\'e0 \\{x\\} \\\\ \\tab \\'80}";
    EXPECT_EQ(edit.rtf(), expected);

    // A character without a Windows-1252 byte: its number, then its stand-in
    // as an escape, so the word after it stays text; read back whole.
    HighEdit other;
    other.insertText(u("\u0141\u00f3d\u017a \u2011x"));
    // In decimal, 0x141 is 321, 0x17A is 378 and 0x2011 is 8209. A \' escape takes exactly two hex
    // digits, so \'f3d is ó followed by the letter d. The blank after \'3f is text, since an
    // escape needs no delimiter.
    EXPECT_TRUE(other.rtf().endsWith("\\u321\\'3f\\'f3d\\u378\\'3f \\u8209\\'3fx}"))
        << other.rtf().toStdString();
    HighEdit back;
    ASSERT_TRUE(back.loadRtf(other.rtf()));
    EXPECT_EQ(back.text(), other.text());

    // A paragraph that starts with a blank and no word before it keeps it.
    HighEdit blank;
    blank.insertText(" a\r\n b");
    // In the first paragraph \fs24 uses up one of the two blanks and the other is text. The second
    // has no control word of its own to end, so its blank is written as \'20.
    EXPECT_TRUE(blank.rtf().endsWith("\\pard\\f0\\fs24  a\\par\r\n\\'20b}"))
        << blank.rtf().toStdString();
}

TEST(HighEdit, ReadsCommonRtf) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
        "Roman;}{\\f1\\fswiss{\\*\\panose 020b}Arial;}}\r\n"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
        "{\\*\\generator Other 1.0;}{\\info{\\title Titre}}\r\n"
        "\\paperw4536\\paperh5670\\margl57\r\n"
        "\\pard\\qr\\f1\\fs20 A{\\b B\\i C}D\\line \\cf1 \\u8364\\'80\\'E9\\~x\\par\r\n"
        "\\pard {\\pict\\wmetafile8 0a0b}\\ul u\\ulnone n\\plain p}";
    HighEdit edit;
    ASSERT_TRUE(edit.loadRtf(rtf)) << edit.error().toStdString();
    // The no-break space reads as a blank in the plain text.
    EXPECT_EQ(edit.text(), u("ABCD\n€é x\nunp"));
    // Checked on the raw text because Qt's plain text turns U+00A0 into an ordinary blank, which
    // would hide its loss.
    EXPECT_TRUE(edit.document().toRawText().contains(QChar(0x00A0)));
    EXPECT_DOUBLE_EQ(edit.pageWidth(), 4536);
    EXPECT_DOUBLE_EQ(edit.pageHeight(), 5670);
    EXPECT_DOUBLE_EQ(edit.page().left, 57);
    const auto r = runs(edit);
    // Stops the test here if runs are missing, since the lines below index up to r[3].
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0], (TextRun{"A", "Arial", 10, false, false, false, 1}));
    EXPECT_EQ(r[1], (TextRun{"B", "Arial", 10, true, false, false, 1}));
    EXPECT_EQ(r[2], (TextRun{"C", "Arial", 10, true, true, false, 1}));
    // Closing the group ends both bold and italic, so D looks like A again.
    EXPECT_EQ(r[3], (TextRun{"D", "Arial", 10, false, false, false, 1}));
    const QTextBlock second = edit.document().begin().next();
    // \cf1 is the entry after the empty first one, here red.
    EXPECT_EQ(second.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(HighEdit, RefusesWhatIsNotRtfAndKeepsItsText) {
    HighEdit edit;
    edit.insertText("garde");
    // The braces and \b look like RTF, but the \rtf header is missing.
    EXPECT_FALSE(edit.loadRtf("bonjour {\\b x}"));
    EXPECT_FALSE(edit.error().isEmpty());
    EXPECT_EQ(edit.text(), "garde");
    // Unbalanced braces are tolerated.
    EXPECT_TRUE(edit.loadRtf("{\\rtf1 {\\b a}}} b"));
    EXPECT_EQ(edit.text(), "a b");
    EXPECT_TRUE(edit.loadRtf("{\\rtf1 {\\b a"));
    EXPECT_EQ(edit.text(), "a");
}

TEST(HighEdit, SelectionRtf) {
    HighEdit edit;
    edit.insertText("un\r\ndeux");
    edit.setSelStart(0);
    edit.setSelLength(99999999);
    // The oversized length is cut to what is there: 2 for "un", 1 for the paragraph break and 4
    // for "deux". The break takes one position although it was inserted as two characters.
    EXPECT_EQ(edit.selLength(), 7);
    EXPECT_EQ(edit.selectedRtf(), edit.rtf());
    // Position 3 is the "d" of "deux", just after the break at position 2.
    edit.setSelStart(3);
    edit.setSelLength(2);
    HighEdit part;
    ASSERT_TRUE(part.loadRtf(edit.selectedRtf()));
    EXPECT_EQ(part.text(), "de");
    // A negative start is brought up to 0 rather than refused.
    edit.setSelStart(-5);
    EXPECT_EQ(edit.selStart(), 0);
}

TEST(HighEdit, ClearEmptiesTextAndSwitchesStylesOff) {
    HighEdit edit;
    edit.setFontName("Courier New");
    edit.setFontSize(9);
    edit.setFontBold(true);
    edit.setFontItalic(true);
    edit.setAlignment(HighEdit::Center);
    edit.insertText("x");
    // Bold, italic and alignment go back to their plain state, but font name and size stay, so the
    // next text typed keeps the chosen font.
    edit.clear();
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.fontBold());
    EXPECT_FALSE(edit.fontItalic());
    EXPECT_EQ(edit.alignment(), HighEdit::Left);
    EXPECT_EQ(edit.fontName(), "Courier New");
    EXPECT_DOUBLE_EQ(edit.fontSize(), 9);
    // Values that make no sense are refused through the return value: an alignment outside the
    // known ones, a zero size and a blank font name.
    EXPECT_FALSE(edit.setAlignment(7));
    EXPECT_FALSE(edit.setFontSize(0));
    EXPECT_FALSE(edit.setFontName(" "));
}

TEST(PrinterFormat, SetsThePage) {
    // Sizes are in twips, taken at 56.7 to the millimetre: A4 is 297 x 56.7 high and 210 x 56.7
    // wide with margins of 6 mm, and the rolls are 100 mm high with margins of 1 mm. The long
    // decimals come from floating-point products, hence the tolerant EXPECT_DOUBLE_EQ.
    const struct {
        const char* format;
        double height, width, margin;
    } known[] = {
        {"A4", 16839.899999999998, 11906.999999999998, 340.2},
        {"Rouleau 80 mm", 5670, 4536, 56.7},
        {"Rouleau 58 mm", 5670, 3288.6, 56.7},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.format);
        HighEdit edit;
        edit.setFontName("Courier New");
        // Starting values that match no format, so a side left unset by InitHighEdit() would show
        // up.
        edit.setPage({1, 2, 3, 4, 5, 6});
        EXPECT_TRUE(InitHighEdit(u(k.format), edit));
        EXPECT_DOUBLE_EQ(edit.pageHeight(), k.height);
        EXPECT_DOUBLE_EQ(edit.pageWidth(), k.width);
        for (double m : {edit.page().left, edit.page().top, edit.page().right, edit.page().bottom})
            EXPECT_DOUBLE_EQ(m, k.margin);
        EXPECT_EQ(edit.fontName(), "Arial");
    }
    // Names must match exactly: a change of case, a trailing blank or a missing one is enough to
    // be refused, and then neither page nor font is touched.
    for (const char* other : {"a4", "A4 ", "Rouleau 80mm", ""}) {
        SCOPED_TRACE(other);
        HighEdit edit;
        edit.setFontName("Courier New");
        edit.setPage({1, 2, 3, 4, 5, 6});
        EXPECT_FALSE(InitHighEdit(u(other), edit));
        EXPECT_DOUBLE_EQ(edit.pageWidth(), 1);
        EXPECT_DOUBLE_EQ(edit.page().bottom, 6);
        EXPECT_EQ(edit.fontName(), "Courier New");
    }
}

TEST(HighEdit, PrintsToPdfOnItsPage) {
    TempFolder folder;
    for (const char* format : {"A4", "Rouleau 80 mm"}) {
        SCOPED_TRACE(format);
        HighEdit edit;
        InitHighEdit(u(format), edit);
        edit.setFontSize(10);
        edit.insertText(u("Ticket de rendez-vous\r\nLundi à 14H30"));
        const QString pdf = folder.file(QString(format).replace(' ', '_') + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(edit.print(printer)) << edit.error().toStdString();

        QProcess info;
        // Needs the pdfinfo and pdftotext programs on the path. If one cannot be started,
        // waitForFinished() returns false and the test stops there.
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(20000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        // 210 x 297 mm is 595.3 x 841.9 points; 80 x 100 mm is 226.8 x 283.5.
        const auto m = QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+)").match(infoText);
        ASSERT_TRUE(m.hasMatch()) << infoText.toStdString();
        const bool a4 = QString(format) == "A4";
        // One point of leeway, about a third of a millimetre, absorbs rounding of the page size
        // while still telling the two formats apart.
        EXPECT_NEAR(m.captured(1).toDouble(), a4 ? 595.3 : 226.8, 1.0);
        EXPECT_NEAR(m.captured(2).toDouble(), a4 ? 841.9 : 283.5, 1.0);
        EXPECT_TRUE(infoText.contains(QRegularExpression("Pages: +1\\n")));

        QProcess text;
        // The "-" sends the extracted text to standard output, where it is read back.
        text.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(20000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printed.contains(u("Lundi à 14H30"))) << printed.toStdString();
    }
}

TEST(HighEdit, SavesAndLoadsFiles) {
    TempFolder folder;
    HighEdit edit;
    edit.setFontBold(true);
    edit.insertText(u("Réservé"));
    ASSERT_TRUE(edit.save(folder.file("a.rtf"), HighEdit::SaveFormat::Rtf));
    // The file holds exactly the bytes of rtf(), with nothing added around them.
    EXPECT_EQ(cadrelle::testing::readBytes(folder.file("a.rtf")), edit.rtf());
    ASSERT_TRUE(edit.save(folder.file("Html.htm"), HighEdit::SaveFormat::Html));
    const QString html = QString::fromUtf8(cadrelle::testing::readBytes(folder.file("Html.htm")));
    EXPECT_TRUE(html.contains(u("Réservé"))) << html.toStdString();

    HighEdit back;
    ASSERT_TRUE(back.loadRtfFile(folder.file("a.rtf")));
    EXPECT_EQ(back.text(), u("Réservé"));

    // The subfolder was not created, so the file cannot be opened for writing; save() has to
    // report that and leave a message in error().
    EXPECT_FALSE(edit.save(folder.file("missing/a.rtf"), HighEdit::SaveFormat::Rtf));
    EXPECT_FALSE(edit.error().isEmpty());
    EXPECT_FALSE(back.loadRtfFile(folder.file("none.rtf")));
    // A file that cannot be read leaves the earlier text in place, as refused RTF does.
    EXPECT_EQ(back.text(), u("Réservé"));
}

TEST(HighEdit, ReadsMalformedRtfWithoutFailing) {
    // Enough characters to form groups, \' escapes with good and bad digits, and control words
    // such as \b, \par or \cf with negative or missing numbers.
    const QByteArray alphabet = "{}\\'*abe9 \r\n\tqcparbfsuc-0123";
    // The seed is fixed and the generator's sequence is set by the C++ standard, so each run tries
    // the same 500 inputs and a failure can be repeated.
    std::mt19937 random(1217);
    for (int n = 0; n < 500; ++n) {
        // The header is valid and no closing brace is added on purpose, so loading must succeed
        // whatever the 0 to 59 random characters after it do to the nesting.
        QByteArray rtf = "{\\rtf1 ";
        const int length = static_cast<int>(random() % 60);
        for (int k = 0; k < length; ++k)
            rtf += alphabet.at(static_cast<qsizetype>(random() % alphabet.size()));
        HighEdit edit;
        EXPECT_TRUE(edit.loadRtf(rtf)) << rtf.toStdString();
        // What was read can be written and read again.
        HighEdit again;
        EXPECT_TRUE(again.loadRtf(edit.rtf())) << rtf.toStdString();
        EXPECT_EQ(again.text(), edit.text()) << rtf.toStdString();
    }
}
