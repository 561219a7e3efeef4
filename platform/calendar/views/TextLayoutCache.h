#pragma once
// The laid-out text of the appointments, kept from one paint to the next.
// Shaping an appointment's text is most of what a repaint costs; a repaint
// that finds the same text, in the same font, in a box of the same size,
// draws the lines it laid out before.
//
// drawText() draws exactly what QPainter::drawText(rect, flags, text) draws
// for left-aligned text (top or vertically centred, wrapped at words or on
// one line, optionally cut with an ellipsis to the box's width): the lines
// are laid out and placed the same way, and clipped to the box when they
// overflow it. Anything else (right-to-left painting, underlined or struck
// fonts, other flags) is handed to QPainter::drawText as it stands.
//
// An entry is found by everything its lines depend on: the text, the font
// and the resolution of the device, the box's size, the flags and the
// painter's direction. A renamed
// appointment, another font or a resized box thus lays its text out anew;
// nothing needs to be told of the change. Entries not drawn for a while are
// dropped once there are many of them.

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QRect;
class QTextLayout;

namespace cadrelle::calendar {

class TextLayoutCache {
  public:
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // As p.drawText(rect, flags, elide ? elided(text) : text), where elided()
    // is p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()).
    void drawText(QPainter& p, const QRect& rect, int flags, const QString& text,
                  bool elide = false);

    // A new paint begins: entries unused for a paint are dropped when the
    // cache has grown large.
    void beginPaint();
    int size() const { return static_cast<int>(entries_.size()); }
    // How many times a layout was made (tests: a repaint reuses them).
    int layoutsMade() const { return made_; }

    struct Key {
        QString text;
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        QSize size;
        int flags = 0;
        bool elide = false;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        bool operator==(const Key& o) const {
            return text == o.text && font == o.font && dpiX == o.dpiX && dpiY == o.dpiY &&
                   size == o.size && flags == o.flags && elide == o.elide &&
                   direction == o.direction;
        }
    };
    struct Entry;

  private:
    QHash<Key, std::shared_ptr<Entry>> entries_;
    quint64 paint_ = 0;
    int made_ = 0;
};

size_t qHash(const TextLayoutCache::Key& key, size_t seed = 0);

} // namespace cadrelle::calendar
