#!/usr/bin/env bash
# A screenshot of the availability page of the running program under Xvfb: a
# copy of the program folder gets a fixture database with one venue of twelve
# objects, four of them taken for the whole of today, and the main window's
# screenshot script takes the picture in German and in English into
# <artifacts>/availability-page-{Deutsch,English}.png.
#   VLT_DIST       program folder to copy (default build/dist)
#   VLT_ARTIFACTS  where the screenshot goes (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
DIST="${VLT_DIST:-build/dist}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
[ -x "$DIST/vorlanta" ] || { echo "no program in $DIST: build it first" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "missing sqlite3: run scripts/setup.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$DIST" "$work/dist"
db="$work/dist/Data/data.mdb"
rm -f "$db"
sqlite3 -bail "$db" ".read data/schema.sql" ".read tests/reservations/restaurant.sql"
# Dates are OLE serials: days since 1899-12-30, the time of day as the fraction.
sqlite3 -bail "$db" <<'SQL'
CREATE TEMP TABLE today AS
  SELECT julianday(date('now', 'localtime')) - julianday('1899-12-30') AS day;
INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListClient, Persons, Active)
  SELECT 1, day, day + 1, 'Berger', 4, 1 FROM today UNION ALL
  SELECT 2, day, day + 1, 'Keller', 20, 1 FROM today UNION ALL
  SELECT 3, day, day + 1, 'Huber', 12, 1 FROM today UNION ALL
  SELECT 4, day, day + 1, 'Moser', 5, 1 FROM today UNION ALL
  SELECT 5, day, day + 1, 'Frei', 2, 0 FROM today UNION ALL
  SELECT 6, day - 1, day, 'Gestern', 2, 1 FROM today;
INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (3, 1), (7, 2), (8, 3), (11, 4), (1, 5), (2, 6);
SQL

mkdir -p "$OUT"
for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  sqlite3 -bail "$db" "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"
  LANG=$locale VLT_DIST="$work/dist" VLT_ARTIFACTS="$work/shot" bash scripts/screenshot-main.sh
  mv "$work/shot/main-window.png" "$OUT/availability-page-$language.png"
  echo "screenshot: $OUT/availability-page-$language.png"
done
