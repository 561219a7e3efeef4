/*
 * Parses a saved recordset in one forward pass of QXmlStreamReader, giving columns and typed rows.
 * readPersistedRecordset builds a Reader, whose read() takes the schema first and the data second:
 * rows are sized and indexed by the final column order, so the columns must be complete and sorted
 * before a row is read. Row attributes are matched to columns by name and converted by readValue
 * according to the column's type. A refusal at any depth throws Refused, caught in the one public
 * function, so the caller gets the whole recordset or no result.
 */
#include "RecordsetXml.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>

#include <algorithm>
#include <stdexcept>

namespace cadrelle::webclient {

namespace {

const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kTypesNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kRowNs = QStringLiteral("#RowsetSchema");

// Keeps the QString beside what(), so that the French text reaches the caller's message without a
// conversion back from std::string.
struct Refused : std::runtime_error {
    explicit Refused(const QString& why) : std::runtime_error(why.toStdString()), text(why) {}
    QString text;
};

// Being noreturn, it can end a function that has a result, as in nextChildOf, without a return
// statement after it.
[[noreturn]] void refuse(const QString& why) {
    throw Refused(why);
}

// A column while the schema is being read. number stays 0 when rs:number is absent or not a
// number, and order is then used to place the column.
struct Column {
    RecordsetColumn column;
    int number = 0;
    int order = 0;
};

// Seconds are optional: an empty capture converts to 0, so "9:05" gives 09:05:00.
// "14:30:15.250+02:00" gives 14:30:15. "25:00" fits the pattern but not QTime, and yields nullopt.
std::optional<QTime> readTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

std::optional<QDate> readDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(-?\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; isValid() checks the calendar, so "2023-02-30" matches
    // and is still turned down.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Expects column.type in lower case, as readColumn stores it. Outside the text types an empty
// value is not Null: an empty "int" fails its conversion and is refused. Only the two binary types
// accept it, as zero bytes.
QVariant readValue(const RecordsetColumn& column, const QString& text) {
    const QString& type = column.type;
    // Never returns, since refuse throws; the declared QVariant result only lets it stand in the
    // conditional expressions below. The message quotes at most 40 characters of the value.
    auto bad = [&]() -> QVariant {
        refuse(QStringLiteral("la valeur « %1 » de la colonne %2 n'est pas du type %3")
                   .arg(text.left(40), column.name, type));
    };
    if (type == QLatin1String("boolean")) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        return bad();
    }
    static const QStringList whole = {"ui1", "i1", "i2", "ui2", "int", "i4", "ui4", "i8", "ui8"};
    if (whole.contains(type)) {
        bool ok = false;
        // Every whole type is read as a signed 64-bit number, so a "ui8" above 9223372036854775807
        // fails here and is refused rather than wrapped.
        const qint64 v = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(v) : bad();
    }
    static const QStringList numbers = {"r4", "r8", "float", "number", "fixed.14.4"};
    if (numbers.contains(type)) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? QVariant(v) : bad();
    }
    if (type == QLatin1String("datetime") || type == QLatin1String("datetime.tz")) {
        const QString t = text.trimmed();
        const int sep = t.indexOf(u'T');
        const auto date = readDate(sep < 0 ? t : t.left(sep));
        // A date alone means midnight: "2024-03-05" gives 00:00 that day. In "2024-03-05T09:30:00"
        // the T is at index 10, so left(10) is the date and mid(11) the time. A T with nothing
        // after it is refused.
        const auto time = sep < 0 ? std::optional<QTime>(QTime(0, 0)) : readTime(t.mid(sep + 1));
        if (!date || !time)
            return bad();
        return QDateTime(*date, *time);
    }
    if (type == QLatin1String("date")) {
        const auto date = readDate(text.trimmed());
        return date ? QVariant(*date) : bad();
    }
    if (type == QLatin1String("time") || type == QLatin1String("time.tz")) {
        const auto time = readTime(text.trimmed());
        return time ? QVariant(*time) : bad();
    }
    if (type == QLatin1String("bin.hex")) {
        const QByteArray hex = text.trimmed().toLatin1();
        static const QRegularExpression re(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
        // The check has to come before fromHex, which skips characters that are not hexadecimal
        // instead of failing. It also demands whole pairs of digits.
        if (!re.match(text.trimmed()).hasMatch())
            return bad();
        return QByteArray::fromHex(hex);
    }
    if (type == QLatin1String("bin.base64")) {
        // Without the abort option the decoder would skip invalid characters and return altered
        // bytes; with it, decoded tests false and the value is refused.
        const auto decoded = QByteArray::fromBase64Encoding(
            text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(*decoded) : bad();
    }
    // Text goes back exactly as written, spaces included, unlike the types above, which are
    // trimmed first.
    return text;
}

class Reader {
  public:
    explicit Reader(const QByteArray& xml) : xml_(xml) {}

    // Can run once per Reader: it consumes the stream and moves the result out.
    PersistedRecordset read() {
        if (!nextElement() || xml_.name() != QLatin1String("xml") || !xml_.namespaceUri().isEmpty())
            refuse(QStringLiteral("ce n'est pas un recordset enregistré en XML"));
        // The two flags fix the order and the count: data before the schema, a second schema or a
        // second data part falls through to the refusal.
        bool schema = false, data = false;
        while (nextChildOf(QStringLiteral("xml"))) {
            if (isElement(kSchemaNs, "Schema") && !schema) {
                readSchema();
                schema = true;
            } else if (isElement(kRowsetNs, "data") && schema && !data) {
                readData();
                data = true;
            } else {
                refuse(QStringLiteral("élément inattendu <%1>").arg(xml_.qualifiedName()));
            }
        }
        if (!schema || !data)
            refuse(QStringLiteral("le schéma ou les données manquent"));
        // The loop above stops at the root's end tag. Reading on to the end brings out errors
        // behind it, such as a second root element.
        while (!xml_.atEnd())
            xml_.readNext();
        checkXml();
        return std::move(result_);
    }

  private:
    bool isElement(const QString& ns, const char* name) const {
        return xml_.namespaceUri() == ns && xml_.name() == QLatin1String(name);
    }

    void checkXml() {
        if (xml_.hasError())
            refuse(QStringLiteral("XML illisible (ligne %1 : %2)")
                       .arg(xml_.lineNumber())
                       .arg(xml_.errorString()));
    }

    // The next start element of the document, false at its end.
    bool nextElement() {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                return true;
        }
        checkXml();
        return false;
    }

    // The next child element of the current element, false at its end tag.
    bool nextChildOf(const QString& parent) {
        // Needs the reader on the parent's start tag or on the end tag of its previous child. Each
        // child must therefore be consumed to its own end before the next call, or its end tag
        // would be taken for the parent's and the loop would stop early.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                return true;
            if (xml_.isEndElement())
                return false;
            if (xml_.isCharacters() && !xml_.isWhitespace())
                refuse(QStringLiteral("texte inattendu dans <%1>").arg(parent));
        }
        // atEnd() is also true after a parse error, so the parser's own message, with its line
        // number, is tried before the general one.
        checkXml();
        refuse(QStringLiteral("le document s'arrête avant sa fin"));
    }

