#!/usr/bin/env bash
# A reservation made end to end in the running program under Xvfb, by mouse:
# two free cards selected on the availability page, reserve, a customer
# picked from the editor's customer list, OK; then the taken objects listed
# and the reservation list.
# A copy of the program folder gets a fixture database of one venue with
# twelve objects (four taken all day) and one customer. Screenshots go to
# <artifacts>/reserve-1-selected.png, reserve-2-editor.png,
# reserve-3-taken.png and reserve-4-list.png (the reservation list of the
# window); the script fails unless the database then holds the reservation of
# both objects for the customer.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the screenshots go (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="$(realpath -m "${VLT_ARTIFACTS:-build/artifacts}")"
[ -x "$DIST/vorlanta" ] || { echo "no program in $DIST: build it first" >&2; exit 1; }
source scripts/xvfb-program.sh
need_tools sqlite3 Xvfb xdpyinfo xwininfo xdotool import
mkdir -p "$OUT"
xvfb_session plain
copy_program_folder "$DIST" "$work"
db="$work/Data/data.mdb"
rm -f "$db"
sqlite3 -bail "$db" ".read data/schema.sql" ".read tests/reservations/restaurant.sql"
# Dates are OLE serials: days since 1899-12-30, the time of day as the fraction.
sqlite3 -bail "$db" <<'SQL'
CREATE TEMP TABLE today AS
  SELECT julianday(date('now', 'localtime')) - julianday('1899-12-30') AS day;
INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone, City, Created, MutDate, MutUser)
  SELECT 1, 2, 'Berger', 'Anna', '030 123456', 'Berlin', day - 30, day - 30, 'System' FROM today;
INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListClient, Persons, Active)
  SELECT 1, day, day + 1, 'Keller', 4, 1 FROM today UNION ALL
  SELECT 2, day, day + 1, 'Huber', 20, 1 FROM today UNION ALL
  SELECT 3, day, day + 1, 'Moser', 12, 1 FROM today UNION ALL
  SELECT 4, day, day + 1, 'Frei', 5, 1 FROM today;
INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (3, 1), (7, 2), (8, 3), (11, 4);
SQL

# The quit hook would end it long after the steps below; it is ended sooner.
LANG=de_DE.UTF-8 VLT_QUIT_AFTER_MS=30000 QT_QPA_PLATFORM=xcb "$work/vorlanta" 2>"$work/program.log" &
program=$!
xvfb_track "$program"

window=$(wait_main_window)
[ -n "$window" ] || { echo "the main window did not show" >&2; cat "$work/program.log" >&2; exit 1; }
sleep 1.5   # the page cover fades out

# The page lies at (8, 70) of the main window; its cards at (39, 180) on it,
# 177 by 127 pixels apart. The first two free cards: Tisch 1 and Tisch 2.
card() { click "$window" $((8 + 39 + $1 * 177 + 88)) $((70 + 180 + 40)); }
card 0
card 1
import -window "$window" "$OUT/reserve-1-selected.png"

# Reserve (the toolbar's first button, at (39, 574) of the page).
click "$window" $((8 + 39 + 32)) $((70 + 574 + 28))
editor=""
for _ in $(seq 1 50); do
  editor=$(xwininfo -root -tree 2>/dev/null | awk '/"[^"]*[Rr]eserv[^"]*"/ && !/"vorlanta / {print $1; exit}')
  [ -n "$editor" ] && break
  sleep 0.1
done
[ -n "$editor" ] || { echo "the reservation editor did not open" >&2; cat "$work/program.log" >&2; exit 1; }
sleep 0.8

# In the editor: the customer list (its button right of the search box), its
# first row, the list closed again so the customer's fields show, then OK.
click "$editor" 530 86
click "$editor" 78 154
click "$editor" 530 86
import -window "$editor" "$OUT/reserve-2-editor.png"
# OK stands left of Cancel, 18 pixels above the bottom edge.
height=$(xwininfo -id "$editor" | awk '/Height:/ {print $2}')
click "$editor" 785 $((height - 33))
sleep 1

# The taken objects (the switch at (763, 574) of the page).
click "$window" $((8 + 763 + 80)) $((70 + 574 + 28))
sleep 0.5
import -window "$window" "$OUT/reserve-3-taken.png"

# The reservation list (the second tab button, at (426, 6) of the main
# window): the new reservation is listed for the window it was made in.
click "$window" $((426 + 90)) $((6 + 28))
sleep 1.5   # the page cover fades out
import -window "$window" "$OUT/reserve-4-list.png"

saved=$(sqlite3 "$db" "SELECT group_concat(o.VenueObjectFX) FROM tbl_Reservations r
  JOIN tbl_ResvObjects o ON o.ReservationFX = r.ReservationID WHERE r.ClientFX = 1 AND r.Active <> 0")
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
if [ "$saved" != "1,2" ]; then
  echo "the reservation was not stored as expected (objects: '$saved')" >&2
  cat "$work/program.log" >&2
  exit 1
fi
echo "reserved Tisch 1 and Tisch 2 for the customer"
echo "screenshots: $OUT/reserve-1-selected.png $OUT/reserve-2-editor.png $OUT/reserve-3-taken.png" \
  "$OUT/reserve-4-list.png"
