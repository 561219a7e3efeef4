/*
 * Holds named values in an ordered list and converts them to and from XML text. Saving writes a
 * type name and a text form for each value, and loading uses that type name to choose how the text
 * is parsed, so typeName, textOf and valueOf have to change together. Loading collects into a
 * separate list that replaces the held one only after the document has been read through. Equality
 * compares the saved text, so it sees exactly what that text keeps.
 */
#include "platform/calendar/model/CustomProperties.h"

#include "platform/calendar/model/XmlText.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace cadrelle::calendar {

namespace {

// Several integer kinds share "Int", which valueOf reads back as a 64-bit number: the value
// survives a save and load, the exact integer type does not.
const char* typeName(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return "Int";
    case QMetaType::Double:
    case QMetaType::Float:
        return "Double";
    case QMetaType::Bool:
        return "Bool";
    case QMetaType::QDateTime:
        return "DateTime";
    default:
        return "String";
    }
}

QString textOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Seventeen significant digits are enough for a double to read back as the same number; 0.1 is
    // written as 0.10000000000000001.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

QVariant valueOf(const QString& type, const QString& text, bool* ok) {
    *ok = true;
    if (type == QLatin1String("Int"))
        return text.toLongLong(ok);
    if (type == QLatin1String("Double"))
        return text.toDouble(ok);
    if (type == QLatin1String("Bool"))
        return text == QLatin1String("1");
    if (type == QLatin1String("DateTime")) {
        // Date and time apart: a wall-clock time that daylight saving skips
        // must still load.
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        // Index 10 holds the separator, so the time starts at 11; the length of 19 required below
        // is 10 for the date, 1 for the separator and 8 for the time.
        const QTime time = QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss"));
        *ok = date.isValid() && time.isValid() && text.size() == 19;
        return QDateTime(date, time);
    }
    if (type == QLatin1String("String") || type.isEmpty())
        return text;
    *ok = false;
    return {};
}

} // namespace

int CustomProperties::indexOf(const QString& name) const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant CustomProperties::value(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? QVariant() : items_[i].second;
}

bool CustomProperties::contains(const QString& name) const {
    return indexOf(name) >= 0;
}

void CustomProperties::setValue(const QString& name, const QVariant& value) {
    const int i = indexOf(name);
    if (!value.isValid()) {
        if (i >= 0)
            items_.removeAt(i);
        return;
    }
    // Replacing changes the value alone, so the name keeps the spelling it was first set with.
    if (i >= 0)
        items_[i].second = value;
    else
        items_.append({name, value});
}

void CustomProperties::remove(const QString& name) {
    setValue(name, QVariant());
}

QStringList CustomProperties::names() const {
    QStringList list;
    for (const auto& item : items_)
        list << item.first;
    return list;
}

// The same properties in another order are unequal, while an int 5 and a 64-bit 5 under the same
// name are equal, both being saved as Int with the text 5.
bool CustomProperties::operator==(const CustomProperties& other) const {
    return saveToXml() == other.saveToXml();
}

QString CustomProperties::saveToXml() const {
    if (items_.isEmpty())
        return {};
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("CustomProperties"));
    for (const auto& [name, value] : items_) {
        writer.writeStartElement(QStringLiteral("Property"));
        writeTextAttribute(writer, QStringLiteral("Name"), name);
        writer.writeAttribute(QStringLiteral("Type"), QString::fromLatin1(typeName(value)));
        writeElementText(writer, textOf(value));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

bool CustomProperties::loadFromXml(const QString& xml, QString* error) {
    if (xml.trimmed().isEmpty()) {
        items_.clear();
        return true;
    }
    QList<QPair<QString, QVariant>> loaded;
    QXmlStreamReader reader(xml);
    QString problem;
    QStringList unreadable; // properties left out, the others kept
    bool root = false;
    while (!reader.atEnd() && problem.isEmpty()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!root) {
            if (reader.name() != QLatin1String("CustomProperties"))
                problem = QStringLiteral("unexpected element %1").arg(reader.name());
            root = true;
            continue;
        }
        if (reader.name() != QLatin1String("Property")) {
            problem = QStringLiteral("unexpected element %1").arg(reader.name());
            break;
        }
        // Copied before readElementText, which moves the reader on to the end tag, where the
        // attributes are no longer available.
        const QXmlStreamAttributes attributes = reader.attributes();
        bool present = false, nameOk = false, textOk = false, ok = false;
        const QString name =
            readTextAttribute(attributes, QStringLiteral("Name"), &present, &nameOk);
        const QString type = attributes.value(QLatin1String("Type")).toString();
        const QString text = elementText(reader.readElementText(), attributes, &textOk);
        const QVariant value = valueOf(type, text, &ok);
        // Checked before the property is judged, so that a document breaking off inside an element
        // counts as malformed and not as one unreadable property.
        if (reader.hasError())
            break;
        if (name.isEmpty() || !nameOk || !textOk || !ok)
            unreadable << QStringLiteral("\"%1\"").arg(name);
        else
            loaded.append({name, value});
    }
    if (problem.isEmpty() && reader.hasError())
        problem = reader.errorString();
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("Custom properties: ") + problem;
        return false;
    }
    // Every malformed document has returned by now; from here on the set is replaced even when
    // some properties were left out and the result is false.
    items_ = loaded;
    if (!unreadable.isEmpty()) {
        if (error)
            *error = QStringLiteral("unreadable custom properties left out: ") +
                     unreadable.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

} // namespace cadrelle::calendar
