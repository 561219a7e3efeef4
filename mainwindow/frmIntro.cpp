/*
 * Builds a borderless box, paints its picture in code and closes it on a click or a key. design()
 * creates the controls and starts the timers; onLoad() relies on those pointers, stops the timers,
 * writes the caption from version and fits the picture to the window. A changed version must
 * therefore be set before the form loads. Mouse releases and F12 arrive through eventFilter(),
 * character keys through onKeyPress(), and both end in unload().
 */
#include "frmIntro.h"

#include "platform/forms/Designer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace cadrelle::mainwindow {

namespace {

const QString Name = QStringLiteral("Cadrelle");

// The program's picture: its name on a blue ground, with a calendar sheet.
QPixmap picture(const QSize& size) {
    // A new QPixmap holds undefined pixels; the gradient fill covers the whole of it before
    // anything else is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(0, 0, 255));
    ground.setColorAt(1, QColor(0, 0, 120));
    p.fillRect(pixmap.rect(), ground);
    // The drawing is laid out in twelfths of the height, rounded down to whole pixels. A picture
    // of 601 by 400 gives unit 33, so the sheet is 132 pixels square at (234, 66) and the name's
    // band runs from 231 to 330.
    const int unit = size.height() / 12;
    const QRect sheet(size.width() / 2 - 2 * unit, 2 * unit, 4 * unit, 4 * unit);
    p.setPen(QPen(Qt::white, unit / 8.0));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(sheet, unit / 3.0, unit / 3.0);
    p.drawLine(sheet.left(), sheet.top() + unit, sheet.right(), sheet.top() + unit);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(QRect(sheet.left() + unit / 2 + col * unit * 7 / 6,
                             sheet.top() + unit * 3 / 2 + row * unit, unit * 2 / 3, unit / 2),
                       Qt::white);
    QFont font = forms::formFont(QStringLiteral("Arial"), 10, true, true);
    // Replaces the size given to formFont, so that the name grows with the picture: 66 pixels for
    // unit 33.
    font.setPixelSize(unit * 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 7 * unit, size.width(), 3 * unit), Qt::AlignCenter, Name);
    return pixmap;
}

} // namespace

ProgramVersion buildVersion() {
    return {CADRELLE_VERSION_MAJOR, CADRELLE_VERSION_MINOR, CADRELLE_VERSION_REVISION};
}

frmIntro::frmIntro() : Form(QStringLiteral("frmIntro"), Counting::Counted) {}

void frmIntro::design(forms::FormWindow& w) {
    w.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    w.setCloseBox(false);
    w.setClientSizeTwips(9015, 6000);
    forms::setBackColor(&w, 0xFF0000u); // blue
    Picture1 = forms::addLabel(&w, QStringLiteral("Picture1"), QString(), {0, 0, 9015, 6000});
    // The banner label lies below the window's visible area.
    Label3 = forms::addLabel(&w, QStringLiteral("Label3"), QString(), {0, 6240, 9015, 495});
    Timer1 = new QTimer(&w);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(9000);
    Timer2 = new QTimer(&w);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    // Left running, Timer2 would close the box after one second; onLoad() stops both.
    for (QTimer* timer : {Timer1, Timer2}) {
        timer->start(); // running as designed
        connect(timer, &QTimer::timeout, this, [this] { unload(); });
    }
    w.setFocusPolicy(Qt::StrongFocus);
    // Picture1 covers the whole window, so it is watched too: a click lands on the label before
    // the window under it.
    for (QWidget* clickable : {static_cast<QWidget*>(&w), static_cast<QWidget*>(Picture1),
                               static_cast<QWidget*>(Label3)})
        clickable->installEventFilter(this);
    setKeyPreview(true);
}

void frmIntro::onLoad() {
    forms::FormWindow& w = *window();
    w.setWindowTitle(Name);
    Label3->setText(Name);
    Timer1->stop();
    Timer2->stop();
    // Version numbers 2, 1 and 5 give "Cadrelle Version 2.1.5".
    w.setWindowTitle(Name + QStringLiteral(" Version ") + QString::number(version.major) +
                     QLatin1Char('.') + QString::number(version.minor) + QLatin1Char('.') +
                     QString::number(version.revision));
    Picture1->setGeometry(w.rect());
    Picture1->setPixmap(picture(w.size()));
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

void frmIntro::onKeyPress(QChar& key) {
    if (!key.isNull())
        unload();
}

bool frmIntro::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        unload();
        // The release is consumed here, so it does not travel on to the parent and unload the form
        // a second time.
        return true;
    case QEvent::KeyPress:
        // F12 types no character, so the test in onKeyPress() would leave the box open.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
            unload();
            return true;
        }
        break;
    default:
        break;
    }
    return Form::eventFilter(watched, event);
}

} // namespace cadrelle::mainwindow
