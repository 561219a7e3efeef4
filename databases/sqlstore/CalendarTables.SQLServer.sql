-- The tables of the SQL Server calendar store. The program never creates
-- them: run this file once in the database that the data source names,
-- for example:
--     sqlcmd -d Calendar -i CalendarTables.SQLServer.sql
-- The columns after each key are in the order of the store's texts, which
-- is the order of columns 1 to 22 of table Event of Events.mdb (creation
-- and change times are not kept here). New rows get rising ids.
--
-- LengthSeconds and SeriesEndDay are computed by the server, never written
-- by the program; with their indexes they let a read touch only the rows
-- that can meet the days it reads. Tables made without them still work,
-- with reads that look at every row; to add them to such tables, run the
-- ALTER TABLE and CREATE INDEX statements at the end of this file (once).

CREATE TABLE CalendarEvents (
  EventID INT IDENTITY(1, 1) NOT NULL PRIMARY KEY,
  Subject NVARCHAR(MAX) NOT NULL DEFAULT N'',
  Location NVARCHAR(MAX) NOT NULL DEFAULT N'',
  Body NVARCHAR(MAX) NOT NULL DEFAULT N'',
  IsMeeting SMALLINT NOT NULL DEFAULT 0,
  IsPrivate SMALLINT NOT NULL DEFAULT 0,
  LabelID INT NOT NULL DEFAULT 0,
  BusyStatus INT NOT NULL DEFAULT 0,
  ImportanceLevel INT NOT NULL DEFAULT 1,
  StartDateTime DATETIME2(0) NOT NULL,
  EndDateTime DATETIME2(0) NOT NULL,
  IsAllDayEvent SMALLINT NOT NULL DEFAULT 0,
  IsReminder SMALLINT NOT NULL DEFAULT 0,
  ReminderMinutesBeforeStart INT NOT NULL DEFAULT 15,
  RemainderSoundFile NVARCHAR(MAX) NOT NULL DEFAULT N'',
  RecurrenceState INT NOT NULL DEFAULT 0,
  RecurrencePatternID INT NOT NULL DEFAULT 0,
  RExceptionStartTimeOrig DATETIME2(0) NOT NULL DEFAULT '1899-12-30T00:00:00',
  RExceptionEndTimeOrig DATETIME2(0) NOT NULL DEFAULT '1899-12-30T00:00:00',
  ISRecurrenceExceptionDeleted SMALLINT NOT NULL DEFAULT 0,
  CustomPropertiesXMLData NVARCHAR(MAX) NOT NULL DEFAULT N'',
  CustomIconsIDs NVARCHAR(MAX) NOT NULL DEFAULT N'',
  ScheduleID INT NOT NULL DEFAULT 0,
  LengthSeconds AS DATEDIFF_BIG(SECOND, StartDateTime, EndDateTime) PERSISTED
);

CREATE INDEX idxRecurrence ON CalendarEvents (RecurrenceState, RecurrencePatternID);
CREATE INDEX idxStart ON CalendarEvents (RecurrenceState, StartDateTime);
CREATE INDEX idxEnd ON CalendarEvents (RecurrenceState, EndDateTime);
CREATE INDEX idxLength ON CalendarEvents (RecurrenceState, LengthSeconds);
CREATE INDEX idxLead ON CalendarEvents (ReminderMinutesBeforeStart);

