#!/usr/bin/env bash
# Return on the focused button, by keyboard, in the running program under
# Xvfb with a window manager, in German and in English. A free card clicked
# (selected), then Tab until "+" has the focus, Return held down and let go;
# then the settings menu opened, Tab to its second entry and Return. The
# pictures (whole screen) go to <BUILD>/artifacts/returnkey/:
#   plus-focus-<language>.png     "+" with the focus ring
#   plus-held-<language>.png      "+" pressed while Return is held
#   plus-editor-<language>.png    the reservation editor that Return's release opened
#   menu-focus-<language>.png     the settings menu, its second entry focused
#   menu-editor-<language>.png    the editor that Return opened from it
#   BUILD          the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${BUILD:-build}"
DIST="$BUILD/delivered"
OUT="$BUILD/artifacts/returnkey"
[ -x "$DIST/vorlanta" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo xwininfo openbox sqlite3 xdotool import
mkdir -p "$OUT"
xvfb_session wm 1280x1024x24

# Tab stops from the clicked card to "+" on the availability page.
tabs_to_plus=9
shot() {
  sleep 0.8
  import -window root "$OUT/$1-$language.png"
  echo "screenshot: $OUT/$1-$language.png"
}

for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 -bail "$work/prog/Data/data.mdb" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1, UseUserManagement=0, UseFullscreen=0;
     INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 1);
     INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort)
       VALUES (1, 1, 'Tisch 1', 1, 4, 1), (2, 1, 'Tisch 2', 2, 6, 2), (3, 1, 'Tisch 3', 3, 8, 3);"
  LANG=$locale QT_QPA_PLATFORM=xcb "$work/prog/vorlanta" 2>"$work/program-$language.log" &
  program=$!
  xvfb_track "$program"
  window=$(wait_main_window)
  [ -n "$window" ] || { cat "$work/program-$language.log" >&2; exit 1; }
  sleep 2
  # The first card clicked: selected, the focus on the cards.
  xdotool mousemove --window "$window" 136 297 click 1
  xdotool mousemove --window "$window" 640 740
  sleep 0.5
  for _ in $(seq 1 "$tabs_to_plus"); do
    xdotool key Tab
    sleep 0.2
  done
  shot plus-focus
  xdotool keydown Return
  sleep 1.5
  shot plus-held
  xdotool keyup Return
  shot plus-editor
  # The editor closed by Esc; the settings menu opened by its button, Tab to
  # its second entry.
  xdotool key Escape
  sleep 0.5
  xdotool mousemove --window "$window" 967 33 click 1
  sleep 1
  xdotool key Tab
  shot menu-focus
  xdotool key Return
  shot menu-editor
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
done