    void readSchema() {
        bool rowType = false;
        while (nextChildOf(QStringLiteral("Schema"))) {
            if (!isElement(kSchemaNs, "ElementType") || rowType)
                refuse(
                    QStringLiteral("schéma non pris en charge (<%1>)").arg(xml_.qualifiedName()));
            rowType = true;
            readRowType();
        }
        if (!rowType)
            refuse(QStringLiteral("le schéma ne décrit aucune ligne"));
        // Numbered columns come first and the others follow in document order. With A numbered 2,
        // B without a number and C numbered 1, the keys are 2, 100001 and 1, giving C, A, B. The
        // stable sort keeps document order between equal numbers.
        std::stable_sort(columns_.begin(), columns_.end(), [](const Column& a, const Column& b) {
            return (a.number ? a.number : 100000 + a.order) <
                   (b.number ? b.number : 100000 + b.order);
        });
        for (const Column& c : columns_)
            result_.columns.append(c.column);
    }

    void readRowType() {
        while (nextChildOf(QStringLiteral("ElementType"))) {
            if (isElement(kSchemaNs, "extends")) {
                // Skipping leaves the reader on the end tag of the element, where nextChildOf has
                // to start.
                xml_.skipCurrentElement();
            } else if (isElement(kSchemaNs, "AttributeType")) {
                readColumn();
            } else {
                refuse(
                    QStringLiteral("schéma non pris en charge (<%1>)").arg(xml_.qualifiedName()));
            }
        }
    }

