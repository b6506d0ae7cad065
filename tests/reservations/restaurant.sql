-- The venue of the screenshot scripts: a restaurant of twelve objects of the
-- three card types.
INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Restaurant', 1, 10);
INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) VALUES
  (1, 1, 'Tisch 1', 1, 2, 10), (2, 1, 'Tisch 2', 1, 4, 20), (3, 1, 'Tisch 3', 1, 4, 30),
  (4, 1, 'Tisch 4', 1, 6, 40), (5, 1, 'Fenstertisch', 1, 2, 50), (6, 1, 'Stammtisch', 1, 10, 60),
  (7, 1, 'Terrasse', 2, 24, 70), (8, 1, 'Wintergarten', 2, 16, 80), (9, 1, 'Bar', 3, 1, 90),
  (10, 1, 'Lounge', 3, 8, 100), (11, 1, 'Kaminecke', 3, 5, 110), (12, 1, 'Separee', 2, 12, 120);
