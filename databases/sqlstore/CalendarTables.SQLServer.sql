-- The tables of the SQL Server calendar store. The program never creates
-- them: run this file once in the database that the data source names,
-- for example:
--     sqlcmd -d Calendar -i CalendarTables.SQLServer.sql
-- The columns after each key are in the order of the store's texts, which
-- is the order of columns 1 to 22 of table Event of Events.mdb (creation
-- and change times are not kept here). New rows get rising ids.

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
  ScheduleID INT NOT NULL DEFAULT 0
);

CREATE INDEX idxRecurrence ON CalendarEvents (RecurrenceState, RecurrencePatternID);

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
  CustomPropertiesXMLData NVARCHAR(MAX) NOT NULL DEFAULT N''
);
