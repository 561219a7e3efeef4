/*
 * Turns an appointment's markup into HTML by reading it as XML and translating one token at a
 * time. separateAttributes first mends the tags so that the reader accepts them; markupToHtml then
 * maps element names to HTML tags, while bindText escapes the text and colorAttr checks the
 * colours. Markup that is not well-formed ends up as plain text in one paragraph.
 */
#include "Markup.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace cadrelle::calendar {

namespace {

QString bindText(const QString& text, const MarkupBindings& b) {
    // Text and values are escaped separately, each once. The binding paths hold no character that
    // escaping changes, so they are still found afterwards.
    QString out = text.toHtmlEscaped();
    out.replace(QStringLiteral("/Calendar/Events/Event/Subject"), b.subject.toHtmlEscaped());
    out.replace(QStringLiteral("/Calendar/Events/Event/Body"), b.body.toHtmlEscaped());
    out.replace(QStringLiteral("/Calendar/Events/Event/Location"), b.location.toHtmlEscaped());
    return out;
}

QString colorAttr(const QXmlStreamAttributes& attrs) {
    const QString fg = attrs.value(QStringLiteral("Foreground")).toString();
    // Named colours and #rrggbb only: the value goes into a style attribute.
    static const QRegularExpression ok(QStringLiteral("^(#[0-9A-Fa-f]{6}|[A-Za-z]{1,20})$"));
    // A refused colour only loses its effect: #FF0000 passes, while #F00 or a value with a
    // semicolon gives no style.
    if (fg.isEmpty() || !ok.match(fg).hasMatch())
        return {};
    return QStringLiteral(" style=\"color:%1\"").arg(fg);
}

} // namespace

// Markup writers leave out the blank between two attributes
// (Top'HorizontalAlignment=): put it back inside tags only.
QString separateAttributes(const QString& markup) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression glued(QStringLiteral("(=\\s*(['\"])[^'\"]*\\2)(?=[A-Za-z])"));
    QString out;
    qsizetype last = 0;
    auto it = tag.globalMatch(markup);
    while (it.hasNext()) {
        const auto m = it.next();
        out += markup.mid(last, m.capturedStart() - last);
        QString t = m.captured();
        // The lookahead leaves the letter unread, so a third attribute glued to the second is
        // found too.
        t.replace(glued, QStringLiteral("\\1 "));
        out += t;
        last = m.capturedEnd();
    }
    out += markup.mid(last);
    return out;
}

QString markupToHtml(const QString& markup, const MarkupBindings& bindings) {
    // XML allows a single top element; the added root lets the markup hold several, or bare text.
    // It has no HTML tag of its own and passes like an unknown element.
    QXmlStreamReader xml(QStringLiteral("<root>") + separateAttributes(markup) +
                         QStringLiteral("</root>"));
    QString html;
    QStringList closers;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            QString open, close;
            if (name == u"StackPanel") {
                open = QStringLiteral("<div>");
                close = QStringLiteral("</div>");
            } else if (name == u"TextBlock") {
                open = QStringLiteral("<p>");
                close = QStringLiteral("</p>");
            } else if (name == u"Bold") {
                open = QStringLiteral("<b>");
                close = QStringLiteral("</b>");
            } else if (name == u"Italic") {
                open = QStringLiteral("<i>");
                close = QStringLiteral("</i>");
            } else if (name == u"Underline") {
                open = QStringLiteral("<u>");
                close = QStringLiteral("</u>");
            } else if (name == u"Run") {
                open = QStringLiteral("<span") + colorAttr(xml.attributes()) + QStringLiteral(">");
                close = QStringLiteral("</span>");
            } else if (name == u"Hyperlink") {
                const QString c = colorAttr(xml.attributes());
                open = QStringLiteral("<u") +
                       (c.isEmpty() ? QStringLiteral(" style=\"color:blue\"") : c) +
                       QStringLiteral(">");
                close = QStringLiteral("</u>");
            } else if (name == u"LineBreak") {
                open = QStringLiteral("<br/>");
            }
            html += open;
            // Pushed also when empty, as each end tag pops one entry. Otherwise the end of an
            // unknown element inside Bold would close the bold text early.
            closers.append(close);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!closers.isEmpty())
                html += closers.takeLast();
        } else if (token == QXmlStreamReader::Characters) {
            // The reader has already decoded the entities, so the text must be escaped again.
            html += bindText(xml.text().toString(), bindings);
        }
    }
    // The HTML built so far is dropped: a single bare ampersand makes the whole source appear,
    // tags included, with its bindings filled in.
    if (xml.hasError()) // not well-formed: show the text as it stands
        return QStringLiteral("<p>") + bindText(markup, bindings) + QStringLiteral("</p>");
    return html;
}

} // namespace cadrelle::calendar
