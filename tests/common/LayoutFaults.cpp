/*
 * Inspects the visible controls of a window and returns one line of text for each layout fault:
 * captions cut or covered, controls over one another or cut by their holder, captions of hidden
 * controls, gaps in tool bars, and grid columns that do not fit. layoutFaults() starts an
 * Inspection, whose visit() checks the controls of one holder and then goes down into the holders
 * among them, with each visible page of a tab control shown in turn. The free functions measure
 * where text is really drawn, so that the blank part of a label does not count as covered.
 * Geometry is read as it stands, so the window must have its final layout before the call.
 */
#include "LayoutFaults.h"

#include "platform/activex/Picture.h"
#include "platform/activex/UserControl.h"

#include <QVariant>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace cadrelle::testing {

namespace {

// Picks the best name for a message: the object name, else the text in quotes for a label or a
// button, else the class name.
QString nameOf(const QWidget* w) {
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return QStringLiteral("\"%1\"").arg(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("\"%1\"").arg(button->text());
    return QString::fromLatin1(w->metaObject()->className());
}

// The text as drawn: a mnemonic's "&" is not.
QString shownText(const QString& text) {
    // The pair "&&" stands for one drawn "&", so it is set aside as a control character while the
    // single ones are removed: "Save && &Close" becomes "Save & Close".
    QString out = text;
    out.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    out.remove(QLatin1Char('&'));
    out.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return out;
}

// The width on one line. Without shownText() each mnemonic would add the width of an "&" that is
// not drawn, and captions that fit would be reported as cut.
int textWidth(const QWidget* w, const QString& text) {
    return w->fontMetrics().horizontalAdvance(shownText(text));
}

// Where a label draws its text, in its parent's coordinates.
QRect labelTextRect(const QLabel* label) {
    const QRect box = label->geometry();
    // Wrapped text is laid out by the font metrics within the label and clipped to it, since
    // nothing is drawn outside the label.
    if (label->wordWrap())
        return label->fontMetrics()
            .boundingRect(box, int(label->alignment()) | Qt::TextWordWrap, label->text())
            .intersected(box);
    // Never wider than the label, so text that is too long is reported once as cut and not also as
    // lying over its neighbours.
    const int width = std::min(box.width(), textWidth(label, label->text()));
    int left = box.left();
    // QRect::right() is the last column inside, hence the + 1: in a box from 10 to 109, a text 30
    // wide starts at 80 and ends at 109.
    if (label->alignment() & Qt::AlignRight)
        left = box.right() + 1 - width;
    else if (label->alignment() & Qt::AlignHCenter)
        left = box.left() + (box.width() - width) / 2;
    const int height = std::min(box.height(), label->fontMetrics().height());
    int top = box.top() + (box.height() - height) / 2;
    if (label->alignment() & Qt::AlignTop)
        top = box.top();
    return QRect(left, top, width, height);
}

// Where a one-line label draws its words: a caption may be written around
// a box ("( CP :          )" with the box in the blanks), so the blanks
// between words are no part of what the box must not cover.
QList<QRect> labelWordRects(const QLabel* label) {
    const QRect text = labelTextRect(label);
    // The lines of a wrapped label are not told apart, so its whole text area counts as one word.
    if (label->wordWrap())
        return {text};
    const QString shown = shownText(label->text());
    const QFontMetrics fm = label->fontMetrics();
    QList<QRect> words;
    qsizetype start = -1;
    // Goes one step past the last character so that a word ending the text is closed too. The test
    // for the end comes first, which keeps shown[i] within the string.
    for (qsizetype i = 0; i <= shown.size(); ++i) {
        const bool blank = i == shown.size() || shown[i].isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            // Both edges are measured from the start of the text, so the blanks before a word
            // count in its place. "( CP :    )" gives four rectangles, with the wide gap left
            // free.
            const int left = fm.horizontalAdvance(shown.left(start));
            const int right = fm.horizontalAdvance(shown.left(i));
            // A word beyond the label's edge becomes an empty rectangle, which intersects nothing.
            words.append(QRect(text.left() + left, text.top(), right - left, text.height())
                             .intersected(label->geometry()));
            start = -1;
        }
    }
    return words;
}

// Recognised by its PictureNormal property rather than by its class.
bool isKnobwell(const QWidget* w) {
    return qobject_cast<const activex::UserControl*>(w) &&
           w->metaObject()->indexOfProperty("PictureNormal") >= 0;
}

// The controls that hold others as the design places them.
bool isHolder(const QWidget* w) {
    // The exact class name is needed for the plain types: QLabel and many other controls derive
    // from QFrame, and a cast would take them for holders and go into their inner parts.
    const char* cls = w->metaObject()->className();
    if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w) ||
        qobject_cast<const QTabWidget*>(w) || qobject_cast<const QScrollArea*>(w) ||
        qobject_cast<const QToolBar*>(w))
        return true;
    if (qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0 ||
        qstrcmp(cls, "cadrelle::forms::PictureBox") == 0)
        return true;
    // A framed panel of the control libraries holds the controls put on it.
    return qobject_cast<const activex::UserControl*>(w) && !w->children().isEmpty() &&
           !isKnobwell(w) && qstrcmp(cls, "cadrelle::frame3d::Frame3D") == 0;
}

