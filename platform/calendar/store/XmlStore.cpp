#include "platform/calendar/store/XmlStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/model/XmlText.h"
#include "platform/calendar/store/StoreColumns.h"
#include "platform/text/Files.h"
#include "platform/text/OleDate.h"
#include "platform/text/SharedSaveFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::calendar {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

// How long a change waits for another workstation's change to end.
constexpr int LockWaitMs = 10000;

// An appointment longer than this is a long one: the reads find it by its
// end, so that it never widens the reads of the others.
constexpr qint64 LongSeconds = 86400;

// A date-time as the wall clock shows it, in seconds of the Julian day (to
// the second); the least value when it is not set.
qint64 wallClockKey(const QDateTime& at) {
    if (!at.date().isValid())
        return std::numeric_limits<qint64>::min();
    return at.date().toJulianDay() * 86400 +
           (at.time().isValid() ? at.time().msecsSinceStartOfDay() / 1000 : 0);
}

// The write lock of the calendar file: an advisory lock of the whole file,
// taken on its present version (the atomic replace of a change makes a new
// version: a lock on the old one, got after the other writer finished, is
// let go and taken again on the new one). Open-file-description locks are
// used, so that no other descriptor of this process (a read of the file)
// lets it go, and two stores of one process exclude each other too.
// Returns the descriptor that holds the lock, or -1 with *error.
int takeLock(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    QDeadlineTimer deadline(LockWaitMs);
    for (;;) {
        QString why;
        const int fd = text::openRegularFile(path, O_RDWR, &why);
        if (fd < 0) {
            *error =
                QStringLiteral("Cannot open the calendar file %1 for writing: %2").arg(path, why);
            return -1;
        }
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) {
            struct stat held = {}, now = {};
            if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 &&
                held.st_dev == now.st_dev && held.st_ino == now.st_ino)
                return fd;
            ::close(fd); // replaced meanwhile: lock the new version
            continue;
        }
        const int failure = errno;
        ::close(fd);
        if (failure != EAGAIN && failure != EACCES && failure != EINTR) {
            *error = QStringLiteral("Cannot lock the calendar file %1: %2")
                         .arg(path, QString::fromLocal8Bit(strerror(failure)));
            return -1;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("The calendar file %1 is held by another workstation; "
                                    "try again in a moment")
                         .arg(path);
            return -1;
        }
        QThread::msleep(2);
    }
}

// A new calendar file holds patients' names: the practice's group shares
// it, other accounts do not read it (text::kSharedFileMode, under the umask).
void giveSharedMode(int fd) {
    ::fchmod(fd, text::sharedFileMode());
}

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

// A stored date-time as the wall clock shows it: a time that the spring
// change skips (written by another machine or tool) is the first time after
// the gap, as the other stores read it (wallClockTime).
QDateTime readDateTime(const QString& text) {
    if (text.size() != DateFormat.size() || text[10] != QLatin1Char('T'))
        return {};
    return wallClockTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss")));
}

