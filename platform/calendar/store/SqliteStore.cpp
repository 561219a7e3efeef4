#include "platform/calendar/store/SqliteStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/StoreColumns.h"
#include "platform/text/OleDate.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace cadrelle::calendar {

using jet::FieldDef;
using jet::IndexDef;
using jet::TableDef;

namespace {

constexpr int SchemaVersion = 1;

QString columnList(const QStringList& columns, int first = 0) {
    return columns.mid(first).join(QStringLiteral(", "));
}

QString eventSelect() {
    return QStringLiteral("SELECT %1 FROM Event ").arg(columnList(eventColumns()));
}

QString patternSelect() {
    return QStringLiteral("SELECT %1 FROM RecurrencePattern ").arg(columnList(patternColumns()));
}

// A row of the statement as the objects are made from it: each value as
// jet::Statement::value gives it for the column's declared type (the types
// fieldFor declares: every Events.mdb is made by this store), taken straight
// from the statement where that is the same value, the dates made through
// `times`.
class StatementValues : public RowValues {
  public:
    StatementValues(jet::Statement& statement, WallClockValues& times)
        : s_(statement), times_(times) {}

    // A whole number of a number column: an integer stored is the number
    // (cut to 32 bits, as value() cuts it); anything else as value() reads it.
    int toInt(int c) override {
        if (const auto stored = s_.storedInteger(c))
            return static_cast<int>(*stored);
        return s_.value(c).toInt();
    }
    // A Yes/No column reads as its stored number being other than 0.
    bool toFlag(int c) override { return s_.integer(c) != 0; }
    // A text column reads as its stored text ("" for Null).
    QString toString(int c) override { return s_.text(c); }
    // A date column: a stored number is an OLE date, Null none.
    QDateTime toDateTime(int c) override {
        if (const auto stored = s_.storedNumber(c))
            return times_.at(*stored);
        if (s_.isNull(c))
            return {};
        return calendar::toDateTime(s_.stored(c));
    }

