-- Sample master data for the screen tour (scripts/screens.sh).
INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort, Created, MutDate, MutUser) VALUES
  (1, 'Restaurant', 1, 10, 46000, 46000, 'System'),
  (2, 'Gartenterrasse', 1, 20, 46000, 46000, 'System');
INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort, Created, MutDate, MutUser) VALUES
  (1, 1, 'Tisch 1', 1, 4, 10, 46000, 46000, 'System'),
  (2, 1, 'Tisch am Fenster mit Blick auf den See und die Berge', 1, 6, 20, 46000, 46000, 'System'),
  (3, 1, 'Saal', 2, 40, 30, 46000, 46000, 'System'),
  (4, 1, 'Bar', 3, 8, 40, 46000, 46000, 'System'),
  (5, 2, 'Terrasse links', 2, 20, 10, 46000, 46000, 'System');
INSERT INTO tbl_Groups (GroupID, GroupName, Comments, Created, MutDate, MutUser) VALUES
  (1, 'Stammgäste', 'Tisch am Fenster', 46000, 46000, 'System'),
  (2, 'Firmen', 'Rechnung per Post', 46000, 46000, 'System');
