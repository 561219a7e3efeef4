#include "platform/mail/SmtpSender.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>

#include "platform/ui/Ui.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace cadrelle::mail {

namespace {

// Seconds of one event-pump pass while a transfer runs.
constexpr double kPumpSlice = 0.02;

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(upload->data.size() - upload->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += static_cast<qsizetype>(n);
    return n;
}

struct Transfer {
    QByteArray url;
    QByteArray from;
    QByteArray to;
    Upload upload;
    SmtpOptions options;
    CURLcode code = CURLE_OK;
    long response = 0;
    QString detail;
    std::chrono::steady_clock::time_point deadline;
    bool pastDeadline = false;
};

// Called by libcurl at least once a second while it waits, also for the
// answer to QUIT when it closes the connection (which its own time-outs do
// not bound): the whole exchange ends at the deadline.
int checkDeadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (std::chrono::steady_clock::now() < t->deadline)
        return 0;
    t->pastDeadline = true;
    return 1;
}

// Runs on the worker thread; touches nothing but the transfer.
void perform(Transfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.code = CURLE_FAILED_INIT;
        return;
    }
    char errors[CURL_ERROR_SIZE] = {};
    curl_slist* recipients = curl_slist_append(nullptr, t.to.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_URL, t.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, t.from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &t.upload);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(t.options.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(t.options.timeoutMs));
    // The wait for each answer of the server (120 s by default, and not
    // bounded by the time-out above once the message is out) never exceeds
    // the time-out.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(std::max(1, (t.options.timeoutMs + 999) / 1000)));
    t.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.options.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkDeadline);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    t.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.response);
    t.detail = QString::fromLocal8Bit(errors).trimmed();
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
}

// What the server refused, from libcurl's own text of the step that failed.
QString refusedPart(const QString& detail) {
    if (detail.contains(QLatin1String("RCPT")))
        return QStringLiteral("le destinataire");
    if (detail.contains(QLatin1String("MAIL")))
        return QStringLiteral("l'expéditeur");
    return QStringLiteral("le message");
}

// The French text of a failure, for the status line. libcurl's English
// text goes to the detail only.
QString failureText(const Transfer& t) {
    if (t.pastDeadline)
        return QStringLiteral("Le serveur SMTP n'a pas répondu à temps.");
    switch (t.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Le serveur SMTP est introuvable.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("La connexion au serveur SMTP a échoué.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Le serveur SMTP n'a pas répondu à temps.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("La connexion sécurisée au serveur SMTP a échoué.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Le serveur SMTP a refusé la connexion.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UPLOAD_FAILED:
        // A refusal comes with the server's code (4xx, 5xx); without one the
        // connection went away, which is not the server's refusal.
        if (t.response >= 400)
            return QStringLiteral("Le serveur SMTP a refusé %1 (code %2).")
                .arg(refusedPart(t.detail))
                .arg(t.response);
        if (t.code == CURLE_WEIRD_SERVER_REPLY)
            return QStringLiteral("Le serveur SMTP a répondu de façon inattendue.");
        return QStringLiteral("La connexion au serveur SMTP a été interrompue.");
    default:
        return QStringLiteral("L'envoi du message a échoué.");
    }
}

QString failureDetail(const Transfer& t) {
    QString detail = t.detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(t.code)) : t.detail;
    if (t.response > 0)
        detail += QStringLiteral(" (SMTP %1)").arg(t.response);
    return detail;
}

QString messageToken() {
    const quint64 random = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1.%2")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(random, 16, 16, QLatin1Char('0'));
}

} // namespace

SmtpSender::SmtpSender(QObject* parent) : QObject(parent) {
    // Once, on the thread that creates the first sender (the window's),
    // before any worker starts: libcurl's global set-up is not thread-safe.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SmtpSender::~SmtpSender() = default;

void SmtpSender::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

MailResult SmtpSender::send(const MailMessage& message) {
    if (busy_)
        return {false, QStringLiteral("Un envoi de message est déjà en cours."), {}};
    const QString fault = checkMessage(message);
    if (!fault.isEmpty())
        return {false, fault, {}};

    auto transfer = std::make_shared<Transfer>();
    // The URL's path is the name this machine gives in its EHLO greeting.
    QString ehlo = QSysInfo::machineHostName();
    if (!isValidServerName(ehlo))
        ehlo = QStringLiteral("localhost");
    transfer->url = QStringLiteral("smtp://%1:%2/%3")
                        .arg(message.server)
                        .arg(options_.port)
                        .arg(ehlo)
                        .toLatin1();
    transfer->from = '<' + message.from.toLatin1() + '>';
    transfer->to = '<' + message.to.toLatin1() + '>';
    transfer->upload.data = composeMessage(message, QDateTime::currentDateTime(), messageToken());
    transfer->options = options_;

    setBusy(true);
    // The transfer runs on its own thread; this thread keeps the windows
    // alive through the program's event pump until the transfer is over.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([transfer, done] {
        perform(*transfer);
        done->store(true);
    });
    ui::Ui& pump = ui::Ui::instance();
    while (!done->load())
        pump.wait(kPumpSlice);
    worker.join();
    setBusy(false);

    if (transfer->code == CURLE_OK)
        return {true, QStringLiteral("Message envoyé."), {}};
    return {false, failureText(*transfer), failureDetail(*transfer)};
}

} // namespace cadrelle::mail