  private:
    jet::Statement& s_;
    WallClockValues& times_;
};

FieldDef fieldFor(const QString& name, ColumnKind kind, bool autoNumber) {
    if (autoNumber)
        return FieldDef::autoNumber(name);
    switch (kind) {
    case ColumnKind::Flag:
        return FieldDef::yesNo(name);
    case ColumnKind::DateTime:
    case ColumnKind::Time:
        return FieldDef::dateTime(name);
    case ColumnKind::Text:
        return name == QLatin1String("RemainderSoundFile") ? FieldDef::text(name, 255)
                                                           : FieldDef::memo(name, true);
    default:
        return FieldDef::longInteger(name);
    }
}

// The last moment a series' occurrences may reach, in OLE days, from its
// stored columns only: its end date; or for a count, a day no count of
// occurrences can pass (count + 1 steps, a step being at most a week or the
// interval in days for a daily series, the interval in weeks, in months of
// 31 days or in years of 366, plus a week for the n-th weekday of a month
// or year); or the year 9999 for a series without end. Then its duration
// and the day of its start time. Invalid values give a bound with no
// occurrence behind it. Plain arithmetic, so that any program writing the
// table keeps the index on it current.
const QString SeriesEnd = QStringLiteral(
    "(CASE PatternEndMethod WHEN 0 THEN PatternEndDate "
    "WHEN 1 THEN PatternStartDate + (PatternEndAfterOccurrences + 1) * "
    "(CASE OptionsData1 WHEN 1 THEN max(7, OptionsData2) WHEN 2 THEN 7 * OptionsData2 "
    "WHEN 3 THEN 31 * OptionsData2 + 7 WHEN 4 THEN 31 * OptionsData2 + 7 "
    "WHEN 5 THEN 366 * OptionsData2 + 7 WHEN 6 THEN 366 * OptionsData2 + 7 ELSE 0 END) "
    "ELSE 2958466 END) + max(ifnull(EventDuration, 0), 0) / 1440.0 + 1");

// Indexes for the range reads only. They are the planner's, not part of the
// file's layout (the catalogue does not list them), and the engine keeps
// them current whoever writes: an earlier build, the web client's copy.
struct ReadIndex {
    const char* name;
    QString definition;
};

// An appointment longer than a day (by its end) is a long one: the reads
// find those by their end, the others by their start.
const QString LongLength = QStringLiteral("EndDateTime - StartDateTime > 1");

const QList<ReadIndex>& readIndexes() {
    static const QList<ReadIndex> list = {
        {"Event.ReadByStart", QStringLiteral("Event (RecurrenceState, StartDateTime)")},
        {"Event.ReadByLength",
         QStringLiteral("Event (RecurrenceState, EndDateTime - StartDateTime)")},
        {"Event.ReadLongByEnd",
         QStringLiteral("Event (RecurrenceState, EndDateTime) WHERE %1").arg(LongLength)},
        {"Event.ReadBySeries",
         QStringLiteral("Event (RecurrencePatternID, RecurrenceState, RExceptionStartTimeOrig)")},
        {"RecurrencePattern.ReadBySeriesEnd",
         QStringLiteral("RecurrencePattern (%1, PatternStartDate)").arg(SeriesEnd)},
    };
    return list;
}

// The longest plain appointment and the longest moved occurrence, in days
// (Null when there is none): the reads look back that far for the ordinary
// ones, never more than a day.
const QString LongestSQL = QStringLiteral(
    "SELECT (SELECT max(EndDateTime - StartDateTime) FROM Event WHERE RecurrenceState = 0), "
    "(SELECT max(EndDateTime - StartDateTime) FROM Event WHERE RecurrenceState = 3)");

// The rows of one state that meet a range: the ordinary ones by their start
// from (range start - the longest of them, at most a day) up to the range
// end, end not before the range start (or before the start: a row that
// older builds wrote shows on its start day), bound earliest start, range
// end, range start; the long ones by their end from the range start on
// (Event.ReadLongByEnd), start before the range end, bound range start,
// range end. However long one appointment is, the others are read from a
// day before the range.
QString ordinaryRows(int state) {
    return QStringLiteral("RecurrenceState = %1 AND StartDateTime >= ? AND StartDateTime < ? AND "
                          "(EndDateTime >= ? OR EndDateTime < StartDateTime) AND "
                          "EndDateTime - StartDateTime <= 1")
        .arg(state);
}
QString longRows(int state) {
    return QStringLiteral("RecurrenceState = %1 AND %2 AND EndDateTime >= ? AND StartDateTime < ?")
        .arg(state)
        .arg(LongLength);
}

// Plain appointments of a range (the read puts them in the order of their
// start, then EventID: sorting whole rows for it costs more than the rest
// of the query).
const QString PlainSQL = QStringLiteral("%1WHERE %2 UNION ALL %1WHERE %3")
                             .arg(eventSelect(), ordinaryRows(0), longRows(0));

// The series that may reach a range: by their span (from their start day to
// SeriesEnd), or through one of their moved occurrences that meets it (an
// occurrence moved before its series' start or after its end), bounded as
// the plain appointments.
const QString SeriesFilter =
    QStringLiteral("WHERE (%1 >= ? AND PatternStartDate <= ?) OR RecurrencePatternID IN "
                   "(SELECT RecurrencePatternID FROM Event WHERE %2 UNION ALL "
                   "SELECT RecurrencePatternID FROM Event WHERE %3)")
        .arg(SeriesEnd, ordinaryRows(3), longRows(3));

// The masters of the patterns that pass a filter, with those of their
// exceptions that a range needs (neededExceptions): by their original
// start, bound its firstDay and endDay (OLE days); or meeting the range,
// bound as ordinaryRows(3) then longRows(3).
// Found by pattern (Event.ReadBySeries) or by their times, so that a read
// does not grow with the years a series has run.
QString rangeSeriesEventsSQL(const QString& patternFilter) {
    const QString inSeries =
        QStringLiteral(
            "RecurrencePatternID IN (SELECT RecurrencePatternID FROM RecurrencePattern %1)")
            .arg(patternFilter);
    return QStringLiteral("%1WHERE %2 AND RecurrenceState = 1 UNION ALL %1WHERE %2 AND "
                          "RecurrenceState = 3 AND RExceptionStartTimeOrig >= ? AND "
                          "RExceptionStartTimeOrig < ? UNION ALL %1WHERE %3 UNION ALL %1WHERE %4")
        .arg(eventSelect(), inSeries, ordinaryRows(3), longRows(3));
}

// The masters and every exception of the patterns that pass a filter, found
// by pattern (the state must not lead the planner to every series ever).
QString seriesEventsSQL(const QString& patternFilter) {
    return eventSelect() +
           QStringLiteral("WHERE RecurrencePatternID IN (SELECT RecurrencePatternID FROM "
                          "RecurrencePattern %1) AND +RecurrenceState IN (1, 3) "
                          "ORDER BY RecurrenceState, EventID")
               .arg(patternFilter);
}

// Adds the read indexes a file lacks. A file that cannot take them now
// (read-only, held by another workstation) is read all the same, by the
// same statements, only slower; the next opening tries again.
void addReadIndexes(jet::Database& db) {
    for (const ReadIndex& index : readIndexes()) {
        jet::Statement create = db.prepare(QStringLiteral("CREATE INDEX IF NOT EXISTS [%1] ON %2")
                                               .arg(QLatin1String(index.name), index.definition));
        create.step();
    }
}

bool hasReadIndexes(jet::Database& db) {
    QStringList names;
    for (const ReadIndex& index : readIndexes())
        names << QLatin1Char('\'') + QLatin1String(index.name) + QLatin1Char('\'');
    jet::Statement count = db.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN (%1)")
            .arg(names.join(QStringLiteral(", "))));
    const bool all = count.step() && count.integer(0) == names.size();
    count.reset();
    return all;
}

