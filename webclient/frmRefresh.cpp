/*
 * Carries one server exchange from activation to unload. The first activation after a load queues
 * start(), which turns RefreshAction() into a command for send(); the request's callbacks then
 * lead to handleAnswer() or to the error path. sent_ links the two halves: several answers count
 * only while it holds the command they belong to. Req exists only between onLoad() and onUnload(),
 * so code that may run later tests isLoaded() first.
 */
#include "frmRefresh.h"

#include "ClientControls.h"
#include "ExportRegles.h"
#include "ModZip.h"
#include "ServerProtocol.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "platform/activex/UserControl.h"
#include "platform/http/HttpRequest.h"
#include "platform/text/Files.h"
#include "platform/ui/Ui.h"

#include <QTimer>

#include <exception>

namespace cadrelle::webclient {

frmRefresh::frmRefresh(QObject* parent)
    : Form(QStringLiteral("frmRefresh"), Counting::NotCounted, parent) {}

// Unloading here, while the object is still a frmRefresh, lets onUnload() run and abort a pending
// request; from the base destructor the virtual call would no longer reach it.
frmRefresh::~frmRefresh() {
    if (isLoaded())
        unload(forms::UnloadMode::AppWindows, true);
}

void frmRefresh::design(forms::FormWindow& w) {
    w.setCloseBox(false);
    w.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    w.setClientSizeTwips(7560, 7050);

    Frame3D1 = addBackPanel(&w);
    AlphaImgCtl1 = addAnimation(Frame3D1);
    Frame3D2 = addBanner(Frame3D1, 90, 5400);
}

void frmRefresh::onLoad() {
    Req = newRequest(
        window(), this, [this] { Req_OnResponseFinished(); },
        [this](int n, const QString& d) { Req_OnError(n, d); });
    AlphaImgCtl1->setAnimationMode(1);
    started_ = false;
    sent_.clear();
}

void frmRefresh::onUnload() {
    if (Req)
        Req->abort();
    Req = nullptr;
}

void frmRefresh::onActivate() {
    if (started_)
        return;
    started_ = true;
    // Cleared before the exchange, so paths that unload early, such as a failed rules export or a
    // transport error, report failure without setting it themselves.
    succeeded_ = false;
    // Unloading from inside the activation would end the modal showing
    // before it began: the exchange starts once the showing is under way.
    QTimer::singleShot(0, this, [this] {
        // The form can be unloaded before the timer fires, and send() would then dereference a
        // null Req.
        if (isLoaded())
            start();
    });
}

void frmRefresh::start() {
    const QString action = RefreshAction();
    if (action == QStringLiteral("EVENTSREFRESH")) {
        setFrameCaption(Frame3D2, QStringLiteral("Téléchargement de l'agenda..."));
        send(QStringLiteral("EVENTSREFRESH"));
    } else if (action == QStringLiteral("RESTOREREGLES")) {
        setFrameCaption(Frame3D2, QStringLiteral("Restauration des règles de l'agenda..."));
        send(QStringLiteral("RESTOREREGLES"));
    } else if (action == QStringLiteral("REGLES")) {
        setFrameCaption(Frame3D2, QStringLiteral("Synchronisation des règles..."));
        // Lets the new banner paint before the export occupies this thread. The events handled
        // here may also unload the form, hence the second isLoaded() test.
        ui::Ui::instance().processEvents();
        if (!isLoaded())
            return;
        QString noFile;
        const RulesText rules = ExportReglesText(noFile);
        if (!rules.ok) {
            say(rules.error, ui::vbExclamation);
            unload();
            return;
        }
        send(QStringLiteral("REGLES"), rules.text.toUtf8());
    } else {
        unload();
    }
}

void frmRefresh::send(const QString& command, const QByteArray& body) {
    // Recorded before the request goes out, so the answer is compared with this command and not
    // the previous one.
    sent_ = command;
    sendCommand(*Req, command, body);
}

void frmRefresh::Config() {
    if (isLoaded())
        send(QStringLiteral("config"));
}

// Only a recordset answer succeeds here: with sent_ at "events", EventsRefreshOk fails its
// comparison with "EVENTSREFRESH" and is reported as unexpected.
void frmRefresh::Events() {
    if (!isLoaded())
        return;
    setFrameCaption(Frame3D2, QStringLiteral("Téléchargement de l'agenda..."));
    send(QStringLiteral("events"));
}

void frmRefresh::say(const QString& message, int icon) {
    ui::Ui::instance().msgBox(message, icon, kClientTitle);
}

void frmRefresh::Req_OnResponseFinished() {
    try {
        // An exception while storing an answer must still end in unload(), or the modal form would
        // stay open.
        handleAnswer();
    } catch (const std::exception& e) {
        say(QStringLiteral("Erreur : ") + QString::fromUtf8(e.what()), ui::vbCritical);
        unload();
    }
}

void frmRefresh::handleAnswer() {
    if (Req->status() != 200) {
        say(serverAnswerMessage(Req->status(), Req->responseText()), ui::vbExclamation);
        unload();
        return;
    }
    const QString status = Req->statusText();
    const QByteArray body = Req->responseBody();
    QString why;
    // Config() sets sent_ to "config", and returning skips the unload, so the next answer comes
    // through this method again and can match ConfigOk.
    if (status == StatusText::InitOk) {
        Config();
        return;
    }
    if (status == StatusText::RestoreReglesOk && sent_ == QStringLiteral("RESTOREREGLES")) {
        // The database is closed first so that its file is not held open while the archive
        // replaces it.
        foundation::CloseConfigDatabase();
        why = StoreArchiveAnswer(QStringLiteral("Config.zip"), body, QStringLiteral("Config.mdb"));
        const QString config = foundation::program().DataFolder + QStringLiteral("Config.mdb");
        // Two failures share one box: a store error and an open error are joined by a blank line,
        // while an open error alone starts without one.
        if (!foundation::OpenConfigDatabase(text::resolvePath(config)))
            why += (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) +
                   QStringLiteral("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                   foundation::program().DataFolder;
    } else if (status == StatusText::EventsRefreshOk && sent_ == QStringLiteral("EVENTSREFRESH")) {
        why = StoreArchiveAnswer(QStringLiteral("Events.zip"), body, QStringLiteral("Events.mdb"));
    } else if (status == StatusText::ReglesOk && sent_ == QStringLiteral("REGLES")) {
        // nothing to store
    } else if (isRecordsetAnswer(status)) {
        why = ReplaceAppointmentsFromAnswer(body);
    } else if (status == StatusText::ConfigOk && sent_ == QStringLiteral("config")) {
        // the answer to the form's own "config": nothing is stored
    } else {
        why = unexpectedAnswerMessage(status);
    }
    // An empty why is the success signal for every branch above.
    succeeded_ = why.isEmpty();
    if (!succeeded_)
        say(why, ui::vbExclamation);
    unload();
}

void frmRefresh::Req_OnError(int ErrorNumber, const QString& ErrorDescription) {
    say(QStringLiteral("WinHTTP error ") + QString::number(ErrorNumber) +
            QStringLiteral("\r\n\r\n") + ErrorDescription,
        ui::vbOKOnly);
    unload();
}

} // namespace cadrelle::webclient
