/*
 * Turns events and recurrence patterns into rows of values and rows back into objects, with a
 * column's position as the only link between the two. Writing goes through eventToValues and
 * patternToValues. Reading a list goes through ListValues into eventFromRow or patternFromRow,
 * which also take any other RowValues. The name lists, the kind switches, the writers and the
 * readers each spell out the same positions, so a column change has to be made in all of them.
 * Stored date-times pass through toDateTime or wallClockOf, and WallClockValues keeps those
 * already made from OLE numbers.
 */
#include "platform/calendar/store/StoreColumns.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/text/OleDate.h"

namespace cadrelle::calendar {

// The XML store uses these names as attribute names, so their exact spelling, "RemainderSoundFile"
// included, is part of the stored format: an attribute under another name reads as absent.
const QStringList& eventColumns() {
    static const QStringList columns = {"EventID",
                                        "Subject",
                                        "Location",
                                        "Body",
                                        "IsMeeting",
                                        "IsPrivate",
                                        "LabelID",
                                        "BusyStatus",
                                        "ImportanceLevel",
                                        "StartDateTime",
                                        "EndDateTime",
                                        "IsAllDayEvent",
                                        "IsReminder",
                                        "ReminderMinutesBeforeStart",
                                        "RemainderSoundFile",
                                        "RecurrenceState",
                                        "RecurrencePatternID",
                                        "RExceptionStartTimeOrig",
                                        "RExceptionEndTimeOrig",
                                        "ISRecurrenceExceptionDeleted",
                                        "CustomPropertiesXMLData",
                                        "CustomIconsIDs",
                                        "ScheduleID",
                                        "CreationTime",
                                        "LastModificationTime"};
    return columns;
}

const QStringList& patternColumns() {
    static const QStringList columns = {"RecurrencePatternID",    "MasterEventID",
                                        "EventStartTime",         "EventDuration",
                                        "PatternStartDate",       "PatternEndMethod",
                                        "PatternEndDate",         "PatternEndAfterOccurrences",
                                        "OptionsData1",           "OptionsData2",
                                        "OptionsData3",           "OptionsData4",
                                        "CustomPropertiesXMLData"};
    return columns;
}

// Only the columns that are not integers are listed. A new text or date column left out here would
// fall to Integer, and the XML store, finding text that is no number, would refuse the whole file.
ColumnKind eventColumnKind(int column) {
    switch (column) {
    case 1:
    case 2:
    case 3:
    case 14:
    case 20:
    case 21:
        return ColumnKind::Text;
    case 4:
    case 5:
    case 11:
    case 12:
    case 19:
        return ColumnKind::Flag;
    case 9:
    case 10:
    case 17:
    case 18:
    case 23:
    case 24:
        return ColumnKind::DateTime;
    default:
        return ColumnKind::Integer;
    }
}

ColumnKind patternColumnKind(int column) {
    switch (column) {
    // EventStartTime is a time of day without a date, which the XML store writes as hh:mm:ss.
    case 2:
        return ColumnKind::Time;
    case 4:
    case 6:
        return ColumnKind::DateTime;
    case 12:
        return ColumnKind::Text;
    default:
        return ColumnKind::Integer;
    }
}

// An OLE date counts days from 30 December 1899, with the time as the fraction of a day: 2.25 is
// 06:00 on 1 January 1900.
QDateTime wallClockOf(double ole) {
    return wallClockTime(text::oleDatePart(ole), text::oleTimePart(ole));
}

QDateTime toDateTime(const QVariant& value) {
    // An unset column becomes an invalid QDateTime, which dt() turns back into an empty value when
    // the row is written.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        // Already a wall-clock time: kept as it is (making it again costs a
        // time-zone look-up per value, a re-read's largest cost).
        const QDateTime stored = value.toDateTime();
        // A value in another time spec keeps its date and clock reading and is not converted:
        // 10:00 UTC becomes 10:00 local time.
        return stored.timeSpec() == Qt::LocalTime && stored.isValid()
                   ? stored
                   : wallClockTime(stored.date(), stored.time());
    }
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // Day zero of OLE dates, so a bare time and an OLE fraction of a day give the same
        // date-time.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return wallClockOf(value.toDouble());
    default:
        return QDateTime::fromString(value.toString(), Qt::ISODate);
    }
}