IndexDef index(const QString& name, const QStringList& fields, bool primary = false,
               bool unique = false) {
    IndexDef def;
    def.name = name;
    for (const QString& field : fields)
        def.fields.append({field, false});
    def.primary = primary;
    def.unique = unique || primary;
    return def;
}

} // namespace

SqliteStore::SqliteStore(const QString& path) : path_(path) {}

template <class F> bool SqliteStore::guarded(QString* error, F&& work) {
    if (!db_.isOpen()) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    try {
        work();
        return true;
    } catch (const jet::JetError& failure) {
        *error = failure.message();
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
    }
    return false;
}

struct SqliteStore::RangeStatements {
    jet::Statement longest;
    jet::Statement plain;
    jet::Statement patterns;
    jet::Statement events;
};

SqliteStore::~SqliteStore() = default;

void SqliteStore::buildSchema(jet::Database& db) {
    TableDef event;
    event.name = QStringLiteral("Event");
    for (int i = 0; i < eventColumns().size(); ++i)
        event.fields.append(fieldFor(eventColumns()[i], eventColumnKind(i), false));
    event.indexes = {index("PrimaryKey", {"EventID"}, true),
                     index("StartDateTime", {"StartDateTime"}),
                     index("RecurrenceState", {"RecurrenceState"}),
                     index("RecurrencePatternID", {"RecurrencePatternID"})};
    db.createTable(event);

    TableDef pattern;
    pattern.name = QStringLiteral("RecurrencePattern");
    for (int i = 0; i < patternColumns().size(); ++i)
        pattern.fields.append(fieldFor(patternColumns()[i], patternColumnKind(i), i == 0));
    pattern.indexes = {index("PrimaryKey", {"RecurrencePatternID"}, true)};
    db.createTable(pattern);

    TableDef schedules;
    schedules.name = QStringLiteral("Schedules");
    schedules.fields = {FieldDef::longInteger("ScheduleID"), FieldDef::text("Name", 255)};
    schedules.indexes = {index("PrimaryKey", {"ScheduleID"}, true)};
    db.createTable(schedules);

    TableDef reminders;
    reminders.name = QStringLiteral("ReminderState");
    reminders.fields = {FieldDef::longInteger("EventID"), FieldDef::doubleNumber("OccurrenceStart"),
                        FieldDef::yesNo("Dismissed"), FieldDef::dateTime("SnoozedUntil")};
    reminders.indexes = {index("PrimaryKey", {"EventID", "OccurrenceStart"}, true)};
    db.createTable(reminders);

    TableDef info;
    info.name = QStringLiteral("SchemaInfo");
    info.fields = {FieldDef::text("Name", 64, false), FieldDef::longInteger("Value")};
    info.indexes = {index("PrimaryKey", {"Name"}, true)};
    db.createTable(info);
    db.execute(QStringLiteral("INSERT INTO SchemaInfo (Name, Value) VALUES ('Version', %1)")
                   .arg(SchemaVersion));
    db.execute(QStringLiteral("INSERT INTO SchemaInfo (Name, Value) VALUES ('NextScheduleID', 1)"));
    db.execute(QStringLiteral("INSERT INTO SchemaInfo (Name, Value) VALUES ('NextEventID', 1)"));
    addReadIndexes(db);
}

QStringList SqliteStore::readIndexNames() {
    QStringList names;
    for (const ReadIndex& index : readIndexes())
        names << QLatin1String(index.name);
    return names;
}

QStringList SqliteStore::rangeReadSQL() {
    return {LongestSQL, PlainSQL, patternSelect() + SeriesFilter,
            rangeSeriesEventsSQL(SeriesFilter)};
}

QString SqliteStore::reminderStateReadSQL() {
    return QStringLiteral("SELECT Dismissed, SnoozedUntil FROM ReminderState "
                          "WHERE EventID = ? AND OccurrenceStart = ?");
}

