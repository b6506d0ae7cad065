#!/usr/bin/env bash
# Pictures, in German and English, of a delete refused on a full disk: the
# reservation list's delete of a reservation, given by mouse and keyboard in
# the running program under Xvfb with a window manager, after the disk of its
# database filled up while the program ran. Into
# <artifacts>/fulldisk-delete/: delete-<language>.png (the message) and
# list-<language>.png (the list afterwards, the reservation still in it).
# The disk is a small one of the program's own (tmpfs in a mount namespace,
# as the superuser or in a user namespace), filled by shrinking it to what
# it holds; the script fails unless the reservation is still stored.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the pictures go (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="$(realpath -m "${VLT_ARTIFACTS:-build/artifacts}")/fulldisk-delete"
[ -x "$DIST/vorlanta" ] || { echo "build the program first" >&2; exit 1; }
source scripts/xvfb-program.sh

need_tools sqlite3 Xvfb xdpyinfo xwininfo xdotool import openbox unshare nsenter
mkdir -p "$OUT"
xvfb_session
own_mounts=(unshare --mount --propagation private)
enter_mounts=(nsenter -m)
if [ "$(id -u)" != 0 ]; then
  own_mounts+=(--map-root-user)
  enter_mounts+=(-U --preserve-credentials)
fi

text() { sed -n "s/^kvtext\.$2=//p" "language/$1.language" | tr -d '\r'; }
# Return typed into the window, as into the active one (Enter is a
# dialog's OK).
press_return() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  xdotool key Return
  sleep 0.5
}

for language in Deutsch English; do
  fresh_program_folder "$DIST" "$work/prog"
  db="$work/data.mdb"
  rm -f "$db"
  sqlite3 -bail "$db" ".read data/schema.sql" ".read tests/reservations/restaurant.sql"
  # Today's reservation of one table, from 06:00 to 23:59, so that the list
  # of the hour the program starts in shows it (dates are OLE serials).
  sqlite3 -bail "$db" <<'SQL'
CREATE TEMP TABLE today AS
  SELECT julianday(date('now', 'localtime')) - julianday('1899-12-30') AS day;
INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListDate, ListClient, LastName,
                              Persons, ListPersons, ListReserved, State, ListState, Active)
  SELECT 1, day + 0.25, day + 1439.0 / 1440, '06:00 - 23:59', 'Keller Marco', 'Keller', 4, 4,
         'Tisch 3', 1, 'Reserviert', 1 FROM today;
INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (3, 1);
SQL
  # The program's Data folder on a disk of its own.
  rm -rf "$work/data-folder"
  cp -a "$work/prog/Data" "$work/data-folder"
  "${own_mounts[@]}" bash -c '
    set -e
    mount -t tmpfs -o size=16m smalldisk "$1/Data"
    cp -a "$4/." "$1/Data/"
    cp "$2" "$1/Data/data.mdb"
    [ "$3" = English ] && printf "English\r\n" >"$1/Data/Language.ini"
    exec env LANG=de_DE.UTF-8 VLT_QUIT_AFTER_MS=60000 QT_QPA_PLATFORM=xcb "$1/vorlanta"
  ' _ "$work/prog" "$db" "$language" "$work/data-folder" 2>"$work/program.log" &
  program=$!
  xvfb_track "$program"
  window=$(wait_main_window)
  [ -n "$window" ] || { echo "the main window did not show" >&2; cat "$work/program.log" >&2; exit 1; }
  sleep 1.5   # the page cover fades out

  # The reservation list (the second tab button, at (426, 6) of the main
  # window), its first row under the heading (the list at (39, 180) of the
  # page at (8, 70)).
  click "$window" $((426 + 90)) $((6 + 28))
  sleep 1.5
  click "$window" $((8 + 39 + 200)) $((70 + 180 + 30))

  # Meanwhile the disk fills: no room left beyond what it holds.
  "${enter_mounts[@]}" -t "$program" bash -c '
    used=$(df --output=used -B1 "$1/Data" | tail -1 | tr -d " ")
    mount -o remount,size="$used" smalldisk "$1/Data"
  ' _ "$work/prog"

  # Delete (at (183, 574) of the page), and yes to the question.
  click "$window" $((8 + 183 + 32)) $((70 + 574 + 28))
  question=$(window_named "$(text "$language" 154)")
  [ -n "$question" ] || { echo "no question before the delete" >&2; cat "$work/program.log" >&2; exit 1; }
  sleep 0.5
  press_return "$question"
  told=$(window_named "$(text "$language" 1660)")
  [ -n "$told" ] || { echo "no message of a full disk" >&2; cat "$work/program.log" >&2; exit 1; }
  sleep 1
  import -window "$told" "$OUT/delete-$language.png"
  press_return "$told"
  xdotool mousemove 0 0   # no tooltip over the list
  sleep 1
  import -window "$window" "$OUT/list-$language.png"
  # The database on the program's disk still holds the reservation.
  kept=$("${enter_mounts[@]}" -t "$program" sqlite3 "$work/prog/Data/data.mdb" \
    "SELECT Count(*) FROM tbl_Reservations WHERE ReservationID=1")
  # Room again, so that the end's copy of the database has no word to say.
  "${enter_mounts[@]}" -t "$program" mount -o remount,size=16m smalldisk "$work/prog/Data"
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  if [ "$kept" != 1 ]; then
    echo "the reservation is gone ($language)" >&2
    cat "$work/program.log" >&2
    exit 1
  fi
  echo "screenshots: $OUT/delete-$language.png $OUT/list-$language.png"
done
