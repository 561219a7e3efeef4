-- The tables of the MySQL (MariaDB) calendar store. The program never
-- creates them: run this file once in the database that the data source
-- names, for example:
--     mariadb --default-character-set=utf8mb4 calendar < CalendarTables.MariaDB.sql
-- The columns after each key are in the order of the store's texts, which
-- is the order of columns 1 to 22 of table Event of Events.mdb (creation
-- and change times are not kept here). New rows get rising ids.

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
  PRIMARY KEY (EventID),
  KEY idxRecurrence (RecurrenceState, RecurrencePatternID)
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
  PRIMARY KEY (RecurrencePatternID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
