// The appointments' laid-out text kept between paints: it draws the very
// pixels QPainter::drawText draws, and a changed text, font or box lays the
// text out anew.
#include "platform/calendar/views/TextLayoutCache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using cadrelle::calendar::TextLayoutCache;

namespace {

// One text to draw in one box. With elide the text is cut to the box width with an ellipsis, which
// the cases use for single lines only.
struct Case {
    const char* name;
    QString text;
    QSize box;
    int flags;
    bool elide;
};

// Both drawings start from the same opaque background, so a difference in pixels comes from the
// text.
QImage blank() {
    QImage image(220, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 255, 200));
    return image;
}

// Gives the reference and the cached drawing the same font, pen and clip.
void prepare(QPainter& p, const QFont& font) {
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    // A clip as an appointment's box sets, larger than the text's box.
    p.setClipRect(QRect(2, 2, 200, 110));
}

QFont pointFont(double size) {
    // setPointSizeF takes fractions, which the 10.5 point font needs.
    QFont f;
    f.setPointSizeF(size);
    return f;
}

QFont pixelFont(int size) {
    QFont f;
    f.setPixelSize(size);
    return f;
}

} // namespace

TEST(TextLayoutCache, DrawsWhatThePainterDraws) {
    const int top = Qt::AlignLeft | Qt::AlignTop;
    const int centred = Qt::AlignLeft | Qt::AlignVCenter;
    const int wrapped = top | Qt::TextWordWrap;
    const QString patient = QStringLiteral("PATIENT 12 (42 ans) (Consultation)");
    // Holds a line feed, a carriage return, a tab and trailing blanks, where a layout made by hand
    // could easily part from drawText.
    const QString lines = QStringLiteral("DUPONT Émile\nsuivi\r\tpansement  ");
    const QList<Case> cases = {
        {"one line that fits", QStringLiteral("Dupont"), {180, 20}, centred, true},
        {"one line cut with an ellipsis", patient, {90, 20}, centred, true},
        {"one line at the top", patient, {90, 40}, top, true},
        {"centred in an odd height", patient, {120, 19}, centred, true},
        {"centred in a box lower than a line", patient, {120, 9}, centred, true},
        {"trailing blanks", QStringLiteral("Dupont   "), {60, 18}, centred, true},
        {"wrapped on several lines", patient, {70, 60}, wrapped, false},
        {"wrapped, more lines than the box holds",
         patient + u' ' + patient,
         {60, 37},
         wrapped,
         false},
        {"wrapped with line feeds, returns and tabs", lines, {150, 80}, wrapped, false},
        {"a word longer than the box",
         QStringLiteral("Anticonstitutionnellement"),
         {50, 50},
         wrapped,
         false},
        {"empty", QString(), {80, 30}, wrapped, false},
    };
    // A cache of its own for each font makes the count at the end of the loop a count for that
    // font.
    for (const QFont& font : {pointFont(9), pointFont(10.5), pixelFont(13), pixelFont(11)}) {
        TextLayoutCache cache;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", font " + font.toString().toStdString());
            const QRect box(QPoint(7, 5), c.box);
            QImage expected = blank();
            {
                // The inner block ends the painter before the image is compared.
                QPainter p(&expected);
                prepare(p, font);
                p.drawText(box, c.flags,
                           c.elide ? p.fontMetrics().elidedText(c.text, Qt::ElideRight, box.width())
                                   : c.text);
            }
            // The second pass must give the same pixels from the kept layout as the first gave
            // from a new one.
            for (int pass = 0; pass < 2; ++pass) { // laid out, then from the cache
                QImage drawn = blank();
                QPainter p(&drawn);
                prepare(p, font);
                cache.drawText(p, box, c.flags, c.text, c.elide);
                // Ends the painting before the image is read; here the painter would otherwise
                // live until after the comparison.
                p.end();
                EXPECT_TRUE(drawn == expected) << "pass " << pass;
            }
        }
        // Eleven cases drawn twice make eleven layouts, not twenty-two. The empty text counts as
        // one too, and cases that differ only in box height or flags are kept apart.
        EXPECT_EQ(cache.layoutsMade(), cases.size());
    }
}

TEST(TextLayoutCache, ChangedTextFontOrBoxIsLaidOutAnew) {
    TextLayoutCache cache;
    QImage image = blank();
    // Declared after the image, so the painter is destroyed before the image it paints on.
    QPainter p(&image);
    prepare(p, pointFont(9));
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    cache.drawText(p, QRect(0, 0, 80, 40), flags, QStringLiteral("Dupont"));
    cache.drawText(p, QRect(10, 50, 80, 40), flags, QStringLiteral("Dupont")); // moved
    // The position is not part of what identifies a layout: the same text in a box of the same
    // size is reused elsewhere.
    EXPECT_EQ(cache.layoutsMade(), 1);
    cache.drawText(p, QRect(0, 0, 80, 40), flags, QStringLiteral("Durand")); // renamed
    // Only the height differs from the first call, 60 instead of 40, and that is enough for a new
    // layout.
    cache.drawText(p, QRect(0, 0, 80, 60), flags, QStringLiteral("Dupont")); // resized
    p.setFont(pointFont(11));
    cache.drawText(p, QRect(0, 0, 80, 40), flags, QStringLiteral("Dupont")); // other font
    // One from the first two calls, then one each for the new text, the new height and the new
    // font.
    EXPECT_EQ(cache.layoutsMade(), 4);
}
