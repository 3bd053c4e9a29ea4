-- The five tables of the Velmora database and an index on every column that a query
-- filters, joins or sorts on. Text is compared without regard to the case of Latin
-- letters, so the indexes on text carry that collation and the queries can use them.
CREATE TABLE Name (
  Name       TEXT NOT NULL,   -- the spelling, unpointed
  Type       TEXT NOT NULL,   -- 'M' man's name, 'F' woman's name
  Family_Num TEXT NOT NULL,   -- key of the family within its type
  Name_E     TEXT             -- sort key of the names list
);
-- Name_E rides along so that the completion's prefix range is sorted from the index alone.
CREATE INDEX Name_Type_Name ON Name (Type COLLATE NOCASE, Name COLLATE NOCASE, Name_E COLLATE NOCASE);
CREATE INDEX Name_Type_Family ON Name (Type COLLATE NOCASE, Family_Num COLLATE NOCASE);
CREATE INDEX Name_Type_NameE ON Name (Type COLLATE NOCASE, Name_E COLLATE NOCASE);

CREATE TABLE Family (
  Type        TEXT NOT NULL,
  Family_Num  TEXT NOT NULL,
  Description TEXT NOT NULL
);
CREATE INDEX Family_Type_Family ON Family (Type COLLATE NOCASE, Family_Num COLLATE NOCASE);

CREATE TABLE Book (
  Num           INTEGER PRIMARY KEY,
  Name          TEXT NOT NULL,
  Author        TEXT,
  SugSefer      TEXT,           -- 'R' list, 'S' responsa
  EzorSefer     TEXT,           -- 'A' Ashkenaz, 'S' Sepharad
  Bibliographic TEXT,
  IndexCounter  INTEGER NOT NULL
);
CREATE INDEX Book_IndexCounter ON Book (IndexCounter);
CREATE INDEX Book_SugSefer ON Book (SugSefer COLLATE NOCASE);
CREATE INDEX Book_EzorSefer ON Book (EzorSefer COLLATE NOCASE);

CREATE TABLE Card (
  Num            INTEGER PRIMARY KEY,
  Book_Num       INTEGER NOT NULL REFERENCES Book (Num),
  Point_To_Place TEXT,
  File_Name      TEXT,
  Text           TEXT NOT NULL
);
CREATE INDEX Card_Book ON Card (Book_Num);

CREATE TABLE NameCard (
  Name     TEXT NOT NULL,
  Type     TEXT NOT NULL,
  Card_Num INTEGER NOT NULL REFERENCES Card (Num)
);
CREATE INDEX NameCard_Type_Name ON NameCard (Type COLLATE NOCASE, Name COLLATE NOCASE);
CREATE INDEX NameCard_Card ON NameCard (Card_Num);
