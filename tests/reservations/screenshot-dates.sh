#!/usr/bin/env bash
# The reservation editor's date box in the running program under Xvfb with a
# window manager (openbox), on a system without regional settings
# (LANG=C.UTF-8), once in German and once in English: a day and month typed
# (no dialog while typing), the box left with Tab (the date of this year in
# the language's form, the summary's long date in its words), then a date
# that does not exist and the error shown when the box is left.
# Screenshots go to <artifacts>/dates-<language>-1-typing.png, -2-taken.png
# and -3-error.png.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the screenshots go (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="$(realpath -m "${VLT_ARTIFACTS:-build/artifacts}")"
[ -x "$DIST/vorlanta" ] || { echo "no program in $DIST: build it first" >&2; exit 1; }
source scripts/xvfb-program.sh
need_tools sqlite3 Xvfb xdpyinfo xwininfo xdotool import openbox
mkdir -p "$OUT"
xvfb_session

# The first window whose title matches, other than the main window.
find_window() {
  local id=""
  for _ in $(seq 1 50); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v pat="$1" '$0 ~ pat && !/"vorlanta / {print $1; exit}')
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

for language in Deutsch English; do
  if [ "$language" = Deutsch ]; then day_month="23.12"; wrong="31.02."; else day_month="12/23"; wrong="2/31"; fi
  fresh_program_folder "$DIST" "$work/prog"
  db="$work/prog/Data/data.mdb"
  rm -f "$db"
  sqlite3 -bail "$db" ".read data/schema.sql" ".read tests/reservations/restaurant.sql" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"

  env -u LC_ALL -u LC_TIME LANG=C.UTF-8 VLT_QUIT_AFTER_MS=40000 QT_QPA_PLATFORM=xcb \
    "$work/prog/vorlanta" 2>"$work/program-$language.log" &
  program=$!
  xvfb_track "$program"
  window=$(wait_main_window)
  [ -n "$window" ] || { echo "the main window did not show" >&2; cat "$work/program-$language.log" >&2; exit 1; }
  sleep 1.5   # the page cover fades out

  # The first card (at (39, 180) of the page at (8, 70)), then reserve.
  click "$window" $((8 + 39 + 88)) $((70 + 180 + 40))
  click "$window" $((8 + 39 + 32)) $((70 + 574 + 28))
  editor=$(find_window '"[^"]*[Rr][Ee][Ss][Ee][Rr][Vv][^"]*"')
  [ -n "$editor" ] || { echo "the reservation editor did not open" >&2; cat "$work/program-$language.log" >&2; exit 1; }
  sleep 0.8

  # The date box lies at (760, 74) of the editor.
  click "$editor" 800 86
  xdotool key ctrl+a
  xdotool type --delay 80 "$day_month"
  sleep 0.3
  import -window "$editor" "$OUT/dates-$language-1-typing.png"
  xdotool key Tab
  sleep 0.5
  import -window "$editor" "$OUT/dates-$language-2-taken.png"

  click "$editor" 800 86
  xdotool key ctrl+a
  xdotool type --delay 80 "$wrong"
  xdotool key Tab
  sleep 1   # the error dialog fades in
  import -window root -crop 1280x1024+0+0 "$OUT/dates-$language-3-error.png"
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
done
echo "screenshots: $OUT/dates-{Deutsch,English}-{1-typing,2-taken,3-error}.png"
