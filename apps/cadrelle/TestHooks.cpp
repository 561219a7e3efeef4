/*
 * Lets environment variables drive the program unattended. One function builds a recorder that
 * logs message boxes and answers them; the other puts an event filter on the calendar that closes
 * the main window after the first paint, with an image saved first if asked.
 */
#include "TestHooks.h"

#include "platform/ui/RecordingUi.h"

#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace cadrelle::apps {

std::unique_ptr<ui::RecordingUi> installBoxLog() {
    const QString path = qEnvironmentVariable("CADRELLE_BOX_LOG");
    if (path.isEmpty())
        return nullptr;
    auto recorder = std::make_unique<ui::RecordingUi>();
    recorder->onMessage([path](const ui::RecordingUi::Call& call) {
        QJsonObject box{{QStringLiteral("title"), call.title},
                        {QStringLiteral("style"), call.style},
                        {QStringLiteral("text"), call.text}};
        // Opened anew for each message and closed on leaving the handler, so earlier lines are
        // already in the file if the program dies later. If it cannot be opened, the message is
        // still answered, just not logged.
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write(QJsonDocument(box).toJson(QJsonDocument::Compact) + '\n');
        return 0; // the default button answers
    });
    return recorder;
}

namespace {

// Waits for one paint event, then closes the window from a timer. The calendar owns the filter, so
// it is deleted along with it.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* calendar, QWidget* window, QString image)
        : QObject(calendar), window_(window), image_(std::move(image)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // The timer's function works on copies and a guarded pointer, because the window may
            // be destroyed before the delay ends.
            QPointer<QWidget> window = window_;
            const QString image = image_;
            // An image waits a moment, so that every control has painted.
            QTimer::singleShot(image.isEmpty() ? 0 : 700, watched, [window, image] {
                if (!window)
                    return;
                // A failed save is only reported on stderr; the window closes anyway, so an
                // unattended run still ends.
                if (!image.isEmpty() && !window->grab().save(image))
                    std::fprintf(stderr, "cadrelle: cannot write %s\n", image.toUtf8().constData());
                window->close();
            });
        }
        // The event is passed on, so the calendar paints as usual.
        return false;
    }

  private:
    QPointer<QWidget> window_;
    QString image_;
    bool done_ = false;
};

} // namespace

void quitAfterFirstPaint(QWidget* calendar, QWidget* window) {
    const QString image = qEnvironmentVariable("CADRELLE_SCREENSHOT");
    if (qEnvironmentVariable("CADRELLE_QUIT_AFTER_PAINT").isEmpty() && image.isEmpty())
        return;
    calendar->installEventFilter(new FirstPaint(calendar, window, image));
}

} // namespace cadrelle::apps
