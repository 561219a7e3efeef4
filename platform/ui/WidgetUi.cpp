/*
 * Puts the Ui calls on screen with Qt dialogs, the application's cursor and its event loop. For a
 * message box, the style is decoded by the MsgBox functions and mapped to Qt's icon and buttons,
 * and the button clicked is then mapped back to its number. Waiting is done by pumpEventsFor(), a
 * free function that RecordingUi shares for its real waits.
 */
#include "WidgetUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace cadrelle::ui {

namespace {

QString titleOr(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QMessageBox::Icon qtIcon(int style) {
    switch (iconOf(style)) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton qtButton(int answer) {
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

} // namespace

int WidgetUi::msgBox(const QString& text, int style, const QString& title) {
    QMessageBox box(qtIcon(style), titleOr(title), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The order here is the table's; Qt places the buttons on screen by their roles, so the
    // platform may show them differently.
    for (int i = 0; i < buttonCount(style); ++i)
        box.addButton(qtButton(buttonAnswer(style, i)));
    box.setDefaultButton(qtButton(defaultAnswer(style)));
    const int escape = escapeAnswer(style);
    if (escape != 0)
        box.setEscapeButton(box.button(qtButton(escape)));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < buttonCount(style); ++i) {
        const int answer = buttonAnswer(style, i);
        // Button objects are compared, so the answer comes from the same set that created them: in
        // a vbYesNo box, a click on the No button matches at index 1 and returns vbNo.
        // clickedButton() may be null, hence the first test.
        if (clicked && clicked == box.button(qtButton(answer)))
            return answer;
    }
    // Closed without a button (only possible where Escape is allowed).
    return escape != 0 ? escape : defaultAnswer(style);
}

std::optional<QString> WidgetUi::inputBox(const QString& prompt, const QString& title,
                                          const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), titleOr(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // The flag, not the text, tells a cancel: an empty text confirmed with OK is returned as an
    // empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

void WidgetUi::beep() {
    QApplication::beep();
}

void WidgetUi::setBusyCursor(bool busy) {
    // Qt stacks override cursors. Ignoring a repeated state keeps at most one of ours on the
    // stack, so true, true, false brings the arrow back with a single restore.
    if (busy == busy_)
        return;
    busy_ = busy;
    // Override cursors need a QApplication; under a plain QCoreApplication, or none, just the
    // state is kept.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetUi::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WidgetUi::wait(double seconds) {
    pumpEventsFor(seconds);
}

void pumpEventsFor(double seconds) {
    QElapsedTimer timer;
    timer.start();
    // A wait of more than a year is no wait anyone means: capped, so the
    // conversion to milliseconds cannot overflow.
    const double cappedMs = std::min(seconds * 1000.0, 3.2e10);
    // Rounding up keeps a tiny wait from vanishing: 0.0004 s is 0.4 ms and becomes 1. The finite
    // test comes before the cast, which is undefined for NaN; NaN, infinities, zero and negative
    // times give a limit of 0.
    const qint64 limitMs =
        (std::isfinite(seconds) && seconds > 0) ? static_cast<qint64>(std::ceil(cappedMs)) : 0;
    // The body runs before the time is tested, so a limit of 0 still gets one event pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Measured after the events, since handlers take time too. The sleep never exceeds what is
        // left: with a limit of 12 ms and 9 elapsed, it is 3 ms, not 5.
        const qint64 left = limitMs - timer.elapsed();
        if (left <= 0)
            break;
        // Sleeping briefly between passes keeps the wait from spinning a
        // core while nothing happens; events still run every few ms.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 5)));
    } while (timer.elapsed() < limitMs);
}

} // namespace cadrelle::ui
