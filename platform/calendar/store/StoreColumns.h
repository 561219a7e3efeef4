#pragma once
// The columns of the stores that keep events and patterns as rows (the
// SQLite store Events.mdb and the XML file store), and the conversion
// between a row of values and the model's objects.
//
// Table Event, in this order (the web client copies rows into it by
// position, so the order is part of the file format):
//    0 EventID                      integer, the key, given by the store
//    1 Subject                      text
//    2 Location                     text
//    3 Body                         text
//    4 IsMeeting                    flag
//    5 IsPrivate                    flag
//    6 LabelID                      integer
//    7 BusyStatus                   integer
//    8 ImportanceLevel              integer
//    9 StartDateTime                date-time
//   10 EndDateTime                  date-time
//   11 IsAllDayEvent                flag
//   12 IsReminder                   flag
//   13 ReminderMinutesBeforeStart   integer
//   14 RemainderSoundFile           text
//   15 RecurrenceState              integer (0 none, 1 master, 3 exception)
//   16 RecurrencePatternID          integer (the pattern of a master or an
//                                   exception, 0 otherwise)
//   17 RExceptionStartTimeOrig      date-time
//   18 RExceptionEndTimeOrig        date-time
//   19 ISRecurrenceExceptionDeleted flag
//   20 CustomPropertiesXMLData      text (CustomProperties::saveToXml)
//   21 CustomIconsIDs               text (CustomIcons::saveToText)
//   22 ScheduleID                   integer
//   23 CreationTime                 date-time
//   24 LastModificationTime         date-time
//
// Table RecurrencePattern, in this order:
//    0 RecurrencePatternID, 1 MasterEventID, 2 EventStartTime (time of day),
//    3 EventDuration (minutes), 4 PatternStartDate, 5 PatternEndMethod,
//    6 PatternEndDate, 7 PatternEndAfterOccurrences, 8-11 OptionsData1-4
//    (RecurrenceOptions::toWords), 12 CustomPropertiesXMLData.
//
// Values: integers as qint64/int, flags as bool, date-times as local
// QDateTime (an invalid QVariant when not set), texts as QString.

#include "platform/calendar/model/CalendarTypes.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace cadrelle::calendar {

const QStringList& eventColumns();
const QStringList& patternColumns();

namespace EventColumn {
constexpr int EventID = 0;
constexpr int StartDateTime = 9;
constexpr int EndDateTime = 10;
constexpr int RecurrenceState = 15;
constexpr int RecurrencePatternID = 16;
constexpr int RExceptionStartTimeOrig = 17;
constexpr int Count = 25;
} // namespace EventColumn

namespace PatternColumn {
constexpr int RecurrencePatternID = 0;
constexpr int Count = 13;
} // namespace PatternColumn

// Kinds of the columns, for stores that write values as text.
enum class ColumnKind { Integer, Flag, DateTime, Time, Text };
ColumnKind eventColumnKind(int column);
ColumnKind patternColumnKind(int column);

// The row of an event. RecurrencePatternID is its pattern's id for a master
// or an exception, 0 otherwise.
QVariantList eventToValues(const CalendarEvent& event);
// A new event from a row (no pattern link; the caller attaches it). Texts
// that do not load (custom properties, icons) leave those members empty and
// are reported in *warning.
CalendarEventPtr eventFromValues(const QVariantList& values, QString* warning = nullptr);

QVariantList patternToValues(const RecurrencePattern& pattern);
RecurrencePatternPtr patternFromValues(const QVariantList& values, QString* warning = nullptr);

// A row read column by column, each value given as the list of values of
// eventFromValues would give it (QVariant::toInt, toString, toDateTime
// above; a flag is toInt() != 0 || toBool()): a store reading rows from a
// database makes its objects without building that list first.
class RowValues {
  public:
    virtual ~RowValues() = default;
    virtual int toInt(int column) = 0;
    virtual bool toFlag(int column) = 0;
    virtual QString toString(int column) = 0;
    virtual QDateTime toDateTime(int column) = 0;
};
// As eventFromValues and patternFromValues, from such a row.
CalendarEventPtr eventFromRow(RowValues& row, QString* warning = nullptr);
RecurrencePatternPtr patternFromRow(RowValues& row, QString* warning = nullptr);

// A value read back from a store as a local QDateTime: accepts QDateTime,
// QDate, QTime (on 30 December 1899) and OLE numbers. A stored time that
// the spring change of daylight saving skips (written by another program)
// reads as the wall clock shows it, the first time after the gap
// (wallClockTime), never as an invalid date-time.
QDateTime toDateTime(const QVariant& value);
// The local date-time of an OLE date, as toDateTime reads it.
QDateTime wallClockOf(double ole);

// Local date-times made from stored OLE numbers, each distinct number once:
// making a local date-time looks the time zone up, the largest cost of a
// read. A store keeps one from read to read and calls beginRead() first:
// what was made is forgotten when the time zone the C library follows
// changes (it reads the zone anew only when the TZ variable changes), and
// when many values are held.
class WallClockValues {
  public:
    void beginRead();
    QDateTime at(double ole);

  private:
    QHash<double, QDateTime> made_;
    QByteArray zone_;
    bool zoneKnown_ = false;
};

} // namespace cadrelle::calendar