bool SqliteStore::open(QString* error) {
    close();
    try {
        jet::Database db = jet::Database::open(path_);
        for (const char* table :
             {"Event", "RecurrencePattern", "Schedules", "ReminderState", "SchemaInfo"}) {
            if (!db.tableDef(QLatin1String(table))) {
                db.close();
                *error = QStringLiteral("%1 n'est pas un calendrier de ce programme (la table %2 "
                                        "manque).\r\n%1 is not a calendar store (no table %2)")
                             .arg(QFileInfo(path_).fileName(), QLatin1String(table));
                return false;
            }
        }
        jet::Statement version =
            db.prepare(QStringLiteral("SELECT Value FROM SchemaInfo WHERE Name = 'Version'"));
        if (!version.step() || version.integer(0) > SchemaVersion) {
            db.close();
            *error = QStringLiteral("%1 a été écrit par une version plus récente du programme."
                                    "\r\n%1 was written by a newer version of the program")
                         .arg(QFileInfo(path_).fileName());
            return false;
        }
        version.reset();
        try {
            if (!hasReadIndexes(db))
                addReadIndexes(db);
        } catch (const std::exception&) {
            // Read as it is (see addReadIndexes).
        }
        db_ = db;
        return true;
    } catch (const jet::JetError& failure) {
        *error = failure.userText(); // what went wrong in French, the detail after
    }
    return false;
}

bool SqliteStore::create(QString* error) {
    try {
        if (!jet::createDatabaseAtomically(path_, {}, &SqliteStore::buildSchema)) {
            // The name is taken by what the open could not take either: a
            // link that leads nowhere or round in a loop, as a rule.
            const QFileInfo entry(path_);
            *error = QStringLiteral("%1 ne peut pas être ouvert ni créé%2 : %3")
                         .arg(entry.fileName(),
                              entry.isSymLink()
                                  ? QStringLiteral(" (c'est un lien qui ne mène à aucun fichier)")
                                  : QString(),
                              path_);
            return false;
        }
        return true;
    } catch (const jet::JetError& failure) {
        *error = failure.userText();
    }
    return false;
}

bool SqliteStore::save(QString* error) {
    // Every change is committed when made: nothing is pending.
    return guarded(error, [] {});
}

void SqliteStore::close() {
    reading_ = false;
    range_.reset(); // before the file they were prepared on
    db_.close();
    db_ = jet::Database();
}

std::optional<qint64> SqliteStore::changeStamp() {
    if (!db_.isOpen())
        return std::nullopt;
    try {
        return db_.dataVersion();
    } catch (const jet::JetError&) {
        return std::nullopt;
    }
}

bool SqliteStore::beginRead(QString* error) {
    return guarded(error, [this] {
        if (db_.transactionDepth() == 0) {
            db_.beginReadTrans();
            reading_ = true;
        }
    });
}

void SqliteStore::endRead() {
    if (!reading_)
        return;
    reading_ = false;
    try {
        db_.commitTrans();
    } catch (const jet::JetError&) {
    }
}

// The AutoNumber of the row just inserted (the layer fills it after the
// insert; the row is found by the insert's own rowid).
qint64 SqliteStore::insertedId(const QString& table, const QString& key) {
    jet::Statement last = db_.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()").arg(key, table));
    last.step();
    const qint64 id = last.integer(0);
    last.reset();
    return id;
}

// Reads the patterns that pass the filter, the masters of those patterns and
// every exception of them, and links them.
void SqliteStore::attachSeries(QList<CalendarEventPtr>& masters, const QString& patternFilter,
                               const QVariantList& arguments, WallClockValues& times) {
    jet::Statement patternRows = db_.prepare(patternSelect() + patternFilter);
    jet::Statement eventRows = db_.prepare(seriesEventsSQL(patternFilter));
    const QHash<int, RecurrencePatternPtr> patterns = readPatterns(patternRows, arguments, times);
    if (patterns.isEmpty())
        return;
    // Only the masters and exceptions of those patterns.
    linkSeriesEvents(masters, patterns, eventRows, arguments, times);
}

// The series that pass SeriesFilter (bound `filter`) with the exceptions
// the range needs: each pattern read holds only those.
void SqliteStore::readSeries(QList<CalendarEventPtr>& masters, const QVariantList& filter,
                             const QDateTime& from, const QDateTime& to, WallClockValues& times) {
    const QHash<int, RecurrencePatternPtr> patterns = readPatterns(range_->patterns, filter, times);
    if (patterns.isEmpty())
        return;
    // One query for every series: the bounds of the longest one hold the
    // others'.
    int longest = 0;
    for (const RecurrencePatternPtr& pattern : patterns)
        longest = std::max(longest, pattern->EventDuration);
    const NeededExceptions needed = neededExceptions(longest, from, to);
    QVariantList arguments = filter + filter;
    arguments << text::toOleDate(needed.firstDay) << text::toOleDate(needed.endDay);
    // The moved occurrences that meet the range, bound as in the filter (its
    // last five values).
    arguments << filter.mid(filter.size() - 5);
    linkSeriesEvents(masters, patterns, range_->events, arguments, times);
    for (const RecurrencePatternPtr& pattern : patterns)
        pattern->holdExceptionsOf(from, to);
}

