#pragma once
// The XML file store ("Provider=XML;..."): the whole calendar in one UTF-8
// XML file, kept in memory while open.
//
// File form:
//   <CadrelleCalendar version="1" nextEventId="n" nextPatternId="n" nextScheduleId="n">
//     <Event EventID="1" Subject="..." .../>           (columns of StoreColumns.h)
//     <RecurrencePattern RecurrencePatternID="1" .../>
//     <Schedule id="1" name="John"/>
//     <ReminderState EventID="1" Occurrence="46000.375" Dismissed="1" SnoozedUntil="..."/>
//     <ReminderTaking EventID="1" Occurrence="0" Workstation="..." Until="..."/>
//   </CadrelleCalendar>
// A Null value is an absent attribute; date-times are "yyyy-MM-ddThh:mm:ss".
// A text that XML cannot carry is kept in the NAME-UTF16 form of XmlText.h.
//
// Several workstations may share the file. Each change (a grouped change as
// a whole) is one critical section under an advisory lock of the file,
// held from reading the file afresh to replacing it: the change starts
// from what the file holds then, and is written through a temporary file
// that replaces the old one, so a crash never leaves half a file and a
// reader sees one version or the other. Ids rise and are never reused: the
// next ids are kept in the file. A change waits up to 10 seconds for
// another workstation's change to end, then fails with a clear error. A
// file changed by another process since it was read is read again before
// the next re-read: the store keeps the stamp (identity, time, size) of the
// file it read or wrote itself, taken from the open file, so a file that
// replaces it while it is parsed or just written is never taken for read. A file the store creates
// is shared with the group, not with other accounts (text::kSharedFileMode).
//
// A range read looks only at what can meet the range (the index of
// Ranges, made from the content once after each change): plain
// appointments by their start, from the range start less the longest of
// them, at most a day, and those longer than a day by their end; series by
// their span, or by a moved occurrence that meets the range, each with the
// exceptions the range needs only (by their original start, or meeting the
// range).

#include "platform/calendar/store/StoreBackend.h"

#include <QMap>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

struct stat;

namespace cadrelle::calendar {

class XmlStore : public StoreBackend {
  public:
    explicit XmlStore(const QString& path);
    ~XmlStore() override;

    bool open(QString* error) override;
    bool create(QString* error) override;
    bool save(QString* error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::optional<qint64> changeStamp() override;
    bool beginRead(QString* error) override;

    bool readRange(const QDateTime& from, const QDateTime& to, QList<CalendarEventPtr>& out,
                   QString* error) override;
    bool readEvent(int id, CalendarEventPtr& out, QString* error) override;
    bool readException(const RecurrencePattern& pattern, const QDateTime& originalStart,
                       CalendarEventPtr& out, QString* error) override;

    bool beginChange(QString* error) override;
    bool commitChange(QString* error) override;
    void rollbackChange() override;
    bool addEvent(CalendarEvent& event, QString* error) override;
    bool updateEvent(const CalendarEvent& event, QString* error) override;
    bool deleteEvent(const CalendarEvent& event, QString* error) override;
    bool addPattern(RecurrencePattern& pattern, QString* error) override;
    bool updatePattern(const RecurrencePattern& pattern, QString* error) override;
    bool deletePattern(const RecurrencePattern& pattern, QString* error) override;

    bool readSchedules(Schedules& out, QString* error) override;
    bool writeSchedules(const Schedules& schedules, QString* error) override;
    bool readReminderStates(const QList<ReminderKey>& keys, QHash<ReminderKey, ReminderState>& out,
                            QString* error) override;
    bool writeReminderState(const ReminderKey& key, const ReminderState& state,
                            QString* error) override;
    bool clearReminderState(const ReminderKey& key, bool allOccurrences, QString* error) override;
    // A taking is an element of its own, which earlier builds skip when
    // they read the file; their next write of the file leaves it out, so
    // a reminder being sent while such a build saves can be taken again.
    bool readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                            QString* error) override;
    bool writeReminderTaking(const ReminderKey& key, const std::optional<ReminderTaking>& taking,
                             QString* error) override;

    // For tests: called with the file's path each time a store of this
    // process has opened the file and is about to parse it (another
    // workstation's save can land just then); an empty function removes it.
    static void setParseHook(std::function<void(const QString& path)> hook);

  private:
    // Where the reads look, for one version of the content. Times are real
    // seconds since the epoch, days are Julian day numbers.
    struct Ranges {
        // Rows of one state: the ordinary ones (at most a day long) by
        // their start, with the longest of them; the longer ones by their
        // end.
        struct Rows {
            std::vector<std::pair<qint64, int>> byStart; // start, event id
            qint64 longest = 0;
            std::vector<std::pair<qint64, int>> longByEnd; // end, event id
        };
        Rows plain;
        Rows moved; // exceptions
        struct Span {
            double lastDay; // no occurrence of the series reaches past it
            qint64 firstDay;
            int masterId;
        };
        std::vector<Span> series;         // by lastDay
        QHash<int, QList<int>> mastersOf; // pattern id -> masters
        // pattern id -> its exceptions: original start on the wall clock
        // (seconds of the Julian day, minimum when not set), id; by
        // original start
        QHash<int, std::vector<std::pair<qint64, int>>> exceptionsOf;
    };
    struct Content {
        QMap<int, QVariantList> events;
        QMap<int, QVariantList> patterns;
        QList<Schedule> schedules;
        QHash<ReminderKey, ReminderState> reminders;
        QHash<ReminderKey, ReminderTaking> takings;
        int nextEventId = 1;
        int nextPatternId = 1;
        int nextScheduleId = 1;
        // Made when first read after a change of events or patterns (which
        // resets it).
        mutable std::shared_ptr<const Ranges> ranges;
    };
    const Ranges& ranges() const;

    // Reads the file into content, with the stamp of the file read.
    bool load(Content& content, qint64* stamp, QString* error) const;
    QByteArray serialise(const Content& content, bool* ok) const;
    bool write(QString* error);
    bool changed(QString* error);
    void unlock();
    // The stamp of what the path names now.
    qint64 fileStamp() const;
    static qint64 stampOf(const struct stat& info);
    // The event of a row; a master with its pattern and every exception, or
    // with a range and the exceptions that meet it (movedIn), those the
    // range needs only.
    CalendarEventPtr assemble(const QVariantList& row) const;
    CalendarEventPtr assemble(const QVariantList& row, const QDateTime& from, const QDateTime& to,
                              const QList<int>& movedIn) const;

    QString path_;
    bool open_ = false;
    Content content_;
    Content before_; // for rollbackChange
    int changeDepth_ = 0;
    int lockFd_ = -1; // holds the write lock during a change
    qint64 stamp_ = 0;
    qint64 writes_ = 0;
};

} // namespace cadrelle::calendar