    void readColumn() {
        Column c;
        const QXmlStreamAttributes attrs = xml_.attributes();
        c.column.name = attrs.value(QStringLiteral("name")).toString();
        c.column.type = attrs.value(kTypesNs, QStringLiteral("type")).toString().toLower();
        c.number = attrs.value(kRowsetNs, QStringLiteral("number")).toInt();
        c.order = static_cast<int>(columns_.size());
        if (c.column.name.isEmpty())
            refuse(QStringLiteral("une colonne n'a pas de nom"));
        // Rows find their column by name alone, so two columns of one name could not be told
        // apart. The comparison respects case.
        for (const Column& other : columns_)
            if (other.column.name == c.column.name)
                refuse(QStringLiteral("la colonne %1 est décrite deux fois").arg(c.column.name));
        while (nextChildOf(QStringLiteral("AttributeType"))) {
            if (isElement(kSchemaNs, "datatype")) {
                const QString type =
                    xml_.attributes().value(kTypesNs, QStringLiteral("type")).toString();
                // A type on s:datatype wins over one on the attribute type; an empty one leaves
                // the earlier value in place.
                if (!type.isEmpty())
                    c.column.type = type.toLower();
            }
            // Done for s:datatype as well as for unknown children, because reading attributes does
            // not move the reader past the element.
            xml_.skipCurrentElement();
        }
        if (c.column.type.isEmpty())
            c.column.type = QStringLiteral("string");
        columns_.append(c);
    }

    void readData() {
        while (nextChildOf(QStringLiteral("data"))) {
            if (isElement(kRowNs, "row")) {
                readRow();
            } else if (isElement(kRowsetNs, "insert")) {
                while (nextChildOf(QStringLiteral("insert"))) {
                    if (!isElement(kRowNs, "row"))
                        refuse(QStringLiteral("élément inattendu <%1>").arg(xml_.qualifiedName()));
                    readRow();
                }
            } else {
                refuse(QStringLiteral("modifications en attente ou élément inattendu (<%1>)")
                           .arg(xml_.qualifiedName()));
            }
        }
    }

    void readRow() {
        QVariantList row;
        // New entries are invalid QVariants, so a column without an attribute stays Null, whereas
        // an empty attribute of a string column becomes an empty text.
        row.resize(result_.columns.size());
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            if (!a.namespaceUri().isEmpty())
                continue; // the format's own marks, not values
            const QString name = a.name().toString();
            int index = -1;
            for (int i = 0; i < result_.columns.size(); ++i)
                if (result_.columns[i].name == name)
                    index = i;
            // The row is appended only once it is complete, so rows.size() + 1 is its number
            // counted from 1.
            if (index < 0)
                refuse(
                    QStringLiteral("la ligne %1 a une valeur pour %2, que le schéma ne décrit pas")
                        .arg(result_.rows.size() + 1)
                        .arg(name));
            row[index] = readValue(result_.columns[index], a.value().toString());
        }
        // This call also moves the reader to the row's end tag, which the loops in readData rely
        // on. Text inside a row is refused by nextChildOf itself.
        if (nextChildOf(QStringLiteral("row")))
            refuse(QStringLiteral("les recordsets imbriqués ne sont pas pris en charge"));
        result_.rows.append(row);
    }

    QXmlStreamReader xml_;
    QList<Column> columns_;
    PersistedRecordset result_;
};

} // namespace

// error may be null and is written only on refusal; on success it keeps its old content.
// Exceptions other than Refused pass through to the caller.
std::optional<PersistedRecordset> readPersistedRecordset(const QByteArray& xml, QString* error) {
    try {
        return Reader(xml).read();
    } catch (const Refused& r) {
        if (error)
            *error =
                QStringLiteral("La réponse du serveur n'est pas un recordset lisible : ") + r.text;
        return std::nullopt;
    }
}

} // namespace cadrelle::webclient