// The patterns of the rows (bound `arguments`), by their ID.
QHash<int, RecurrencePatternPtr> SqliteStore::readPatterns(jet::Statement& patternRows,
                                                           const QVariantList& arguments,
                                                           WallClockValues& times) {
    QHash<int, RecurrencePatternPtr> patterns;
    for (int i = 0; i < arguments.size(); ++i)
        patternRows.bind(i + 1, arguments[i]);
    while (patternRows.step()) {
        QString warning;
        StatementValues row(patternRows, times);
        RecurrencePatternPtr pattern = patternFromRow(row, &warning);
        warn(warning);
        patterns.insert(pattern->RecurrencePatternID, pattern);
    }
    patternRows.reset();
    return patterns;
}

// Links the masters and exceptions of the rows (bound `arguments`) to their
// patterns: a master takes its pattern and joins `masters`, an exception
// joins the pattern of a master read, once even where the rows name it
// twice. Rows of other patterns are passed over.
void SqliteStore::linkSeriesEvents(QList<CalendarEventPtr>& masters,
                                   const QHash<int, RecurrencePatternPtr>& patterns,
                                   jet::Statement& eventRows, const QVariantList& arguments,
                                   WallClockValues& times) {
    for (int i = 0; i < arguments.size(); ++i)
        eventRows.bind(i + 1, arguments[i]);
    QSet<int> seen;
    while (eventRows.step()) {
        StatementValues row(eventRows, times);
        const RecurrencePatternPtr pattern =
            patterns.value(row.toInt(EventColumn::RecurrencePatternID));
        if (!pattern)
            continue;
        QString warning;
        CalendarEventPtr event = eventFromRow(row, &warning);
        warn(warning);
        if (event->RecurrenceState == RecurrenceMaster) {
            event->attachPattern(pattern, true);
            pattern->setMasterEvent(event);
            masters.append(event);
        } else if (pattern->masterEvent() && !seen.contains(event->EventID)) {
            seen.insert(event->EventID);
            pattern->addException(event);
        }
    }
    eventRows.reset();
}