void WallClockValues::beginRead() {
    // A week of appointments makes a few hundred.
    constexpr qsizetype kMany = 50000;
    const QByteArray zone = qgetenv("TZ");
    // The size is looked at only here, so one read may go past kMany; the next one then starts
    // empty. zoneKnown_ makes the first call record the zone even when TZ is unset, since that
    // reads as empty, just like the initial zone_.
    if (!zoneKnown_ || zone != zone_ || made_.size() > kMany) {
        made_.clear();
        zone_ = zone;
        zoneKnown_ = true;
    }
}

QDateTime WallClockValues::at(double ole) {
    // The key is the exact stored number, so equal numbers share one look-up.
    auto it = made_.find(ole);
    if (it == made_.end())
        it = made_.insert(ole, wallClockOf(ole));
    return *it;
}

namespace {

// An empty value rather than an invalid date-time lets the XML store leave the attribute out.
QVariant dt(const QDateTime& value) {
    return value.isValid() ? QVariant(value) : QVariant();
}

// A plain event, an occurrence, or a master or exception with no pattern attached gives 0.
int patternIdOf(const CalendarEvent& event) {
    if (event.RecurrenceState != RecurrenceMaster && event.RecurrenceState != RecurrenceException)
        return 0;
    const RecurrencePatternPtr pattern = event.recurrencePattern();
    return pattern ? pattern->RecurrencePatternID : 0;
}

} // namespace

// The order must be that of eventColumns(). sameRow compares events through this list too, so a
// value added here also counts when deciding whether a stored event has changed.
QVariantList eventToValues(const CalendarEvent& e) {
    return {e.EventID,
            e.Subject,
            e.Location,
            e.Body,
            e.IsMeeting,
            e.IsPrivate,
            e.LabelID,
            e.BusyStatus,
            e.ImportanceLevel,
            dt(e.StartDateTime),
            dt(e.EndDateTime),
            e.IsAllDayEvent,
            e.IsReminder,
            e.ReminderMinutesBeforeStart,
            e.ReminderSoundFile,
            e.RecurrenceState,
            patternIdOf(e),
            dt(e.RExceptionStartTimeOrig),
            dt(e.RExceptionEndTimeOrig),
            e.RExceptionDeleted,
            e.customProperties.saveToXml(),
            e.customIcons.saveToText(),
            e.ScheduleID,
            dt(e.CreationTime),
            dt(e.LastModificationTime)};
}

namespace {

// The values of a list, as eventFromValues has always read them.
class ListValues : public RowValues {
  public:
    // Keeps a reference, so the list must outlive this object. The column accessors do not check
    // the index; eventFromValues and patternFromValues check the size first.
    explicit ListValues(const QVariantList& values) : v_(values) {}
    int toInt(int c) override { return v_[c].toInt(); }
    // The text "true" gives 0 from toInt() and is caught by toBool().
    bool toFlag(int c) override { return v_[c].toInt() != 0 || v_[c].toBool(); }
    QString toString(int c) override { return v_[c].toString(); }
    // Without the qualifier the name would find this member, which takes a column number, and not
    // the conversion of a QVariant.
    QDateTime toDateTime(int c) override { return calendar::toDateTime(v_[c]); }

  private:
    const QVariantList& v_;
};

} // namespace

CalendarEventPtr eventFromValues(const QVariantList& v, QString* warning) {
    if (warning)
        warning->clear();
    // A short row gives null with the warning left empty; values past the last known column are
    // ignored.
    if (v.size() < EventColumn::Count)
        return nullptr;
    ListValues row(v);
    return eventFromRow(row, warning);
}

