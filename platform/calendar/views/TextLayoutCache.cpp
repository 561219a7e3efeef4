/*
 * Draws left-aligned text from line layouts that are made once and found again by key. drawText
 * sends the cases it does not handle straight to the painter; for the others it looks up or builds
 * an entry and draws it at the box's position, which is not part of the key. beginPaint has to be
 * called once before each paint: it counts the paints, and the count stamped on each drawn entry
 * decides what a large cache drops.
 */
#include "TextLayoutCache.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace cadrelle::calendar {

namespace {

// Past this many entries, those a paint did not draw are dropped.
constexpr int kManyEntries = 2000;

// The flags laid out here; any other goes to QPainter::drawText.
constexpr int kHandledFlags = Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter | Qt::TextWordWrap;

} // namespace

struct TextLayoutCache::Entry {
    std::unique_ptr<QTextLayout> layout; // null: nothing is drawn
    QString fallback; // drawn by QPainter::drawText (text it cannot lay out alike)
    qreal width = 0;
    qreal height = 0;
    quint64 lastPaint = 0;
};

size_t qHash(const TextLayoutCache::Key& key, size_t seed) {
    // These are the fields operator== compares. A new field that affects the lines has to enter
    // that comparison, or texts that differ in it would share a layout.
    return qHashMulti(seed, key.text, key.font, key.dpiX, key.dpiY, key.size.width(),
                      key.size.height(), key.flags, key.elide, int(key.direction));
}

TextLayoutCache::TextLayoutCache() = default;
TextLayoutCache::~TextLayoutCache() = default;

void TextLayoutCache::beginPaint() {
    ++paint_;
    if (entries_.size() <= kManyEntries)
        return;
    // The count has just gone up: at paint 8 an entry drawn in paint 7 stays and one last drawn in
    // paint 6 goes.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = (*it)->lastPaint + 1 < paint_ ? entries_.erase(it) : std::next(it);
}

void TextLayoutCache::drawText(QPainter& p, const QRect& rect, int flags, const QString& text,
                               bool elide) {
    const QFont& font = p.font();
    if ((flags & ~kHandledFlags) || !(flags & Qt::AlignLeft) ||
        p.layoutDirection() == Qt::RightToLeft || font.underline() || font.strikeOut() ||
        font.overline() || !p.device()) {
        p.drawText(rect, flags,
                   elide ? p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()) : text);
        return;
    }
    const Key key{text,  font,  p.device()->logicalDpiX(), p.device()->logicalDpiY(), rect.size(),
                  flags, elide, p.layoutDirection()};
    // The reference stays good because nothing else is inserted into the hash before its last use.
    std::shared_ptr<Entry>& slot = entries_[key];
    if (!slot) {
        ++made_;
        slot = std::make_shared<Entry>();
        const QString drawn =
            elide ? p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()) : text;
        // As the painter does: carriage returns and tabs become blanks, line
        // feeds line breaks. Length variants are left to the painter.
        QString shown = drawn;
        for (QChar& c : shown) {
            if (c == u'\r' || c == u'\t')
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        if (shown.contains(QChar(0x9c))) {
            // Kept as it was before the replacements above, as the painter makes its own.
            slot->fallback = drawn;
        } else if (!shown.isEmpty()) {
            auto layout = std::make_unique<QTextLayout>(shown, font);
            QTextOption option;
            option.setTextDirection(p.layoutDirection());
            option.setAlignment(Qt::AlignLeft);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            const bool wrap = flags & Qt::TextWordWrap;
            // Without wrapping the line gets a very large width, so that only line feeds break it.
            const qreal lineWidth = wrap ? std::max<qreal>(0, rect.width()) : 0x01000000;
            const qreal leading = QFontMetricsF(font).leading();
            // Starts at minus the leading so that the first line sits at 0. With ascent plus
            // descent 14.3 and leading 0.5, the second line goes to 14.8 rounded up, 15.
            qreal height = -leading;
            qreal width = 0;
            layout->beginLayout();
            for (;;) {
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(lineWidth);
                height = std::ceil(height + leading); // lines on whole pixels
                line.setPosition(QPointF(0, height));
                height += line.ascent() + line.descent();
                width = std::max(width, line.naturalTextWidth());
                if (height >= rect.height()) // the rest would be clipped away
                    break;
            }
            layout->endLayout();
            slot->layout = std::move(layout);
            slot->width = width;
            slot->height = height;
        }
    }
    Entry& e = *slot;
    e.lastPaint = paint_;
    if (!e.fallback.isEmpty()) {
        p.drawText(rect, flags, e.fallback);
        return;
    }
    // The pen is not in the key: its colour is taken when drawing, and without a pen the layout is
    // kept but not drawn.
    if (!e.layout || p.pen().style() == Qt::NoPen)
        return;
    const QRectF r(rect);
    const qreal yoff = (flags & Qt::AlignVCenter) ? (r.height() - e.height) / 2 : 0;
    // The clip is set only for text that overflows, and intersected with the painter's own so that
    // it cannot widen the area being painted.
    const bool clip = !r.contains(QRectF(r.x(), r.y() + yoff, e.width, e.height));
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    for (int i = 0; i < e.layout->lineCount(); ++i)
        e.layout->lineAt(i).draw(&p, QPointF(r.x(), r.y() + yoff));
    if (clip)
        p.restore();
}

} // namespace cadrelle::calendar