bool SqliteStore::readRange(const QDateTime& from, const QDateTime& to,
                            QList<CalendarEventPtr>& out, QString* error) {
    out.clear();
    const bool read = guarded(error, [&] {
        WallClockValues& times = times_;
        times.beginRead();
        if (!range_)
            range_.reset(new RangeStatements{db_.prepare(LongestSQL), db_.prepare(PlainSQL),
                                             db_.prepare(patternSelect() + SeriesFilter),
                                             db_.prepare(rangeSeriesEventsSQL(SeriesFilter))});
        jet::Statement& longest = range_->longest;
        longest.step();
        const QVariant longestPlain = longest.isNull(0) ? QVariant() : longest.value(0);
        const QVariant longestMoved = longest.isNull(1) ? QVariant() : longest.value(1);
        longest.reset();
        // The earliest start of an ordinary row that can still meet the
        // range, a second early against rounding; never after the range
        // start (the longest may end before it starts).
        const double fromDays = text::toOleDateTime(from);
        const auto earliest = [&](const QVariant& length) {
            return length.isValid()
                       ? QVariant(fromDays - std::clamp(length.toDouble(), 0.0, 1.0) - 1.0 / 86400)
                       : QVariant();
        };
        if (longestPlain.isValid()) {
            jet::Statement& plain = range_->plain;
            plain.bind(1, earliest(longestPlain));
            plain.bind(2, to);
            plain.bind(3, from);
            plain.bind(4, from);
            plain.bind(5, to);
            // By stored start, then EventID.
            std::vector<std::pair<std::pair<double, int>, CalendarEventPtr>> found;
            while (plain.step()) {
                QString warning;
                StatementValues row(plain, times);
                CalendarEventPtr event = eventFromRow(row, &warning);
                warn(warning);
                if (overlapsRange(event->StartDateTime, event->EndDateTime, from, to))
                    found.push_back(
                        {{plain.real(EventColumn::StartDateTime), event->EventID}, event});
            }
            std::sort(found.begin(), found.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            plain.reset();
            for (auto& f : found)
                out.append(std::move(f.second));
        }
        readSeries(out,
                   {QDateTime(from.date(), QTime(0, 0)), QDateTime(to.date(), QTime(0, 0)),
                    earliest(longestMoved), to, from, from, to},
                   from, to, times);
    });
    // A read stopped half-way leaves no kept statement holding the file.
    if (!read && range_)
        for (jet::Statement* s :
             {&range_->longest, &range_->plain, &range_->patterns, &range_->events})
            s->reset();
    return read;
}

bool SqliteStore::readEvent(int id, CalendarEventPtr& out, QString* error) {
    out = nullptr;
    return guarded(error, [&] {
        jet::Statement statement = db_.prepare(eventSelect() + QStringLiteral("WHERE EventID = ?"));
        statement.bind(1, id);
        if (!statement.step())
            return;
        WallClockValues& times = times_;
        times.beginRead();
        StatementValues row(statement, times);
        QString warning;
        out = eventFromRow(row, &warning);
        const int patternId = row.toInt(EventColumn::RecurrencePatternID);
        statement.reset();
        warn(warning);
        if (out->RecurrenceState != RecurrenceMaster)
            return;
        QList<CalendarEventPtr> masters;
        attachSeries(masters, QStringLiteral("WHERE RecurrencePatternID = ?"), {patternId}, times);
        for (const CalendarEventPtr& master : masters)
            if (master->EventID == id)
                out = master;
    });
}

bool SqliteStore::readException(const RecurrencePattern& pattern, const QDateTime& originalStart,
                                CalendarEventPtr& out, QString* error) {
    out = nullptr;
    return guarded(error, [&] {
        jet::Statement read = db_.prepare(
            eventSelect() + QStringLiteral("WHERE RecurrencePatternID = ? AND RecurrenceState = 3 "
                                           "AND RExceptionStartTimeOrig >= ? AND "
                                           "RExceptionStartTimeOrig <= ?"));
        const double at = text::toOleDateTime(originalStart);
        read.bind(1, pattern.RecurrencePatternID);
        read.bind(2, at - 1.0 / 86400);
        read.bind(3, at + 1.0 / 86400);
        WallClockValues& times = times_;
        times.beginRead();
        while (read.step()) {
            StatementValues row(read, times);
            CalendarEventPtr exception = eventFromRow(row);
            if (!out && sameWallClock(exception->RExceptionStartTimeOrig, originalStart))
                out = exception;
        }
    });
}

bool SqliteStore::beginChange(QString* error) {
    return guarded(error, [this] { db_.beginTrans(); });
}

bool SqliteStore::commitChange(QString* error) {
    return guarded(error, [this] { db_.commitTrans(); });
}

void SqliteStore::rollbackChange() {
    try {
        if (db_.isOpen() && db_.transactionDepth() > 0)
            db_.rollback();
    } catch (const jet::JetError&) {
    }
}

// EventID is a plain key given from the counter NextEventID (kept above
// every id in the table), not an AutoNumber: the web client copies whole
// rows into Event by position, ids included. Counter and insert are one
// transaction, so two workstations never get the same id and a deleted id
// never comes back.
bool SqliteStore::addEvent(CalendarEvent& event, QString* error) {
    return guarded(error, [&] {
        db_.beginTrans();
        try {
            jet::Statement next = db_.prepare(QStringLiteral(
                "SELECT max((SELECT Value FROM SchemaInfo WHERE Name = 'NextEventID'), "
                "(SELECT ifnull(max(EventID), 0) + 1 FROM Event))"));
            next.step();
            const qint64 id = next.integer(0);
            next.reset();
            jet::Statement counter = db_.prepare(
                QStringLiteral("UPDATE SchemaInfo SET Value = ? WHERE Name = 'NextEventID'"));
            counter.bind(1, id + 1);
            counter.step();
            const QStringList& columns = eventColumns();
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            jet::Statement insert = db_.prepare(QStringLiteral("INSERT INTO Event (%1) VALUES (%2)")
                                                    .arg(columnList(columns), marks.join(", ")));
            QVariantList values = eventToValues(event);
            values[EventColumn::EventID] = id;
            for (int i = 0; i < values.size(); ++i)
                insert.bind(i + 1, values[i]);
            insert.step();
            db_.commitTrans();
            event.EventID = static_cast<int>(id);
        } catch (...) {
            db_.rollback();
            throw;
        }
    });
}

bool SqliteStore::updateEvent(const CalendarEvent& event, QString* error) {
    bool found = true;
    const bool ok = guarded(error, [&] {
        const QStringList& columns = eventColumns();
        QStringList sets;
        for (int i = 1; i < columns.size(); ++i)
            sets << columns[i] + QStringLiteral(" = ?");
        jet::Statement update = db_.prepare(
            QStringLiteral("UPDATE Event SET %1 WHERE EventID = ?").arg(sets.join(", ")));
        const QVariantList values = eventToValues(event);
        for (int i = 1; i < values.size(); ++i)
            update.bind(i, values[i]);
        update.bind(values.size(), event.EventID);
        update.step();
        found = update.changes() > 0;
    });
    if (ok && !found)
        *error =
            QStringLiteral("The appointment %1 is no longer in the calendar").arg(event.EventID);
    return ok && found;
}

bool SqliteStore::deleteEvent(const CalendarEvent& event, QString* error) {
    return guarded(error, [&] {
        jet::Statement remove = db_.prepare(QStringLiteral("DELETE FROM Event WHERE EventID = ?"));
        remove.bind(1, event.EventID);
        remove.step();
        jet::Statement state =
            db_.prepare(QStringLiteral("DELETE FROM ReminderState WHERE EventID = ?"));
        state.bind(1, event.EventID);
        state.step();
        if (db_.tableDef(QStringLiteral("ReminderTaking"))) {
            jet::Statement taking =
                db_.prepare(QStringLiteral("DELETE FROM ReminderTaking WHERE EventID = ?"));
            taking.bind(1, event.EventID);
            taking.step();
        }
    });
}

bool SqliteStore::addPattern(RecurrencePattern& pattern, QString* error) {
    return guarded(error, [&] {
        const QStringList& columns = patternColumns();
        QStringList marks;
        for (int i = 1; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        jet::Statement insert =
            db_.prepare(QStringLiteral("INSERT INTO RecurrencePattern (%1) VALUES (%2)")
                            .arg(columnList(columns, 1), marks.join(", ")));
        const QVariantList values = patternToValues(pattern);
        for (int i = 1; i < values.size(); ++i)
            insert.bind(i, values[i]);
        insert.step();
        pattern.RecurrencePatternID =
            static_cast<int>(insertedId("RecurrencePattern", "RecurrencePatternID"));
    });
}

bool SqliteStore::updatePattern(const RecurrencePattern& pattern, QString* error) {
    bool found = true;
    const bool ok = guarded(error, [&] {
        const QStringList& columns = patternColumns();
        QStringList sets;
        for (int i = 1; i < columns.size(); ++i)
            sets << columns[i] + QStringLiteral(" = ?");
        jet::Statement update = db_.prepare(
            QStringLiteral("UPDATE RecurrencePattern SET %1 WHERE RecurrencePatternID = ?")
                .arg(sets.join(", ")));
        const QVariantList values = patternToValues(pattern);
        for (int i = 1; i < values.size(); ++i)
            update.bind(i, values[i]);
        update.bind(values.size(), pattern.RecurrencePatternID);
        update.step();
        found = update.changes() > 0;
    });
    if (ok && !found)
        *error = QStringLiteral("The recurrence %1 is no longer in the calendar")
                     .arg(pattern.RecurrencePatternID);
    return ok && found;
}

bool SqliteStore::deletePattern(const RecurrencePattern& pattern, QString* error) {
    return guarded(error, [&] {
        jet::Statement remove = db_.prepare(
            QStringLiteral("DELETE FROM RecurrencePattern WHERE RecurrencePatternID = ?"));
        remove.bind(1, pattern.RecurrencePatternID);
        remove.step();
    });
}

bool SqliteStore::readSchedules(Schedules& out, QString* error) {
    return guarded(error, [&] {
        QList<Schedule> items;
        jet::Statement read = db_.prepare(
            QStringLiteral("SELECT ScheduleID, Name FROM Schedules ORDER BY ScheduleID"));
        while (read.step())
            items.append({static_cast<int>(read.integer(0)), read.text(1)});
        jet::Statement next = db_.prepare(
            QStringLiteral("SELECT Value FROM SchemaInfo WHERE Name = 'NextScheduleID'"));
        const int nextId = next.step() ? static_cast<int>(next.integer(0)) : 1;
        next.reset();
        out.assign(items, nextId);
    });
}

bool SqliteStore::writeSchedules(const Schedules& schedules, QString* error) {
    if (!beginChange(error))
        return false;
    const bool ok = guarded(error, [&] {
        db_.execute(QStringLiteral("DELETE FROM Schedules"));
        jet::Statement insert =
            db_.prepare(QStringLiteral("INSERT INTO Schedules (ScheduleID, Name) VALUES (?, ?)"));
        for (const Schedule& schedule : schedules.all()) {
            insert.bind(1, schedule.id);
            insert.bind(2, schedule.name);
            insert.step();
            insert.reset();
        }
        jet::Statement next = db_.prepare(
            QStringLiteral("UPDATE SchemaInfo SET Value = ? WHERE Name = 'NextScheduleID'"));
        next.bind(1, schedules.nextId());
        next.step();
    });
    if (!ok) {
        rollbackChange();
        return false;
    }
    return commitChange(error);
}

// A search of the table's primary key per key, all in one read so that the
// states belong together.
bool SqliteStore::readReminderStates(const QList<ReminderKey>& keys,
                                     QHash<ReminderKey, ReminderState>& out, QString* error) {
    out.clear();
    const bool framed = !reading_;
    if (!beginRead(error))
        return false;
    const bool ok = guarded(error, [&] {
        jet::Statement read = db_.prepare(reminderStateReadSQL());
        for (const ReminderKey& key : keys) {
            read.bind(1, key.eventId);
            read.bind(2, key.occurrence);
            if (read.step()) {
                ReminderState state;
                state.dismissed = read.value(0).toBool();
                state.snoozedUntil = toDateTime(read.value(1));
                out.insert(key, state);
            }
            read.reset();
        }
    });
    if (framed)
        endRead();
    return ok;
}

namespace {

jet::Statement prepareReminderWrite(jet::Database& db) {
    return db.prepare(
        QStringLiteral("INSERT OR REPLACE INTO ReminderState (EventID, OccurrenceStart, "
                       "Dismissed, SnoozedUntil) VALUES (?, ?, ?, ?)"));
}

void writeReminderRow(jet::Statement& write, const ReminderKey& key, const ReminderState& state) {
    write.bind(1, key.eventId);
    write.bind(2, key.occurrence);
    write.bind(3, state.dismissed);
    write.bind(4, state.snoozedUntil.isValid() ? QVariant(state.snoozedUntil) : QVariant());
    write.step();
    write.reset();
}

} // namespace

bool SqliteStore::writeReminderState(const ReminderKey& key, const ReminderState& state,
                                     QString* error) {
    return guarded(error, [&] {
        jet::Statement write = prepareReminderWrite(db_);
        writeReminderRow(write, key, state);
    });
}

bool SqliteStore::writeReminderStates(const QList<std::pair<ReminderKey, ReminderState>>& states,
                                      QString* error) {
    if (!beginChange(error))
        return false;
    const bool ok = guarded(error, [&] {
        jet::Statement write = prepareReminderWrite(db_);
        for (const auto& [key, state] : states)
            writeReminderRow(write, key, state);
    });
    if (!ok) {
        rollbackChange();
        return false;
    }
    return commitChange(error);
}

namespace {

const QString kTakingTable = QStringLiteral("ReminderTaking");

} // namespace

bool SqliteStore::readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                                     QString* error) {
    out.reset();
    return guarded(error, [&] {
        if (!db_.tableDef(kTakingTable))
            return; // nobody took a reminder of this file yet
        jet::Statement read =
            db_.prepare(QStringLiteral("SELECT Workstation, TakenUntil FROM ReminderTaking "
                                       "WHERE EventID = ? AND OccurrenceStart = ?"));
        read.bind(1, key.eventId);
        read.bind(2, key.occurrence);
        if (read.step())
            out = ReminderTaking{read.value(0).toString(), toDateTime(read.value(1))};
    });
}

bool SqliteStore::writeReminderTaking(const ReminderKey& key,
                                      const std::optional<ReminderTaking>& taking, QString* error) {
    return guarded(error, [&] {
        if (!db_.tableDef(kTakingTable)) {
            if (!taking)
                return;
            TableDef table;
            table.name = kTakingTable;
            table.fields = {FieldDef::longInteger("EventID"),
                            FieldDef::doubleNumber("OccurrenceStart"),
                            FieldDef::text("Workstation", 255), FieldDef::dateTime("TakenUntil")};
            table.indexes = {index("PrimaryKey", {"EventID", "OccurrenceStart"}, true)};
            db_.createTable(table);
        }
        jet::Statement write = db_.prepare(
            taking ? QStringLiteral("INSERT OR REPLACE INTO ReminderTaking (EventID, "
                                    "OccurrenceStart, Workstation, TakenUntil) VALUES (?, ?, ?, ?)")
                   : QStringLiteral("DELETE FROM ReminderTaking WHERE EventID = ? AND "
                                    "OccurrenceStart = ?"));
        write.bind(1, key.eventId);
        write.bind(2, key.occurrence);
        if (taking) {
            write.bind(3, taking->workstation);
            write.bind(4, taking->until);
        }
        write.step();
    });
}

bool SqliteStore::clearReminderState(const ReminderKey& key, bool allOccurrences, QString* error) {
    return guarded(error, [&] {
        jet::Statement clear = db_.prepare(
            allOccurrences
                ? QStringLiteral("DELETE FROM ReminderState WHERE EventID = ?")
                : QStringLiteral(
                      "DELETE FROM ReminderState WHERE EventID = ? AND OccurrenceStart = ?"));
        clear.bind(1, key.eventId);
        if (!allOccurrences)
            clear.bind(2, key.occurrence);
        clear.step();
    });
}

} // namespace cadrelle::calendar
