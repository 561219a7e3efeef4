#include "platform/calendar/store/XmlStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/StoreColumns.h"
#include "platform/text/OleDate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unistd.h>

namespace cadrelle::calendar {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

QString toText(const QVariant& value, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Flag:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ColumnKind::DateTime:
        return toDateTime(value).toString(DateFormat);
    case ColumnKind::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

QVariant fromText(const QString& text, ColumnKind kind, bool* ok) {
    *ok = true;
    switch (kind) {
    case ColumnKind::Flag:
        return text == QLatin1String("1");
    case ColumnKind::Integer:
        return text.toInt(ok);
    case ColumnKind::DateTime: {
        const QDateTime value = QDateTime::fromString(text, DateFormat);
        *ok = value.isValid();
        return value;
    }
    case ColumnKind::Time: {
        const QTime value = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        *ok = value.isValid();
        return value;
    }
    default:
        return text;
    }
}

void writeRow(QXmlStreamWriter& writer, const char* element, const QStringList& columns,
              const QVariantList& row, ColumnKind (*kindOf)(int)) {
    writer.writeEmptyElement(QLatin1String(element));
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant& value = row.value(i);
        if (value.isValid() && !value.isNull())
            writer.writeAttribute(columns[i], toText(value, kindOf(i)));
    }
}

bool readRow(const QXmlStreamAttributes& attributes, const QStringList& columns,
             ColumnKind (*kindOf)(int), QVariantList& row) {
    row.clear();
    for (int i = 0; i < columns.size(); ++i) {
        if (!attributes.hasAttribute(columns[i])) {
            row.append(kindOf(i) == ColumnKind::Text ? QVariant(QString()) : QVariant());
            continue;
        }
        bool ok = false;
        row.append(fromText(attributes.value(columns[i]).toString(), kindOf(i), &ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

XmlStore::XmlStore(const QString& path) : path_(path) {}

qint64 XmlStore::fileStamp() const {
    const QFileInfo info(path_);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() ^ (info.size() << 40) : -1;
}

bool XmlStore::load(Content& content, QString* error) const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("Cannot open the calendar file %1: %2").arg(path_, file.errorString());
        return false;
    }
    QXmlStreamReader reader(&file);
    Content loaded;
    bool rootSeen = false;
    QString problem;
    while (!reader.atEnd() && problem.isEmpty()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = reader.attributes();
        const auto name = reader.name();
        if (!rootSeen) {
            if (name != QLatin1String("CadrelleCalendar")) {
                problem = QStringLiteral("not a calendar file");
                break;
            }
            rootSeen = true;
            loaded.nextEventId = attributes.value(QLatin1String("nextEventId")).toInt();
            loaded.nextPatternId = attributes.value(QLatin1String("nextPatternId")).toInt();
            loaded.nextScheduleId = attributes.value(QLatin1String("nextScheduleId")).toInt();
            continue;
        }
        QVariantList row;
        if (name == QLatin1String("Event")) {
            if (!readRow(attributes, eventColumns(), eventColumnKind, row))
                problem = QStringLiteral("bad event at line %1").arg(reader.lineNumber());
            else
                loaded.events.insert(row[0].toInt(), row);
        } else if (name == QLatin1String("RecurrencePattern")) {
            if (!readRow(attributes, patternColumns(), patternColumnKind, row))
                problem = QStringLiteral("bad pattern at line %1").arg(reader.lineNumber());
            else
                loaded.patterns.insert(row[0].toInt(), row);
        } else if (name == QLatin1String("Schedule")) {
            loaded.schedules.append({attributes.value(QLatin1String("id")).toInt(),
                                     attributes.value(QLatin1String("name")).toString()});
        } else if (name == QLatin1String("ReminderState")) {
            ReminderKey key{attributes.value(QLatin1String("EventID")).toInt(),
                            attributes.value(QLatin1String("Occurrence")).toDouble()};
            ReminderState state;
            state.dismissed = attributes.value(QLatin1String("Dismissed")) == QLatin1String("1");
            state.snoozedUntil = QDateTime::fromString(
                attributes.value(QLatin1String("SnoozedUntil")).toString(), DateFormat);
            loaded.reminders.insert(key, state);
        }
    }
    if (problem.isEmpty() && reader.hasError())
        problem = reader.errorString();
    if (problem.isEmpty() && !rootSeen)
        problem = QStringLiteral("not a calendar file");
    if (!problem.isEmpty()) {
        *error = QStringLiteral("The calendar file %1 cannot be read: %2").arg(path_, problem);
        return false;
    }
    // Never give an id at or below one already used, whatever the counters say.
    for (int id : loaded.events.keys())
        loaded.nextEventId = std::max(loaded.nextEventId, id + 1);
    for (int id : loaded.patterns.keys())
        loaded.nextPatternId = std::max(loaded.nextPatternId, id + 1);
    content = loaded;
    return true;
}

QByteArray XmlStore::serialise(const Content& content) const {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("CadrelleCalendar"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("nextEventId"), QString::number(content.nextEventId));
    writer.writeAttribute(QStringLiteral("nextPatternId"), QString::number(content.nextPatternId));
    writer.writeAttribute(QStringLiteral("nextScheduleId"),
                          QString::number(content.nextScheduleId));
    for (const QVariantList& row : content.events)
        writeRow(writer, "Event", eventColumns(), row, eventColumnKind);
    for (const QVariantList& row : content.patterns)
        writeRow(writer, "RecurrencePattern", patternColumns(), row, patternColumnKind);
    for (const Schedule& schedule : content.schedules) {
        writer.writeEmptyElement(QStringLiteral("Schedule"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(schedule.id));
        writer.writeAttribute(QStringLiteral("name"), schedule.name);
    }
    for (auto it = content.reminders.begin(); it != content.reminders.end(); ++it) {
        writer.writeEmptyElement(QStringLiteral("ReminderState"));
        writer.writeAttribute(QStringLiteral("EventID"), QString::number(it.key().eventId));
        writer.writeAttribute(QStringLiteral("Occurrence"),
                              QString::number(it.key().occurrence, 'g', 17));
        writer.writeAttribute(QStringLiteral("Dismissed"), it->dismissed ? "1" : "0");
        if (it->snoozedUntil.isValid())
            writer.writeAttribute(QStringLiteral("SnoozedUntil"),
                                  it->snoozedUntil.toString(DateFormat));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

bool XmlStore::open(QString* error) {
    close();
    if (!QFileInfo::exists(path_)) {
        *error = QStringLiteral("The calendar file %1 does not exist").arg(path_);
        return false;
    }
    if (!load(content_, error))
        return false;
    stamp_ = fileStamp();
    open_ = true;
    return true;
}

bool XmlStore::create(QString* error) {
    if (QFileInfo::exists(path_)) {
        *error =
            QStringLiteral("The calendar file %1 already exists and is not replaced").arg(path_);
        return false;
    }
    QTemporaryFile temporary(path_ + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(serialise(Content())) < 0 || !temporary.flush()) {
        *error = QStringLiteral("Cannot create the calendar file %1: %2")
                     .arg(path_, temporary.errorString());
        return false;
    }
    // link() never replaces an existing file: of two creators, one wins.
    if (::link(QFile::encodeName(temporary.fileName()).constData(),
               QFile::encodeName(path_).constData()) != 0) {
        *error = QStringLiteral("Cannot create the calendar file %1").arg(path_);
        return false;
    }
    return open(error);
}

bool XmlStore::write(QString* error) {
    if (changeDepth_ > 0)
        return true;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(serialise(content_)) < 0 || !file.commit()) {
        *error =
            QStringLiteral("Cannot write the calendar file %1: %2").arg(path_, file.errorString());
        return false;
    }
    stamp_ = fileStamp();
    ++writes_;
    return true;
}

bool XmlStore::save(QString* error) {
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    return write(error);
}

void XmlStore::close() {
    open_ = false;
    content_ = Content();
    changeDepth_ = 0;
}

std::optional<qint64> XmlStore::changeStamp() {
    return fileStamp() ^ (writes_ << 20);
}

bool XmlStore::changed(QString* error) {
    if (fileStamp() == stamp_)
        return true;
    Content fresh;
    if (!load(fresh, error))
        return false;
    content_ = fresh;
    stamp_ = fileStamp();
    return true;
}

bool XmlStore::beginRead(QString* error) {
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    return changed(error);
}

CalendarEventPtr XmlStore::assemble(const QVariantList& row) const {
    CalendarEventPtr event = eventFromValues(row);
    if (!event || event->RecurrenceState != RecurrenceMaster)
        return event;
    const int patternId = row[EventColumn::RecurrencePatternID].toInt();
    const auto found = content_.patterns.constFind(patternId);
    if (found == content_.patterns.constEnd())
        return event;
    RecurrencePatternPtr pattern = patternFromValues(*found);
    event->attachPattern(pattern, true);
    pattern->setMasterEvent(event);
    for (const QVariantList& other : content_.events)
        if (other[EventColumn::RecurrenceState].toInt() == RecurrenceException &&
            other[EventColumn::RecurrencePatternID].toInt() == patternId)
            pattern->addException(eventFromValues(other));
    return event;
}

bool XmlStore::readRange(const QDateTime& from, const QDateTime& to, QList<CalendarEventPtr>& out,
                         QString* error) {
    out.clear();
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    for (const QVariantList& row : content_.events) {
        const int state = row[EventColumn::RecurrenceState].toInt();
        if (state == RecurrenceNone) {
            if (overlapsRange(toDateTime(row[EventColumn::StartDateTime]),
                              toDateTime(row[EventColumn::EndDateTime]), from, to))
                out.append(assemble(row));
        } else if (state == RecurrenceMaster) {
            CalendarEventPtr master = assemble(row);
            const RecurrencePatternPtr pattern = master->recurrencePattern();
            if (pattern && pattern->PatternStartDate <= to.date() &&
                (pattern->PatternEndMethod != PatternEndByDate ||
                 pattern->PatternEndDate.addDays(pattern->EventDuration / 1440 + 1) >= from.date()))
                out.append(master);
        }
    }
    return true;
}

bool XmlStore::readEvent(int id, CalendarEventPtr& out, QString* error) {
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    const auto found = content_.events.constFind(id);
    out = found == content_.events.constEnd() ? nullptr : assemble(*found);
    return true;
}

bool XmlStore::beginChange(QString* error) {
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    if (changeDepth_ == 0) {
        // Start from what is in the file now, so another writer's change is
        // never written over.
        if (!changed(error))
            return false;
        before_ = content_;
    }
    ++changeDepth_;
    return true;
}

bool XmlStore::commitChange(QString* error) {
    if (changeDepth_ > 0 && --changeDepth_ > 0)
        return true;
    if (!write(error)) {
        content_ = before_;
        return false;
    }
    return true;
}

void XmlStore::rollbackChange() {
    if (changeDepth_ > 0) {
        changeDepth_ = 0;
        content_ = before_;
    }
}

bool XmlStore::addEvent(CalendarEvent& event, QString* error) {
    if (!beginChange(error))
        return false;
    event.EventID = content_.nextEventId++;
    content_.events.insert(event.EventID, eventToValues(event));
    return commitChange(error);
}

bool XmlStore::updateEvent(const CalendarEvent& event, QString* error) {
    if (!beginChange(error))
        return false;
    if (!content_.events.contains(event.EventID)) {
        rollbackChange();
        *error =
            QStringLiteral("The appointment %1 is no longer in the calendar").arg(event.EventID);
        return false;
    }
    content_.events.insert(event.EventID, eventToValues(event));
    return commitChange(error);
}

bool XmlStore::deleteEvent(const CalendarEvent& event, QString* error) {
    if (!beginChange(error))
        return false;
    content_.events.remove(event.EventID);
    for (auto it = content_.reminders.begin(); it != content_.reminders.end();)
        it = it.key().eventId == event.EventID ? content_.reminders.erase(it) : std::next(it);
    return commitChange(error);
}

bool XmlStore::addPattern(RecurrencePattern& pattern, QString* error) {
    if (!beginChange(error))
        return false;
    pattern.RecurrencePatternID = content_.nextPatternId++;
    content_.patterns.insert(pattern.RecurrencePatternID, patternToValues(pattern));
    return commitChange(error);
}

bool XmlStore::updatePattern(const RecurrencePattern& pattern, QString* error) {
    if (!beginChange(error))
        return false;
    if (!content_.patterns.contains(pattern.RecurrencePatternID)) {
        rollbackChange();
        *error = QStringLiteral("The recurrence %1 is no longer in the calendar")
                     .arg(pattern.RecurrencePatternID);
        return false;
    }
    content_.patterns.insert(pattern.RecurrencePatternID, patternToValues(pattern));
    return commitChange(error);
}

bool XmlStore::deletePattern(const RecurrencePattern& pattern, QString* error) {
    if (!beginChange(error))
        return false;
    content_.patterns.remove(pattern.RecurrencePatternID);
    return commitChange(error);
}

bool XmlStore::readSchedules(Schedules& out, QString* error) {
    if (!beginRead(error))
        return false;
    out.assign(content_.schedules, content_.nextScheduleId);
    return true;
}

bool XmlStore::writeSchedules(const Schedules& schedules, QString* error) {
    if (!beginChange(error))
        return false;
    content_.schedules = schedules.all();
    content_.nextScheduleId = schedules.nextId();
    return commitChange(error);
}

bool XmlStore::readReminderStates(QHash<ReminderKey, ReminderState>& out, QString* error) {
    if (!beginRead(error))
        return false;
    out = content_.reminders;
    return true;
}

bool XmlStore::writeReminderState(const ReminderKey& key, const ReminderState& state,
                                  QString* error) {
    if (!beginChange(error))
        return false;
    content_.reminders.insert(key, state);
    return commitChange(error);
}

} // namespace cadrelle::calendar
