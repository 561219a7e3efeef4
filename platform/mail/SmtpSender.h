#pragma once
// The SMTP sender of the reminder mails, over libcurl.
//
// - STARTTLS is used whenever the server offers it, with the server's
//   certificate and name checked against the system's authorities; a
//   server that offers no TLS gets the message in the clear (the practice's
//   own SMTP relays often do not offer it).
// - Sender, recipient, server name, subject and display name are checked
//   before any connection (checkMessage), so outside text cannot add
//   recipients, headers or commands.
// - The transfer runs on a worker thread while the calling thread keeps
//   handling its window events through the program's event pump
//   (ui::Ui::wait): the window never freezes. While a send runs, another send is refused at once
//   (busy guard); busyChanged tells windows to disable their send buttons.
// - Every outcome is a French text for the status line ("Le serveur SMTP a
//   refusé le destinataire (code 550).", "La connexion au serveur SMTP a
//   été interrompue." for a connection that went away, which is no
//   refusal); libcurl's own English text and the server's code go to the
//   result's detail only. No credential is ever set, logged or shown.
// - The time-out bounds the whole exchange, every wait for the server
//   included (libcurl's own wait for an answer, 120 s, is held to it; so
//   is the wait for the answer to QUIT when the connection closes).
// The window keeps one sender for the whole run and fills a MailMessage for
// every mail. The old mail component's creation options (two numeric
// options and the ";" address-list separator) have no counterpart here:
// a message has exactly one recipient, so no list is ever split. Sending is
// one call; it ends the SMTP exchange (QUIT) before it returns.

#include "platform/mail/MailMessage.h"

#include <QObject>
#include <QString>

namespace cadrelle::mail {

struct SmtpOptions {
    int port = 25;
    int connectTimeoutMs = 30000; // to reach the server
    int timeoutMs = 120000;       // the whole exchange, connection included
};

struct MailResult {
    bool sent = false;
    QString text;   // "Message envoyé." or why it was not sent, in French
    QString detail; // a failure's technical detail (libcurl's own text, the
                    // server's code), for a detail line; empty on success
};

class SmtpSender : public QObject {
    Q_OBJECT
  public:
    explicit SmtpSender(QObject* parent = nullptr);
    ~SmtpSender() override;

    void setOptions(const SmtpOptions& options) { options_ = options; }
    SmtpOptions options() const { return options_; }

    // Sends one message and returns when the server accepted it, refused
    // it, or the time-out passed; events of the calling thread are handled
    // meanwhile. A message that fails checkMessage() is refused before any
    // connection. A call while a send runs (from an event handled during
    // the wait) is refused at once.
    MailResult send(const MailMessage& message);

    bool isBusy() const { return busy_; }

  signals:
    void busyChanged(bool busy);

  private:
    void setBusy(bool busy);

    SmtpOptions options_;
    bool busy_ = false;
};

} // namespace cadrelle::mail