CalendarEventPtr eventFromRow(RowValues& v, QString* warning) {
    if (warning)
        warning->clear();
    auto e = CalendarEvent::create(v.toInt(0));
    e->Subject = v.toString(1);
    e->Location = v.toString(2);
    e->Body = v.toString(3);
    e->IsMeeting = v.toFlag(4);
    e->IsPrivate = v.toFlag(5);
    e->LabelID = v.toInt(6);
    e->BusyStatus = v.toInt(7);
    e->ImportanceLevel = v.toInt(8);
    e->StartDateTime = v.toDateTime(9);
    e->EndDateTime = v.toDateTime(10);
    e->IsAllDayEvent = v.toFlag(11);
    e->IsReminder = v.toFlag(12);
    e->ReminderMinutesBeforeStart = v.toInt(13);
    e->ReminderSoundFile = v.toString(14);
    e->RecurrenceState = v.toInt(15);
    // Column 16, the pattern's id, is passed over: linking the pattern is left to the caller, as
    // XmlStore::assemble does.
    e->RExceptionStartTimeOrig = v.toDateTime(17);
    e->RExceptionEndTimeOrig = v.toDateTime(18);
    e->RExceptionDeleted = v.toFlag(19);
    QString problem;
    // The load stands before the test of `warning` so that it runs even when the caller wants no
    // message.
    if (!e->customProperties.loadFromXml(v.toString(20), &problem) && warning)
        *warning = QStringLiteral("event %1: %2").arg(e->EventID).arg(problem);
    if (!e->customIcons.loadFromText(v.toString(21)) && warning)
        *warning = QStringLiteral("event %1: bad custom icons").arg(e->EventID);
    e->ScheduleID = v.toInt(22);
    e->CreationTime = v.toDateTime(23);
    e->LastModificationTime = v.toDateTime(24);
    return e;
}

QVariantList patternToValues(const RecurrencePattern& p) {
    const auto words = p.Options.toWords();
    // The two dates are written as midnight of their day, because their columns hold date-times;
    // the start time stays a bare QTime.
    return {p.RecurrencePatternID,
            p.MasterEventID,
            p.EventStartTime,
            p.EventDuration,
            p.PatternStartDate.isValid() ? QVariant(QDateTime(p.PatternStartDate, QTime(0, 0)))
                                         : QVariant(),
            p.PatternEndMethod,
            p.PatternEndDate.isValid() ? QVariant(QDateTime(p.PatternEndDate, QTime(0, 0)))
                                       : QVariant(),
            p.PatternEndAfterOccurrences,
            words[0],
            words[1],
            words[2],
            words[3],
            p.customProperties.saveToXml()};
}

RecurrencePatternPtr patternFromValues(const QVariantList& v, QString* warning) {
    if (warning)
        warning->clear();
    if (v.size() < PatternColumn::Count)
        return nullptr;
    ListValues row(v);
    return patternFromRow(row, warning);
}

RecurrencePatternPtr patternFromRow(RowValues& v, QString* warning) {
    if (warning)
        warning->clear();
    auto p = RecurrencePattern::create(v.toInt(0));
    p->MasterEventID = v.toInt(1);
    // The time column may hold a QTime or an OLE number: 0.375 becomes 09:00 on 30 December 1899,
    // and only the 09:00 is kept.
    p->EventStartTime = v.toDateTime(2).time();
    p->EventDuration = v.toInt(3);
    // Drops the midnight that patternToValues added; an unset column gives an invalid date.
    p->PatternStartDate = v.toDateTime(4).date();
    p->PatternEndMethod = v.toInt(5);
    p->PatternEndDate = v.toDateTime(6).date();
    p->PatternEndAfterOccurrences = v.toInt(7);
    // Columns 8 to 11 go back in the order in which toWords() gave them.
    p->Options = RecurrenceOptions::fromWords({v.toInt(8), v.toInt(9), v.toInt(10), v.toInt(11)});
    QString problem;
    if (!p->customProperties.loadFromXml(v.toString(12), &problem) && warning)
        *warning = QStringLiteral("pattern %1: %2").arg(p->RecurrencePatternID).arg(problem);
    return p;
}

} // namespace cadrelle::calendar