QVariant fromText(const QString& text, ColumnKind kind, bool* ok) {
    *ok = true;
    switch (kind) {
    case ColumnKind::Flag:
        return text == QLatin1String("1");
    case ColumnKind::Integer:
        return text.toInt(ok);
    case ColumnKind::DateTime: {
        const QDateTime value = readDateTime(text);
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
            writeTextAttribute(writer, columns[i], toText(value, kindOf(i)));
    }
}

bool readRow(const QXmlStreamAttributes& attributes, const QStringList& columns,
             ColumnKind (*kindOf)(int), QVariantList& row) {
    row.clear();
    for (int i = 0; i < columns.size(); ++i) {
        bool present = false, ok = false;
        const QString text = readTextAttribute(attributes, columns[i], &present, &ok);
        if (!present) {
            row.append(kindOf(i) == ColumnKind::Text ? QVariant(QString()) : QVariant());
            continue;
        }
        if (ok)
            row.append(fromText(text, kindOf(i), &ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

XmlStore::XmlStore(const QString& path) : path_(path) {}

XmlStore::~XmlStore() {
    unlock();
}

// Every change replaces the file, so its identity changes with it; the time
// and size tell a change made in place by someone else.
qint64 XmlStore::stampOf(const struct stat& info) {
    const qint64 mtime = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return qint64(
        qHashMulti(0, qint64(info.st_ino), qint64(info.st_dev), mtime, qint64(info.st_size)) &
        0x7fffffffffffffffULL);
}

qint64 XmlStore::fileStamp() const {
    struct stat info = {};
    if (::stat(QFile::encodeName(path_).constData(), &info) != 0)
        return -1;
    return stampOf(info);
}

namespace {
std::function<void(const QString&)>& parseHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void XmlStore::setParseHook(std::function<void(const QString& path)> hook) {
    parseHook() = std::move(hook);
}

bool XmlStore::load(Content& content, qint64* stamp, QString* error) const {
    // Never waits for a FIFO planted in place of the file.
    QFile file(path_);
    QString why;
    if (!text::openRegularFileForReading(file, &why)) {
        *error = QStringLiteral("Cannot open the calendar file %1: %2").arg(path_, why);
        return false;
    }
    // The stamp of the file read, not of whatever the path names once it is
    // parsed: a file replaced meanwhile is read at the next re-read.
    struct stat opened = {};
    if (::fstat(file.handle(), &opened) != 0) {
        *error = QStringLiteral("Cannot read the calendar file %1: %2")
                     .arg(path_, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (parseHook())
        parseHook()(path_);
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
            bool present = false, ok = false;
            const QString scheduleName =
                readTextAttribute(attributes, QStringLiteral("name"), &present, &ok);
            if (!ok)
                problem = QStringLiteral("bad schedule at line %1").arg(reader.lineNumber());
            loaded.schedules.append({attributes.value(QLatin1String("id")).toInt(), scheduleName});
        } else if (name == QLatin1String("ReminderState")) {
            ReminderKey key{attributes.value(QLatin1String("EventID")).toInt(),
                            attributes.value(QLatin1String("Occurrence")).toDouble()};
            ReminderState state;
            state.dismissed = attributes.value(QLatin1String("Dismissed")) == QLatin1String("1");
            state.snoozedUntil =
                readDateTime(attributes.value(QLatin1String("SnoozedUntil")).toString());
            loaded.reminders.insert(key, state);
        } else if (name == QLatin1String("ReminderTaking")) {
            bool present = false, ok = false;
            ReminderTaking taking;
            taking.workstation =
                readTextAttribute(attributes, QStringLiteral("Workstation"), &present, &ok);
            taking.until = readDateTime(attributes.value(QLatin1String("Until")).toString());
            if (!ok)
                problem = QStringLiteral("bad reminder taking at line %1").arg(reader.lineNumber());
            loaded.takings.insert({attributes.value(QLatin1String("EventID")).toInt(),
                                   attributes.value(QLatin1String("Occurrence")).toDouble()},
                                  taking);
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
    *stamp = stampOf(opened);
    return true;
}

QByteArray XmlStore::serialise(const Content& content, bool* ok) const {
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
        writeTextAttribute(writer, QStringLiteral("name"), schedule.name);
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
    for (auto it = content.takings.begin(); it != content.takings.end(); ++it) {
        writer.writeEmptyElement(QStringLiteral("ReminderTaking"));
        writer.writeAttribute(QStringLiteral("EventID"), QString::number(it.key().eventId));
        writer.writeAttribute(QStringLiteral("Occurrence"),
                              QString::number(it.key().occurrence, 'g', 17));
        writeTextAttribute(writer, QStringLiteral("Workstation"), it->workstation);
        writer.writeAttribute(QStringLiteral("Until"), it->until.toString(DateFormat));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    *ok = !writer.hasError();
    return bytes;
}

bool XmlStore::open(QString* error) {
    close();
    if (!QFileInfo::exists(path_)) {
        *error = QStringLiteral("The calendar file %1 does not exist").arg(path_);
        return false;
    }
    if (!load(content_, &stamp_, error))
        return false;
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
    if (temporary.open())
        giveSharedMode(temporary.handle());
    bool written = false;
    if (!temporary.isOpen() || temporary.write(serialise(Content(), &written)) < 0 ||
        !temporary.flush()) {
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

// Replaces the file by the content (a new file moved over the old one: a
// reader sees the old or the new file, never half of one). Only under the
// write lock.
bool XmlStore::write(QString* error) {
    bool whole = false;
    const QByteArray bytes = serialise(content_, &whole);
    if (!whole) {
        *error = QStringLiteral("The calendar file %1 was not written: its text could not be "
                                "put into XML")
                     .arg(path_);
        return false;
    }
    // The stamp is the written file's own (the move into place keeps it):
    // another workstation's file that replaces it at once is read later.
    text::SharedSaveFile file(path_);
    struct stat written = {};
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.flush() ||
        ::fstat(file.handle(), &written) != 0 || !file.commit()) {
        *error =
            QStringLiteral("Cannot write the calendar file %1: %2").arg(path_, file.errorString());
        return false;
    }
    stamp_ = stampOf(written);
    ++writes_;
    return true;
}

// Every change is written when made: nothing is pending. (Writing what this
// workstation holds would undo other workstations' changes since.)
bool XmlStore::save(QString* error) {
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    return true;
}

void XmlStore::close() {
    unlock();
    open_ = false;
    content_ = Content();
    changeDepth_ = 0;
}

void XmlStore::unlock() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

// The version held: beginRead reads a changed file first.
std::optional<qint64> XmlStore::changeStamp() {
    return stamp_ ^ (writes_ << 20);
}

bool XmlStore::changed(QString* error) {
    if (fileStamp() == stamp_)
        return true;
    Content fresh;
    qint64 stamp = 0;
    if (!load(fresh, &stamp, error))
        return false;
    content_ = fresh;
    stamp_ = stamp;
    return true;
}

bool XmlStore::beginRead(QString* error) {
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    return changed(error);
}

namespace {

// The last day (with its fraction) that an occurrence of the series may
// reach: its end date; or for a count, a day no count of occurrences can
// pass (count + 1 steps, a step being at most a week or the interval in
// days for a daily series, the interval in weeks, in months of 31 days or
// in years of 366, plus a week for the n-th weekday of a month or year); or
// none for a series without end. Then its duration and the day of its start
// time. The Events.mdb store's index uses the same bound.
double lastDayOf(const RecurrencePattern& p) {
    const double duration = std::max(0, p.EventDuration) / 1440.0 + 1;
    const qint64 interval = p.Options.interval;
    switch (p.PatternEndMethod) {
    case PatternEndByDate:
        return p.PatternEndDate.isValid() ? p.PatternEndDate.toJulianDay() + duration
                                          : -std::numeric_limits<double>::infinity();
    case PatternEndAfterCount: {
        if (!p.PatternStartDate.isValid())
            return -std::numeric_limits<double>::infinity();
        double step = 0;
        switch (p.Options.type) {
        case RecurrenceDaily:
            step = std::max<qint64>(7, interval);
            break;
        case RecurrenceWeekly:
            step = 7.0 * interval;
            break;
        case RecurrenceMonthly:
        case RecurrenceMonthNth:
            step = 31.0 * interval + 7;
            break;
        case RecurrenceYearly:
        case RecurrenceYearNth:
            step = 366.0 * interval + 7;
            break;
        default:
            break;
        }
        return p.PatternStartDate.toJulianDay() +
               (double(p.PatternEndAfterOccurrences) + 1) * step + duration;
    }
    default:
        return std::numeric_limits<double>::infinity();
    }
}

} // namespace

const XmlStore::Ranges& XmlStore::ranges() const {
    if (content_.ranges)
        return *content_.ranges;
    auto r = std::make_shared<Ranges>();
    // An event without a valid start is never shown, and is left out.
    const auto place = [](const QVariantList& row, int id, Ranges::Rows& rows) {
        const QDateTime start = toDateTime(row[EventColumn::StartDateTime]);
        const QDateTime end = toDateTime(row[EventColumn::EndDateTime]);
        if (!start.isValid())
            return;
        const qint64 length = end.isValid() ? end.toSecsSinceEpoch() - start.toSecsSinceEpoch() : 0;
        if (length > LongSeconds) {
            rows.longByEnd.emplace_back(end.toSecsSinceEpoch(), id);
            return;
        }
        rows.byStart.emplace_back(start.toSecsSinceEpoch(), id);
        rows.longest = std::max(rows.longest, length);
    };
    for (auto it = content_.events.cbegin(); it != content_.events.cend(); ++it) {
        const QVariantList& row = *it;
        const int patternId = row[EventColumn::RecurrencePatternID].toInt();
        switch (row[EventColumn::RecurrenceState].toInt()) {
        case RecurrenceNone:
            place(row, it.key(), r->plain);
            break;
        case RecurrenceException:
            place(row, it.key(), r->moved);
            r->exceptionsOf[patternId].emplace_back(
                wallClockKey(toDateTime(row[EventColumn::RExceptionStartTimeOrig])), it.key());
            break;
        case RecurrenceMaster: {
            r->mastersOf[patternId].append(it.key());
            const auto found = content_.patterns.constFind(patternId);
            if (found == content_.patterns.constEnd())
                break;
            const RecurrencePatternPtr p = patternFromValues(*found);
            r->series.push_back({lastDayOf(*p),
                                 p->PatternStartDate.isValid() ? p->PatternStartDate.toJulianDay()
                                                               : std::numeric_limits<qint64>::max(),
                                 it.key()});
            break;
        }
        default:
            break;
        }
    }
    for (Ranges::Rows* rows : {&r->plain, &r->moved}) {
        std::sort(rows->byStart.begin(), rows->byStart.end());
        std::sort(rows->longByEnd.begin(), rows->longByEnd.end());
    }
    for (auto& exceptions : r->exceptionsOf)
        std::sort(exceptions.begin(), exceptions.end());
    std::sort(r->series.begin(), r->series.end(),
              [](const Ranges::Span& a, const Ranges::Span& b) { return a.lastDay < b.lastDay; });
    content_.ranges = r;
    return *r;
}

CalendarEventPtr XmlStore::assemble(const QVariantList& row) const {
    return assemble(row, {}, {}, {});
}

CalendarEventPtr XmlStore::assemble(const QVariantList& row, const QDateTime& from,
                                    const QDateTime& to, const QList<int>& movedIn) const {
    QString warning;
    CalendarEventPtr event = eventFromValues(row, &warning);
    warn(warning);
    if (!event || event->RecurrenceState != RecurrenceMaster)
        return event;
    const int patternId = row[EventColumn::RecurrencePatternID].toInt();
    const auto found = content_.patterns.constFind(patternId);
    if (found == content_.patterns.constEnd())
        return event;
    RecurrencePatternPtr pattern = patternFromValues(*found, &warning);
    warn(warning);
    event->attachPattern(pattern, true);
    pattern->setMasterEvent(event);
    const auto add = [&](int id) {
        pattern->addException(eventFromValues(content_.events.value(id), &warning));
        warn(warning);
    };
    const auto exceptions = ranges().exceptionsOf.constFind(patternId);
    if (exceptions == ranges().exceptionsOf.cend())
        return event;
    if (!from.isValid()) {
        for (const auto& exception : *exceptions)
            add(exception.second);
        return event;
    }
    // Those whose original start is on the days the range's expansion
    // walks through, and those that meet the range.
    const NeededExceptions needed = neededExceptions(*pattern, from, to);
    const qint64 first = wallClockKey(QDateTime(needed.firstDay, QTime(0, 0)));
    const qint64 last = wallClockKey(QDateTime(needed.endDay, QTime(0, 0)));
    QSet<int> taken;
    for (auto it = std::lower_bound(exceptions->cbegin(), exceptions->cend(),
                                    std::make_pair(first, std::numeric_limits<int>::min()));
         it != exceptions->cend() && it->first < last; ++it) {
        taken.insert(it->second);
        add(it->second);
    }
    for (int id : movedIn)
        if (!taken.contains(id))
            add(id);
    pattern->holdExceptionsOf(from, to);
    return event;
}

bool XmlStore::readRange(const QDateTime& from, const QDateTime& to, QList<CalendarEventPtr>& out,
                         QString* error) {
    out.clear();
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    const Ranges& r = ranges();
    const qint64 first = from.toSecsSinceEpoch(), last = to.toSecsSinceEpoch();
    // The events to read, in the order of their ids.
    std::vector<int> ids;
    // The rows that can meet the range: the ordinary ones starting from the
    // range start less the longest of them, the long ones ending from the
    // range start on.
    const auto startingIn = [&](const Ranges::Rows& rows, auto&& take) {
        const auto& list = rows.byStart;
        auto it = std::lower_bound(
            list.cbegin(), list.cend(),
            std::make_pair(first - rows.longest - 1, std::numeric_limits<int>::min()));
        for (; it != list.cend() && it->first < last; ++it)
            take(it->second);
        const auto& ends = rows.longByEnd;
        for (auto end = std::lower_bound(ends.cbegin(), ends.cend(),
                                         std::make_pair(first, std::numeric_limits<int>::min()));
             end != ends.cend(); ++end)
            take(end->second);
    };
    const auto meets = [&](const QVariantList& row) {
        return overlapsRange(toDateTime(row[EventColumn::StartDateTime]),
                             toDateTime(row[EventColumn::EndDateTime]), from, to);
    };
    startingIn(r.plain, [&](int id) {
        if (meets(content_.events.value(id)))
            ids.push_back(id);
    });
    // Series by their span, or through a moved occurrence that meets the range.
    const qint64 fromDay = from.date().toJulianDay(), toDay = to.date().toJulianDay();
    auto span = std::lower_bound(r.series.cbegin(), r.series.cend(), double(fromDay),
                                 [](const Ranges::Span& s, double day) { return s.lastDay < day; });
    for (; span != r.series.cend(); ++span)
        if (span->firstDay <= toDay)
            ids.push_back(span->masterId);
    QHash<int, QList<int>> movedIn; // pattern id -> its exceptions that meet the range
    startingIn(r.moved, [&](int exceptionId) {
        const QVariantList row = content_.events.value(exceptionId);
        if (!meets(row))
            return;
        const int patternId = row[EventColumn::RecurrencePatternID].toInt();
        movedIn[patternId].append(exceptionId);
        for (int masterId : r.mastersOf.value(patternId))
            ids.push_back(masterId);
    });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        const QVariantList& row = content_.events.value(id);
        CalendarEventPtr event = assemble(
            row, from, to, movedIn.value(row.value(EventColumn::RecurrencePatternID).toInt()));
        if (event->RecurrenceState != RecurrenceMaster || event->recurrencePattern())
            out.append(event);
    }
    return true;
}

bool XmlStore::readException(const RecurrencePattern& pattern, const QDateTime& originalStart,
                             CalendarEventPtr& out, QString* error) {
    out = nullptr;
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    const auto exceptions = ranges().exceptionsOf.constFind(pattern.RecurrencePatternID);
    if (exceptions == ranges().exceptionsOf.cend())
        return true;
    const qint64 key = wallClockKey(originalStart);
    for (auto it = std::lower_bound(exceptions->cbegin(), exceptions->cend(),
                                    std::make_pair(key, std::numeric_limits<int>::min()));
         it != exceptions->cend() && it->first == key; ++it) {
        CalendarEventPtr exception = eventFromValues(content_.events.value(it->second));
        if (exception && sameWallClock(exception->RExceptionStartTimeOrig, originalStart)) {
            out = exception;
            break;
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
        // One critical section from the read to the replace: under the
        // file's lock, start from what is in the file now, so that no other
        // writer's change is written over and no id is given twice.
        lockFd_ = takeLock(path_, error);
        if (lockFd_ < 0)
            return false;
        Content fresh;
        qint64 stamp = 0;
        if (!load(fresh, &stamp, error)) {
            unlock();
            return false;
        }
        content_ = fresh;
        stamp_ = stamp;
        before_ = content_;
    }
    ++changeDepth_;
    return true;
}

bool XmlStore::commitChange(QString* error) {
    if (changeDepth_ > 0 && --changeDepth_ > 0)
        return true;
    const bool ok = write(error);
    if (!ok)
        content_ = before_;
    unlock();
    return ok;
}

void XmlStore::rollbackChange() {
    if (changeDepth_ > 0) {
        changeDepth_ = 0;
        content_ = before_;
        unlock();
    }
}

bool XmlStore::addEvent(CalendarEvent& event, QString* error) {
    if (!beginChange(error))
        return false;
    event.EventID = content_.nextEventId++;
    content_.events.insert(event.EventID, eventToValues(event));
    content_.ranges.reset();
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
    content_.ranges.reset();
    return commitChange(error);
}

bool XmlStore::deleteEvent(const CalendarEvent& event, QString* error) {
    if (!beginChange(error))
        return false;
    content_.events.remove(event.EventID);
    content_.ranges.reset();
    for (auto it = content_.reminders.begin(); it != content_.reminders.end();)
        it = it.key().eventId == event.EventID ? content_.reminders.erase(it) : std::next(it);
    for (auto it = content_.takings.begin(); it != content_.takings.end();)
        it = it.key().eventId == event.EventID ? content_.takings.erase(it) : std::next(it);
    return commitChange(error);
}

bool XmlStore::addPattern(RecurrencePattern& pattern, QString* error) {
    if (!beginChange(error))
        return false;
    pattern.RecurrencePatternID = content_.nextPatternId++;
    content_.patterns.insert(pattern.RecurrencePatternID, patternToValues(pattern));
    content_.ranges.reset();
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
    content_.ranges.reset();
    return commitChange(error);
}

bool XmlStore::deletePattern(const RecurrencePattern& pattern, QString* error) {
    if (!beginChange(error))
        return false;
    content_.patterns.remove(pattern.RecurrencePatternID);
    content_.ranges.reset();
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

bool XmlStore::readReminderStates(const QList<ReminderKey>& keys,
                                  QHash<ReminderKey, ReminderState>& out, QString* error) {
    out.clear();
    if (!beginRead(error))
        return false;
    for (const ReminderKey& key : keys) {
        const auto found = content_.reminders.constFind(key);
        if (found != content_.reminders.cend())
            out.insert(key, *found);
    }
    return true;
}

bool XmlStore::writeReminderState(const ReminderKey& key, const ReminderState& state,
                                  QString* error) {
    if (!beginChange(error))
        return false;
    content_.reminders.insert(key, state);
    return commitChange(error);
}

bool XmlStore::clearReminderState(const ReminderKey& key, bool allOccurrences, QString* error) {
    if (!beginChange(error))
        return false;
    for (auto it = content_.reminders.begin(); it != content_.reminders.end();)
        it = it.key() == key || (allOccurrences && it.key().eventId == key.eventId)
                 ? content_.reminders.erase(it)
                 : std::next(it);
    return commitChange(error);
}

// Called inside a change, which read the file afresh under its lock.
bool XmlStore::readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                                  QString* error) {
    out.reset();
    if (!beginRead(error))
        return false;
    const auto found = content_.takings.constFind(key);
    if (found != content_.takings.cend())
        out = *found;
    return true;
}

bool XmlStore::writeReminderTaking(const ReminderKey& key,
                                   const std::optional<ReminderTaking>& taking, QString* error) {
    if (!beginChange(error))
        return false;
    if (taking)
        content_.takings.insert(key, *taking);
    else
        content_.takings.remove(key);
    return commitChange(error);
}

} // namespace cadrelle::calendar
