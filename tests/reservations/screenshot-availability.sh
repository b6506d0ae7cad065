#!/usr/bin/env bash
# A screenshot of the availability page of the running program under Xvfb: a
# copy of the program folder gets a fixture database with one venue of twelve
# objects, four of them taken for the whole of today, and the main window's
# screenshot script takes the picture in German and in English into
# <artifacts>/availability-page-{Deutsch,English}.png, and the cards' marks
# under the mouse and the keyboard focus in both languages,
# <artifacts>/availability-<marks>-{Deutsch,English}.png (see below). Then the
# same file at
# two workstations, Finnish and German regional settings, with today's
# opening hours partly in the form an earlier version stored under "."
# ("10.00"): <artifacts>/availability-timebar-{fi_FI,de_DE}.png. Last, with
# eight objects more (sixteen free cards, fifteen in view), the page after
# Tab from the last card in view, which it scrolls into view by one row:
# <artifacts>/cards/tab-from-last-visible-{Deutsch,English}.png; with the
# argument "cards" it takes only these.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the screenshot goes (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
DIST="${VLT_DIST:-build/delivered}"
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
card() { echo $((136 + 177 * $1)) 297; }
if [ "${1:-}" != cards ]; then
for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  sqlite3 -bail "$db" "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"
  LANG=$locale VLT_DIST="$work/dist" VLT_ARTIFACTS="$work/shot" bash scripts/screenshot-main.sh
  mv "$work/shot/main-window.png" "$OUT/availability-page-$language.png"
  echo "screenshot: $OUT/availability-page-$language.png"
done

# The cards' marks, by the mouse (coordinates in the main window): the button
# of card c (from 0) of the first row stands at 136 + 177 * c, 297.
#   focus-hover    a free card with the focus (pressed, released off the
#                  button), the mouse over the next but one, a selected one
#                  between
#   pressed        a free card held down (and so focused)
#   selected       a selected card under the mouse with the focus
#   taken          the taken cards: focus, selected between, mouse over one
#   toolbar        the move-up button held down (and so focused)
cat >"$work/focus-hover.sh" <<STEPS
xdotool mousemove --window "\$WINDOW" $(card 1) click 1
xdotool mousemove --window "\$WINDOW" $(card 0) mousedown 1
xdotool mousemove --window "\$WINDOW" 136 365 mouseup 1
xdotool mousemove --window "\$WINDOW" $(card 2)
sleep 0.5
STEPS
cat >"$work/pressed.sh" <<STEPS
xdotool mousemove --window "\$WINDOW" $(card 1) click 1
xdotool mousemove --window "\$WINDOW" $(card 3) mousedown 1
(sleep 3; xdotool mousemove --window "\$WINDOW" 700 500 mouseup 1) >/dev/null 2>&1 &
sleep 0.5
STEPS
cat >"$work/selected.sh" <<STEPS
xdotool mousemove --window "\$WINDOW" $(card 4) click 1
sleep 1
xdotool click 1
xdotool mousemove --window "\$WINDOW" $(card 1) click 1
sleep 0.5
STEPS
# The switch to the taken objects, then as above.
{ echo 'xdotool mousemove --window "$WINDOW" 851 672 click 1'; echo 'sleep 0.8'; cat "$work/focus-hover.sh"; } \
  >"$work/taken.sh"
cat >"$work/toolbar.sh" <<STEPS
xdotool mousemove --window "\$WINDOW" 965 320 mousedown 1
(sleep 3; xdotool mouseup 1) >/dev/null 2>&1 &
sleep 0.5
STEPS
for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  sqlite3 -bail "$db" "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"
  for marks in focus-hover pressed selected taken toolbar; do
    LANG=$locale VLT_DIST="$work/dist" VLT_ARTIFACTS="$work/shot" VLT_SHOT_STEPS="$work/$marks.sh" \
      VLT_QUIT_AFTER_MS=9000 bash scripts/screenshot-main.sh
    mv "$work/shot/main-window.png" "$OUT/availability-$marks-$language.png"
    echo "screenshot: $OUT/availability-$marks-$language.png"
  done
done

# Today's weekday row (1 Monday) and the next one: open from 10 to midnight,
# the night before until 01:30 and this night until 02:00.
today=$(date +%u)
next=$((today % 7 + 1))
sqlite3 -bail "$db" <<SQL
UPDATE tbl_Settings SET LanguageFile='Deutsch', HideWizard=1;
UPDATE tbl_OpenHours SET Time1='00:00', Time2='01.30', Time3='10.00', Time4='00:00', DayClosed=0
  WHERE OpenHourID=$today;
UPDATE tbl_OpenHours SET Time1='00.00', Time2='02:00', DayClosed=0 WHERE OpenHourID=$next;
SQL
for locale in fi_FI de_DE; do
  LC_ALL= LC_TIME= LANG=$locale.UTF-8 VLT_DIST="$work/dist" VLT_ARTIFACTS="$work/shot" bash scripts/screenshot-main.sh
  mv "$work/shot/main-window.png" "$OUT/availability-timebar-$locale.png"
  echo "screenshot: $OUT/availability-timebar-$locale.png"
done
fi

# The fifteenth card's button clicked twice (the focus on it, not selected),
# then Tab to the sixteenth in the row below.
sqlite3 -bail "$db" <<'SQL'
WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort)
  SELECT i, 1, 'Tisch ' || (i - 8), 1 + i % 3, 4, i * 10 FROM n;
SQL
cat >"$work/tab.sh" <<STEPS
xdotool mousemove --window "\$WINDOW" $(card 4 | awk '{print $1, $2 + 254}') click 1
sleep 1
xdotool click 1
xdotool mousemove --window "\$WINDOW" 700 700
xdotool key Tab
sleep 1
STEPS
mkdir -p "$OUT/cards"
for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  sqlite3 -bail "$db" "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"
  LANG=$locale VLT_DIST="$work/dist" VLT_ARTIFACTS="$work/shot" VLT_SHOT_STEPS="$work/tab.sh" \
    VLT_QUIT_AFTER_MS=9000 bash scripts/screenshot-main.sh
  mv "$work/shot/main-window.png" "$OUT/cards/tab-from-last-visible-$language.png"
  echo "screenshot: $OUT/cards/tab-from-last-visible-$language.png"
done
