/*
 * Turns calendar events and recurrence patterns into SQL statements or record fields, and table
 * rows back into objects. Column name lists, kind lists and value switches share one column
 * numbering from 1, so the literal statements, the bound statements and the record fillers agree
 * on order and content. Reading needs SetCalendar first, because the calendar creates the objects
 * under their stored ids. The row reader throws on bad data; the Create...FromRS methods catch
 * that, keep the reason in lastFailure_ and return null. A pattern read with a connection also
 * fetches its exception events by a second query.
 */
#include "databases/sqlstore/SQLDataHelper.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>
#include <stdexcept>

namespace cadrelle::databases {

using calendar::CalendarEvent;
using calendar::CalendarEventPtr;
using calendar::RecurrencePattern;
using calendar::RecurrencePatternPtr;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Day zero of OLE Automation dates. It stands for "not set" when a date is missing and carries the
// time of day where only a time matters, so reading and writing must use the same day.
const QDate ZeroDate(1899, 12, 30);

// Decides how a column value is spelled as a literal. In bound statements only Text is treated
// apart from the rest.
enum class Kind { Integer, Flag, DateTime, Text };

// Entry c - 1 describes column c of eventColumnNames() and case c of eventColumnValue(). Column 9,
// StartDateTime, takes entry 8, a DateTime. Inserting or moving a column means changing all three
// places together, or values are written in the wrong form.
const QList<Kind>& eventKinds() {
    using K = Kind;
    static const QList<Kind> kinds = {
        K::Text,     K::Text,     K::Text, K::Flag, K::Flag,    K::Integer, K::Integer, K::Integer,
        K::DateTime, K::DateTime, K::Flag, K::Flag, K::Integer, K::Text,    K::Integer, K::Integer,
        K::DateTime, K::DateTime, K::Flag, K::Text, K::Text,    K::Integer};
    return kinds;
}

// Runs parallel to patternColumnNames() and patternColumnValue() in the same way. The four option
// words are plain integers, and the last column, 12, is the one text.
const QList<Kind>& patternKinds() {
    using K = Kind;
    static const QList<Kind> kinds = {K::Integer, K::DateTime, K::Integer, K::DateTime,
                                      K::Integer, K::DateTime, K::Integer, K::Integer,
                                      K::Integer, K::Integer,  K::Integer, K::Text};
    return kinds;
}

QDateTime stored(const QDateTime& value) {
    return SQLDataHelper::StoredDateTime(value);
}

// A text as the store keeps it: never NULL (the drivers bind a null QString
// as NULL), "" for an empty member.
QString storedText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Midnight in UTC exists on any date, whereas a local midnight can be skipped by a clock change.
// An invalid date becomes the zero date, which patternFromRow turns back into an invalid one.
QDateTime storedDate(const QDate& date) {
    return QDateTime(date.isValid() ? date : ZeroDate, QTime(0, 0), Qt::UTC);
}

// Text leaves the switch and is quoted at the end, so a text value cannot get into a statement
// without MakeSQLstr. A flag becomes 1 for any non-zero number, so -1 is also written as 1.
QString literal(const QVariant& value, Kind kind) {
    switch (kind) {
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Flag:
        return value.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::DateTime:
        return SQLDataHelper::MakeSQLDateTime(value.toDateTime());
    case Kind::Text:
        break;
    }
    return SQLDataHelper::MakeSQLstr(value.toString());
}

// Writes either literals or "?" with the value set aside for binding.
class Writer {
  public:
    explicit Writer(bool bound) : bound_(bound) {}
    Writer& operator<<(const QString& text) {
        statement_.text += text;
        return *this;
    }
    // Placeholders and values are appended in the same step, which keeps the nth "?" matched with
    // the nth entry of values. Text is set aside as UTF-8 bytes, and CONVERT makes the server read
    // those bytes as utf8mb4 characters.
    void value(const QVariant& value, Kind kind) {
        if (bound_ && kind == Kind::Text) {
            statement_.text += QStringLiteral("CONVERT(? USING utf8mb4)");
            statement_.values.append(SQLDataHelper::textBytes(value.toString()));
        } else if (bound_) {
            statement_.text += QLatin1Char('?');
            statement_.values.append(value);
        } else {
            statement_.text += literal(value, kind);
        }
    }
    // Moves the statement out, so a Writer serves for one statement and is not written to after
    // this call.
    SqlStatement take() { return std::move(statement_); }

