#!/usr/bin/env bash
# Pictures, in German and English, of the window the first start on a file of
# the previous version shows while it builds the search index once, of the
# window a start shows while the index takes in many deleted reservations,
# and of what a start tells after a quit whose copy of the database found no
# room on the disk, under Xvfb with a window manager, into build/artifacts/:
# firststart-<language>.png, catchup-<language>.png and noroom-<language>.png.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the pictures go (default build/artifacts)
#   VLT_RESERVATIONS  reservations in the file (default 400000: seconds of work)
set -euo pipefail
cd "$(dirname "$0")/../../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
COUNT="${VLT_RESERVATIONS:-400000}"
[ -x "$DIST/vorlanta" ] || { echo "build the program first" >&2; exit 1; }
source scripts/xvfb-program.sh

# Starts the program of $work/prog and takes the picture $2.png of its window
# named $1.
shoot_start() {
  QT_QPA_PLATFORM=xcb "$work/prog/vorlanta" 2>"$work/start.log" &
  local program=$!
  xvfb_track "$program"
  shoot_window "$1" "$OUT/$2.png" "$program" "$work/start.log"
}

need_tools Xvfb xdpyinfo xwininfo import openbox sqlite3
mkdir -p "$OUT"
xvfb_session

for language in Deutsch English; do
  title=$(sed -n 's/^kvtext\.1584=//p' "language/$language.language" | tr -d '\r')
  fresh_program_folder "$DIST" "$work/prog"
  # A file as the previous version left it: reservations, no search index
  # (the delivered file carries one).
  sqlite3 "$work/prog/Data/data.mdb" ".read scripts/screens-sample.sql" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1" \
    "DROP TRIGGER tr_ReservationsSearch_Insert" "DROP TRIGGER tr_ReservationsSearch_Update" \
    "DROP TRIGGER tr_ReservationsSearch_Rekey" "DROP TRIGGER tr_ReservationsSearch_Delete" \
    "DROP TABLE tbl_ReservationsSearch" "DROP TABLE tbl_ReservationsSearchPending" \
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $COUNT)
     INSERT INTO tbl_Reservations (ReservationID, ListClient, ListState, Prefs, ListPersons, BeginDate, EndDate, Active)
     SELECT i, 'Kunde ' || (i % 20000), 'reserviert', 'Fenster', i % 12, 45000 + i / 100.0, 45000.05 + i / 100.0, 1
     FROM n"
  shoot_start "$title" "firststart-$language"
done

# Many reservations deleted since the index last caught up (as the
# shutdown's auto-delete on an old file leaves them): the start's catch-up.
# The rows are put into the index first (lower() folds this picture's
# plain texts as the program does), so their deletes are real work.
for language in Deutsch English; do
  title=$(sed -n 's/^kvtext\.1587=//p' "language/$language.language" | tr -d '\r')
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 "$work/prog/Data/data.mdb" ".read scripts/screens-sample.sql" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1" \
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $COUNT)
     INSERT INTO tbl_Reservations (ReservationID, ListClient, ListState, Prefs, ListPersons, BeginDate, EndDate, Active)
     SELECT 1000000 + i, 'Kunde ' || (i % 20000), 'reserviert', 'Fenster', i % 12, 40000 + i / 100.0,
     40000.05 + i / 100.0, 1 FROM n" \
    "INSERT INTO tbl_ReservationsSearch (rowid, ListClient, ListState, Prefs)
     SELECT ReservationID, lower(ListClient), lower(ListState), lower(Prefs) FROM tbl_Reservations
     WHERE ReservationID > 1000000" \
    "DELETE FROM tbl_ReservationsSearchPending" \
    "DELETE FROM tbl_Reservations WHERE ReservationID > 1000000"
  shoot_start "$title" "catchup-$language"
done

# The last quit found no room for its copy: the next start tells it once its
# check of the copies has ended, with the date of the last sound copy.
for language in Deutsch English; do
  title=$(sed -n 's/^kvtext\.1579=//p' "language/$language.language" | tr -d '\r')
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 "$work/prog/Data/data.mdb" ".read scripts/screens-sample.sql" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"
  cp "$work/prog/Data/data.mdb" "$work/prog/Data/data_bak.mdb"
  touch -d "2026-03-02 17:05" "$work/prog/Data/data_bak.mdb"
  : >"$work/prog/Data/data_bak.mdb.noroom"
  touch -d "2026-03-09 18:32" "$work/prog/Data/data_bak.mdb.noroom"
  shoot_start "$title" "noroom-$language"
done
