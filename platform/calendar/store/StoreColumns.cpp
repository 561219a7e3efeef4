#include "platform/calendar/store/StoreColumns.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/text/OleDate.h"

namespace cadrelle::calendar {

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

QDateTime toDateTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        // Already a wall-clock time: kept as it is (making it again costs a
        // time-zone look-up per value, a re-read's largest cost).
        const QDateTime stored = value.toDateTime();
        return stored.timeSpec() == Qt::LocalTime ? stored
                                                  : QDateTime(stored.date(), stored.time());
    }
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return text::fromOleDate(value.toDouble());
    default:
        return QDateTime::fromString(value.toString(), Qt::ISODate);
    }
}

QDateTime WallClockValues::at(double ole) {
    auto it = made_.find(ole);
    if (it == made_.end())
        it = made_.insert(ole, text::fromOleDate(ole));
    return *it;
}

namespace {

QVariant dt(const QDateTime& value) {
    return value.isValid() ? QVariant(value) : QVariant();
}

int patternIdOf(const CalendarEvent& event) {
    if (event.RecurrenceState != RecurrenceMaster && event.RecurrenceState != RecurrenceException)
        return 0;
    const RecurrencePatternPtr pattern = event.recurrencePattern();
    return pattern ? pattern->RecurrencePatternID : 0;
}

} // namespace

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

CalendarEventPtr eventFromValues(const QVariantList& v, QString* warning) {
    if (warning)
        warning->clear();
    if (v.size() < EventColumn::Count)
        return nullptr;
    auto e = CalendarEvent::create(v[0].toInt());
    e->Subject = v[1].toString();
    e->Location = v[2].toString();
    e->Body = v[3].toString();
    e->IsMeeting = v[4].toInt() != 0 || v[4].toBool();
    e->IsPrivate = v[5].toInt() != 0 || v[5].toBool();
    e->LabelID = v[6].toInt();
    e->BusyStatus = v[7].toInt();
    e->ImportanceLevel = v[8].toInt();
    e->StartDateTime = toDateTime(v[9]);
    e->EndDateTime = toDateTime(v[10]);
    e->IsAllDayEvent = v[11].toInt() != 0 || v[11].toBool();
    e->IsReminder = v[12].toInt() != 0 || v[12].toBool();
    e->ReminderMinutesBeforeStart = v[13].toInt();
    e->ReminderSoundFile = v[14].toString();
    e->RecurrenceState = v[15].toInt();
    e->RExceptionStartTimeOrig = toDateTime(v[17]);
    e->RExceptionEndTimeOrig = toDateTime(v[18]);
    e->RExceptionDeleted = v[19].toInt() != 0 || v[19].toBool();
    QString problem;
    if (!e->customProperties.loadFromXml(v[20].toString(), &problem) && warning)
        *warning = QStringLiteral("event %1: %2").arg(e->EventID).arg(problem);
    if (!e->customIcons.loadFromText(v[21].toString()) && warning)
        *warning = QStringLiteral("event %1: bad custom icons").arg(e->EventID);
    e->ScheduleID = v[22].toInt();
    e->CreationTime = toDateTime(v[23]);
    e->LastModificationTime = toDateTime(v[24]);
    return e;
}

QVariantList patternToValues(const RecurrencePattern& p) {
    const auto words = p.Options.toWords();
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
    auto p = RecurrencePattern::create(v[0].toInt());
    p->MasterEventID = v[1].toInt();
    p->EventStartTime = toDateTime(v[2]).time();
    p->EventDuration = v[3].toInt();
    p->PatternStartDate = toDateTime(v[4]).date();
    p->PatternEndMethod = v[5].toInt();
    p->PatternEndDate = toDateTime(v[6]).date();
    p->PatternEndAfterOccurrences = v[7].toInt();
    p->Options =
        RecurrenceOptions::fromWords({v[8].toInt(), v[9].toInt(), v[10].toInt(), v[11].toInt()});
    QString problem;
    if (!p->customProperties.loadFromXml(v[12].toString(), &problem) && warning)
        *warning = QStringLiteral("pattern %1: %2").arg(p->RecurrencePatternID).arg(problem);
    return p;
}

} // namespace cadrelle::calendar
