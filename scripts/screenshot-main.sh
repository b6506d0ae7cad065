#!/usr/bin/env bash
# Starts the program under Xvfb on a copy of the program folder, takes a
# screenshot of its main window into build/artifacts/main-window.png and quits
# through the quit button (the program's VLT_QUIT_AFTER_MS hook answers the
# quit question yes).
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the screenshot goes (default build/artifacts)
#   VLT_SHOT_NAME  file name of the screenshot (default main-window.png)
#   VLT_SHOT_STEPS a script run before the picture is taken, with DISPLAY set
#                  and WINDOW the main window's id (clicks, keys)
#   VLT_COMPOSITE  1: a compositor runs, and the picture is what the screen
#                  shows over the main window (translucent windows included)
set -euo pipefail
cd "$(dirname "$0")/.."
DIST="${VLT_DIST:-build/delivered}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
[ -x "$DIST/vorlanta" ] || bash scripts/build.sh
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo xwininfo import
[ "${VLT_COMPOSITE:-0}" = 1 ] && need_tools xcompmgr
mkdir -p "$OUT"

xvfb_session plain
copy_program_folder "$DIST" "$work"
[ "${VLT_COMPOSITE:-0}" = 1 ] && xvfb_start_compositor

VLT_QUIT_AFTER_MS=${VLT_QUIT_AFTER_MS:-6000} QT_QPA_PLATFORM=xcb "$work/vorlanta" 2>"$work/program.log" &
program=$!

window=$(wait_main_window)
if [ -z "$window" ]; then
  echo "the main window did not show" >&2
  cat "$work/program.log" >&2
  kill "$program" 2>/dev/null || true
  exit 1
fi
# Let the page cover fade out before the picture is taken.
sleep 1.5
shot="$OUT/${VLT_SHOT_NAME:-main-window.png}"
[ -n "${VLT_SHOT_STEPS:-}" ] && WINDOW="$window" bash "$VLT_SHOT_STEPS"
if [ "${VLT_COMPOSITE:-0}" = 1 ]; then
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
  import -window root -crop "$geometry" +repage "$shot"
else
  import -window "$window" "$shot"
fi
echo "screenshot: $shot"

status=0
wait "$program" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with exit code $status" >&2
  cat "$work/program.log" >&2
  exit 1
fi
grep -q "main window shown=1" "$work/program.log" || { cat "$work/program.log" >&2; exit 1; }
echo "quit through the quit button: exit code 0"
