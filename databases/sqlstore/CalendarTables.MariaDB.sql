-- The tables of the MySQL (MariaDB) calendar store. The program never
-- creates them: run this file once in the database that the data source
-- names, for example:
--     mariadb --default-character-set=utf8mb4 calendar < CalendarTables.MariaDB.sql
-- The columns after each key are in the order of the store's texts, which
-- is the order of columns 1 to 22 of table Event of Events.mdb (creation
-- and change times are not kept here). New rows get rising ids.
--
-- LengthSeconds and SeriesEndDay are computed by the server, never written
-- by the program and not returned by SELECT * (INVISIBLE); with their
-- indexes they let a read touch only the rows that can meet the days it
-- reads. Tables made without them still work, with reads that look at
-- every row; to add them to such tables, run the ALTER TABLE statements at
-- the end of this file (once).

CREATE TABLE CalendarEvents (
  EventID INT NOT NULL AUTO_INCREMENT,
  Subject TEXT NOT NULL DEFAULT '',
  Location TEXT NOT NULL DEFAULT '',
  Body MEDIUMTEXT NOT NULL DEFAULT '',
  IsMeeting SMALLINT NOT NULL DEFAULT 0,
  IsPrivate SMALLINT NOT NULL DEFAULT 0,
  LabelID INT NOT NULL DEFAULT 0,
  BusyStatus INT NOT NULL DEFAULT 0,
  ImportanceLevel INT NOT NULL DEFAULT 1,
  StartDateTime DATETIME NOT NULL,
  EndDateTime DATETIME NOT NULL,
  IsAllDayEvent SMALLINT NOT NULL DEFAULT 0,
  IsReminder SMALLINT NOT NULL DEFAULT 0,
  ReminderMinutesBeforeStart INT NOT NULL DEFAULT 15,
  RemainderSoundFile TEXT NOT NULL DEFAULT '',
  RecurrenceState INT NOT NULL DEFAULT 0,
  RecurrencePatternID INT NOT NULL DEFAULT 0,
  RExceptionStartTimeOrig DATETIME NOT NULL DEFAULT '1899-12-30 00:00:00',
  RExceptionEndTimeOrig DATETIME NOT NULL DEFAULT '1899-12-30 00:00:00',
  ISRecurrenceExceptionDeleted SMALLINT NOT NULL DEFAULT 0,
  CustomPropertiesXMLData MEDIUMTEXT NOT NULL DEFAULT '',
  CustomIconsIDs TEXT NOT NULL DEFAULT '',
  ScheduleID INT NOT NULL DEFAULT 0,
  LengthSeconds BIGINT AS (TIMESTAMPDIFF(SECOND, StartDateTime, EndDateTime)) VIRTUAL INVISIBLE,
  PRIMARY KEY (EventID),
  KEY idxRecurrence (RecurrenceState, RecurrencePatternID),
  KEY idxStart (RecurrenceState, StartDateTime),
  KEY idxEnd (RecurrenceState, EndDateTime),
  KEY idxLength (RecurrenceState, LengthSeconds),
  KEY idxLead (ReminderMinutesBeforeStart)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE CalendarRecurrencePatterns (
  RecurrencePatternID INT NOT NULL AUTO_INCREMENT,
  MasterEventID INT NOT NULL DEFAULT 0,
  EventStartTime DATETIME NOT NULL,
  EventDuration INT NOT NULL DEFAULT 0,
  PatternStartDate DATETIME NOT NULL,
  PatternEndMethod INT NOT NULL DEFAULT 2,
  PatternEndDate DATETIME NOT NULL DEFAULT '1899-12-30 00:00:00',
  PatternEndAfterOccurrences INT NOT NULL DEFAULT 0,
  OptionsData1 INT NOT NULL DEFAULT 0,
  OptionsData2 INT NOT NULL DEFAULT 0,
  OptionsData3 INT NOT NULL DEFAULT 0,
  OptionsData4 INT NOT NULL DEFAULT 0,
  CustomPropertiesXMLData MEDIUMTEXT NOT NULL DEFAULT '',
  -- The last day (TO_DAYS) that an occurrence of the series may reach: its
  -- end date, or for a count a day that no count of occurrences can pass
  -- (each step at most the interval in days, weeks, months of 31 days or
  -- years of 366, plus a week; a week a day for "every work day"), or none
  -- for a series without end; then its duration and the day of its time.
  SeriesEndDay DOUBLE AS (
    (CASE PatternEndMethod
       WHEN 0 THEN TO_DAYS(PatternEndDate)
       WHEN 1 THEN TO_DAYS(PatternStartDate) + (PatternEndAfterOccurrences + 1.0) *
         (CASE OptionsData1 WHEN 1 THEN GREATEST(7, OptionsData2) WHEN 2 THEN 7 * OptionsData2
          WHEN 3 THEN 31 * OptionsData2 + 7 WHEN 4 THEN 31 * OptionsData2 + 7
          WHEN 5 THEN 366 * OptionsData2 + 7 WHEN 6 THEN 366 * OptionsData2 + 7 ELSE 0 END)
       ELSE 1e9 END) + GREATEST(EventDuration, 0) / 1440 + 1) VIRTUAL INVISIBLE,
  PRIMARY KEY (RecurrencePatternID),
  KEY idxSeriesEnd (SeriesEndDay, PatternStartDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- For tables made without the read columns:
-- ALTER TABLE CalendarEvents
--   ADD COLUMN LengthSeconds BIGINT AS (TIMESTAMPDIFF(SECOND, StartDateTime, EndDateTime))
--     VIRTUAL INVISIBLE,
--   ADD KEY idxStart (RecurrenceState, StartDateTime),
--   ADD KEY idxEnd (RecurrenceState, EndDateTime),
--   ADD KEY idxLength (RecurrenceState, LengthSeconds),
--   ADD KEY idxLead (ReminderMinutesBeforeStart);
-- ALTER TABLE CalendarRecurrencePatterns
--   ADD COLUMN SeriesEndDay DOUBLE AS (
--       (CASE PatternEndMethod
--          WHEN 0 THEN TO_DAYS(PatternEndDate)
--          WHEN 1 THEN TO_DAYS(PatternStartDate) + (PatternEndAfterOccurrences + 1.0) *
--            (CASE OptionsData1 WHEN 1 THEN GREATEST(7, OptionsData2) WHEN 2 THEN 7 * OptionsData2
--             WHEN 3 THEN 31 * OptionsData2 + 7 WHEN 4 THEN 31 * OptionsData2 + 7
--             WHEN 5 THEN 366 * OptionsData2 + 7 WHEN 6 THEN 366 * OptionsData2 + 7 ELSE 0 END)
--          ELSE 1e9 END) + GREATEST(EventDuration, 0) / 1440 + 1) VIRTUAL INVISIBLE,
--   ADD KEY idxSeriesEnd (SeriesEndDay, PatternStartDate);

-- LongEnd is the end of an appointment longer than a day, NULL for the
-- others, computed by the server like the read columns above: a read finds
-- the long appointments by it, so that one appointment of months or years
-- never widens the reads of the others. For tables made before it, run
-- this statement alone (once).
ALTER TABLE CalendarEvents
  ADD COLUMN LongEnd DATETIME AS
    (IF(TIMESTAMPDIFF(SECOND, StartDateTime, EndDateTime) > 86400, EndDateTime, NULL))
    VIRTUAL INVISIBLE,
  ADD KEY idxLongEnd (RecurrenceState, LongEnd);

-- idxExceptions, in place of idxRecurrence, finds the exceptions of a series
-- by their original start, so that a read of a day or a month takes only the
-- few it needs however many the series has gathered over the years. For
-- tables made before it, run this statement alone (once).
ALTER TABLE CalendarEvents
  DROP KEY idxRecurrence,
  ADD KEY idxExceptions (RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig);
