/*
 * Reduces a modem's raw answers to label text by editing a local copy with three small helpers.
 * Their order matters: a final "OK" is found only once the control characters behind it are gone,
 * so trimEnd runs before removeFinalOk, and again after it where line breaks may have stood before
 * the "OK". GetProtocles also raises the flag behind GsmFlag as a side effect.
 */
#include "reminders/ModemAnswers.h"

namespace cadrelle::reminders {

namespace {

bool isControl(QChar c) {
    return c.unicode() <= 13;
}

void trimEnd(QString& text) {
    while (!text.isEmpty() && isControl(text.back()))
        text.chop(1);
}

void removeLeading(QString& text, int most) {
    for (int i = 0; i < most && !text.isEmpty() && isControl(text.front()); ++i)
        text.remove(0, 1);
}

void removeFinalOk(QString& text) {
    if (text.endsWith(QLatin1String("OK")))
        text.chop(2);
}

} // namespace

bool& GsmFlag() {
    static bool flag = false;
    return flag;
}

QString getDevType(const QString& answer) {
    QString text = answer;
    removeLeading(text, 4);
    trimEnd(text);
    removeFinalOk(text);
    trimEnd(text);
    return text;
}

QString getManufacturer(const QString& answer) {
    if (answer.isEmpty())
        return {};
    QString text = answer;
    text.remove(QStringLiteral("AT+CGMI"));
    // Searching from index 2 passes over line breaks left at the front by the removed echo: in CR
    // CR LF "ACME" CR LF the cut falls at index 7, and the three leading characters go next.
    qsizetype cut = text.indexOf(QLatin1Char('\r'), 2);
    if (cut < 0)
        cut = text.indexOf(QLatin1Char('\n'), 2);
    if (cut >= 0)
        text.truncate(cut);
    removeLeading(text, 4);
    trimEnd(text);
    removeFinalOk(text);
    trimEnd(text);
    return text;
}

QString GetBauds(const QString& answer) {
    QString text = answer;
    text.remove(QStringLiteral("OK"));
    text.remove(QStringLiteral("+IPR: "));
    trimEnd(text);
    removeFinalOk(text);
    removeLeading(text, int(text.size()));
    return text + QStringLiteral(" Bauds");
}

QString GetProtocles(const QString& answer) {
    QString text = answer;
    text.remove(QStringLiteral("OK"));
    text.remove(QStringLiteral("+CSCS: ("));
    text.remove(QLatin1Char(')'));
    trimEnd(text);
    removeFinalOk(text);
    removeLeading(text, int(text.size()));
    if (text.contains(QLatin1String("GSM")))
        GsmFlag() = true;
    return text;
}

} // namespace cadrelle::reminders
