-- Rows for the second Jet 4 fixture: memo values longer than a page, which the sample
-- lacks, and memo sizes on each side of the limits where a value leaves its row (64
-- bytes), fills one long-value page (4080 bytes) and fills a part of a chain (4076
-- bytes). Hebrew letters take two bytes each; Latin text up to 1024 characters is written
-- compressed, one byte each. repeat(unit, n) is spelled replace(hex(zeroblob(n)), '00', unit).
BEGIN;
INSERT INTO Name (Name, Type, Family_Num, Name_E) VALUES
  ('אברהם', 'M', '1', 'Avraham'),
  ('אברם', 'M', '1', 'Avram');
INSERT INTO Family (Type, Family_Num, Description) VALUES ('M', '1', 'אברהם');
INSERT INTO Book (Num, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter) VALUES
  (1, 'ספר השמות הארוך', 'ר'' אברהם', 'R', 'A',
   replace(hex(zeroblob(500)), '00', 'ספר שמות. '), 2),
  (2, 'Sefer שמות 2', NULL, 'S', '', NULL, 1);
INSERT INTO Card (Num, Book_Num, Point_To_Place, File_Name, Text) VALUES
  (1, 1, 'דף א', 'avraham1.txt',
   replace(hex(zeroblob(2000)), '00', 'אברהם' || char(9) || 'אבר' || char(13, 10))),
  (2, 1, 'דף ב', NULL, substr(replace(hex(zeroblob(32)), '00', 'אברהם'), 1, 32)),
  (3, 1, 'דף ג', NULL, substr(replace(hex(zeroblob(33)), '00', 'אברהם'), 1, 33)),
  (4, 1, NULL, NULL, substr(replace(hex(zeroblob(408)), '00', 'אברהם'), 1, 2040)),
  (5, 1, NULL, '', substr(replace(hex(zeroblob(409)), '00', 'אברהם'), 1, 2041)),
  (6, 1, '', NULL, substr(replace(hex(zeroblob(816)), '00', 'אברהם'), 1, 4076)),
  (7, 2, 'p. 1', NULL, substr(replace(hex(zeroblob(128)), '00', 'Avraham '), 1, 1024)),
  (8, 2, 'p. 2', NULL, substr(replace(hex(zeroblob(129)), '00', 'Avraham '), 1, 1025)),
  (9, 2, 'p. 3', NULL, replace(hex(zeroblob(625)), '00', 'Avraham ')),
  (10, 2, 'p. 4', NULL, replace(hex(zeroblob(20)), '00', 'Avram אברם, '));
INSERT INTO NameCard (Name, Type, Card_Num) VALUES
  ('אברהם', 'M', 1), ('אברהם', 'M', 2), ('אברהם', 'M', 3), ('אברהם', 'M', 4), ('אברהם', 'M', 5),
  ('אברהם', 'M', 6), ('אברם', 'M', 7), ('אברם', 'M', 8), ('אברם', 'M', 9), ('אברם', 'M', 10);
COMMIT;
