-- The delivered database: 22 tables, 6 saved queries and the rows a new
-- installation starts with. The build turns this file into Data/data.mdb.
--
-- Declared types carry the column's kind to the database layer:
--   LONG        32-bit integer (keys, foreign keys, numbers)
--   YESNO       flag, written as 1 or 0
--   VARCHAR(n)  one-line text
--   LONGTEXT    several-line or long text
--   DATETIME    date and time as an OLE serial (days since 1899-12-30)
-- Every text type names CHAR or TEXT so SQLite keeps '0123' a text.
-- Texts compare without regard to case (NOCASE; the program installs its own
-- Unicode version of it). No index on a text column: its order would differ
-- between the program and other tools.
--
-- Keys the program assigns (largest plus one) are LONG with default 0 and
-- unique; SQLite never assigns them. Keys the database assigns are
-- autonumbers that are never reused.

BEGIN;

CREATE TABLE tbl_Venues (
  VenueID      LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  VenueText    VARCHAR(50) COLLATE NOCASE,
  Active       YESNO NOT NULL DEFAULT 0,
  Sort         LONG DEFAULT 0,
  Created      DATETIME,
  MutDate      DATETIME,
  MutUser      VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE tbl_VenueObjects (
  VenueObjectID LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  VenueFX       LONG DEFAULT 0,
  ObjectText    VARCHAR(50) COLLATE NOCASE,
  ObjectTypeFX  LONG DEFAULT 0,
  Persons       LONG DEFAULT 0,
  Sort          LONG DEFAULT 0,
  Created       DATETIME,
  MutDate       DATETIME,
  MutUser       VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX ix_VenueObjects_VenueFX ON tbl_VenueObjects (VenueFX);

CREATE TABLE tbl_ObjectTypes (
  ObjectTypeID LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  ObjectType   VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE tbl_OpenHours (
  OpenHourID LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  Time1      VARCHAR(8) COLLATE NOCASE,
  Time2      VARCHAR(8) COLLATE NOCASE,
  Time3      VARCHAR(8) COLLATE NOCASE,
  Time4      VARCHAR(8) COLLATE NOCASE,
  DayClosed  YESNO NOT NULL DEFAULT 0
);

CREATE TABLE tbl_ClosedDays (
  ClosedDayID INTEGER PRIMARY KEY AUTOINCREMENT,
  DayName     VARCHAR(50) COLLATE NOCASE,
  ClosedDate  DATETIME,
  Yearly      YESNO NOT NULL DEFAULT 0,
  Created     DATETIME,
  MutDate     DATETIME,
  MutUser     VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX ix_ClosedDays_ClosedDate ON tbl_ClosedDays (ClosedDate);

CREATE TABLE tbl_Groups (
  GroupID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  GroupName VARCHAR(50) COLLATE NOCASE,
  Comments  VARCHAR(255) COLLATE NOCASE,
  Created   DATETIME,
  MutDate   DATETIME,
  MutUser   VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE tbl_Clients (
  ClientID     LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  SalutationFX LONG DEFAULT 0,
  LastName     VARCHAR(255) COLLATE NOCASE,
  FirstName    VARCHAR(255) COLLATE NOCASE,
  Firm         VARCHAR(255) COLLATE NOCASE,
  Address      LONGTEXT COLLATE NOCASE,
  ZIP          VARCHAR(50) COLLATE NOCASE,
  City         VARCHAR(255) COLLATE NOCASE,
  Phone        VARCHAR(255) COLLATE NOCASE,
  Mobile       VARCHAR(255) COLLATE NOCASE,
  Fax          VARCHAR(255) COLLATE NOCASE,
  Email        VARCHAR(255) COLLATE NOCASE,
  Country      VARCHAR(255) COLLATE NOCASE,
  Comments     LONGTEXT COLLATE NOCASE,
  ClientNo     VARCHAR(255) COLLATE NOCASE,
  GroupFX      LONG DEFAULT 0,
  Created      DATETIME,
  MutDate      DATETIME,
  MutUser      VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX ix_Clients_GroupFX ON tbl_Clients (GroupFX);

CREATE TABLE tbl_ClientsPrefs (
  ClientPrefID INTEGER PRIMARY KEY AUTOINCREMENT,
  ClientFX     LONG DEFAULT 0,
  PrefFX       LONG DEFAULT 0
);
CREATE INDEX ix_ClientsPrefs_ClientFX ON tbl_ClientsPrefs (ClientFX, PrefFX);

CREATE TABLE tbl_Prefs (
  PrefID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  PrefText VARCHAR(50) COLLATE NOCASE
);

-- Times of day as texts "HH:MM"; a TimeTo of "00:00" is the end of the day.
CREATE TABLE tbl_TimeFilters (
  TimeFilterID LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  TimeFrom     VARCHAR(8) COLLATE NOCASE,
  TimeTo       VARCHAR(8) COLLATE NOCASE
);

CREATE TABLE tbl_Settings (
  SettingsID        LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  DurationFX        LONG DEFAULT 0,
  TimegridFX        LONG DEFAULT 0,
  ResvAutoDeleteFX  LONG DEFAULT 0,
  Company           VARCHAR(50) COLLATE NOCASE,
  SignPerson        VARCHAR(50) COLLATE NOCASE,
  JobDescription    VARCHAR(50) COLLATE NOCASE,
  City              VARCHAR(50) COLLATE NOCASE,
  UseUserManagement YESNO NOT NULL DEFAULT 0,
  UseFullscreen     YESNO NOT NULL DEFAULT 0,
  ToolTips          YESNO NOT NULL DEFAULT 0,
  Sounds            YESNO NOT NULL DEFAULT 0,
  LanguageFile      VARCHAR(255) COLLATE NOCASE,
  HideWizard        YESNO NOT NULL DEFAULT 0,
  Created           DATETIME,
  MutDate           DATETIME,
  MutUser           VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE tbl_Users (
  UserID       LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  SalutationFX LONG DEFAULT 0,
  LastName     VARCHAR(255) COLLATE NOCASE,
  FirstName    VARCHAR(255) COLLATE NOCASE,
  Address      LONGTEXT COLLATE NOCASE,
  ZIP          VARCHAR(50) COLLATE NOCASE,
  City         VARCHAR(255) COLLATE NOCASE,
  Phone        VARCHAR(255) COLLATE NOCASE,
  Mobile       VARCHAR(255) COLLATE NOCASE,
  Login        VARCHAR(255) COLLATE NOCASE,
  Email        VARCHAR(255) COLLATE NOCASE,
  Password     VARCHAR(255) COLLATE NOCASE,
  Comments     LONGTEXT COLLATE NOCASE,
  UserTypeFX   LONG DEFAULT 0,
  Created      DATETIME,
  MutDate      DATETIME,
  MutUser      VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE tbl_UserTypes (
  UserTypeID LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  UserType   VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE tbl_Salutations (
  SalutationID     LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  Salutation       VARCHAR(50) COLLATE NOCASE,
  LetterSalutation VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE tbl_Durations (
  DurationID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  DurationText VARCHAR(50) COLLATE NOCASE,
  Minutes      LONG DEFAULT 0
);

CREATE TABLE tbl_TimeGrids (
  TimegridID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  TimegridText VARCHAR(50) COLLATE NOCASE,
  Minutes      LONG DEFAULT 0
);

CREATE TABLE tbl_ResvAutoDelete (
  ResvAutoDeleteID LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  DeleteText       VARCHAR(50) COLLATE NOCASE,
  Days             LONG DEFAULT 0
);

CREATE TABLE tbl_Intervals (
  IntervalID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  IntervalText VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE tbl_States (
  StateID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  StateText VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE tbl_Languages (
  LanguageID   LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  LanguageName VARCHAR(255) COLLATE NOCASE
);

-- RepParentID is the series head's key, 0 outside a series; Recurrency 1 is
-- no repetition. EndDate may be Null. A new row is active.
-- Stored in key order without a separate rowid: the overlap probe finds each
-- reservation of an object with one lookup instead of two.
CREATE TABLE tbl_Reservations (
  ReservationID  LONG NOT NULL DEFAULT 0 PRIMARY KEY,
  ClientFX       LONG DEFAULT 0,
  BeginDate      DATETIME,
  EndDate        DATETIME,
  ListDate       VARCHAR(255) COLLATE NOCASE,
  ListClient     VARCHAR(255) COLLATE NOCASE,
  LastName       VARCHAR(255) COLLATE NOCASE,
  Persons        LONG DEFAULT 0,
  ListPersons    LONG DEFAULT 0,
  ObjectsCount   LONG DEFAULT 0,
  ListReserved   LONGTEXT COLLATE NOCASE,
  ReservedLetter LONGTEXT COLLATE NOCASE,
  RepParentID    LONG DEFAULT 0,
  Recurrency     LONG DEFAULT 1,
  Repetitions    LONG DEFAULT 0,
  RepModified    YESNO NOT NULL DEFAULT 0,
  ListRepeats    VARCHAR(255) COLLATE NOCASE,
  State          LONG DEFAULT 0,
  ListState      VARCHAR(255) COLLATE NOCASE,
  Prefs          VARCHAR(255) COLLATE NOCASE,
  Active         YESNO NOT NULL DEFAULT 1,
  Created        DATETIME,
  MutDate        DATETIME,
  MutUser        VARCHAR(255) COLLATE NOCASE
) WITHOUT ROWID;
CREATE INDEX ix_Reservations_BeginDate ON tbl_Reservations (BeginDate);
CREATE INDEX ix_Reservations_EndDate ON tbl_Reservations (EndDate);
CREATE INDEX ix_Reservations_ClientFX ON tbl_Reservations (ClientFX);
CREATE INDEX ix_Reservations_RepParentID ON tbl_Reservations (RepParentID);
-- The longest reservation is this index's last entry (an end before its
-- begin, its first): the date-window queries read only the reservations that
-- begin within that reach of the window. The program adds it to files made
-- without it.
CREATE INDEX ix_Reservations_Length ON tbl_Reservations (EndDate-BeginDate);
-- The reservation search's words go through the search index
-- (tbl_ReservationsSearch for the texts, tbl_ReservationsSearchPersons for
-- the persons numbers), which the build adds to the delivered file
-- (dist/dbgen) and the program to a file made without it.

CREATE TABLE tbl_ResvObjects (
  ResvObjectID  INTEGER PRIMARY KEY AUTOINCREMENT,
  VenueObjectFX LONG DEFAULT 0,
  ReservationFX LONG DEFAULT 0
);
CREATE INDEX ix_ResvObjects_ReservationFX ON tbl_ResvObjects (ReservationFX, VenueObjectFX);
CREATE INDEX ix_ResvObjects_VenueObjectFX ON tbl_ResvObjects (VenueObjectFX, ReservationFX);

-- Saved queries. Plain SQLite: other tools read them too.

-- One row per reservation and object.
CREATE VIEW qry_Availability AS
SELECT r.ReservationID AS ReservationID,
       o.VenueObjectFX AS VenueObjectFX,
       r.Active        AS Active,
       r.BeginDate     AS BeginDate,
       r.EndDate       AS EndDate
FROM tbl_ResvObjects AS o
INNER JOIN tbl_Reservations AS r ON r.ReservationID = o.ReservationFX;

-- One row per reservation and venue of its objects: two objects of one venue
-- list the reservation once.
CREATE VIEW qry_Reservations AS
SELECT r.ReservationID AS ReservationID,
       v.VenueID       AS VenueFX,
       r.BeginDate     AS BeginDate,
       r.EndDate       AS EndDate,
       r.ListDate      AS ListDate,
       r.ListClient    AS ListClient,
       r.LastName      AS LastName,
       r.Persons       AS Persons,
       r.ListPersons   AS ListPersons,
       r.ListReserved  AS ListReserved,
       r.State         AS State,
       r.ListState     AS ListState,
       r.Prefs         AS Prefs,
       r.Active        AS Active
FROM tbl_Reservations AS r, tbl_Venues AS v
WHERE EXISTS (SELECT 1 FROM tbl_ResvObjects AS o
              INNER JOIN tbl_VenueObjects AS vo ON vo.VenueObjectID = o.VenueObjectFX
              WHERE o.ReservationFX = r.ReservationID AND vo.VenueFX = v.VenueID);

-- One row per reservation, over all venues.
CREATE VIEW qry_ReservationsAll AS
SELECT r.ReservationID AS ReservationID,
       r.BeginDate     AS BeginDate,
       r.EndDate       AS EndDate,
       r.ListDate      AS ListDate,
       r.ListClient    AS ListClient,
       r.LastName      AS LastName,
       r.Persons       AS Persons,
       r.ListPersons   AS ListPersons,
       r.ListReserved  AS ListReserved,
       r.State         AS State,
       r.ListState     AS ListState,
       r.Prefs         AS Prefs,
       r.Active        AS Active
FROM tbl_Reservations AS r;

-- One row per reservation for the sheet and the mail: every column of the
-- reservation but its bookkeeping, the customer's columns under their own
-- names (LastName is the customer's), the customer's salutation and group.
-- A reservation without a customer still has its row.
CREATE VIEW qry_ReservationPrint AS
SELECT r.ReservationID    AS ReservationID,
       r.ClientFX         AS ClientFX,
       r.BeginDate        AS BeginDate,
       r.EndDate          AS EndDate,
       r.ListDate         AS ListDate,
       r.ListClient       AS ListClient,
       r.Persons          AS Persons,
       r.ListPersons      AS ListPersons,
       r.ObjectsCount     AS ObjectsCount,
       r.ListReserved     AS ListReserved,
       r.ReservedLetter   AS ReservedLetter,
       r.RepParentID      AS RepParentID,
       r.Recurrency       AS Recurrency,
       r.Repetitions      AS Repetitions,
       r.RepModified      AS RepModified,
       r.ListRepeats      AS ListRepeats,
       r.State            AS State,
       r.ListState        AS ListState,
       r.Prefs            AS Prefs,
       r.Active           AS Active,
       c.ClientID         AS ClientID,
       c.SalutationFX     AS SalutationFX,
       c.LastName         AS LastName,
       c.FirstName        AS FirstName,
       c.Firm             AS Firm,
       c.Address          AS Address,
       c.ZIP              AS ZIP,
       c.City             AS City,
       c.Phone            AS Phone,
       c.Mobile           AS Mobile,
       c.Fax              AS Fax,
       c.Email            AS Email,
       c.Country          AS Country,
       c.Comments         AS Comments,
       c.ClientNo         AS ClientNo,
       c.GroupFX          AS GroupFX,
       s.Salutation       AS Salutation,
       s.LetterSalutation AS LetterSalutation,
       g.GroupName        AS GroupName
FROM tbl_Reservations AS r
LEFT JOIN tbl_Clients AS c ON c.ClientID = r.ClientFX
LEFT JOIN tbl_Salutations AS s ON s.SalutationID = c.SalutationFX
LEFT JOIN tbl_Groups AS g ON g.GroupID = c.GroupFX;

-- One row per ticked guest-information text of a customer.
CREATE VIEW qry_ClientsPrefs AS
SELECT cp.ClientFX AS ClientID,
       p.PrefID    AS PrefID,
       p.PrefText  AS PrefText
FROM tbl_ClientsPrefs AS cp
INNER JOIN tbl_Prefs AS p ON p.PrefID = cp.PrefFX;

-- One row per object, with the text of its type.
CREATE VIEW qry_VenueObjects AS
SELECT o.VenueObjectID AS VenueObjectID,
       o.VenueFX       AS VenueFX,
       o.ObjectText    AS ObjectText,
       t.ObjectType    AS ObjType,
       o.Persons       AS Persons,
       o.Sort          AS Sort
FROM tbl_VenueObjects AS o
LEFT JOIN tbl_ObjectTypes AS t ON t.ObjectTypeID = o.ObjectTypeFX;

-- The rows of a new installation. The lookup texts are rewritten from the
-- active language at every start; these are the German ones.

INSERT INTO tbl_ObjectTypes (ObjectTypeID, ObjectType) VALUES
  (1, 'Tisch'), (2, 'Bereich'), (3, 'Sonstiges');

INSERT INTO tbl_Salutations (SalutationID, Salutation, LetterSalutation) VALUES
  (1, 'Herr', 'Sehr geehrter Herr'),
  (2, 'Frau', 'Sehr geehrte Frau');

INSERT INTO tbl_UserTypes (UserTypeID, UserType) VALUES
  (1, 'Administrator'), (2, 'Benutzer');

INSERT INTO tbl_TimeGrids (TimegridID, TimegridText, Minutes) VALUES
  (1, '15 Minuten', 15), (2, '30 Minuten', 30), (3, '1 Stunde', 60);

INSERT INTO tbl_ResvAutoDelete (ResvAutoDeleteID, DeleteText, Days) VALUES
  (1, 'Nie', 0),
  (2, 'Nach 1 Woche', 7),
  (3, 'Nach 1 Monat', 31),
  (4, 'Nach 2 Monaten', 62),
  (5, 'Nach 1 Jahr', 365);

INSERT INTO tbl_Intervals (IntervalID, IntervalText) VALUES
  (1, 'Keine Wiederholung'), (2, 'Täglich'), (3, 'Werktags (Mo-Fr)'),
  (4, 'Wöchentlich'), (5, 'Monatlich'), (6, 'Jährlich');

INSERT INTO tbl_States (StateID, StateText) VALUES
  (1, 'Reserviert'), (2, 'Bestätigt'), (3, 'Vorläufig'), (4, 'Erledigt');

INSERT INTO tbl_Durations (DurationID, DurationText, Minutes) VALUES
  (1, '30 Minuten', 30),
  (2, '1 Stunde', 60),
  (3, '1.5 Stunden', 90),
  (4, '2 Stunden', 120),
  (5, '3 Stunden', 180),
  (6, '4 Stunden', 240),
  (7, '5 Stunden', 300),
  (8, '6 Stunden', 360),
  (9, '7 Stunden', 420),
  (10, '8 Stunden', 480),
  (11, '9 Stunden', 540),
  (12, '10 Stunden', 600),
  (13, '1 Tag', 1440);

-- Open from 08:00 to 23:00 every day, one period.
INSERT INTO tbl_OpenHours (OpenHourID, Time1, Time2, Time3, Time4, DayClosed) VALUES
  (1, '', '', '08:00', '23:00', 0),
  (2, '', '', '08:00', '23:00', 0),
  (3, '', '', '08:00', '23:00', 0),
  (4, '', '', '08:00', '23:00', 0),
  (5, '', '', '08:00', '23:00', 0),
  (6, '', '', '08:00', '23:00', 0),
  (7, '', '', '08:00', '23:00', 0);

INSERT INTO tbl_Prefs (PrefID, PrefText) VALUES
  (1, 'Vegetarisch'),
  (2, 'Vegan'),
  (3, 'Allergien'),
  (4, 'Kinderstuhl'),
  (5, 'Rollstuhlgerecht'),
  (6, 'Geburtstag'),
  (7, 'Stammgast'),
  (8, 'Fensterplatz');

INSERT INTO tbl_TimeFilters (TimeFilterID, TimeFrom, TimeTo) VALUES
  (1, '11:00', '14:00'),
  (2, '14:00', '18:00'),
  (3, '18:00', '00:00');

-- Default duration 2 hours, grid 30 minutes, no automatic deletion.
-- Created and MutDate: the moment the file was built, as an OLE serial.
INSERT INTO tbl_Settings (SettingsID, DurationFX, TimegridFX, ResvAutoDeleteFX,
                          Company, SignPerson, JobDescription, City,
                          UseUserManagement, UseFullscreen, ToolTips, Sounds,
                          LanguageFile, HideWizard, Created, MutDate, MutUser)
VALUES (1, 4, 2, 1, '', '', '', '', 0, 0, 1, 0, 'Deutsch', 0,
        round((julianday('now', 'localtime') - 2415018.5) * 86400) / 86400.0,
        round((julianday('now', 'localtime') - 2415018.5) * 86400) / 86400.0, 'System');

COMMIT;
