#!/usr/bin/env bash
# Drives the combo demo with the mouse and the keyboard on a display of its
# own and leaves a screenshot of an open drop-down:
#
#   tests/controls/list/demo_combo.sh [build] [picture]
#
# It prints the demo's Change lines and the picture's path.
set -eu
B=$(realpath -m "${1:-build}")
OUT=$(realpath -m "${2:-$B/artifacts/kv_combo_demo.png}")
cd "$(dirname "$0")/../../.."
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo xdotool
mkdir -p "$(dirname "$OUT")"
# No window manager: the demo's window stays where it put itself.
xvfb_session plain 1280x1024x24
LOG="$work/demo.log"
QT_QPA_PLATFORM=xcb "$B/tests/controls/list/demo_combo" "$OUT" 8000 > "$LOG" &
PID=$!
sleep 1.5
at() { grep "^at $1 " "$LOG" | awk '{print $3, $4}'; }
WIN=$(xdotool search --name '^Reservation$' | head -n 1)
xdotool windowfocus "$WIN" || true

# Duration: the button opens the list, two steps down and Enter take a row.
xdotool mousemove $(at drp_Duration) click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.4
# State: a click in the text box, the caret to the start, then type-ahead
# and a step down.
xdotool mousemove $(at drp_State_text) click 1
sleep 0.3
xdotool key Home
xdotool type --delay 150 "vo"
sleep 0.3
xdotool key Down
sleep 0.3
# Repetition: the button opens the list, a click outside closes it without
# a pick, the button opens it again; two steps down and it stays open for the
# picture.
xdotool mousemove $(at drp_Interval) click 1
sleep 0.5
xdotool mousemove 20 20 click 1
sleep 0.5
xdotool mousemove $(at drp_Interval) click 1
sleep 0.5
xdotool key Down Down
wait "$PID"
grep -v '^at ' "$LOG"