// isVisibleTo() tells whether the control would show if the window did, so the window itself need
// not be on the screen. Controls with no area are left out, as there is nothing to see of them.
bool shownIn(const QWidget* w, const QWidget* window) {
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// Serves for one run: faults_ is filled along the walk and never cleared, so the lines come in the
// order of the visit.
class Inspection {
  public:
    explicit Inspection(QWidget* window) : window_(window) {}

    QStringList run() {
        visit(window_);
        return faults_;
    }

  private:
    void fault(const QWidget* w, const QString& what) {
        faults_.append(nameOf(w) + QStringLiteral(": ") + what);
    }

    // The controls laid on holder, checked one by one and against each
    // other; then the holders among them, in turn.
    void visit(QWidget* holder) {
        QList<QWidget*> placed;
        for (QObject* child : holder->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // A child dialog has its own window and its position is not relative to this holder.
            // Hidden controls are left out here too, but checkStrayCaption() looks for them again.
            if (!w || w->isWindow() || !shownIn(w, window_))
                continue;
            placed.append(w);
        }
        // The frame counts as room. A holder whose margins leave no inside gets an empty
        // rectangle, which turns off the edge check below.
        const QRect room = holder->contentsRect().isValid() ? holder->rect() : QRect();
        for (QWidget* w : placed) {
            const QRect box = w->geometry();
            // Only a control that lies partly inside is cut; one wholly outside is not reported. A
            // scroll area may hold more than it shows.
            if (!room.isEmpty() && box.intersects(room) && !room.contains(box) &&
                !qobject_cast<QScrollArea*>(holder))
                fault(w, QStringLiteral("cut by the edge of %1").arg(nameOf(holder)));
            checkCaption(w);
        }
        // j starts after i, so each pair is compared once and no control is compared with itself.
        for (int i = 0; i < placed.size(); ++i)
            for (int j = i + 1; j < placed.size(); ++j)
                checkPair(placed[i], placed[j]);
        for (QWidget* w : placed)
            if (auto* label = qobject_cast<QLabel*>(w))
                checkStrayCaption(holder, label);
        if (auto* bar = qobject_cast<QToolBar*>(holder))
            checkSeparators(bar);
        for (QWidget* w : placed)
            if (auto* grid = qobject_cast<QTableView*>(w))
                checkColumns(grid);
        for (QWidget* w : placed) {
            // Tested before isHolder(), which is true for a tab control as well, since its pages
            // have to be shown one by one. A control that is not a holder is not entered: its
            // inner widgets are its own business.
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                visitPages(tabs);
            } else if (isHolder(w)) {
                visit(w);
            }
        }
    }

    // Every page of a tab strip, each shown in turn as the user shows it.
    void visitPages(QTabWidget* tabs) {
        // Kept to show the user's page again at the end. Each change of page emits currentChanged,
        // so whatever the window has connected to it runs during the inspection.
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            // A page that is not current is hidden and shownIn() would refuse it, so it must be
            // made current before the visit.
            tabs->setCurrentIndex(i);
            if (QWidget* page = tabs->widget(i); page && shownIn(page, window_))
                visit(page);
        }
        tabs->setCurrentIndex(shown);
    }

    // Compares what a caption needs with the room it has. The kinds are tried in turn and the
    // first that matches ends the check, except the test of the Enabled property, after which the
    // caption is still checked.
    void checkCaption(QWidget* w) {
        // The control libraries' controls draw themselves from their own
        // Enabled property.
        if (qobject_cast<activex::UserControl*>(w)) {
            // The value is invalid when the control has no such property, and there is then
            // nothing to compare.
            const QVariant enabled = w->property("Enabled");
            if (enabled.isValid() && enabled.toBool() != w->isEnabled())
                fault(w, QStringLiteral("drawn enabled while disabled"));
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
                return;
            if (label->wordWrap()) {
                // The width is fixed, so a wrapped caption can only lack height: this is the
                // height it needs at the width it has.
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    fault(w, QStringLiteral("caption cut (%1 high > %2)")
                                 .arg(needed)
                                 .arg(label->height()));
                return;
            }
            const QSize needed = label->sizeHint();
            // The size hint includes the label's margins. In height 2 pixels are tolerated: a font
            // 16 high passes in a label of 14 but not in one of 13.
            if (needed.width() > label->width())
                fault(w, QStringLiteral("caption cut (%1 > %2)")
                             .arg(needed.width())
                             .arg(label->width()));
            else if (label->fontMetrics().height() > label->height() + 2)
                fault(w, QStringLiteral("caption cut (%1 high > %2)")
                             .arg(label->fontMetrics().height())
                             .arg(label->height()));
            return;
        }
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            if (b->text().isEmpty())
                return;
            // The hint covers the check mark or the round button and its spacing as well as the
            // text.
            if (b->sizeHint().width() > b->width())
                fault(w, QStringLiteral("caption cut (%1 > %2)")
                             .arg(b->sizeHint().width())
                             .arg(b->width()));
            return;
        }
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) || isKnobwell(w)) {
            QString caption;
            bool picture = false;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                auto* tool = qobject_cast<QToolButton*>(w);
                // An icon-only button without an icon falls back to its text, so that text is then
                // measured.
                caption = tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                  !tool->icon().isNull()
                              ? QString() // shown as its picture alone
                              : b->text();
                // An arrow counts as a picture, since the user sees something on the button.
                picture = !b->icon().isNull() || (tool && tool->arrowType() != Qt::NoArrow);
            } else {
                caption = w->property("Caption").toString();
                picture = w->property("PictureNormal").value<activex::Picture>().hasImage();
            }
            // A caption of blanks alone shows nothing, so without a picture it counts as missing.
            if (caption.trimmed().isEmpty() && !picture) {
                fault(w, QStringLiteral("button without caption or picture"));
                return;
            }
            if (caption.isEmpty())
                return;
            // Knobwell captions wrap at word breaks; push buttons keep one line.
            const QRect room = w->rect().adjusted(2, 2, -2, -2);
            // The very tall rectangle lets the caption wrap to as many lines as it needs, so the
            // result shows the true height and not one limited by the button.
            const QRect needed =
                isKnobwell(w)
                    ? w->fontMetrics().boundingRect(
                          QRect(0, 0, room.width(), 100000),
                          Qt::AlignLeft | Qt::TextWordWrap | Qt::TextShowMnemonic, caption)
                    : QRect(0, 0, textWidth(w, caption), w->fontMetrics().height());
            if (needed.width() > room.width() || needed.height() > room.height())
                fault(w, QStringLiteral("caption cut (%1 x %2 > %3 x %4)")
                             .arg(needed.width())
                             .arg(needed.height())
                             .arg(room.width())
                             .arg(room.height()));
            return;
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // Keeps 12 pixels of the width back from the title: a box 100 wide has room for 88.
            if (!box->title().isEmpty() && textWidth(w, box->title()) > box->width() - 12)
                fault(w, QStringLiteral("title cut (%1 > %2)")
                             .arg(textWidth(w, box->title()))
                             .arg(box->width() - 12));
            return;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Reported only when a tab is narrower than its bare text. Hidden tabs take no part.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->tabBar()->tabRect(i).width() <
                                                 textWidth(tabs->tabBar(), tabs->tabText(i)))
                    fault(w, QStringLiteral("tab \"%1\" cut").arg(tabs->tabText(i)));
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A list's choice; what is typed into an editable one scrolls
            // as in any text box.
            const QString shown = combo->currentText();
            if (shown.isEmpty() || combo->isEditable())
                return;
            // The style decides how much the arrow takes away, so it is asked for the rectangle of
            // the text field instead of using the full width of the box.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            const int needed = combo->fontMetrics().horizontalAdvance(shown);
            if (needed > field.width())
                fault(w, QStringLiteral("choice \"%1\" cut (%2 > %3)")
                             .arg(shown)
                             .arg(needed)
                             .arg(field.width()));
        }
    }

    // A caption stands before the control it names: its buddy, or else the
    // first control that starts just after its text on the same row. When
    // that control is hidden and the caption is not, the caption stands for
    // nothing ("à" after a date whose time list is hidden).
    void checkStrayCaption(QWidget* holder, QLabel* label) {
        // The search below relies on a text of one line, so wrapped labels are left out along with
        // blank ones.
        if (label->text().trimmed().isEmpty() || label->wordWrap())
            return;
        QWidget* named = label->buddy();
        if (!named) {
            const QRect text = labelTextRect(label);
            // The search goes as far as two line heights to the right: 32 pixels for a font 16
            // high. Since best starts one above, a control exactly at that distance is still
            // taken.
            const int reach = 2 * label->fontMetrics().height();
            int best = reach + 1;
            // Goes through all the children and not the visible ones alone, since the control
            // looked for may be hidden. Nearer visible controls must be seen too: they are then
            // the one that is named.
            for (QObject* child : holder->children()) {
                auto* w = qobject_cast<QWidget*>(child);
                if (!w || w == label || w->isWindow() || qobject_cast<QLabel*>(w))
                    continue;
                const QRect box = w->geometry();
                // A control that touches the text gives a gap of 1. Down to -2 a slight overlap is
                // accepted.
                const int gap = box.left() - text.right();
                // Counts the pixel rows that the control and the text have in common, both ends
                // included. Less than half the height of the text means another row.
                const int shared =
                    std::min(box.bottom(), text.bottom()) - std::max(box.top(), text.top()) + 1;
                if (gap < -2 || gap > reach || shared < text.height() / 2)
                    continue;
                if (gap < best) {
                    best = gap;
                    named = w;
                }
            }
        }
        // Only a control hidden on purpose counts, not one that is out of
        // sight because the whole holder is.
        if (named && named->parentWidget() == label->parentWidget() && named->isHidden())
            fault(label, QStringLiteral("caption of the hidden %1").arg(nameOf(named)));
    }

    // A run of separators in a tool bar is one gap: lines drawn in several
    // of its slots leave empty gaps between them.
    void checkSeparators(QToolBar* bar) {
        const QList<QAction*> actions = bar->actions();
        // Counts the lines drawn since the last real button. Hidden actions are skipped without
        // ending the run, because they take no place on the bar.
        int drawnInRun = 0;
        for (QAction* action : actions) {
            if (!action->isVisible())
                continue;
            QWidget* slot = bar->widgetForAction(action);
            // A plain QWidget without children put in the bar serves as a spacer, so it belongs to
            // the run like a true separator.
            const bool separator =
                action->isSeparator() ||
                (slot && qstrcmp(slot->metaObject()->className(), "QWidget") == 0 &&
                 slot->children().isEmpty());
            if (!separator) {
                drawnInRun = 0;
                continue;
            }
            // A spacer that draws nothing does not count as a line. A true separator counts
            // without being painted, as the second test is then not reached.
            if (action->isSeparator() || drawsSomething(slot))
                ++drawnInRun;
            // Reported when the count stands at 2, so a third line in the run adds no fault of its
            // own.
            if (drawnInRun == 2)
                fault(bar, QStringLiteral("separators side by side drawn apart (empty gaps "
                                          "between their lines)"));
        }
    }

    // A grid's columns stand whole within what its frame and scroll bars
    // leave of it, each caption whole. (What a cell holds is the data's
    // business: a long name may be cut.)
    void checkColumns(QTableView* grid) {
        QHeaderView* header = grid->horizontalHeader();
        if (!header || header->isHidden() || !grid->model())
            return;
        // The viewport is what remains once the frame, the headers and the scroll bars have taken
        // their part.
        const int room = grid->viewport()->width();
        // The style's margin applies on both sides of a header caption, hence twice.
        const int margin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString caption =
                grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const int left = header->sectionViewportPosition(c);
            const int width = header->sectionSize(c);
            // Only a column that straddles the edge is cut: with a room of 300, one that starts at
            // 250 and is 80 wide ends at 330. A column that starts beyond the edge is out of sight
            // as a whole and is not reported.
            if (left < room && left + width > room) {
                fault(grid, QStringLiteral("column \"%1\" cut by the edge of the grid (%2 > %3)")
                                .arg(caption)
                                .arg(left + width)
                                .arg(room));
                // One fault for a column is enough: its caption is not measured as well.
                continue;
            }
            // The caption needs its own width plus both margins. It is measured in the header's
            // font, which may differ from the grid's.
            const int needed = header->fontMetrics().horizontalAdvance(caption) + margin;
            if (left < room && needed > width)
                fault(grid, QStringLiteral("column \"%1\" caption cut (%2 > %3)")
                                .arg(caption)
                                .arg(needed)
                                .arg(width));
        }
    }

    // Paints the widget into an image and looks for a second colour: a surface of one colour
    // counts as empty. The size is tested first, as an empty image has no pixel at 0, 0.
    static bool drawsSomething(QWidget* w) {
        if (!w || w->width() <= 0 || w->height() <= 0)
            return false;
        const QImage image = w->grab().toImage();
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    }

    // Two controls side by side in one holder.
    void checkPair(QWidget* a, QWidget* b) {
        auto* la = qobject_cast<QLabel*>(a);
        auto* lb = qobject_cast<QLabel*>(b);
        auto textOf = [](QLabel* l) { return labelTextRect(l); };
        if (la && lb) {
            // Captions may share a box's area only where one of them is empty.
            if (la->text().isEmpty() || lb->text().isEmpty())
                return;
            // The text areas are compared and not the labels themselves, so wide labels may
            // overlap where they are blank.
            if (textOf(la).intersects(textOf(lb)))
                fault(a, QStringLiteral("caption drawn over that of %1").arg(nameOf(b)));
            return;
        }
        if (la || lb) {
            // A caption under a box is hidden; an empty label (a colour
            // swatch, a frame line) may lie under anything.
            QLabel* label = la ? la : lb;
            QWidget* other = la ? b : a;
            if (label->text().isEmpty())
                return;
            // Taken word by word, so a box may stand in the blanks of a caption written around it.
            // The first word covered is enough, and the caption is reported once for this control.
            for (const QRect& word : labelWordRects(label))
                if (word.intersects(other->geometry())) {
                    fault(label, QStringLiteral("caption under %1").arg(nameOf(other)));
                    return;
                }
            return;
        }
        // Controls that merely touch are accepted: one covering columns 0 to 49 and one starting
        // at 50 share no pixel.
        if (a->geometry().intersects(b->geometry()))
            fault(a, QStringLiteral("over %1").arg(nameOf(b)));
    }

    // Not owned. Visibility is judged relative to this window at each level of the walk.
    QWidget* window_;
    QStringList faults_;
};

} // namespace

// An empty list means that no fault was found. The tab pages are back as they were on return.
QStringList layoutFaults(QWidget* window) {
    return Inspection(window).run();
}

} // namespace cadrelle::testing
