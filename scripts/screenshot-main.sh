#!/usr/bin/env bash
# Starts the program under Xvfb on a copy of the program folder, takes a
# screenshot of its main window into build/artifacts/main-window.png and quits
# through the quit button (the program's VLT_QUIT_AFTER_MS hook answers the
# quit question yes).
#   VLT_DIST       program folder to copy (default build/dist)
#   VLT_ARTIFACTS  where the screenshot goes (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/.."
DIST="${VLT_DIST:-build/dist}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
[ -x "$DIST/vorlanta" ] || bash scripts/build.sh
for tool in Xvfb xdpyinfo xwininfo import; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
mkdir -p "$OUT"

source scripts/xvfb-program.sh
work=$(mktemp -d)
cleanup() {
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

copy_program_folder "$DIST" "$work"
xvfb_start

VLT_QUIT_AFTER_MS=6000 QT_QPA_PLATFORM=xcb "$work/vorlanta" 2>"$work/program.log" &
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
import -window "$window" "$OUT/main-window.png"
echo "screenshot: $OUT/main-window.png"

status=0
wait "$program" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with exit code $status" >&2
  cat "$work/program.log" >&2
  exit 1
fi
grep -q "main window shown=1" "$work/program.log" || { cat "$work/program.log" >&2; exit 1; }
echo "quit through the quit button: exit code 0"