CREATE TABLE CalendarRecurrencePatterns (
  RecurrencePatternID INT IDENTITY(1, 1) NOT NULL PRIMARY KEY,
  MasterEventID INT NOT NULL DEFAULT 0,
  EventStartTime DATETIME2(0) NOT NULL,
  EventDuration INT NOT NULL DEFAULT 0,
  PatternStartDate DATETIME2(0) NOT NULL,
  PatternEndMethod INT NOT NULL DEFAULT 2,
  PatternEndDate DATETIME2(0) NOT NULL DEFAULT '1899-12-30T00:00:00',
  PatternEndAfterOccurrences INT NOT NULL DEFAULT 0,
  OptionsData1 INT NOT NULL DEFAULT 0,
  OptionsData2 INT NOT NULL DEFAULT 0,
  OptionsData3 INT NOT NULL DEFAULT 0,
  OptionsData4 INT NOT NULL DEFAULT 0,
  CustomPropertiesXMLData NVARCHAR(MAX) NOT NULL DEFAULT N'',
  -- The last day (counted from 1 January 1900) that an occurrence of the
  -- series may reach: its end date, or for a count a day that no count of
  -- occurrences can pass (each step at most the interval in days, weeks,
  -- months of 31 days or years of 366, plus a week; a week a day for "every
  -- work day"), or none for a series without end; then its duration and
  -- the day of its time.
  SeriesEndDay AS CAST(
    (CASE PatternEndMethod
       WHEN 0 THEN DATEDIFF(DAY, CONVERT(DATETIME2(0), '19000101', 112), PatternEndDate)
       WHEN 1 THEN DATEDIFF(DAY, CONVERT(DATETIME2(0), '19000101', 112), PatternStartDate) +
         (PatternEndAfterOccurrences + 1.0) *
         (CASE OptionsData1
            WHEN 1 THEN CASE WHEN OptionsData2 > 7 THEN OptionsData2 ELSE 7 END
            WHEN 2 THEN 7.0 * OptionsData2 WHEN 3 THEN 31.0 * OptionsData2 + 7
            WHEN 4 THEN 31.0 * OptionsData2 + 7 WHEN 5 THEN 366.0 * OptionsData2 + 7
            WHEN 6 THEN 366.0 * OptionsData2 + 7 ELSE 0 END)
       ELSE 1e9 END) +
    (CASE WHEN EventDuration > 0 THEN EventDuration ELSE 0 END) / 1440.0 + 1 AS FLOAT) PERSISTED
);

CREATE INDEX idxSeriesEnd ON CalendarRecurrencePatterns (SeriesEndDay, PatternStartDate);

-- For tables made without the read columns:
-- ALTER TABLE CalendarEvents ADD LengthSeconds AS DATEDIFF_BIG(SECOND, StartDateTime, EndDateTime) PERSISTED;
-- CREATE INDEX idxStart ON CalendarEvents (RecurrenceState, StartDateTime);
-- CREATE INDEX idxEnd ON CalendarEvents (RecurrenceState, EndDateTime);
-- CREATE INDEX idxLength ON CalendarEvents (RecurrenceState, LengthSeconds);
-- CREATE INDEX idxLead ON CalendarEvents (ReminderMinutesBeforeStart);
-- ALTER TABLE CalendarRecurrencePatterns ADD SeriesEndDay AS CAST(
--       (CASE PatternEndMethod
--          WHEN 0 THEN DATEDIFF(DAY, CONVERT(DATETIME2(0), '19000101', 112), PatternEndDate)
--          WHEN 1 THEN DATEDIFF(DAY, CONVERT(DATETIME2(0), '19000101', 112), PatternStartDate) +
--            (PatternEndAfterOccurrences + 1.0) *
--            (CASE OptionsData1
--               WHEN 1 THEN CASE WHEN OptionsData2 > 7 THEN OptionsData2 ELSE 7 END
--               WHEN 2 THEN 7.0 * OptionsData2 WHEN 3 THEN 31.0 * OptionsData2 + 7
--               WHEN 4 THEN 31.0 * OptionsData2 + 7 WHEN 5 THEN 366.0 * OptionsData2 + 7
--               WHEN 6 THEN 366.0 * OptionsData2 + 7 ELSE 0 END)
--          ELSE 1e9 END) +
--       (CASE WHEN EventDuration > 0 THEN EventDuration ELSE 0 END) / 1440.0 + 1 AS FLOAT) PERSISTED;
-- CREATE INDEX idxSeriesEnd ON CalendarRecurrencePatterns (SeriesEndDay, PatternStartDate);

-- LongEnd is the end of an appointment longer than a day, NULL for the
-- others, computed by the server like the read columns above: a read finds
-- the long appointments by it, so that one appointment of months or years
-- never widens the reads of the others. For tables made before it, run
-- these two statements alone (once).
GO
ALTER TABLE CalendarEvents ADD LongEnd AS
  (CASE WHEN DATEDIFF_BIG(SECOND, StartDateTime, EndDateTime) > 86400 THEN EndDateTime END) PERSISTED;
GO
CREATE INDEX idxLongEnd ON CalendarEvents (RecurrenceState, LongEnd);

-- idxExceptions, in place of idxRecurrence, finds the exceptions of a series
-- by their original start, so that a read of a day or a month takes only the
-- few it needs however many the series has gathered over the years. For
-- tables made before it, run these two statements alone (once).
GO
DROP INDEX idxRecurrence ON CalendarEvents;
GO
CREATE INDEX idxExceptions ON CalendarEvents (RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig);