  private:
    bool bound_;
    SqlStatement statement_;
};

// EventID is not among the columns, so the insert names no id for the new row. A bound statement
// carries 22 values in the order of eventColumnNames().
SqlStatement createEvent(const CalendarEvent& event, bool bound) {
    const QStringList& names = SQLDataHelper::eventColumnNames();
    Writer w(bound);
    w << QStringLiteral("INSERT INTO CalendarEvents (") << names.join(QStringLiteral(", "))
      << QStringLiteral(") ") << CRLF << QStringLiteral("VALUES(");
    for (int c = 1; c <= names.size(); ++c) {
        w.value(SQLDataHelper::eventColumnValue(event, c), eventKinds()[c - 1]);
        // The last column closes the list with ");" where the others get a comma, so the list can
        // grow without touching this line.
        w << (c < names.size() ? QStringLiteral(", ") + CRLF : QStringLiteral(");") + CRLF);
    }
    return w.take();
}

// Rewrites the whole row, not just the members that changed. An event must therefore be fully
// loaded before it is saved, or the stored columns are overwritten with its defaults.
SqlStatement updateEvent(const CalendarEvent& event, bool bound) {
    const QStringList& names = SQLDataHelper::eventColumnNames();
    Writer w(bound);
    w << QStringLiteral("UPDATE CalendarEvents SET ") << CRLF;
    for (int c = 1; c <= names.size(); ++c) {
        w << names[c - 1] << QStringLiteral(" = ");
        w.value(SQLDataHelper::eventColumnValue(event, c), eventKinds()[c - 1]);
        w << (c < names.size() ? QStringLiteral(", ") : QStringLiteral(" ")) << CRLF;
    }
    // The id comes after the assignments, so in a bound statement it is value 23, behind the 22
    // columns.
    w << QStringLiteral("WHERE EventID = ");
    w.value(event.EventID, Kind::Integer);
    w << QStringLiteral(";");
    return w.take();
}

// Like the event insert, it leaves out the row's own id, RecurrencePatternID. A bound statement
// carries 12 values.
SqlStatement createPattern(const RecurrencePattern& pattern, bool bound) {
    const QStringList& names = SQLDataHelper::patternColumnNames();
    Writer w(bound);
    w << QStringLiteral("INSERT INTO CalendarRecurrencePatterns (");
    for (int c = 1; c <= names.size(); ++c)
        w << names[c - 1] << (c < names.size() ? QStringLiteral(", ") : QStringLiteral(") "))
          << CRLF;
    w << QStringLiteral("VALUES(");
    for (int c = 1; c <= names.size(); ++c) {
        w.value(SQLDataHelper::patternColumnValue(pattern, c), patternKinds()[c - 1]);
        w << (c < names.size() ? QStringLiteral(", ") + CRLF : QStringLiteral("); "));
    }
    return w.take();
}

// Sets the 12 columns and then selects the row by id, which makes the id value 13 of a bound
// statement. Exceptions live in CalendarEvents and are not written here.
SqlStatement updatePattern(const RecurrencePattern& pattern, bool bound) {
    const QStringList& names = SQLDataHelper::patternColumnNames();
    Writer w(bound);
    w << QStringLiteral("UPDATE CalendarRecurrencePatterns SET ") << CRLF;
    for (int c = 1; c <= names.size(); ++c) {
        w << names[c - 1] << QStringLiteral(" = ");
        w.value(SQLDataHelper::patternColumnValue(pattern, c), patternKinds()[c - 1]);
        w << (c < names.size() ? QStringLiteral(", ") : QStringLiteral(" ")) << CRLF;
    }
    w << QStringLiteral(" WHERE RecurrencePatternID = ");
    w.value(pattern.RecurrencePatternID, Kind::Integer);
    return w.take();
}

// Gives the pattern id for masters and exceptions and 0 for other states, and also 0 when the
// pattern is absent. ReadRPatternExceptions finds exceptions by this column, so an exception saved
// without its pattern is not found again.
int patternIdOf(const CalendarEvent& event) {
    if (event.RecurrenceState != calendar::RecurrenceMaster &&
        event.RecurrenceState != calendar::RecurrenceException)
        return 0;
    const RecurrencePatternPtr pattern = event.recurrencePattern();
    return pattern ? pattern->RecurrencePatternID : 0;
}

// Reading one column of the current row.
class RowReader {
  public:
    // Takes a copy of the column layout but only a reference to the query. The query must outlive
    // the reader, and values come from whichever row it stands on at the time of the call.
    explicit RowReader(QSqlQuery& query) : query_(query), record_(query.record()) {}

