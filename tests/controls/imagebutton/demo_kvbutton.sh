#!/bin/sh
# Shows the image button demo under a window manager and leaves a screenshot.
# Run it inside an X server of its own:
#
#   xvfb-run -a -s "-screen 0 1024x768x24" tests/controls/imagebutton/demo_kvbutton.sh build
set -e
B=${1:-build}
OUT=${2:-$B/artifacts/kv_button_demo.png}
mkdir -p "$(dirname "$OUT")"
openbox >/dev/null 2>&1 &
WM=$!
sleep 0.8
QT_QPA_PLATFORM=xcb "$B/tests/controls/imagebutton/demo_kvbutton" "$OUT" 1700
kill "$WM" 2>/dev/null || true
echo "$OUT"
