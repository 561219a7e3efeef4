/*
 * Answers user-interface requests without opening a window, so a console program can run code that
 * reports through message boxes.
 */
#include "ConsoleUi.h"

#include "platform/ui/WidgetUi.h"

#include <QCoreApplication>

#include <cstdio>

namespace cadrelle::cipher {

int ConsoleUi::msgBox(const QString& text, int style, const QString&) {
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    // Set once and not cleared here; the caller reads it after an operation to learn whether a
    // message was reported.
    reported_ = true;
    return ui::defaultAnswer(style);
}

std::optional<QString> ConsoleUi::inputBox(const QString&, const QString&, const QString&) {
    return std::nullopt;
}

void ConsoleUi::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ConsoleUi::wait(double seconds) {
    ui::pumpEventsFor(seconds);
}

} // namespace cadrelle::cipher
