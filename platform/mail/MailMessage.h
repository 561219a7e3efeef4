#pragma once
// One HTML mail to one recipient, and the checks that keep outside text
// from changing what the SMTP exchange or the headers say.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace cadrelle::mail {

struct MailMessage {
    QString server;   // SMTP server name or IPv4 address, without port
    QString from;     // sender address
    QString fromName; // sender's display name (may be empty)
    QString to;       // recipient address
    QString subject;
    QString htmlBody;
};

// True for a plain address "local@domain": an ASCII local part of the
// characters of an unquoted address (letters, digits, ! # $ % & ' * + - /
// = ? ^ _ ` { | } ~ and dots, neither first, last nor doubled) and a domain
// of letter-digit-hyphen labels separated by dots. No blanks, line breaks,
// angle brackets or display names.
bool isValidAddress(const QString& address);

// True when the text holds a carriage return, a line feed or another
// control character (tab aside) that a header line cannot carry.
bool hasLineBreak(const QString& text);

// True for a host name of letter-digit-hyphen labels or an IPv4 address.
bool isValidServerName(const QString& server);

// Empty when the message may be sent; otherwise the French text of the
// first fault found: missing or malformed server, sender or recipient, a
// line break in the subject or the display name.
QString checkMessage(const MailMessage& message);

// The message as sent (RFC 5322, CR LF line ends): Date, From (display
// name quoted or encoded), To, Subject (encoded as UTF-8 words when it is
// not plain ASCII), Message-ID, MIME-Version, an HTML body in UTF-8 and
// base64. `messageToken` is the unique left part of the Message-ID. The
// message must have passed checkMessage().
QByteArray composeMessage(const MailMessage& message, const QDateTime& date,
                          const QString& messageToken);

} // namespace cadrelle::mail
