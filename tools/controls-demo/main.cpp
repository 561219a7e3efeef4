// controls-demo [screenshot.png]
//
// Places the push button in each of its looks (normal, hovered, pressed,
// disabled, focused or default), picture buttons with their picture
// positions and effects, framed panels in several borders, floods and
// gradients, and progress bars at a few values. With a file name it writes
// a screenshot there and ends (the offscreen platform is enough); without,
// it shows the window.
#include "controls/Knobwell/Knobwell.h"
#include "platform/activex/ControlRegistry.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

using cadrelle::activex::ControlRegistry;
using cadrelle::activex::Picture;
using cadrelle::activex::PropertyBag;
using cadrelle::activex::UserControl;
using cadrelle::controls::Knobwell;

namespace {

// A 16 x 16 picture: a red disk with a dark outline on the mask colour.
Picture samplePicture() {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    // Smoothed edges would blend with the grey background into shades that no longer equal the
    // mask colour, and would leave a fringe around the disk.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 20, 20));
    p.setBrush(QColor(220, 40, 40));
    // With its one-pixel outline the ellipse spans pixels 1 to 14, so a border of mask colour
    // remains on each side of the 16.
    p.drawEllipse(1, 1, 13, 13);
    p.setBrush(QColor(255, 230, 120));
    p.drawRect(5, 5, 4, 4);
    return Picture::fromImage(img);
}

// The parent owns the label, so callers may ignore the returned pointer.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 110) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

// Loads the bag before returning, so a caller can change and reuse the same bag for the next
// button. The parent owns the button; the pointer is for putting it into a state afterwards.
Knobwell* button(QWidget* parent, const PropertyBag& bag, QRect geometry) {
    auto* k = new Knobwell(parent);
    k->readProperties(bag);
    k->setGeometry(geometry);
    return k;
}

PropertyBag knobBag(int type, const QString& caption, int scheme = 1) {
    PropertyBag bag;
    bag.writeLong("BTYPE", type);
    bag.writeString("TX", caption);
    bag.writeLong("COLTYPE", scheme);
    // Colours are packed with red in the low byte: 14215660 is 0x00D8E9EC, which reads EC = 236
    // red, E9 = 233 green, D8 = 216 blue.
    bag.writeLong("BCOL", 14215660);  // R236 G233 B216 under "Custom"
    bag.writeLong("BCOLO", 15000804); // a lighter hover face
    // In the same packing this is a dark blue of 64, and the hover text below doubles it to 128.
    bag.writeLong("FCOL", 0x00400000);
    bag.writeLong("FCOLO", 0x00800000);
    return bag;
}

// No real pointer is over the button, so the probe is replaced first and a made-up move event then
// lets the control notice. The probe stays installed, so later checks through it also find the
// mouse over the button.
void hover(Knobwell* k) {
    k->setMouseOverProbe([] { return true; });
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(k, &move);
}

// Returns null after printing the reason when the control cannot be created. A caller that only
// places a control can ignore this and leave a gap in the window; one that needs it as a parent
// must test it.
UserControl* byProgId(const QString& progId, QWidget* parent, const PropertyBag& bag,
                      QRect geometry) {
    QString error;
    UserControl* c = ControlRegistry::instance().create(progId, parent, bag, &error);
    if (!c) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    c->setGeometry(geometry);
    return c;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // 15 twips a pixel is 96 dots an inch, as an inch has 1440 twips. It is set before the first
    // control exists, so all of them are built with the same scale.
    cadrelle::activex::setTwipsPerPixel(15);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Contrôles"));
    window.resize(1010, 660);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    // A fixed grey keeps the background the same whatever the desktop's palette.
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    window.setPalette(pal);

    // --- the push button: one row a look ---
    struct Look {
        int type;
        const char* name;
        int scheme;
    };
    // Each entry makes one row; type 14 appears twice to show the same look under two colour
    // schemes. A new row adds 30 pixels: the fourteenth starts at 26 + 13 * 30 = 416.
    const Look looks[] = {{14, "KDE 2", 1},
                          {14, "KDE 2 (Custom)", 2},
                          {7, "Simple Flat", 1},
                          {1, "Windows 16-bit", 1},
                          {2, "Windows 32-bit", 1},
                          {3, "Windows XP", 1},
                          {4, "Mac", 1},
                          {5, "Java metal", 1},
                          {6, "Netscape 6", 1},
                          {8, "Flat Highlight", 1},
                          {9, "Office XP", 1},
                          {11, "Transparent", 1},
                          {12, "3D Hover", 1},
                          {13, "Oval Flat", 1}};
    // The order must match the tests on c in the loop below, which give each column its state.
    const char* columns[] = {"normal", "survolé", "enfoncé", "désactivé", "par défaut"};
    for (int c = 0; c < 5; ++c)
        label(&window, QString::fromUtf8(columns[c]), 130 + c * 100, 4, 95);
    Knobwell* focusTarget = nullptr;
    QList<Knobwell*> pressed;
    int y = 26;
    for (const Look& look : looks) {
        label(&window, QString::fromLatin1(look.name), 8, y + 2);
        for (int c = 0; c < 5; ++c) {
            Knobwell* k =
                button(&window, knobBag(look.type, QStringLiteral("&Valider"), look.scheme),
                       QRect(130 + c * 100, y, 90, 24));
            if (c == 1)
                hover(k);
            // Only collected here; the pressed look is drawn at the end, once the window is shown.
            if (c == 2)
                pressed << k;
            if (c == 3)
                k->setEnabledProperty(false);
            // Only one widget can hold the focus, so a single button is kept for it; in the other
            // rows the last column looks like the first.
            if (c == 4 && look.type == 14 && look.scheme == 1)
                focusTarget = k;
        }
        y += 30;
    }

    // --- picture buttons ---
    const Picture pic = samplePicture();
    int x = 650;
    label(&window, QStringLiteral("Images"), x, 4);
    const char* positions[] = {"cbLeft", "cbRight", "cbTop", "cbBottom", "cbBackground"};
    for (int p = 0; p < 5; ++p) {
        PropertyBag bag = knobBag(14, QString::fromLatin1(positions[p]));
        bag.writePicture("PICN", pic);
        bag.writeLong("PICPOS", p);
        // Positions 2 and 3 stack the picture and the caption, so they need more height; 44 still
        // fits the 50-pixel step between rows.
        const int h = p == 2 || p == 3 ? 44 : 26;
        button(&window, bag, QRect(x, 26 + p * 50, 130, h));
    }
    for (int fx = 1; fx <= 3; ++fx) {
        PropertyBag bag = knobBag(14, QStringLiteral("Effet %1").arg(fx));
        bag.writePicture("PICN", pic);
        bag.writeLong("FX", fx);
        button(&window, bag, QRect(x + 140, 26 + (fx - 1) * 34, 110, 26));
    }
    {
        // An empty caption leaves the picture alone, which fits a 22-pixel square.
        PropertyBag bag = knobBag(7, QString());
        bag.writePicture("PICN", pic);
        button(&window, bag, QRect(x + 140, 130, 22, 22));
        Knobwell* off = button(&window, bag, QRect(x + 170, 130, 22, 22));
        off->setEnabledProperty(false);
        // Written after the first two buttons have read the bag, so only the third gets this flag.
        bag.writeBool("NGREY", true);
        button(&window, bag, QRect(x + 200, 130, 22, 22));
        PropertyBag check = knobBag(14, QStringLiteral("Coché"));
        check.writeBool("CHECK", true);
        check.writeBool("VALUE", true);
        button(&window, check, QRect(x + 140, 160, 110, 26));
    }

    // --- framed panels and progress bars, created by ProgID ---
    {
        PropertyBag outer;
        outer.writeLong("BorderType", 1);
        outer.writeLong("BackColor", 0x00F0F0F0);
        UserControl* frame =
            byProgId(QStringLiteral("Bevelon.Frame3D"), &window, outer, QRect(650, 300, 340, 200));
        // The panels below are children of this frame and use its coordinates, so without it they
        // are skipped and the rest of the window is still built.
        if (frame) {
            PropertyBag inner;
            inner.writeLong("BorderType", 8);
            inner.writeLong("FillGradient", 1);
            // Red is the low byte here too, so this is R159 G193 B255, a light blue.
            inner.writeLong("FillColor", 0x00FFC19F);
            inner.writeLong("BackColor", 0x00FFFFFF);
            inner.writeLong("Caption3D", 2);
            inner.writeLong("CaptionAlignment", 4);
            inner.writeString("Caption", QStringLiteral("Connexion au serveur..."));
            byProgId(QStringLiteral("Bevelon.Frame3D"), frame, inner, QRect(15, 15, 310, 60));
            PropertyBag flood;
            flood.writeLong("BorderType", 6);
            flood.writeLong("FloodPercent", 45);
            flood.writeBool("FloodShowPct", true);
            flood.writeLong("FloodColor", 0x00C08040);
            byProgId(QStringLiteral("Bevelon.Frame3D"), frame, flood, QRect(15, 90, 310, 30));
            const int borders[] = {2, 5, 10, 12};
            for (int i = 0; i < 4; ++i) {
                PropertyBag b;
                b.writeLong("BorderType", borders[i]);
                // The bevel alternates along the row: borders 2 and 10 get 1, borders 5 and 12 get
                // 2.
                b.writeLong("BevelInner", i % 2 == 0 ? 1 : 2);
                b.writeString("Caption", QStringLiteral("Cadre %1").arg(borders[i]));
                b.writeLong("CaptionLocation", 1);
                byProgId(QStringLiteral("Bevelon.Frame3D"), frame, b,
                         QRect(15 + i * 78, 135, 70, 50));
            }
        }
    }
    label(&window, QStringLiteral("Barres de progression"), 650, 515, 200);
    // Both ends of the range, the middle, and 1, which is nominally 3 of the bar's 300 pixels and
    // shows how a nearly empty bar looks.
    const int values[] = {0, 1, 50, 100};
    for (int i = 0; i < 4; ++i) {
        PropertyBag bag;
        bag.writeLong("Max", 100);
        bag.writeLong("Min", 0);
        bag.writeLong("Value", values[i]);
        byProgId(QStringLiteral("Gaugery.VistaProg"), &window, bag,
                 QRect(650, 540 + i * 26, 300, 15));
        label(&window, QString::number(values[i]), 960, 537 + i * 26, 40);
    }

    window.show();
    // Lets the window appear before the focus is asked for, as a hidden widget cannot take it yet.
    QApplication::processEvents();
    if (focusTarget) {
        focusTarget->setDefault(true);
        focusTarget->setFocus();
    }
    QApplication::processEvents();
    // Comes after the events of the show and the focus change have been handled, so with a file
    // name nothing queued runs between this drawing and the grab.
    for (Knobwell* k : pressed)
        k->DrawButton(2, true);

    // With a file name the program ends without entering the event loop, so it can run unattended;
    // the exit code is 1 if the image cannot be written.
    if (argc > 1) {
        const QString file = QString::fromLocal8Bit(argv[1]);
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
        return 0;
    }
    return app.exec();
}