    // A missing column throws instead of giving an empty value, so a table with another layout is
    // reported and not read as blanks or zeros.
    QVariant value(const QString& column) const {
        const int index = record_.indexOf(column);
        if (index < 0)
            throw std::runtime_error("no column " + column.toStdString());
        return query_.value(index);
    }
    // NULL counts as 0. A number that does not fit 32 bits throws rather than being cut:
    // 4294967297 would otherwise turn into 1 and could pass for a real id.
    int integer(const QString& column) const {
        const QVariant v = value(column);
        if (v.isNull())
            return 0;
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw std::runtime_error(column.toStdString() +
                                     " is not a 32-bit integer: " + v.toString().toStdString());
        return static_cast<int>(n);
    }
    // Any non-zero number is true, and NULL is false because integer() gives 0 for it.
    bool flag(const QString& column) const { return integer(column) != 0; }
    QString text(const QString& column) const { return value(column).toString(); }
    // Wall-clock date and time; the zero date is "not set". A time that the
    // spring change skips (written by another program) is the first time
    // after the gap, as every store of the calendar reads it.
    QDateTime dateTime(const QString& column) const {
        const QVariant v = value(column);
        if (v.isNull())
            return {};
        // The driver's local date-time keeps its date and time even where
        // the wall clock skips them.
        QDateTime read = v.toDateTime();
        // When the variant does not convert to a date and time directly, its text is tried as ISO
        // format before the row is given up.
        if (!read.date().isValid() || !read.time().isValid())
            read = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!read.date().isValid() || !read.time().isValid())
            throw std::runtime_error(column.toStdString() +
                                     " is not a date-time: " + v.toString().toStdString());
        // Only midnight on the zero date means "not set". Another time on that date must pass
        // through, because pattern start times are stored that way.
        if (read.date() == ZeroDate && read.time() == QTime(0, 0))
            return {};
        // Fractions of a second are dropped, as they are on writing, so a value read back compares
        // equal to the one stored.
        const QTime t = read.time();
        return calendar::wallClockTime(read.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    // A time of day kept on the zero date.
    QTime timeOfDay(const QString& column) const {
        // A start time of 00:00 is stored as exactly the "not set" value, so dateTime() returns it
        // as invalid. Mapping invalid back to midnight keeps such a pattern at 00:00; NULL gives
        // midnight too.
        const QDateTime read = dateTime(column);
        return read.isValid() ? read.time() : QTime(0, 0);
    }

  private:
    // Held by reference so that the reader sees the caller's current row.
    QSqlQuery& query_;
    QSqlRecord record_;
};

} // namespace

// The pointer is kept, so the calendar must stay alive while rows are being read. With none set,
// reading a row fails with a message; building statements does not need it.
void SQLDataHelper::SetCalendar(calendar::CalendarDataProvider* pCalendar) {
    calendar_ = pCalendar;
}

// Expects a non-negative number: 7 gives "07" and 12 gives "12". Longer numbers are not shortened.
QString SQLDataHelper::PadTwoDigits(int value) {
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

// Keeps the date and time as shown on the clock and only relabels them as UTC; nothing is
// converted between zones. 14:05:09.700 local time is stored as 14:05:09. In UTC no clock change
// can shift the value later, and an invalid value becomes the zero date.
QDateTime SQLDataHelper::StoredDateTime(const QDateTime& value) {
    if (!value.isValid())
        return QDateTime(ZeroDate, QTime(0, 0), Qt::UTC);
    const QTime t = value.time();
    return QDateTime(value.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
}

// Builds an ODBC timestamp escape, for example {ts'2024-03-07 09:05:00'}. An invalid date-time
// gives {ts'1899-12-30 00:00:00'}, since it first passes through StoredDateTime.
QString SQLDataHelper::MakeSQLDateTime(const QDateTime& dtDate) {
    const QDateTime v = stored(dtDate);
    const QDate d = v.date();
    const QTime t = v.time();
    return QStringLiteral("{ts'") + QString::number(d.year()) + QLatin1Char('-') +
           PadTwoDigits(d.month()) + QLatin1Char('-') + PadTwoDigits(d.day()) + QLatin1Char(' ') +
           PadTwoDigits(t.hour()) + QLatin1Char(':') + PadTwoDigits(t.minute()) + QLatin1Char(':') +
           PadTwoDigits(t.second()) + QStringLiteral("'}");
}

QString SQLDataHelper::MakeSQLstr(const QString& strVB) {
    QString s = strVB;
    // Backslashes have to be doubled before quotes are escaped. In the other order the backslash
    // put before a quote would itself be doubled and the quote would end the string. The text a"b
    // comes out as "a\"b".
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The spellings are those of the table, including RemainderSoundFile and
// ISRecurrenceExceptionDeleted, and CreateEventFromRS looks up the same ones. The order fixes the
// column numbers used by eventKinds() and eventColumnValue(). EventID is left out because it
// selects the row and is not a value to set.
const QStringList& SQLDataHelper::eventColumnNames() {
    static const QStringList names = {QStringLiteral("Subject"),
                                      QStringLiteral("Location"),
                                      QStringLiteral("Body"),
                                      QStringLiteral("IsMeeting"),
                                      QStringLiteral("IsPrivate"),
                                      QStringLiteral("LabelID"),
                                      QStringLiteral("BusyStatus"),
                                      QStringLiteral("ImportanceLevel"),
                                      QStringLiteral("StartDateTime"),
                                      QStringLiteral("EndDateTime"),
                                      QStringLiteral("IsAllDayEvent"),
                                      QStringLiteral("IsReminder"),
                                      QStringLiteral("ReminderMinutesBeforeStart"),
                                      QStringLiteral("RemainderSoundFile"),
                                      QStringLiteral("RecurrenceState"),
                                      QStringLiteral("RecurrencePatternID"),
                                      QStringLiteral("RExceptionStartTimeOrig"),
                                      QStringLiteral("RExceptionEndTimeOrig"),
                                      QStringLiteral("ISRecurrenceExceptionDeleted"),
                                      QStringLiteral("CustomPropertiesXMLData"),
                                      QStringLiteral("CustomIconsIDs"),
                                      QStringLiteral("ScheduleID")};
    return names;
}

// The position in this list is the column number for patternKinds() and patternColumnValue().
// RecurrencePatternID is left out, as it identifies the row.
const QStringList& SQLDataHelper::patternColumnNames() {
    static const QStringList names = {QStringLiteral("MasterEventID"),
                                      QStringLiteral("EventStartTime"),
                                      QStringLiteral("EventDuration"),
                                      QStringLiteral("PatternStartDate"),
                                      QStringLiteral("PatternEndMethod"),
                                      QStringLiteral("PatternEndDate"),
                                      QStringLiteral("PatternEndAfterOccurrences"),
                                      QStringLiteral("OptionsData1"),
                                      QStringLiteral("OptionsData2"),
                                      QStringLiteral("OptionsData3"),
                                      QStringLiteral("OptionsData4"),
                                      QStringLiteral("CustomPropertiesXMLData")};
    return names;
}

// The column number starts at 1, and a number outside 1 to 22 throws. Flags are given as the
// integers 1 and 0 and texts are never null, so literals, bound values and record fields start
// from the same value.
QVariant SQLDataHelper::eventColumnValue(const CalendarEvent& e, int column) {
    const auto flag = [](bool on) { return QVariant(on ? 1 : 0); };
    switch (column) {
    case 1:
        return storedText(e.Subject);
    case 2:
        return storedText(e.Location);
    case 3:
        return storedText(e.Body);
    case 4:
        return flag(e.IsMeeting);
    case 5:
        return flag(e.IsPrivate);
    case 6:
        return e.LabelID;
    case 7:
        return e.BusyStatus;
    case 8:
        return e.ImportanceLevel;
    case 9:
        return stored(e.StartDateTime);
    case 10:
        return stored(e.EndDateTime);
    case 11:
        return flag(e.IsAllDayEvent);
    case 12:
        return flag(e.IsReminder);
    case 13:
        return e.ReminderMinutesBeforeStart;
    case 14:
        return storedText(e.ReminderSoundFile);
    case 15:
        return e.RecurrenceState;
    case 16:
        // The id is taken from the attached pattern object, not from a member of the event itself.
        return patternIdOf(e);
    case 17:
        return stored(e.RExceptionStartTimeOrig);
    case 18:
        return stored(e.RExceptionEndTimeOrig);
    case 19:
        return flag(e.RExceptionDeleted);
    case 20:
        return storedText(e.customProperties.saveToXml());
    case 21:
        return storedText(e.customIcons.saveToText());
    case 22:
        return e.ScheduleID;
    default:
        throw std::out_of_range("event column out of range");
    }
}

QVariant SQLDataHelper::patternColumnValue(const RecurrencePattern& p, int column) {
    // The option words are worked out once, before the switch, because four of the columns share
    // them.
    const auto words = p.Options.toWords();
    switch (column) {
    case 1:
        return p.MasterEventID;
    case 2:
        // Only the time counts here. It is put on the zero date without fractions of a second, the
        // form timeOfDay() reads back.
        return QDateTime(
            ZeroDate,
            QTime(p.EventStartTime.hour(), p.EventStartTime.minute(), p.EventStartTime.second()),
            Qt::UTC);
    case 3:
        return p.EventDuration;
    case 4:
        return storedDate(p.PatternStartDate);
    case 5:
        return p.PatternEndMethod;
    case 6:
        // Written whatever the end method is, as is the occurrence count below. Reading takes only
        // the one that the method calls for.
        return storedDate(p.PatternEndDate);
    case 7:
        return p.PatternEndAfterOccurrences;
    case 8:
    case 9:
    case 10:
    case 11:
        // Columns 8 to 11 map to words 0 to 3, so column 10 gives words[2].
        return words[column - 8];
    case 12:
        return storedText(p.customProperties.saveToXml());
    default:
        throw std::out_of_range("pattern column out of range");
    }
}

// The query must already stand on a row. If it does not, the result is null with lastFailure_
// empty; if the row cannot be read, the result is null with the reason in lastFailure_. Callers
// can tell the two apart by that text.
CalendarEventPtr SQLDataHelper::CreateEventFromRS(QSqlQuery& pEventRS, bool bRException) {
    lastFailure_.clear();
    if (!pEventRS.isValid())
        return nullptr;
    try {
        if (!calendar_)
            throw std::runtime_error("no calendar is set");
        const RowReader row(pEventRS);
        const int id = row.integer(QStringLiteral("EventID"));
        // The calendar makes the event under its stored id, and it may refuse, which counts as an
        // unreadable row.
        CalendarEventPtr e = calendar_->createEventWithId(id);
        if (!e)
            throw std::runtime_error("the calendar refused event id " + std::to_string(id));
        e->Subject = row.text(QStringLiteral("Subject"));
        e->Location = row.text(QStringLiteral("Location"));
        e->Body = row.text(QStringLiteral("Body"));
        e->IsMeeting = row.flag(QStringLiteral("IsMeeting"));
        e->IsPrivate = row.flag(QStringLiteral("IsPrivate"));
        e->LabelID = row.integer(QStringLiteral("LabelID"));
        e->BusyStatus = row.integer(QStringLiteral("BusyStatus"));
        e->ImportanceLevel = row.integer(QStringLiteral("ImportanceLevel"));
        e->StartDateTime = row.dateTime(QStringLiteral("StartDateTime"));
        e->EndDateTime = row.dateTime(QStringLiteral("EndDateTime"));
        e->IsAllDayEvent = row.flag(QStringLiteral("IsAllDayEvent"));
        e->IsReminder = row.flag(QStringLiteral("IsReminder"));
        e->ReminderMinutesBeforeStart = row.integer(QStringLiteral("ReminderMinutesBeforeStart"));
        e->ReminderSoundFile = row.text(QStringLiteral("RemainderSoundFile"));
        QString problem;
        if (!e->customProperties.loadFromXml(row.text(QStringLiteral("CustomPropertiesXMLData")),
                                             &problem))
            throw std::runtime_error("unreadable custom properties: " + problem.toStdString());
        if (!e->customIcons.loadFromText(row.text(QStringLiteral("CustomIconsIDs"))))
            throw std::runtime_error("unreadable custom icons");
        e->ScheduleID = row.integer(QStringLiteral("ScheduleID"));
        if (bRException) {
            // The event is made an exception first, and then the original start and end that
            // identify the replaced occurrence are filled in. Its pattern is not set here;
            // AddRPatternExceptions attaches it.
            e->makeAsRException();
            e->RExceptionStartTimeOrig = row.dateTime(QStringLiteral("RExceptionStartTimeOrig"));
            e->RExceptionEndTimeOrig = row.dateTime(QStringLiteral("RExceptionEndTimeOrig"));
            e->RExceptionDeleted = row.flag(QStringLiteral("ISRecurrenceExceptionDeleted"));
        } else {
            // For other events the stored state and pattern id are not applied to the event's own
            // members. They are handed on as two custom properties, set after the stored
            // properties have been loaded from XML.
            e->customProperties.setValue(QStringLiteral("process_RecurrenceState"),
                                         row.integer(QStringLiteral("RecurrenceState")));
            e->customProperties.setValue(QStringLiteral("process_RecurrencePatternID"),
                                         row.integer(QStringLiteral("RecurrencePatternID")));
        }
        return e;
    } catch (const std::exception& failure) {
        // The exception stops here, so one bad row costs only that row and a caller looping over a
        // result can go on to the next.
        lastFailure_ =
            QStringLiteral("CalendarEvents row skipped: ") + QString::fromStdString(failure.what());
        return nullptr;
    }
}

// Fills an existing record by column name, so the record may have more columns and another order.
// At the first missing column it returns false, with the earlier fields already changed; such a
// record should not be submitted. EventID is left as it was.
bool SQLDataHelper::PutEventToRS(const CalendarEvent& pEvent, QSqlRecord& pEventRS) {
    lastFailure_.clear();
    const QStringList& names = eventColumnNames();
    for (int c = 1; c <= names.size(); ++c) {
        const int index = pEventRS.indexOf(names[c - 1]);
        if (index < 0) {
            lastFailure_ = QStringLiteral("The record has no column ") + names[c - 1];
            return false;
        }
        pEventRS.setValue(index, eventColumnValue(pEvent, c));
    }
    return true;
}

// Reads the pattern from the current row, then its exceptions over pConnection. If the exceptions
// query fails, the whole result is null, so a pattern does not come back with its changed or
// deleted occurrences silently absent.
RecurrencePatternPtr SQLDataHelper::CreateRPatternFromRS(QSqlQuery& pRPatternRS,
                                                         const QSqlDatabase& pConnection) {
    lastFailure_.clear();
    if (!pRPatternRS.isValid())
        return nullptr;
    try {
        RecurrencePatternPtr p = patternFromRow(pRPatternRS);
        ReadRPatternExceptions(p, pConnection);
        return p;
    } catch (const std::exception& failure) {
        lastFailure_ = QStringLiteral("CalendarRecurrencePatterns row skipped: ") +
                       QString::fromStdString(failure.what());
        return nullptr;
    }
}

// Runs no further query, so the pattern comes back before any exception rows have been added to
// it.
RecurrencePatternPtr SQLDataHelper::CreateRPatternWithoutExceptionsFromRS(QSqlQuery& pRPatternRS) {
    lastFailure_.clear();
    if (!pRPatternRS.isValid())
        return nullptr;
    try {
        return patternFromRow(pRPatternRS);
    } catch (const std::exception& failure) {
        lastFailure_ = QStringLiteral("CalendarRecurrencePatterns row skipped: ") +
                       QString::fromStdString(failure.what());
        return nullptr;
    }
}

// Reports problems by throwing; both callers turn that into lastFailure_ and a null result, each
// with its own handler.
RecurrencePatternPtr SQLDataHelper::patternFromRow(QSqlQuery& pRPatternRS) {
    if (!calendar_)
        throw std::runtime_error("no calendar is set");
    const RowReader row(pRPatternRS);
    const int id = row.integer(QStringLiteral("RecurrencePatternID"));
    RecurrencePatternPtr p = calendar_->createPatternWithId(id);
    if (!p)
        throw std::runtime_error("the calendar refused pattern id " + std::to_string(id));
    p->MasterEventID = row.integer(QStringLiteral("MasterEventID"));
    p->EventStartTime = row.timeOfDay(QStringLiteral("EventStartTime"));
    p->EventDuration = row.integer(QStringLiteral("EventDuration"));
    // A zero date gives an invalid QDate here, the reverse of storedDate().
    p->PatternStartDate = row.dateTime(QStringLiteral("PatternStartDate")).date();
    p->PatternEndMethod = row.integer(QStringLiteral("PatternEndMethod"));
    // Only the end value that belongs to the method is loaded. The other keeps what the calendar
    // gave the new pattern, so a leftover in the unused column has no effect.
    if (p->PatternEndMethod == calendar::PatternEndByDate)
        p->PatternEndDate = row.dateTime(QStringLiteral("PatternEndDate")).date();
    else if (p->PatternEndMethod == calendar::PatternEndAfterCount)
        p->PatternEndAfterOccurrences = row.integer(QStringLiteral("PatternEndAfterOccurrences"));
    // The words must be passed in column order 1 to 4, matching words[0] to words[3] on writing.
    p->Options = calendar::RecurrenceOptions::fromWords(
        {row.integer(QStringLiteral("OptionsData1")), row.integer(QStringLiteral("OptionsData2")),
         row.integer(QStringLiteral("OptionsData3")), row.integer(QStringLiteral("OptionsData4"))});
    QString problem;
    if (!p->customProperties.loadFromXml(row.text(QStringLiteral("CustomPropertiesXMLData")),
                                         &problem))
        throw std::runtime_error("unreadable custom properties: " + problem.toStdString());
    return p;
}

// Works like PutEventToRS: fields are matched by name, the pattern's own id is not set, and a
// false result can leave the record partly filled.
bool SQLDataHelper::PutRPatternToRS(const RecurrencePattern& pRPattern, QSqlRecord& pRPatternRS) {
    lastFailure_.clear();
    const QStringList& names = patternColumnNames();
    for (int c = 1; c <= names.size(); ++c) {
        const int index = pRPatternRS.indexOf(names[c - 1]);
        if (index < 0) {
            lastFailure_ = QStringLiteral("The record has no column ") + names[c - 1];
            return false;
        }
        pRPatternRS.setValue(index, patternColumnValue(pRPattern, c));
    }
    return true;
}

// Throws if the query cannot run. Occurrences marked as deleted are fetched too, since the pattern
// needs them to know which dates to leave out.
void SQLDataHelper::ReadRPatternExceptions(const RecurrencePatternPtr& pPattern,
                                           const QSqlDatabase& pConnection) {
    QSqlQuery query(pConnection);
    // The rows are walked once from first to last, so the driver need not keep them for going
    // back.
    query.setForwardOnly(true);
    const QString text = QStringLiteral("SELECT * FROM CalendarEvents WHERE ") + CRLF +
                         QStringLiteral(" RecurrenceState = 3 AND ") + CRLF +
                         QStringLiteral(" RecurrencePatternID = ") +
                         QString::number(pPattern->RecurrencePatternID);
    if (!query.exec(text))
        throw std::runtime_error(query.lastError().text().toStdString());
    AddRPatternExceptions(pPattern, query);
}

// Starts with next(), so the query must be executed but not yet moved to its first row; a row
// already stepped onto would be passed over. The rows are not checked against the pattern's id, so
// the caller's query must select the right ones.
void SQLDataHelper::AddRPatternExceptions(const RecurrencePatternPtr& pPattern,
                                          QSqlQuery& pExceptionRS) {
    // An event id that turns up twice in the result is attached once. The set covers this call
    // only.
    QSet<int> added;
    while (pExceptionRS.next()) {
        const CalendarEventPtr exception = CreateEventFromRS(pExceptionRS, true);
        if (exception && !added.contains(exception->EventID)) {
            added.insert(exception->EventID);
            pPattern->addException(exception);
        }
    }
    // next() returns false both at the end of the rows and on a failure, so the error is checked
    // afterwards. Without this a broken read would look like a complete list.
    if (pExceptionRS.lastError().isValid())
        throw std::runtime_error(pExceptionRS.lastError().text().toStdString());
}

// The literal form has its values within the text, so nothing needs binding and only the text is
// returned.
QString SQLDataHelper::MakeUpdateEventSQL(const CalendarEvent& pEvent) {
    return updateEvent(pEvent, false).text;
}

QString SQLDataHelper::MakeCreateEventSQL(const CalendarEvent& pEvent) {
    return createEvent(pEvent, false).text;
}

QString SQLDataHelper::MakeUpdatePatternSQL(const RecurrencePattern& pRPattern) {
    return updatePattern(pRPattern, false).text;
}

QString SQLDataHelper::MakeCreatePatternSQL(const RecurrencePattern& pRPattern) {
    return createPattern(pRPattern, false).text;
}

// Returns the text with "?" marks and the values to bind by position, in the order of the list.
// Both forms come from one builder, so a column change reaches both.
SqlStatement SQLDataHelper::PrepareUpdateEventSQL(const CalendarEvent& pEvent) {
    return updateEvent(pEvent, true);
}

SqlStatement SQLDataHelper::PrepareCreateEventSQL(const CalendarEvent& pEvent) {
    return createEvent(pEvent, true);
}

SqlStatement SQLDataHelper::PrepareUpdatePatternSQL(const RecurrencePattern& pRPattern) {
    return updatePattern(pRPattern, true);
}

SqlStatement SQLDataHelper::PrepareCreatePatternSQL(const RecurrencePattern& pRPattern) {
    return createPattern(pRPattern, true);
}

// Selects events in states 0 and 1 whose span of days touches dtDay: start day not after it, end
// day not before it, times ignored. For 15 March 2024, an event from 28 February to 15 March
// passes, since start month 2 < 3 and end day 15 >= 15. AND binds tighter than OR, so the day is
// compared only when the months are equal. Exceptions, state 3, are not selected here.
QString SQLDataHelper::MakeRetrieveDayEventsSQL(const QDate& dtDay) {
    const QString Y = QString::number(dtDay.year());
    const QString M = QString::number(dtDay.month());
    const QString D = QString::number(dtDay.day());
    const QStringList lines = {
        QStringLiteral("SELECT * FROM CalendarEvents WHERE "),
        QStringLiteral(" ( RecurrenceState = 0 OR "),
        QStringLiteral("   RecurrenceState = 1) AND "),
        QStringLiteral("( YEAR(StartDateTime) < ") + Y,
        QStringLiteral("  OR ( YEAR(StartDateTime) = ") + Y + QStringLiteral(" AND "),
        QStringLiteral("       ( MONTH(StartDateTime) < ") + M + QStringLiteral(" OR ") +
            QStringLiteral("         MONTH(StartDateTime) = ") + M + QStringLiteral(" AND "),
        QStringLiteral("         DAY(StartDateTime) <= ") + D,
        QStringLiteral("     ) ) )AND "),
        QStringLiteral("( YEAR(EndDateTime) > ") + Y,
        QStringLiteral("  OR ( YEAR(EndDateTime) = ") + Y + QStringLiteral(" AND "),
        QStringLiteral("       (MONTH(EndDateTime) > ") + M + QStringLiteral(" OR ") +
            QStringLiteral("        MONTH(EndDateTime) = ") + M + QStringLiteral(" AND "),
        QStringLiteral("        DAY(EndDateTime) >= ") + D,
        QStringLiteral("     ) ) ) ")};
    return lines.join(CRLF) + CRLF;
}

// Without bOptimized the period and the store kind are ignored, and the rows in states 0 and 1
// come back unfiltered, so the caller must check reminder times. With it, the server keeps rows
// whose reminder time falls by dtFrom plus PeriodMinutes; there is no lower limit, so older
// reminders are included.
QString SQLDataHelper::MakeGetUpcomingEventsSQL(int eDBtype, const QDateTime& dtFrom,
                                                int PeriodMinutes, bool bOptimized) {
    QString text = QStringLiteral("SELECT * FROM CalendarEvents WHERE ") + CRLF +
                   QStringLiteral("(RecurrenceState = 0 OR ") + CRLF +
                   QStringLiteral(" RecurrenceState = 1) ") + CRLF;
    if (!bOptimized)
        return text;
    const QString R = reminderTimeSQL(eDBtype);
    // A store kind without a reminder formula gives the text "err" in place of a statement.
    // Callers must look for it before running the result.
    if (R.isEmpty())
        return QStringLiteral("err");
    // Minutes added on the wall clock, as the stores compare wall-clock times.
    const QDateTime from = stored(dtFrom).addSecs(qint64(PeriodMinutes) * 60);
    // From 09:50 with 15 minutes the limit is 10:05. An event at 10:30 with a 30-minute reminder
    // is due at 10:00 and is selected.
    const QString T = MakeSQLDateTime(from);
    // A row in state 1 without a reminder of its own still qualifies when an exception of the same
    // pattern has one due by the limit. The last condition applies to the outer row in either
    // case, so its own start less its reminder minutes must also be within the limit.
    const QStringList lines = {
        QStringLiteral(" AND "),
        QStringLiteral(" ( IsReminder <> 0 OR "),
        QStringLiteral("     ( RecurrenceState = 1 AND "),
        QStringLiteral("       RecurrencePatternID IN "),
        QStringLiteral("         ( SELECT RecurrencePatternID  FROM CalendarEvents "),
        QStringLiteral("           WHERE "),
        QStringLiteral("             RecurrenceState = 3 AND "),
        QStringLiteral("             IsReminder <> 0 AND "),
        QStringLiteral("         ") + R + QStringLiteral(" <= ") + T,
        QStringLiteral("         ) "),
        QStringLiteral("     ) "),
        QStringLiteral(" ) AND "),
        R + QStringLiteral(" <= ") + T};
    return text + lines.join(CRLF);
}

// A number out of range gives false here, whereas eventColumnValue throws for it.
bool SQLDataHelper::eventColumnIsText(int column) {
    return column >= 1 && column <= eventKinds().size() && eventKinds()[column - 1] == Kind::Text;
}

bool SQLDataHelper::patternColumnIsText(int column) {
    return column >= 1 && column <= patternKinds().size() &&
           patternKinds()[column - 1] == Kind::Text;
}

// Converting a null QString gives a null byte array, which would be bound as NULL; the replacement
// keeps an empty text an empty text.
QByteArray SQLDataHelper::textBytes(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.isNull())
        bytes = QByteArray(""); // empty, never Null
    return bytes;
}

// Gives the start less the reminder minutes in the dialect of the store: a start of 10:30 with 15
// minutes gives 10:15. Other store kinds give an empty string, which MakeGetUpcomingEventsSQL
// turns into "err". The spaces at both ends let it be joined to other text.
QString SQLDataHelper::reminderTimeSQL(int eDBtype) {
    if (eDBtype == StoreKindSqlServer)
        return QStringLiteral(" DATEADD(\"n\", -1 * ReminderMinutesBeforeStart, StartDateTime) ");
    if (eDBtype == StoreKindMySql)
        return QStringLiteral(
            " ADDDATE(StartDateTime, INTERVAL -1*ReminderMinutesBeforeStart MINUTE) ");
    return QString();
}

// Drops the first 16 characters without looking at what they are. Exactly 16 characters give an
// empty result, and fewer throw to the caller rather than setting lastFailure_.
QString SQLDataHelper::GetDSN(const QString& strConnection) {
    if (strConnection.size() < 16)
        throw std::invalid_argument(
            "The connection string is too short: it has fewer than 16 characters");
    return strConnection.mid(16);
}

} // namespace cadrelle::databases
