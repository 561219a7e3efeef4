/*
 * Two-way link between the format buttons and an attached editor. User changes reach the editor as
 * a partial character format through apply(), or as a paragraph alignment through align(); cursor
 * and format signals come back through showFormat(), which sets the controls. Since setting a
 * control fires the same signals as a user's change, updating_ is true while showFormat() runs and
 * apply() then returns at once. Without an attached editor both directions stop early.
 */
#include "platform/richtext/FormatBar.h"

#include "platform/richtext/NotesEditor.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QToolButton>

namespace cadrelle::richtext {

namespace {

// The button never takes the keyboard focus, so a click in the middle of typing leaves the
// insertion point active in the editor.
QToolButton* toggle(QWidget* parent, const QString& name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Four lines of text set left, centred, right or justified.
QIcon alignmentIcon(int which) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    const int lengths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int len = which == 3 ? 14 : lengths[i];
        // The strokes stay between x = 1 and x = 14 of the 16 pixels. The second line, 9 long,
        // runs from 1 to 9 when set left, from (16 - 9) / 2 = 3 to 11 when centred and from 15 - 9
        // = 6 to 14 when set right; justified lines are all 14 long.
        const int left = which == 0 || which == 3 ? 1 : which == 1 ? (16 - len) / 2 : 15 - len;
        p.drawLine(left, 2 + 4 * i, left + len - 1, 2 + 4 * i);
    }
    return QIcon(pm);
}

} // namespace

FormatBar::FormatBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    font_ = new QFontComboBox(this);
    font_->setObjectName(QStringLiteral("fontName"));
    font_->setFocusPolicy(Qt::ClickFocus);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("fontSize"));
    size_->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        size_->addItem(QString::number(s));
    size_->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(font_, 3);
    row->addWidget(size_, 1);
    bold_ = toggle(this, QStringLiteral("bold"), QStringLiteral("G"), QStringLiteral("Gras"));
    QFont f = bold_->font();
    f.setBold(true);
    bold_->setFont(f);
    italic_ =
        toggle(this, QStringLiteral("italic"), QStringLiteral("I"), QStringLiteral("Italique"));
    // Starts again from the button's own font, so the bold set for the previous button does not
    // carry over.
    f = italic_->font();
    f.setItalic(true);
    italic_->setFont(f);
    underline_ =
        toggle(this, QStringLiteral("underline"), QStringLiteral("S"), QStringLiteral("Souligné"));
    f = underline_->font();
    f.setUnderline(true);
    underline_->setFont(f);
    row->addWidget(bold_);
    row->addWidget(italic_);
    row->addWidget(underline_);
    // The position in this table is also the index in alignButtons_, the number alignmentIcon()
    // draws and the number showFormat() computes: 0 left, 1 centred, 2 right, 3 justified. A
    // change of order has to be made in all of them.
    const struct {
        const char* name;
        const char* tip;
        Qt::Alignment alignment;
    } aligns[] = {{"alignLeft", "Aligner à gauche", Qt::AlignLeft},
                  {"alignCenter", "Centrer", Qt::AlignHCenter},
                  {"alignRight", "Aligner à droite", Qt::AlignRight},
                  {"alignJustify", "Justifier", Qt::AlignJustify}};
    for (int i = 0; i < 4; ++i) {
        alignButtons_[i] = toggle(this, QString::fromLatin1(aligns[i].name), QString(),
                                  QString::fromUtf8(aligns[i].tip));
        alignButtons_[i]->setIcon(alignmentIcon(i));
        const Qt::Alignment a = aligns[i].alignment;
        // clicked comes from the user only, not from setChecked(), so showFormat() can check these
        // buttons without changing a paragraph. The toggled signals of bold, italic and underline
        // do fire then and rely on updating_.
        connect(alignButtons_[i], &QToolButton::clicked, this, [this, a] { align(a); });
        row->addWidget(alignButtons_[i]);
    }
    row->addStretch(1);

    connect(font_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        apply(f);
    });
    // Runs at each change of the text, not only when a list entry is chosen: typing 14 applies 1
    // first, then 14. An empty, non-numeric or non-positive entry leaves the format alone.
    connect(size_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const double points = text.toDouble(&ok);
        if (!ok || points <= 0)
            return;
        QTextCharFormat f;
        f.setFontPointSize(points);
        apply(f);
    });
    connect(bold_, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        apply(f);
    });
    connect(italic_, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        apply(f);
    });
    connect(underline_, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        apply(f);
    });
}

// The old connections go first, otherwise the previous editor would keep driving the controls. On
// the first call they are still empty and disconnecting them does nothing.
void FormatBar::setEditor(NotesEditor* editor) {
    disconnect(formatChanged_);
    disconnect(cursorMoved_);
    editor_ = editor;
    if (editor_) {
        formatChanged_ = connect(editor_, &QTextEdit::currentCharFormatChanged, this,
                                 [this](const QTextCharFormat& f) { showFormat(f); });
        // The character format can stay the same from one paragraph to the next while the
        // alignment differs; following the cursor keeps the alignment buttons right in that case
        // too.
        cursorMoved_ =
            connect(editor_, &QTextEdit::cursorPositionChanged, this, [this] { refresh(); });
    }
    refresh();
}

void FormatBar::refresh() {
    if (editor_)
        showFormat(editor_->currentCharFormat());
}

void FormatBar::showFormat(const QTextCharFormat& format) {
    if (!editor_)
        return;
    updating_ = true;
    const QStringList families = format.fontFamilies().toStringList();
    // A format holds only what was set explicitly. Text without its own family or size is drawn in
    // the document's default font, so that font's values are shown instead.
    const QString family =
        families.isEmpty() ? editor_->document()->defaultFont().family() : families.first();
    font_->setCurrentFont(QFont(family));
    const double points = format.fontPointSize() > 0
                              ? format.fontPointSize()
                              : editor_->document()->defaultFont().pointSizeF();
    size_->setCurrentText(QString::number(points));
    // Any weight above normal counts as bold, so semi-bold text checks the button too.
    bold_->setChecked(format.fontWeight() > QFont::Normal);
    italic_->setChecked(format.fontItalic());
    underline_->setChecked(format.fontUnderline());
    const Qt::Alignment a = editor_->alignment() & Qt::AlignHorizontal_Mask;
    // Left is the fallback, which also covers a paragraph with none of the three other flags.
    const int which = a & Qt::AlignHCenter   ? 1
                      : a & Qt::AlignRight   ? 2
                      : a & Qt::AlignJustify ? 3
                                             : 0;
    for (int i = 0; i < 4; ++i)
        alignButtons_[i]->setChecked(i == which);
    updating_ = false;
}

// Merging changes only the properties present in the given format: making a selection of mixed
// fonts bold keeps each font and size. The last call also sets the format of the text typed next
// when nothing is selected.
void FormatBar::apply(const QTextCharFormat& format) {
    if (updating_ || !editor_)
        return;
    QTextCursor c = editor_->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(format);
    editor_->mergeCurrentCharFormat(format);
}

void FormatBar::align(Qt::Alignment alignment) {
    if (editor_)
        editor_->setAlignment(alignment);
    // Each button toggles by itself, as no button group ties them together. Clicking the one
    // already checked would uncheck it while the paragraph stays as it is; the refresh checks it
    // again and unchecks the others.
    refresh();
}

} // namespace cadrelle::richtext
